// The chart points of a table held in a scratch file while the table is read, and read back.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/files.h"
#include "map/map.h"
#include "plan/compare.h"
#include "sweep/sweep.h"

namespace sweep {

namespace {

// A point's figures in the order they are written.
constexpr double chart::Point::*kFigures[] = {
    &chart::Point::flow,    &chart::Point::ratio,    &chart::Point::rpm,    &chart::Point::presout,
    &chart::Point::presman, &chart::Point::massflow, &chart::Point::voleff, &chart::Point::compreff,
    &chart::Point::tempman, &chart::Point::hp,       &chart::Point::surge,  &chart::Point::choke,
    &chart::Point::shaft,   &chart::Point::mapeff};
// Taken from the table above, so a figure added there joins the record, add() and read() together;
// the 14 now listed make 112 bytes.
constexpr size_t kCount = sizeof kFigures / sizeof kFigures[0];

// A record's fixed part: the figures, the verdict, the row's number and line, how many cells.
struct Record {
    double figures[kCount];
    std::int64_t number, line;
    std::uint32_t verdict, cells;
};

} // namespace

Points::~Points()
{
    // Each file is opened only when first needed, so either may still be null here.
    if (file_ != nullptr)
        fclose(file_);
    if (cells_ != nullptr)
        fclose(cells_);
}

bool Points::add(const chart::Point &p, const Origin &o)
{
    if (file_ == nullptr && (file_ = cli::scratch()) == nullptr)
        return false;
    // Records have one fixed size so that read() can take them in blocks; the cells vary in length
    // and go to a second file, each as its length and then its bytes.
    Record r{};
    for (size_t k = 0; k < kCount; ++k)
        r.figures[k] = p.*kFigures[k];
    r.number = o.number;
    r.line = o.line;
    r.verdict = static_cast<std::uint32_t>(p.verdict);
    r.cells = static_cast<std::uint32_t>(o.cells.size());
    if (fwrite(&r, sizeof r, 1, file_) != 1)
        return false;
    if (!o.cells.empty() && cells_ == nullptr && (cells_ = cli::scratch()) == nullptr)
        return false;
    for (const std::string &cell : o.cells) {
        const auto n = static_cast<std::uint32_t>(cell.size());
        if (fwrite(&n, sizeof n, 1, cells_) != 1 || fwrite(cell.data(), 1, n, cells_) != n)
            return false;
    }
    // Counted only once the record and all its cells are written, as read() trusts n_ for how many
    // records to expect.
    ++n_;
    return true;
}

bool Points::read(const Each &each, bool cells) const
{
    // A failure sticks, so later reads return false at once; with no points there may be no file
    // to rewind.
    if (failed_ || n_ == 0)
        return !failed_;
    cells = cells && cells_ != nullptr;
    // A stream just written must be flushed or repositioned before it is read.
    failed_ = fflush(file_) != 0 || fseek(file_, 0, SEEK_SET) != 0 ||
              (cells && (fflush(cells_) != 0 || fseek(cells_, 0, SEEK_SET) != 0));
    chart::Point p;
    Origin o{0, 0, {}};
    std::vector<Record> block(1024); // the records read a block at a time
    for (size_t i = 0; i < n_ && !failed_;) {
        // The last block is short: 2500 points are read as 1024, 1024 and 452.
        const size_t want = std::min(block.size(), n_ - i);
        failed_ = fread(block.data(), sizeof(Record), want, file_) != want;
        for (size_t b = 0; b < want && !failed_; ++b, ++i) {
            const Record &r = block[b];
            // Every cell is read even if the callback ignores it, since the next row's cells start
            // where these end.
            o.cells.resize(cells ? r.cells : 0);
            for (std::string &cell : o.cells) {
                std::uint32_t n = 0;
                failed_ = failed_ || fread(&n, sizeof n, 1, cells_) != 1;
                cell.resize(failed_ ? 0 : n);
                failed_ = failed_ || fread(&cell[0], 1, cell.size(), cells_) != cell.size();
            }
            if (failed_)
                break;
            for (size_t k = 0; k < kCount; ++k)
                p.*kFigures[k] = r.figures[k];
            p.verdict = static_cast<chart::Verdict>(r.verdict);
            o.number = static_cast<long>(r.number);
            o.line = static_cast<long>(r.line);
            // The same p and o are refilled for each row, so a callback must copy what it keeps.
            // Rows before a failure have already been handed over.
            each(i, p, o);
        }
    }
    // Left at the end, where the next point is written.
    failed_ =
        failed_ || fseek(file_, 0, SEEK_END) != 0 || (cells && fseek(cells_, 0, SEEK_END) != 0);
    return !failed_;
}

// The lines' read callbacks set in pass() drop read()'s result, so a failure shows up only here,
// after the drawing.
bool unread(const Gathered &g, cli::Error &f)
{
    bool failed = false;
    for (const auto &p : g.points)
        failed = failed || p->failed();
    for (const auto &on : g.placed)
        for (const auto &p : on)
            failed = failed || p->failed();
    // fail() gives false, so this returns true with f filled in when a read failed.
    return failed && !fail(f, 2, "cannot read a scratch file back");
}

// Works on its own copy, so one point with its corrected flow can be placed on each candidate in
// turn; onmap() replaces the flow with that map's.
chart::Point placed(const plan::Candidate &c, chart::Point p)
{
    onmap(p, map::place(c.map, c.axis, p.flow, p.ratio));
    return p;
}

} // namespace sweep
