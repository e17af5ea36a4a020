// One log read as a logger writes it: its header found under a preamble, the rows of units and
// long names below it passed over, each named column found and its unit settled, and its data
// rows given a row at a time in the calculator's units.
#ifndef TURBOCALC_LOG_READER_H
#define TURBOCALC_LOG_READER_H

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "log/names.h"
#include "log/options.h"
#include "log/source.h"
#include "table/table.h"
#include "units/units.h"

namespace logread {

// The quantities a log's columns hold (names.h).
using names::kAfr;
using names::kAmbient;
using names::kBaro;
using names::kBoost;
using names::kFuel;
using names::kIat;
using names::kInlet;
using names::kLambda;
using names::kMaf;
using names::kMap;
using names::kQuantities;
using names::kRpm;
using names::kThrottle;
using names::kVe;
using names::Quantity;

// The option's column for a quantity.
const options::Column &column(const options::Options &o, Quantity q);

// A data row's values: speed in rpm, pressures absolute in psia (a gauge reading made absolute
// with the row's own barometer, or 14.7 psia without one), temperatures in deg F, mass flows
// (air and fuel) in lb/min, the throttle and the VE in percent, lambda and the AFR as logged.
struct Sample {
    double v[kQuantities] = {};
};

// The rows below a candidate header up to the first with a number, as the header's separator
// splits them: its units and long names.
struct Block {
    std::vector<const table::Record *> rows;
    std::deque<table::Record> split; // rows split again with another separator than their own
};

// The header is looked for in this many lines at most.
constexpr long kHeaderLines = 200;

struct Place; // where the table of names places a header's cell

class Log {
  public:
    struct Found; // a candidate header's columns

    // Reads up to the header and settles the columns; a Bad when it cannot. What stderr is to
    // be told of the units is added to warnings, what was chosen from the table of names (and
    // why) to notes.
    Log(const options::Options &o, FILE *in, std::string name, std::vector<std::string> &warnings,
        std::vector<std::string> &notes);
    // The next data row without a blank or missing cell (missing()) in a column read; false at
    // the end of the log. A cell that is no number is a Bad naming its row and column.
    bool next(Sample &s);

    const std::string &name() const { return name_; }
    std::string form() const { return source_->form(); } // "" for CSV
    long headerline() const { return headerline_; }      // the header's line, from 1
    long between() const { return between_; }            // rows passed over below the header
    long rows() const { return rows_; }                  // data rows read
    long blanks() const { return blanks_; } // data rows dropped for a blank or missing cell
    bool has(Quantity q) const { return found_[q]; } // the log has a column for it, read
    units::Unit unit(Quantity q) const { return unit_[q]; }
    bool gauge(Quantity q) const { return gauge_[q]; } // a pressure read against the air
    const std::string &label(Quantity q) const { return label_[q]; } // as messages name it
    // A preset's names for a quantity the log lacks, for a message: " (no pus_w, --baro from
    // --logger me7)", or empty.
    std::string absent(Quantity q) const { return missing_[q]; }

  private:
    bool pull();
    void find(std::vector<std::string> &warnings, std::vector<std::string> &notes);
    Block block();
    bool holds(const Block &rows, Found &f, std::string &missing) const;
    void lookup(const Block &rows, Found &f) const;
    void take(Quantity q, const std::vector<Place> &places, const table::Record &head,
              Found &f) const;
    void settleunit(Quantity q, const Block &rows, const Found &f,
                    std::vector<std::string> &warnings);
    void standin(std::vector<std::string> &notes);
    void decide(Quantity q, std::vector<std::string> &warnings, std::vector<std::string> &notes);
    void settle(const Block &rows, const Found &f, std::vector<std::string> &warnings,
                std::vector<std::string> &notes);
    void frames(std::vector<std::string> &warnings, std::vector<std::string> &notes);
    void convert(const double (&v)[kQuantities], Sample &s) const;
    void check(const table::Record &r, const double (&v)[kQuantities],
               const bool (&number)[kQuantities]) const;
    bool record(table::Record &r);

    const options::Options *o_;
    std::string name_;
    std::unique_ptr<Source> source_; // the records, whatever the log's form
    std::vector<std::string> *warnings_;
    table::Record record_;           // the row being read
    std::deque<table::Record> held_; // read while the header was looked for, not yet given
    size_t heldbytes_ = 0;
    bool ended_ = false;
    bool data_ = false; // the first data row has been read
    bool found_[kQuantities] = {};
    size_t index_[kQuantities] = {};
    units::Unit unit_[kQuantities];
    bool gauge_[kQuantities] = {};
    names::Frame hint_[kQuantities] = {}; // what a pressure's name says of its frame
    bool undecided_[kQuantities] = {};    // a pressure whose unit does not say its frame
    bool table_[kQuantities] = {};        // found by the table of names
    std::string label_[kQuantities];      // each column's header text
    std::string why_[kQuantities];        // how it was found, when by the table
    std::string missing_[kQuantities];    // a preset's names the log lacks
    long headerline_ = 0, between_ = 0, rows_ = 0, blanks_ = 0;
};

// Text from the log or the command line as a message shows it: control bytes made "?", and
// cut short when long.
std::string shown(const std::string &s, size_t most = 40);

} // namespace logread

#endif
