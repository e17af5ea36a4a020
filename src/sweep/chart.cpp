// The operating line as an SVG chart: corrected flow across from 0, pressure ratio up from 1.
#include "chart.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace chart {

namespace {

// A figure cell that is drawn: digits and points, an optional minus (what the report prints).
bool drawn(const std::string &s)
{
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    if (i == s.size())
        return false;
    for (; i < s.size(); i++)
        if (!(s[i] == '.' || (s[i] >= '0' && s[i] <= '9')))
            return false;
    return true;
}

// Its value: the longest number it starts with ("1.2.3" is 1.2, "." is 0). The program never
// leaves the C locale, so strtod reads a point.
double value(const std::string &s) { return std::strtod(s.c_str(), nullptr); }

// A round step that cuts span into 4 to 10 pieces: 1, 2 or 5 times a power of ten.
double nice(double span)
{
    double e = std::pow(10.0, std::trunc(std::log(span / 5) / std::log(10.0) - (span < 5 ? 1 : 0)));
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

// A tick label: a whole number without decimals, else six significant digits.
std::string label(double v)
{
    if (v == std::trunc(v))
        return std::fabs(v) < 1e18 ? std::to_string(static_cast<long long>(v)) : format("%.0f", v);
    return format("%g", v);
}

constexpr int L = 80, T = 30, W = 560, H = 400; // the plot's box on the canvas

struct Canvas {
    double xmax, ymax;
    std::string x(double f) const { return format("%.2f", L + f / xmax * W); }
    std::string y(double r) const { return format("%.2f", T + H - (r - 1) / (ymax - 1) * H); }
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

} // namespace

bool write(FILE *out, const std::vector<Point> &points, const Options &o)
{
    double fmax = 0, rmax = 0;
    for (const Point &p : points) {
        if (drawn(p.flow) && value(p.flow) > fmax && std::isfinite(value(p.flow)))
            fmax = value(p.flow);
        if (drawn(p.ratio) && value(p.ratio) > rmax && std::isfinite(value(p.ratio)))
            rmax = value(p.ratio);
    }
    Canvas c{};
    double xstep, ystep;
    // A limit that cannot be drawn (not above the axis' start, or not finite) is none.
    if (o.flowmax > 0 && std::isfinite(o.flowmax)) {
        c.xmax = o.flowmax;
        xstep = nice(c.xmax);
    } else {
        if (fmax <= 0)
            fmax = 1;
        xstep = nice(fmax);
        c.xmax = xstep * steps(fmax, xstep);
    }
    if (o.ratiomax > 1 && std::isfinite(o.ratiomax)) {
        c.ymax = o.ratiomax;
        ystep = nice(c.ymax - 1);
    } else {
        if (rmax <= 1)
            rmax = 2;
        ystep = nice(rmax - 1);
        c.ymax = 1 + ystep * steps(rmax - 1, ystep);
    }

    Out s(out);
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << L + W + 30 << "\" height=\""
      << T + H + 60 << "\" viewBox=\"0 0 " << L + W + 30 << " " << T + H + 60
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    s << "<title>Operating line: corrected flow and pressure ratio</title>\n";
    s << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    s << "<line class=\"axis-x\" data-min=\"0\" data-max=\"" << label(c.xmax) << "\" x1=\"" << L
      << "\" y1=\"" << T + H << "\" x2=\"" << L + W << "\" y2=\"" << T + H
      << "\" stroke=\"black\"/>\n";
    s << "<line class=\"axis-y\" data-min=\"1\" data-max=\"" << label(c.ymax) << "\" x1=\"" << L
      << "\" y1=\"" << T + H << "\" x2=\"" << L << "\" y2=\"" << T << "\" stroke=\"black\"/>\n";
    // The ticks step by adding, as they always have: the last one lands where the sum does.
    for (double v = 0; v <= c.xmax + xstep / 1000; v += xstep) {
        std::string x = c.x(v);
        s << "<line x1=\"" << x << "\" y1=\"" << T + H << "\" x2=\"" << x << "\" y2=\"" << T + H + 5
          << "\" stroke=\"black\"/>";
        s << "<text x=\"" << x << "\" y=\"" << T + H + 18 << "\" text-anchor=\"middle\">"
          << label(v) << "</text>\n";
    }
    for (double v = 1; v <= c.ymax + ystep / 1000; v += ystep) {
        std::string y = c.y(v);
        s << "<line x1=\"" << L - 5 << "\" y1=\"" << y << "\" x2=\"" << L << "\" y2=\"" << y
          << "\" stroke=\"black\"/>";
        s << "<text x=\"" << L - 8 << "\" y=\"" << y
          << "\" text-anchor=\"end\" dominant-baseline=\"middle\">" << label(v) << "</text>\n";
    }
    s << "<text x=\"" << L + W / 2 << "\" y=\"" << T + H + 40
      << "\" text-anchor=\"middle\">Corrected flow, lb/min</text>\n";
    s << "<text x=\"20\" y=\"" << T + H / 2
      << "\" text-anchor=\"middle\" transform=\"rotate(-90 20 " << T + H / 2
      << ")\">Pressure ratio</text>\n";
    s << "<polyline class=\"line\" points=\"";
    for (const Point &p : points)
        if (drawn(p.flow) && drawn(p.ratio))
            s << c.x(value(p.flow)) << "," << c.y(value(p.ratio)) << " ";
    s << "\" fill=\"none\" stroke=\"#c00\" stroke-width=\"2\"/>\n";
    for (const Point &p : points) {
        if (!drawn(p.flow) || !drawn(p.ratio))
            continue;
        std::string x = c.x(value(p.flow)), y = c.y(value(p.ratio));
        s << "<circle class=\"point\" data-flow=\"" << p.flow << "\" data-ratio=\"" << p.ratio
          << "\" cx=\"" << x << "\" cy=\"" << y << "\" r=\"4\" fill=\"#c00\"/>";
        s << "<text x=\"" << x << "\" y=\"" << y << "\" dx=\"6\" dy=\"-6\">" << p.rpm
          << "</text>\n";
    }
    s << "</svg>\n";
    return s.ok();
}

} // namespace chart
