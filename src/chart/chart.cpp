// The SVG: the operating line over the compressor map, with a scan of the map under it.
#include "chart.h"

#include "format.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

namespace chart {

namespace {

// A point's figure that is drawn.
bool drawn(double v) { return std::isfinite(v); }

// A round step that cuts span into 4 to 10 pieces: 1, 2 or 5 times a power of ten. (A power
// of ten below the smallest double would be 0, which no multiple of ten makes a step: the
// smallest double is taken instead.)
double nice(double span)
{
    double e = std::max(
        std::pow(10.0, std::trunc(std::log(span / 5) / std::log(10.0) - (span < 5 ? 1 : 0))),
        std::numeric_limits<double>::denorm_min());
    for (;;) {
        if (span / e <= 10)
            return e;
        if (span / (2 * e) <= 10)
            return 2 * e;
        if (span / (5 * e) <= 10)
            return 5 * e;
        e *= 10;
    }
}

// The smallest whole number of steps that reaches top.
double steps(double top, double step)
{
    double n = std::trunc(top / step);
    return n + (top / step > n ? 1 : 0);
}

std::string format(const char *f, double v)
{
    char b[64];
    int n = std::snprintf(b, sizeof b, f, v);
    return std::string(b, n < 0 ? 0 : static_cast<size_t>(n) < sizeof b ? n : sizeof b - 1);
}

std::string fixed(double v, int decimals)
{
    char b[400];
    int n = std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return std::string(b, n < 0 ? 0 : static_cast<size_t>(n) < sizeof b ? n : sizeof b - 1);
}

// The decimals a step needs: 0 for 5 or 20, 1 for 0.5, 2 for 0.25.
int decimals(double step)
{
    int d = 0;
    for (double s = step; d < 12; ++d, s *= 10)
        if (std::fabs(s - std::round(s)) <= 1e-6 * s)
            break;
    return d;
}

// Text for an attribute or an element.
std::string escape(const std::string &s)
{
    std::string t;
    for (char c : s) {
        switch (c) {
        case '&':
            t += "&amp;";
            break;
        case '<':
            t += "&lt;";
            break;
        case '>':
            t += "&gt;";
            break;
        case '"':
            t += "&quot;";
            break;
        default:
            t.push_back(c);
        }
    }
    return t;
}

std::string base64(const std::string &in)
{
    static const char *const digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16 |
                           static_cast<unsigned char>(in[i + 1]) << 8 |
                           static_cast<unsigned char>(in[i + 2]);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += digits[v >> 6 & 63];
        out += digits[v & 63];
    }
    if (i < in.size()) {
        const bool two = i + 1 < in.size();
        const unsigned v = static_cast<unsigned char>(in[i]) << 16 |
                           (two ? static_cast<unsigned char>(in[i + 1]) << 8 : 0);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += two ? digits[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

constexpr int L = 80, T = 30, W = 560, H = 400;     // the plot's box on the canvas
constexpr int CW = L + W + 30, CH = T + H + 60;     // the canvas
constexpr double kFont = 12, kGlyph = 0.64 * kFont; // the widest a digit is drawn, about

struct Scale {
    double xmax, ymax;
    double x(double f) const { return L + f / xmax * W; }
    double y(double r) const { return T + H - (r - 1) / (ymax - 1) * H; }
    std::string sx(double f) const { return format("%.2f", x(f)); }
    std::string sy(double r) const { return format("%.2f", y(r)); }
};

// Where a label may go from the point it names: its anchor (the start, middle or end of the
// text) and the offset of that anchor and of the baseline.
struct Where {
    char anchor; // 's', 'm' or 'e'
    double dx, dy;
};

// A label put on the canvas: its text, anchor and baseline.
struct Label {
    std::string text;
    char anchor;
    double x, y;
};

// The labels on the canvas, so that a new one is put where it overlaps none, or left out. The
// canvas is cut into cells, each knowing the labels over it, so that a check looks at a few.
// Lines to keep clear (the operating line, over a map) are kept as a map of pixels.
class Labels {
  public:
    struct Box {
        double x0, y0, x1, y1;
    };
    // From now on no label goes over the line through these points, nor over a point's mark.
    // They are drawn into a map of the canvas's pixels, so that a check costs the same however
    // many points there are.
    void avoid(const std::vector<std::pair<double, double>> &pts, double mark)
    {
        taken_.assign(static_cast<size_t>(CW) * CH, 0);
        for (size_t i = 0; i < pts.size(); ++i) {
            const double x = pts[i].first, y = pts[i].second;
            fill({x - mark, y - mark, x + mark, y + mark});
            if (i == 0)
                continue;
            // Along the segment from the point before, half a pixel at a time.
            const double x0 = pts[i - 1].first, y0 = pts[i - 1].second;
            const auto n = static_cast<long>(std::ceil(2 * std::hypot(x - x0, y - y0))) + 1;
            for (long k = 0; k <= n; ++k) {
                const double t = static_cast<double>(k) / static_cast<double>(n);
                const double px = x0 + (x - x0) * t, py = y0 + (y - y0) * t;
                fill({px, py, px, py});
            }
        }
    }
    // The first of the places where the text fits on the canvas over no other label; false
    // when it fits nowhere.
    bool place(const std::string &text, double x, double y, const Where *where, size_t n,
               Label &out, double size = kFont)
    {
        // As wide as its characters: a digit's width at most, a percent sign's more.
        const auto pct = static_cast<double>(std::count(text.begin(), text.end(), '%'));
        const double w =
            kGlyph / kFont * size * (static_cast<double>(text.size()) - pct) + 0.9 * size * pct;
        const double h = size;
        for (size_t i = 0; i < n; ++i) {
            const double ax = x + where[i].dx, base = y + where[i].dy;
            const double left = where[i].anchor == 's'   ? ax
                                : where[i].anchor == 'm' ? ax - w / 2
                                                         : ax - w;
            const Box b{left, base - 0.75 * h, left + w, base + 0.25 * h};
            // Written so that a place that is no number (NaN) is off the canvas too.
            const bool oncanvas = b.x0 >= 0 && b.y0 >= 0 && b.x1 <= CW && b.y1 <= CH;
            if (!oncanvas || overlaps(b) || crosses(b))
                continue;
            add(b);
            out = {text, where[i].anchor, ax, base};
            return true;
        }
        return false;
    }

  private:
    void add(const Box &b)
    {
        boxes_.push_back(b);
        each(b, [&](long cell) { cells_[cell].push_back(boxes_.size() - 1); });
    }
    bool overlaps(const Box &b) const
    {
        bool hit = false;
        each(b, [&](long cell) {
            auto it = cells_.find(cell);
            if (it == cells_.end())
                return;
            for (size_t k : it->second) {
                const Box &o = boxes_[k];
                if (b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1)
                    hit = true;
            }
        });
        return hit;
    }
    // The pixels a box covers, clipped to the canvas: columns c0 to c1 and rows r0 to r1, none
    // when c1 < c0 or r1 < r0. A zero-size box covers the pixel it is in.
    struct Pixels {
        long c0, c1, r0, r1;
    };
    static Pixels pixels(const Box &b)
    {
        auto clip = [](double v, long top) {
            return std::min(std::max(static_cast<long>(std::floor(v)), 0L), top - 1);
        };
        const long c0 = clip(b.x0, CW), r0 = clip(b.y0, CH);
        const long c1 = std::max(c0, clip(std::ceil(b.x1) - 1, CW));
        const long r1 = std::max(r0, clip(std::ceil(b.y1) - 1, CH));
        return {c0, c1, r0, r1};
    }
    void fill(const Box &b)
    {
        const Pixels p = pixels(b);
        for (long r = p.r0; r <= p.r1; ++r)
            for (long c = p.c0; c <= p.c1; ++c)
                taken_[static_cast<size_t>(r * CW + c)] = 1;
    }
    // Whether a line or a mark to keep clear is under the box.
    bool crosses(const Box &b) const
    {
        if (taken_.empty())
            return false;
        const Pixels p = pixels(b);
        for (long r = p.r0; r <= p.r1; ++r)
            for (long c = p.c0; c <= p.c1; ++c)
                if (taken_[static_cast<size_t>(r * CW + c)])
                    return true;
        return false;
    }
    template <typename F> static void each(const Box &b, F f)
    {
        const long cx0 = static_cast<long>(b.x0 / 40), cx1 = static_cast<long>(b.x1 / 40);
        const long cy0 = static_cast<long>(b.y0 / 20), cy1 = static_cast<long>(b.y1 / 20);
        for (long cy = cy0; cy <= cy1; ++cy)
            for (long cx = cx0; cx <= cx1; ++cx)
                f(cy * 1000 + cx);
    }
    std::vector<Box> boxes_;
    std::unordered_map<long, std::vector<size_t>> cells_;
    std::vector<unsigned char> taken_; // a pixel a byte, row by row; empty: nothing to avoid
};

class Out {
  public:
    explicit Out(FILE *f) : f_(f) {}
    Out &operator<<(const std::string &s)
    {
        std::fwrite(s.data(), 1, s.size(), f_);
        return *this;
    }
    Out &operator<<(const char *s)
    {
        std::fputs(s, f_);
        return *this;
    }
    Out &operator<<(int v) { return *this << std::to_string(v); }
    bool ok() const { return std::fflush(f_) == 0 && !std::ferror(f_); }

  private:
    FILE *f_;
};

// A map's line or outline on the canvas. A point far beyond the axes is held at a million units
// out, where the clip path hides it still: a flow of 1e308 would otherwise be written as "inf".
std::string points(const std::vector<map::Pt> &pts, const Scale &s)
{
    const auto held = [](double v) { return format("%.2f", std::clamp(v, -1e6, 1e6)); };
    std::string out;
    for (const map::Pt &p : pts)
        out += (out.empty() ? "" : " ") + held(s.x(p.flow)) + "," + held(s.y(p.ratio));
    return out;
}

std::string shortest(double v) { return format("%g", v); }

// Where labels go, tried in order.
constexpr Where kBeside[] = {
    {'s', 6, -6}, {'s', 6, 14}, {'e', -6, -6}, {'e', -6, 14}, {'s', 6, -18}};
constexpr Where kAbove[] = {{'m', 0, -6}, {'m', 0, 16}, {'s', 6, 4}, {'e', -6, 4}};
constexpr Where kEnd[] = {{'s', 4, 4}, {'s', 4, -6}, {'e', -4, -8}, {'m', 0, -10}};
constexpr Where kTickX[] = {{'m', 0, 18}};
constexpr Where kTickY[] = {{'e', -8, 4}};

// A white edge round a map's label, so that the lines under it leave it readable.
const std::string kHalo = " stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\"";

void text(Out &s, const char *cls, const Label &l, const std::string &style)
{
    s << "<text class=\"" << cls << "\" x=\"" << format("%.2f", l.x) << "\" y=\""
      << format("%.2f", l.y) << "\"";
    if (l.anchor != 's')
        s << " text-anchor=\"" << (l.anchor == 'm' ? "middle" : "end") << "\"";
    s << style << ">" << escape(l.text) << "</text>\n";
}

// A point inside the plot's axes.
bool within(const map::Pt &p, const Scale &c)
{
    return p.flow >= 0 && p.flow <= c.xmax && p.ratio >= 1 && p.ratio <= c.ymax;
}

// An island's percent just inside its point of most flow, where islands stand widest apart as
// a rule, or else of least ratio, most ratio or least flow; failing those, just inside any
// point of its outline (towards the middle of its points); or left out.
void islandlabel(Out &s, const map::Line &l, const Scale &c, Labels &labels)
{
    map::Pt right = l.pts[0], low = right, high = right, left = right;
    for (const map::Pt &p : l.pts) {
        right = p.flow > right.flow ? p : right;
        left = p.flow < left.flow ? p : left;
        low = p.ratio < low.ratio ? p : low;
        high = p.ratio > high.ratio ? p : high;
    }
    const std::string t = shortest(l.value) + "%";
    const std::string style = kHalo + " fill=\"#2a7f3f\" font-size=\"10\"";
    const struct {
        map::Pt p;
        Where w;
    } tries[] = {
        {right, {'e', -3, 4}}, {low, {'m', 0, -4}}, {high, {'m', 0, 11}}, {left, {'s', 3, 4}}};
    Label at;
    for (const auto &k : tries)
        if (within(k.p, c) && labels.place(t, c.x(k.p.flow), c.y(k.p.ratio), &k.w, 1, at, 10)) {
            text(s, "island-label", at, style);
            return;
        }
    double mx = 0, my = 0;
    for (const map::Pt &p : l.pts) {
        mx += c.x(p.flow) / static_cast<double>(l.pts.size());
        my += c.y(p.ratio) / static_cast<double>(l.pts.size());
    }
    for (const map::Pt &p : l.pts) {
        const double x = c.x(p.flow), y = c.y(p.ratio);
        const double d = std::hypot(mx - x, my - y);
        if (!within(p, c) || d < 1)
            continue;
        const Where w{'m', (mx - x) / d * 12, (my - y) / d * 8 + 3.5};
        if (labels.place(t, x, y, &w, 1, at, 10)) {
            text(s, "island-label", at, style);
            return;
        }
    }
}

void drawmap(Out &s, const map::Map &m, const Scale &c, Labels &labels)
{
    s << "<g clip-path=\"url(#plot)\" fill=\"none\">\n";
    for (const map::Line &l : m.islands)
        s << "<polygon class=\"island\" data-eff=\"" << shortest(l.value) << "\" points=\""
          << points(l.pts, c) << "\" stroke=\"#2a7f3f\" stroke-width=\"1.2\"/>\n";
    for (const map::Line &l : m.speeds)
        s << "<polyline class=\"speed\" data-rpm=\"" << shortest(l.value) << "\" points=\""
          << points(l.pts, c) << "\" stroke=\"#357\" stroke-width=\"0.8\"/>\n";
    if (m.choke.pts.size() >= 2)
        s << "<polyline class=\"choke\" data-from=\"" << (m.chokegiven ? "map" : "speed lines")
          << "\" points=\"" << points(m.choke.pts, c)
          << "\" stroke=\"black\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n";
    s << "<polyline class=\"surge\" points=\"" << points(m.surge.pts, c)
      << "\" stroke=\"black\" stroke-width=\"3\"/>\n";
    s << "</g>\n";

    // Their names, each where it overlaps nothing named before, inside the plot.
    Label at;
    auto name = [&](const char *cls, const std::string &t, const map::Pt &p, const Where *where,
                    size_t n, const std::string &style, double size = kFont) {
        if (within(p, c) && labels.place(t, c.x(p.flow), c.y(p.ratio), where, n, at, size))
            text(s, cls, at, style);
    };
    for (const map::Line &l : m.speeds) {
        const double k = l.value / 1000;
        name("speed-label", (k == std::trunc(k) ? shortest(k) + "k" : shortest(l.value)) + " rpm",
             l.pts.back(), kEnd, std::size(kEnd), kHalo + " fill=\"#357\" font-size=\"10\"", 10);
    }
    for (const map::Line &l : m.islands)
        islandlabel(s, l, c, labels);
    name("surge-label", "surge", m.surge.pts.back(), kAbove, std::size(kAbove),
         kHalo + " font-weight=\"bold\"");
    if (m.choke.pts.size() >= 2)
        name("choke-label", "choke", m.choke.pts.back(), kAbove, std::size(kAbove), kHalo);
}

} // namespace

bool load(const std::string &path, Image &image, std::string &why)
{
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        why = path + ": cannot be read: it is a folder";
        return false;
    }
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        why = path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    image.bytes.clear();
    char b[65536];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0)
        image.bytes.append(b, n);
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        why = path + ": cannot be read";
        return false;
    }
    if (image.bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0) {
        image.mime = "image/png";
    } else if (image.bytes.compare(0, 3, "\xFF\xD8\xFF", 3) == 0) {
        image.mime = "image/jpeg";
    } else {
        why = path + ": not a PNG or JPEG image";
        return false;
    }
    return true;
}

