// What every plot draws: the grid, the axes and their ticks, the title, the legend's rows.
#include "chart/plot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace chart {

// Lines stand only at the ticks' multiples; an axis start that is no multiple gets a tick from
// axes() but no line here.
void grid(Out &s, const Scale &c)
{
    s << "<g class=\"grid\" stroke=\"#ddd\" stroke-width=\"0.8\">\n";
    for (long i = c.x.first(); i <= c.x.last(); ++i)
        s << "<line x1=\"" << px(c.px(c.x.at(i))) << "\" y1=\"" << px(c.top) << "\" x2=\""
          << px(c.px(c.x.at(i))) << "\" y2=\"" << px(c.top + c.height) << "\"/>\n";
    for (long i = c.y.first(); i <= c.y.last(); ++i)
        s << "<line x1=\"" << px(c.left) << "\" y1=\"" << px(c.py(c.y.at(i))) << "\" x2=\""
          << px(c.left + c.width) << "\" y2=\"" << px(c.py(c.y.at(i))) << "\"/>\n";
    s << "</g>\n";
}

// Called before any other text is placed on the same labels, so that the tick labels get their
// room first and later names have to avoid them.
void axes(Out &s, const Scale &c, Labels &labels, bool xlabels, const std::string &suffix)
{
    const double bottom = c.top + c.height;
    s << "<line class=\"axis-x" << suffix << "\" data-min=\"" << format::general(c.x.lo, 10)
      << "\" data-max=\"" << format::general(c.x.hi, 10) << "\" x1=\"" << px(c.left) << "\" y1=\""
      << px(bottom) << "\" x2=\"" << px(c.left + c.width) << "\" y2=\"" << px(bottom)
      << "\" stroke=\"black\"/>\n";
    s << "<line class=\"axis-y" << suffix << "\" data-min=\"" << format::general(c.y.lo, 10)
      << "\" data-max=\"" << format::general(c.y.hi, 10) << "\" x1=\"" << px(c.left) << "\" y1=\""
      << px(bottom) << "\" x2=\"" << px(c.left) << "\" y2=\"" << px(c.top)
      << "\" stroke=\"black\"/>\n";
    // A tick at the axis' start, then at each multiple of the step above it.
    std::vector<double> xs{c.x.lo}, ys{c.y.lo};
    for (long i = c.x.first(); i <= c.x.last(); ++i)
        xs.push_back(c.x.at(i));
    for (long i = c.y.first(); i <= c.y.last(); ++i)
        ys.push_back(c.y.at(i));
    // Each tick label has a single place to go, so one that finds no room there is left out, not
    // moved; its tick is drawn all the same.
    constexpr Where kTickX[] = {{'m', 0, 18}};
    constexpr Where kTickY[] = {{'e', -8, 4}};
    std::vector<Label> placed;
    Label at;
    for (double v : xs) {
        s << "<line x1=\"" << px(c.px(v)) << "\" y1=\"" << px(bottom) << "\" x2=\"" << px(c.px(v))
          << "\" y2=\"" << px(bottom + 5) << "\" stroke=\"black\"/>\n";
        if (xlabels && labels.place(format::fixed(v, c.x.decimals), c.px(v), bottom, kTickX, 1, at))
            text(s, ("tick-x" + suffix).c_str(), at.x, at.y, at.anchor, at.text);
    }
    for (double v : ys) {
        s << "<line x1=\"" << px(c.left - 5) << "\" y1=\"" << px(c.py(v)) << "\" x2=\""
          << px(c.left) << "\" y2=\"" << px(c.py(v)) << "\" stroke=\"black\"/>\n";
        if (labels.place(format::fixed(v, c.y.decimals), c.left, c.py(v), kTickY, 1, at))
            text(s, ("tick-y" + suffix).c_str(), at.x, at.y, at.anchor, at.text);
    }
}

