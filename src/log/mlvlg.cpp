// The MLVLG binary log: all numbers big-endian; a header, the field table, then blocks (a
// record's or a marker's) to the end of the file.
#include "log/mlvlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "log/reader.h"
#include "table/format.h"

namespace mlvlg {

namespace {

using logread::Bad;
using logread::shown;

// The field types and their sizes in bytes: uint8, int8, uint16, int16, uint32, int32, int64,
// float32.
constexpr int kTypes = 8;
constexpr size_t kSize[kTypes] = {1, 1, 2, 2, 4, 4, 8, 4};
constexpr size_t kMarker = 50; // a marker block's message

struct Field {
    int type = 0;
    std::string name, units;
    double scale = 1, transform = 0;
    double divisor = 0; // 1 / scale where that is a whole number (0.1 gives 10), else 0
};

uint64_t big(const unsigned char *p, size_t n)
{
    uint64_t v = 0;
    for (size_t k = 0; k < n; ++k)
        v = v << 8 | p[k];
    return v;
}

// A float32 as the decimal it was written from: its shortest digits (0.1, not
// 0.100000001490116).
double written(float f) { return strtod(format::shortest(f).c_str(), nullptr); }

// A NUL-padded text: up to its first NUL, as UTF-8 (a Latin-1 "\xb0C" too), blanks off.
std::string text(const unsigned char *p, size_t n)
{
    size_t len = 0;
    while (len < n && p[len] != 0)
        ++len;
    return table::trim(table::utf8(std::string(reinterpret_cast<const char *>(p), len)));
}

float tofloat32(uint64_t bits)
{
    const auto b = static_cast<uint32_t>(bits);
    float f = 0;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

class Log : public logread::Source {
  public:
    Log(FILE *in, const std::string &name) : in_(in), name_(logread::shown(name, 200)) { header(); }
    bool next(table::Record &r) override;
    bool failed() const override { return ferror(in_) != 0; }
    std::string form() const override { return "MLVLG version " + std::to_string(version_); }
    const char *lines() const override { return "block"; }
    void ended(std::vector<std::string> &warnings) override;

  private:
    size_t read(unsigned char *to, size_t n)
    {
        const size_t got = fread(to, 1, n, in_);
        at_ += got;
        return got;
    }
    void exactly(unsigned char *to, size_t n, const char *what)
    {
        if (read(to, n) != n)
            throw Bad{1, name_ + ": the MLVLG log ends inside its " + what};
    }
    void header();
    std::string cell(const Field &f, const unsigned char *p) const;
    static void give(table::Record &r, long line);

    FILE *in_;
    std::string name_;
    std::vector<Field> fields_;
    int version_ = 0;
    size_t length_ = 0; // of a record, in bytes
    uint64_t at_ = 6;   // the byte read next
    int given_ = 0;     // 0 the header not yet given, 1 the units not yet, 2 both
    long block_ = 0;
    long badsums_ = 0;
    std::string cut_; // the block the end of the file cut short, as told
    std::vector<unsigned char> buf_;
};

void Log::header()
{
    unsigned char h[18];
    exactly(h, 2, "header");
    const auto version = static_cast<int16_t>(big(h, 2));
    if (version != 1 && version != 2)
        throw Bad{1, name_ + ": an MLVLG log of version " + std::to_string(version) +
                         ": versions 1 and 2 are read"};
    version_ = version;
    // The time stamp, the info text's offset (2 bytes, 4 in version 2), the data's offset, the
    // length of a record, the number of fields.
    const size_t infosize = version == 1 ? 2 : 4, rest = 4 + infosize + 4 + 2 + 2;
    exactly(h, rest, "header");
    const unsigned char *p = h + 4 + infosize;
    const auto data = static_cast<int32_t>(big(p, 4));
    length_ = static_cast<size_t>(big(p + 4, 2));
    const auto count = static_cast<int16_t>(big(p + 6, 2));
    if (count <= 0)
        throw Bad{1, name_ + ": the MLVLG log has " + std::to_string(count) + " fields"};
    const size_t fieldsize = version == 1 ? 55 : 89;
    unsigned char f[89];
    size_t sum = 0;
    for (int k = 0; k < count; ++k) {
        exactly(f, fieldsize, "field table");
        Field field;
        field.type = f[0];
        field.name = text(f + 1, 34);
        field.units = text(f + 35, 10);
        // f[45] is the display style, f[54] the digits shown, then (version 2) a category.
        field.scale = written(tofloat32(big(f + 46, 4)));
        field.transform = written(tofloat32(big(f + 50, 4)));
        if (field.type >= kTypes)
            throw Bad{1, name_ + ": field " + std::to_string(k + 1) + " (\"" + shown(field.name) +
                             "\") is of type " + std::to_string(field.type) +
                             ", none of the 8 an MLVLG log has"};
        const double inverse = 1 / field.scale;
        if (std::isfinite(inverse) && inverse >= 2 && inverse <= 1e9 &&
            std::fabs(inverse - std::round(inverse)) < 1e-9 * inverse)
            field.divisor = std::round(inverse);
        sum += kSize[field.type];
        fields_.push_back(std::move(field));
    }
    if (sum != length_)
        throw Bad{1, name_ + ": the MLVLG log's records are of " + std::to_string(length_) +
                         " bytes, but its fields take " + std::to_string(sum)};
    if (data < 0 || static_cast<uint64_t>(data) < at_)
        throw Bad{1, name_ + ": the MLVLG log's data begin at byte " + std::to_string(data) +
                         ", inside its header (which ends at byte " + std::to_string(at_) + ")"};
    // Up to the data: the info text (its firmware and capture date), not needed.
    while (at_ < static_cast<uint64_t>(data)) {
        unsigned char skip[512];
        const auto want =
            static_cast<size_t>(std::min<uint64_t>(sizeof skip, static_cast<uint64_t>(data) - at_));
        exactly(skip, want, "info text, before its data");
    }
    buf_.resize(length_ + 1);
}

// The value of a field from its bytes at p, as a cell: (raw + transform) x scale, the nearest
// double to the decimal that makes (a whole raw value and a scale of 0.1 give 56.8 itself); a
// value that is no finite number is an empty cell, a missing value.
std::string Log::cell(const Field &f, const unsigned char *p) const
{
    const uint64_t u = big(p, kSize[f.type]);
    double raw = 0;
    switch (f.type) {
    case 0:
    case 2:
    case 4:
        raw = static_cast<double>(u);
        break;
    case 1:
        raw = static_cast<int8_t>(u);
        break;
    case 3:
        raw = static_cast<int16_t>(u);
        break;
    case 5:
        raw = static_cast<int32_t>(u);
        break;
    case 6:
        raw = static_cast<double>(static_cast<int64_t>(u));
        break;
    default: {
        const float v = tofloat32(u);
        if (!std::isfinite(v))
            return "";
        if (f.scale == 1 && f.transform == 0)
            return format::shortest(v);
        raw = static_cast<double>(v);
    }
    }
    const double v =
        f.divisor > 0 ? (raw + f.transform) / f.divisor : (raw + f.transform) * f.scale;
    return std::isfinite(v) ? format::shortest(v) : std::string();
}

void Log::give(table::Record &r, long line)
{
    r.line = line;
    r.toolong = -1;
    r.open = false;
    r.raw.clear();
    r.sep = 0;
}

bool Log::next(table::Record &r)
{
    // The units row only where some field has units.
    if (given_ == 1 &&
        std::all_of(fields_.begin(), fields_.end(), [](const Field &f) { return f.units.empty(); }))
        given_ = 2;
    if (given_ < 2) {
        r.cells.clear();
        for (const Field &f : fields_)
            r.cells.push_back(given_ == 0 ? f.name : f.units);
        give(r, 1);
        ++given_;
        return true;
    }
    for (;;) {
        // A block: its type (0 a record, 1 a marker), a rolling counter, a time stamp.
        unsigned char head[4];
        const uint64_t start = at_;
        const size_t got = read(head, sizeof head);
        if (got == 0)
            return false;
        ++block_;
        const std::string which =
            "block " + std::to_string(block_) + " (byte " + std::to_string(start) + ")";
        if (got < sizeof head) {
            cut_ = which;
            return false;
        }
        if (head[0] == 1) {
            unsigned char message[kMarker];
            if (read(message, kMarker) < kMarker) {
                cut_ = which;
                return false;
            }
            continue;
        }
        if (head[0] != 0)
            throw Bad{1, name_ + ": " + which + " is of type " + std::to_string(head[0]) +
                             ", neither a record (0) nor a marker (1): the blocks after it "
                             "cannot be found"};
        if (read(buf_.data(), buf_.size()) < buf_.size()) {
            cut_ = which;
            return false;
        }
        unsigned sum = 0;
        for (size_t k = 0; k < length_; ++k)
            sum += buf_[k];
        if ((sum & 0xffu) != buf_[length_]) {
            ++badsums_;
            continue;
        }
        r.cells.resize(fields_.size());
        const unsigned char *p = buf_.data();
        for (size_t k = 0; k < fields_.size(); ++k) {
            r.cells[k] = cell(fields_[k], p);
            p += kSize[fields_[k].type];
        }
        give(r, block_);
        return true;
    }
}

void Log::ended(std::vector<std::string> &warnings)
{
    if (badsums_ > 0)
        warnings.push_back(name_ + ": " + std::to_string(badsums_) +
                           (badsums_ == 1 ? " record" : " records") +
                           " with a wrong checksum passed over");
    if (!cut_.empty())
        warnings.push_back(name_ + ": the last " + cut_ +
                           " is cut short by the end of the log: passed over");
    badsums_ = 0;
    cut_.clear();
}

} // namespace

std::unique_ptr<logread::Source> open(FILE *in, const std::string &name)
{
    return std::make_unique<Log>(in, name);
}

} // namespace mlvlg