namespace {

// The chart's axes: their limits, their steps, the number of steps and the decimals of a tick.
struct Axes {
    Scale c{};
    double xstep = 1, ystep = 1;
    long nx = 0, ny = 0;
    int xd = 0, yd = 0;
    double xtick(long i) const { return static_cast<double>(i) * xstep; }
    double ytick(long i) const { return 1 + static_cast<double>(i) * ystep; }
};

// Round limits that hold every point, the map and the scan, or the ones the options give.
Axes limits(const std::vector<Point> &pts, const Options &o)
{
    double fmax = 0, rmax = 0;
    auto reach = [&](double f, double r) {
        if (std::isfinite(f) && f > fmax)
            fmax = f;
        if (std::isfinite(r) && r > rmax)
            rmax = r;
    };
    for (const Point &p : pts)
        reach(drawn(p.flow) ? p.flow : 0, drawn(p.ratio) ? p.ratio : 0);
    if (o.map)
        for (const map::Line &l : o.map->lines)
            for (const map::Pt &p : l.pts)
                reach(p.flow, p.ratio);
    if (o.underlay)
        reach(std::max(o.box[0], o.box[1]), std::max(o.box[2], o.box[3]));

    Axes a;
    Scale &c = a.c;
    // A limit that cannot be drawn (not above the axis' start, or not finite) is none.
    if (o.flowmax > 0 && std::isfinite(o.flowmax)) {
        c.xmax = o.flowmax;
        a.xstep = nice(c.xmax);
    } else {
        if (fmax <= 0)
            fmax = 1;
        a.xstep = nice(fmax);
        c.xmax = a.xstep * steps(fmax, a.xstep);
        if (!std::isfinite(c.xmax)) // the round limit is beyond a double
            c.xmax = fmax;
    }
    if (o.ratiomax > 1 && std::isfinite(o.ratiomax)) {
        c.ymax = o.ratiomax;
        a.ystep = nice(c.ymax - 1);
    } else {
        if (rmax <= 1)
            rmax = 2;
        a.ystep = nice(rmax - 1);
        c.ymax = 1 + a.ystep * steps(rmax - 1, a.ystep);
        if (!std::isfinite(c.ymax))
            c.ymax = rmax;
    }
    // Each tick's value is a whole number of steps.
    a.xd = decimals(a.xstep), a.yd = decimals(a.ystep);
    a.nx = static_cast<long>(std::floor(c.xmax / a.xstep + 1e-3));
    a.ny = static_cast<long>(std::floor((c.ymax - 1) / a.ystep + 1e-3));
    return a;
}

// The document's head, the background and the scan under the plot.
void head(Out &s, const Options &o, const Scale &c)
{
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\""
      << (o.underlay ? " xmlns:xlink=\"http://www.w3.org/1999/xlink\"" : "") << " width=\"" << CW
      << "\" height=\"" << CH << "\" viewBox=\"0 0 " << CW << " " << CH
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    s << "<title>"
      << (o.title.empty() ? "Operating line: corrected flow and pressure ratio" : escape(o.title))
      << "</title>\n";
    s << "<defs><clipPath id=\"plot\"><rect x=\"" << L << "\" y=\"" << T << "\" width=\"" << W
      << "\" height=\"" << H << "\"/></clipPath></defs>\n";
    if (!o.transparent)
        s << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    if (o.underlay) {
        const double x0 = c.x(o.box[0]), x1 = c.x(o.box[1]);
        const double y0 = c.y(o.box[3]), y1 = c.y(o.box[2]);
        s << "<image class=\"underlay\" clip-path=\"url(#plot)\" x=\"" << format("%.2f", x0)
          << "\" y=\"" << format("%.2f", y0) << "\" width=\"" << format("%.2f", x1 - x0)
          << "\" height=\"" << format("%.2f", y1 - y0)
          << "\" preserveAspectRatio=\"none\" xlink:href=\"data:" << o.underlay->mime << ";base64,"
          << base64(o.underlay->bytes) << "\"/>\n";
    }
}

// The grid, a line a tick.
void grid(Out &s, const Axes &a)
{
    const Scale &c = a.c;
    s << "<g class=\"grid\" stroke=\"#ddd\" stroke-width=\"0.8\">\n";
    for (long i = 1; i <= a.nx; ++i)
        s << "<line x1=\"" << c.sx(a.xtick(i)) << "\" y1=\"" << T << "\" x2=\"" << c.sx(a.xtick(i))
          << "\" y2=\"" << T + H << "\"/>\n";
    for (long i = 1; i <= a.ny; ++i)
        s << "<line x1=\"" << L << "\" y1=\"" << c.sy(a.ytick(i)) << "\" x2=\"" << L + W
          << "\" y2=\"" << c.sy(a.ytick(i)) << "\"/>\n";
    s << "</g>\n";
}

// The axes, their ticks with the labels placed for them, their names and the title.
void frame(Out &s, const Axes &a, const std::vector<Label> &xticks,
           const std::vector<Label> &yticks, const Options &o)
{
    const Scale &c = a.c;
    s << "<line class=\"axis-x\" data-min=\"0\" data-max=\"" << format("%.10g", c.xmax)
      << "\" x1=\"" << L << "\" y1=\"" << T + H << "\" x2=\"" << L + W << "\" y2=\"" << T + H
      << "\" stroke=\"black\"/>\n";
    s << "<line class=\"axis-y\" data-min=\"1\" data-max=\"" << format("%.10g", c.ymax)
      << "\" x1=\"" << L << "\" y1=\"" << T + H << "\" x2=\"" << L << "\" y2=\"" << T
      << "\" stroke=\"black\"/>\n";
    for (long i = 0; i <= a.nx; ++i)
        s << "<line x1=\"" << c.sx(a.xtick(i)) << "\" y1=\"" << T + H << "\" x2=\""
          << c.sx(a.xtick(i)) << "\" y2=\"" << T + H + 5 << "\" stroke=\"black\"/>\n";
    for (long i = 0; i <= a.ny; ++i)
        s << "<line x1=\"" << L - 5 << "\" y1=\"" << c.sy(a.ytick(i)) << "\" x2=\"" << L
          << "\" y2=\"" << c.sy(a.ytick(i)) << "\" stroke=\"black\"/>\n";
    for (const Label &l : xticks)
        text(s, "tick-x", l, "");
    for (const Label &l : yticks)
        text(s, "tick-y", l, "");
    const std::string flowname = o.flowname.empty() ? "Corrected flow, lb/min" : o.flowname;
    s << "<text class=\"name-x\" x=\"" << L + W / 2 << "\" y=\"" << T + H + 40
      << "\" text-anchor=\"middle\">" << escape(flowname) << "</text>\n";
    s << "<text class=\"name-y\" x=\"20\" y=\"" << T + H / 2
      << "\" text-anchor=\"middle\" transform=\"rotate(-90 20 " << T + H / 2
      << ")\">Pressure ratio</text>\n";
    if (!o.title.empty())
        s << "<text class=\"title\" x=\"" << L << "\" y=\"18\" font-weight=\"bold\">"
          << escape(o.title) << "</text>\n";
}

// A point of the operating line on the canvas: one beyond the axes is at the edge it passes.
struct Spot {
    double x, y;
    bool shown, beyond;
};

std::vector<Spot> spots(const std::vector<Point> &pts, const Scale &c, const Options &o)
{
    std::vector<Spot> out(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        if (!drawn(pts[i].flow) || !drawn(pts[i].ratio))
            continue;
        const double f = pts[i].flow, r = pts[i].ratio;
        const double cf = std::min(std::max(f, 0.0), c.xmax);
        const double cr = std::min(std::max(r, 1.0), c.ymax);
        out[i] = {c.x(cf), c.y(cr), true, !(cf == f && cr == r)};
        if (out[i].beyond && o.beyond)
            o.beyond->push_back(i);
    }
    return out;
}

// The operating line, its marks and their rpm labels.
void line(Out &s, const std::vector<Point> &pts, const std::vector<Spot> &spots,
          const std::vector<Label> &rpms, const Options &o)
{
    s << "<polyline class=\"line\" points=\"";
    bool first = true;
    for (const Spot &p : spots)
        if (p.shown) {
            s << (first ? "" : " ") << format("%.2f", p.x) << "," << format("%.2f", p.y);
            first = false;
        }
    s << "\" fill=\"none\" stroke=\"#c00\" stroke-width=\"2\"/>\n";
    for (size_t i = 0; i < pts.size(); ++i) {
        const Spot &p = spots[i];
        if (!p.shown)
            continue;
        const std::string x = format("%.2f", p.x), y = format("%.2f", p.y);
        // As the output writes them: mapflow or corrflow, and compratio.
        s << "<circle class=\"point\" data-flow=\""
          << (o.map ? format::figure(pts[i].flow, 3) : format::fixed(pts[i].flow, 1))
          << "\" data-ratio=\"" << format::fixed(pts[i].ratio, 2) << "\" cx=\"" << x << "\" cy=\""
          << y << "\" r=\"4\" fill=\"#c00\"/>\n";
        if (p.beyond)
            s << "<circle class=\"beyond\" cx=\"" << x << "\" cy=\"" << y
              << "\" r=\"8\" fill=\"none\" stroke=\"#c00\" stroke-width=\"1.5\""
                 " stroke-dasharray=\"2 2\"/>\n";
    }
    for (const Label &l : rpms)
        text(s, "rpm", l, " fill=\"#900\"");
}

} // namespace