namespace {

// About how wide a character's glyph is in a sans-serif face, in ems, erring wide: a byte
// that starts a character beyond ASCII as the widest, one that continues it as none.
double em(unsigned char c)
{
    // A UTF-8 continuation byte adds nothing: the degree sign, C2 B0, counts 1.0 for its first
    // byte and 0 for its second.
    if ((c & 0xC0u) == 0x80u)
        return 0;
    // strchr also finds the string's closing zero, so a zero byte has to be kept from it here and
    // in the tests below.
    if (c >= 0x80 || (c != 0 && std::strchr("mwMW%@", c)))
        return 1.0;
    if (c != 0 && std::strchr("iljI.,:;'|!`", c))
        return 0.34;
    if (c != 0 && std::strchr("frt()[]{}/\\ -\"", c))
        return 0.46;
    // The exceptions among the capitals, M, W and I, have been taken by the tests above.
    return c >= 'A' && c <= 'Z' ? 0.78 : 0.66;
}

} // namespace

// For example "rpm" at size 11 is (0.46 + 0.66 + 1.0) * 11 = 23.3 pixels, and 26.1 in bold.
double textwidth(const std::string &t, double size, bool bold)
{
    double w = 0;
    for (char c : t)
        w += em(static_cast<unsigned char>(c));
    return w * size * (bold ? 1.12 : 1);
}

// For example "pump" at size 10 in 25 pixels: the text needs 29.8, the ellipsis takes 10 and
// leaves 15, "pu" is 13.2 and "pum" 23.2, so "pu" and the ellipsis are returned. Where not even
// one character fits, the ellipsis is returned alone, even if it is wider than width.
std::string cut(const std::string &t, double width, double size, bool bold)
{
    if (textwidth(t, size, bold) <= width)
        return t;
    // As many characters as leave room for the ellipsis, ended at the start of one.
    const double room = width - textwidth("\xE2\x80\xA6", size, bold);
    size_t end = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if ((static_cast<unsigned char>(t[i]) & 0xC0u) == 0x80u)
            continue;
        if (textwidth(t.substr(0, i), size, bold) > room)
            break;
        end = i;
    }
    return t.substr(0, end) + "\xE2\x80\xA6";
}

void title(Out &s, double x, double y, double right, const std::string &title,
           const std::string &note)
{
    const std::string t = cut(title, right - x, 13, true);
    if (!t.empty())
        text(s, "title", x, y, 's', t, " font-weight=\"bold\" font-size=\"13\"");
    if (note.empty())
        return;
    // The note starts 12 pixels after the title's estimated end, so the size and weight measured
    // here must match those the title is drawn with.
    const double at = x + (t.empty() ? 0 : textwidth(t, 13, true) + 12);
    // With 60 pixels or less left, the note is dropped whole instead of being cut to a scrap.
    if (right - at > 60)
        text(s, "title-note", at, y, 's', cut(note, right - at, 11, false),
             " fill=\"#555\" font-size=\"11\"");
}

Sampler::Sampler(const std::vector<Series> &lines)
{
    size_t n = 0, good = 0;
    for (const Series &l : lines) {
        n += l.size();
        l.each([&good](size_t, const Point &p) {
            good += p.verdict == Verdict::ok || p.verdict == Verdict::none;
        });
    }
    thin_ = n > kAllPoints;
    // Rounded up so that the sample stays within kSampled: were that 1000, 2500 good points would
    // give every_ = 3 and 834 marks. The floor of 1 keeps marked() from dividing by zero when no
    // point is good.
    every_ = thin_ ? std::max<size_t>(1, (good + kSampled - 1) / kSampled) : 1;
    // Set only when thinning: writerpm takes points above 0 as the sign to thin its lines too.
    if (thin_)
        t_.points = n;
}

// Each call may advance the sample and the counts, so a point must be asked about once only. One
// that is not shown returns before it is counted and uses up no turn.
bool Sampler::marked(double x, double y, Verdict v)
{
    if (std::isnan(x) || std::isnan(y))
        return false;
    if (!thin_)
        return true;
    if (!(v == Verdict::ok || v == Verdict::none)) {
        ++t_.bad;
        // Clamped before the cast, since an infinite or huge coordinate does not fit the integer;
        // whatever lies beyond an edge shares one pixel there.
        const auto px = static_cast<long long>(std::clamp(std::floor(x), -1.0, 1e5));
        const auto py = static_cast<long long>(std::clamp(std::floor(y), -1.0, 1e5));
        // Pixels run from -1 to 100000, fewer than the factor 200000, so no two sets of verdict, x
        // and y share a key.
        const bool fresh =
            seen_.insert((static_cast<long long>(v) * 200000 + px) * 200000 + py).second;
        t_.badmarked += fresh;
        return fresh;
    }
    ++t_.good;
    const bool chosen = goods_++ % every_ == 0;
    t_.goodmarked += chosen;
    return chosen;
}

