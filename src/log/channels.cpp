// The channel-block export: its blocks made the header and the units row, its raw integers
// scaled by their channels' types.
#include "log/channels.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "log/reader.h"
#include "table/format.h"

namespace channels {

namespace {

using logread::Bad;
using logread::shown;

struct Type {
    const char *name; // as matched: lower case, no blanks
    const char *unit;
    double divisor; // a raw integer's value is it divided by this
};

const Type kTypes[] = {
    {"time", "s", 1000},        {"enginespeed", "rpm", 1}, {"percentage", "%", 10},
    {"abspressure", "kPa", 10}, {"pressure", "kPag", 10},  {"temperature", "C", 10},
    {"massflow", "g/s", 100},   {"angle", "deg", 10},      {"afr", "", 100},
    {"lambda", "", 1000},       {"voltage", "V", 1000},    {"speed", "km/h", 10},
};

struct Channel {
    std::string name, type;
    const Type *known = nullptr;
    long line = 0;
};

// A name as matched: lower case, every blank out.
std::string squeezed(const std::string &s)
{
    std::string out;
    for (const char c : table::name(s))
        if (c != ' ' && c != '\t')
            out.push_back(c);
    return out;
}

// Whether a cell is a whole number as the export writes a raw value: [+-] digits.
bool whole(const std::string &cell)
{
    size_t i = !cell.empty() && (cell[0] == '+' || cell[0] == '-') ? 1 : 0;
    if (i == cell.size())
        return false;
    for (; i < cell.size(); ++i)
        if (cell[i] < '0' || cell[i] > '9')
            return false;
    return true;
}

class Blocks : public logread::Source {
  public:
    Blocks(table::Reader reader, const std::string &name);
    bool next(table::Record &r) override;
    char decimal() const override { return reader_.decimal(); }
    bool failed() const override { return reader_.failed(); }
    std::string note(size_t k) const override;
    std::string form() const override { return "a channel-block export"; }

  private:
    void scale(table::Record &r) const;

    table::Reader reader_;
    std::vector<Channel> channels_;
    table::Record first_; // the first data row, read to end the blocks
    bool any_ = false;    // there is one
    int given_ = 0;       // 0 the header not yet given, 1 the units not yet, 2 both, 3 first_
};

Blocks::Blocks(table::Reader reader, const std::string &name) : reader_(std::move(reader))
{
    table::Record r;
    while (reader_.next(r)) {
        // "Key : value", the key beginning with a letter; the first line of another kind is
        // the first data row.
        const std::string line = table::trim(r.raw);
        const size_t colon = line.find(':');
        const char c0 = line.empty() ? '\0' : line[0];
        if (colon == std::string::npos || !((c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z'))) {
            first_ = std::move(r);
            any_ = true;
            break;
        }
        const std::string key = squeezed(line.substr(0, colon));
        const std::string value = table::trim(table::utf8(line.substr(colon + 1)));
        if (key == "channel") {
            channels_.push_back({value, "", nullptr, r.line});
        } else if (key == "type" && !channels_.empty()) {
            Channel &c = channels_.back();
            c.type = value;
            c.known = nullptr;
            for (const Type &t : kTypes)
                if (squeezed(value) == t.name)
                    c.known = &t;
        }
    }
    if (channels_.empty())
        throw Bad{1, shown(name, 200) + ": a %DataLog% export with no \"Channel :\" line"};
    // The data rows' separator: a tab, else ";" (with decimal commas), else ",".
    const std::string &raw = first_.raw;
    const char sep = raw.find('\t') != std::string::npos  ? '\t'
                     : raw.find(';') != std::string::npos ? ';'
                                                          : ',';
    reader_.fix(sep);
    if (any_)
        table::Reader::split(raw, sep, first_);
}

void Blocks::scale(table::Record &r) const
{
    r.raw.clear();
    r.sep = 0;
    for (size_t k = 0; k < r.cells.size() && k < channels_.size(); ++k) {
        const Type *t = channels_[k].known;
        std::string &cell = r.cells[k];
        if (t != nullptr && t->divisor != 1 && whole(cell))
            cell = format::shortest(strtod(cell.c_str(), nullptr) / t->divisor);
    }
}

bool Blocks::next(table::Record &r)
{
    // The units row only where some channel's type has a unit.
    if (given_ == 1 && std::none_of(channels_.begin(), channels_.end(), [](const Channel &c) {
            return c.known != nullptr && c.known->unit[0] != '\0';
        }))
        given_ = 2;
    if (given_ < 2) {
        r = table::Record();
        for (const Channel &c : channels_)
            r.cells.emplace_back(given_ == 0 ? c.name : c.known != nullptr ? c.known->unit : "");
        r.line = channels_.front().line;
        ++given_;
        return true;
    }
    if (given_ == 2) {
        given_ = 3;
        if (!any_)
            return false;
        r = std::move(first_);
    } else if (!reader_.next(r)) {
        return false;
    }
    scale(r);
    return true;
}

std::string Blocks::note(size_t k) const
{
    if (k >= channels_.size() || channels_[k].known != nullptr)
        return "";
    const std::string type = channels_[k].type.empty()
                                 ? std::string("the channel states no Type")
                                 : "its Type \"" + shown(channels_[k].type) + "\" is none known";
    return type + ", so the unit and the scale of its raw values are not known: give its unit "
                  "as COLUMN:UNIT to read them as they stand";
}

} // namespace

std::unique_ptr<logread::Source> open(table::Reader reader, const std::string &name)
{
    return std::make_unique<Blocks>(std::move(reader), name);
}

} // namespace channels
