// Where a log's records come from, whatever its form: the CSV reader, or a reader of a form of
// its own (the MLVLG binary log, the channel-block export) that turns its file into the same
// records: a header of names, a row of their units, then the data rows, every cell as text.
// The log's form is found from its first bytes, never from its file's name.
#ifndef TURBOCALC_LOG_SOURCE_H
#define TURBOCALC_LOG_SOURCE_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/error.h"
#include "table/table.h"

namespace logread {

// A failure, thrown up to the run: status 1 a bad log, 2 a file.
using Bad = cli::Error;

class Source {
  public:
    virtual ~Source() = default;
    // The next record; false at the end of the log. A CSV log gives its records as
    // table::Reader does while a header is looked for (each with its raw text and the
    // separator it suggests) until fix() names the separator. A log of another form gives its
    // header first, then the row of its units where it states any (a cell empty where it
    // states none), then its data rows, all already split: their sep is 0 and their raw text
    // empty. A failure of the log's own form is a Bad.
    virtual bool next(table::Record &r) = 0;
    // The separator the header was found with: the rest of the log is read with it.
    virtual void fix(char sep) { (void)sep; }
    // The decimal mark of the data rows' numbers.
    virtual char decimal() const { return '.'; }
    // A read error ended the input.
    virtual bool failed() const = 0;
    // Why column k may not be read without a unit given (its values are raw numbers of no
    // scale the reader knows), or "" when it may.
    virtual std::string note(size_t k) const
    {
        (void)k;
        return {};
    }
    // The log's form as the comment line names it ("MLVLG version 2"), or "" for CSV.
    virtual std::string form() const { return {}; }
    // What a record's line number counts: "line", or "block" in a binary log.
    virtual const char *lines() const { return "line"; }
    // At the end of the log: what stderr is to be told of records the form passed over.
    virtual void ended(std::vector<std::string> &warnings) { (void)warnings; }
};

// The reader for the log's form, found from its first bytes: an MLVLG signature, a "%DataLog%"
// line, else CSV (tab-separated text with a units row too). name is what messages call it.
std::unique_ptr<Source> open(FILE *in, const std::string &name);

// Whether a cell is one loggers write for a missing value: empty, "-", "--", "NaN" or "N/A" (in
// any case).
bool missing(const std::string &cell);

} // namespace logread

#endif