// With ink, points A to E whose segments AB, BC and DE ink something new but CD does not become
// the runs A B C and D E.
void Runner::add(double x, double y)
{
    const std::pair<double, double> p(x, y);
    if (ink_ == nullptr) {
        all_.push_back(p);
        return;
    }
    if (++n_ == 1) {
        first_ = prev_ = p;
        return;
    }
    // The first point's pixel is inked beforehand, so the first segment counts as new only if it
    // reaches another pixel.
    if (n_ == 2)
        ink_->dot(first_.first, first_.second);
    if (ink_->segment(prev_.first, prev_.second, x, y)) {
        // A run opens with the point before the new segment, so it has at least two points.
        if (run_.empty())
            run_.push_back(prev_);
        run_.push_back(p);
    } else if (!run_.empty()) {
        out_.push_back(std::move(run_));
        // A moved-from vector may hold anything, so it is emptied before the next run is tested
        // and filled.
        run_.clear();
    }
    // Moves on past skipped segments too, so the next run starts at the line's true preceding
    // point.
    prev_ = p;
}

// Hands over the stored points, so the Runner is spent afterwards; figure() makes a new one for
// each piece. The result may hold a run of one point or none, which the caller has to skip when it
// draws polylines.
std::vector<Run> Runner::done()
{
    if (ink_ == nullptr)
        return {std::move(all_)};
    if (n_ < 2)
        return {n_ == 1 ? Run{first_} : Run{}};
    if (!run_.empty())
        out_.push_back(std::move(run_));
    return std::move(out_);
}

std::vector<Run> runs(const Run &pts, Ink *ink)
{
    Runner r(ink);
    for (const auto &p : pts)
        r.add(p.first, p.second);
    return r.done();
}

std::string colour(const std::vector<Series> &lines, size_t i)
{
    return lines[i].colour.empty() ? palette(i) : lines[i].colour;
}

// The sample's column is 20 pixels and a gap of 4. With y at 100 the name's baseline is 104, 100
// is returned for the sample, and the next row's middle is 117.
double Legend::row(const std::string &name)
{
    const double mid = y;
    text(s, "legend", x + 24, mid + 4, 's', cut(name, right - x - 24, 11, false),
         " font-size=\"11\"");
    y += 17;
    return mid;
}

// What the pointer shows over a point: its line, rpm, ratio, flow, margins, shaft speed,
// efficiencies and verdict, each where it is known.
std::string hover(const Series &l, const Point &p, const map::Map *m)
{
    std::string t = escape(l.name);
    // Each part is escaped here and joined by a newline, because figure() writes the result into
    // the SVG as it is.
    auto add = [&t](const std::string &part) {
        if (!part.empty())
            t += (t.empty() ? "" : "\n") + escape(part);
    };
    // A NaN or infinite value gives an empty string, which add then skips with its line.
    auto fig = [](const char *name, double v, int decimals, const char *unit) {
        return std::isfinite(v) ? name + format::fixed(v, decimals) + unit : std::string();
    };
    add(fig("", p.rpm, 0, " rpm"));
    add(fig("pressure ratio ", p.ratio, 2, ""));
    add(fig("corrected flow ", p.flow, m ? 3 : 1, ""));
    add(fig("surge margin ", p.surge, 1, " %"));
    add(fig("choke margin ", p.choke, 1, " %"));
    // The same field, shaft, is a tip speed or an rpm depending on the map.
    if (m && m->tipspeeds)
        add(fig("tip speed ", p.shaft, 0, " m/s"));
    else
        add(fig("shaft ", p.shaft, 0, " rpm"));
    add(fig("map efficiency ", p.mapeff, 1, " %"));
    add(fig("compressor efficiency ", p.compreff, 1, " %"));
    if (p.verdict != Verdict::none)
        add(std::string("verdict ") + verdictname(p.verdict));
    return t;
}

} // namespace chart