bool write(FILE *out, const std::vector<Point> &pts, const Options &o)
{
    const Axes a = limits(pts, o);
    const Scale &c = a.c;
    Out s(out);
    head(s, o, c);
    grid(s, a);

    // The labels are placed first to last in what matters: the ticks, the operating line's
    // rpm, then the map's names, each left out where it would overlap one before.
    Labels labels;
    std::vector<Label> xticks, yticks, rpms;
    Label at;
    for (long i = 0; i <= a.nx; ++i)
        if (labels.place(fixed(a.xtick(i), a.xd), c.x(a.xtick(i)), T + H, kTickX, 1, at))
            xticks.push_back(at);
    for (long i = 0; i <= a.ny; ++i)
        if (labels.place(fixed(a.ytick(i), a.yd), L, c.y(a.ytick(i)), kTickY, 1, at))
            yticks.push_back(at);

    const std::vector<Spot> marks = spots(pts, c, o);
    // Over a map, where the chart is busy, every label after the ticks keeps clear of the
    // operating line and its marks. (Without one the rpm labels mind each other only, as they
    // always have, so that such a chart stays as it was.)
    if (o.map) {
        std::vector<std::pair<double, double>> route;
        for (const Spot &p : marks)
            if (p.shown)
                route.emplace_back(p.x, p.y);
        labels.avoid(route, 4);
    }
    for (size_t i = 0; i < pts.size(); ++i)
        if (marks[i].shown && std::isfinite(pts[i].rpm) &&
            labels.place(format::figure(pts[i].rpm, 0), marks[i].x, marks[i].y, kBeside,
                         std::size(kBeside), at))
            rpms.push_back(at);

    if (o.map)
        drawmap(s, *o.map, c, labels);
    frame(s, a, xticks, yticks, o);
    line(s, pts, marks, rpms, o);
    s << "</svg>\n";
    return s.ok();
}

} // namespace chart
