// A log's form found from its first bytes, and the CSV reader as a source of its records.
#include "log/source.h"

#include <utility>

#include "log/channels.h"
#include "log/mlvlg.h"

namespace logread {

namespace {

// CSV, and text of tab-separated cells, as table::Reader reads it.
class Csv : public Source {
  public:
    Csv(table::Reader reader, bool any, table::Record first)
        : reader_(std::move(reader)), first_(std::move(first)), held_(any)
    {
    }
    bool next(table::Record &r) override
    {
        if (held_) {
            held_ = false;
            r = std::move(first_);
            return true;
        }
        return reader_.next(r);
    }
    void fix(char sep) override { reader_.fix(sep); }
    char decimal() const override { return reader_.decimal(); }
    bool failed() const override { return reader_.failed(); }

  private:
    table::Reader reader_;
    table::Record first_; // read to learn the form, not yet given
    bool held_;
};

} // namespace

std::unique_ptr<Source> open(FILE *in, const std::string &name)
{
    // The binary log's signature: "MLVLG" and a NUL. Bytes read that are not it go to the
    // text reader.
    static const char kSignature[] = "MLVLG";
    std::string ahead;
    while (ahead.size() < sizeof kSignature) {
        const int c = getc(in);
        if (c == EOF)
            break;
        ahead.push_back(static_cast<char>(c));
        if (ahead.back() != kSignature[ahead.size() - 1])
            break;
    }
    if (ahead.size() == sizeof kSignature && ahead.back() == '\0')
        return mlvlg::open(in, name);
    table::Reader reader(in, std::move(ahead));
    reader.search();
    table::Record first;
    const bool any = reader.next(first);
    if (any && table::trim(first.raw) == "%DataLog%")
        return channels::open(std::move(reader), name);
    return std::make_unique<Csv>(std::move(reader), any, std::move(first));
}

bool missing(const std::string &cell)
{
    const std::string n = table::name(cell);
    return n.empty() || n == "-" || n == "--" || n == "nan" || n == "n/a";
}

} // namespace logread
