// What the charts share: writing SVG text, numbers and round ticks, the marks of a verdict.
#ifndef TURBOCALC_CHART_SVG_H
#define TURBOCALC_CHART_SVG_H

#include "chart/chart.h"
#include "table/format.h"

#include <cstdio>
#include <string>

namespace chart {

// Writes to a file, keeping whether every write went through.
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

std::string px(double v); // a canvas coordinate: two decimals, held to +-1e6

// Text for an attribute or an element: the XML characters escaped, bytes that are not UTF-8
// written as U+FFFD, control characters left out.
std::string escape(const std::string &s);

std::string base64(const std::string &in);

// An axis cut into round steps: 1, 2 or 5 times a power of ten.
struct Ticks {
    double lo = 0, hi = 1, step = 1;
    int decimals = 0; // of every label of the axis
    // The steps' multiples from lo to hi.
    long first() const;
    long last() const;
    double at(long i) const { return static_cast<double>(i) * step; }
};

// The step that cuts span into 4 to 10 pieces (or into at most most).
double nice(double span, double most = 10);

// Ticks from lo to hi as given (fixed) or with hi widened to the next multiple of the step
// (and, with widenlo, lo to the one below).
Ticks ticks(double lo, double hi, bool fixed, bool widenlo = false, double most = 10);

// A text with a white halo under it, so that no line runs through it: class, place, anchor
// ('s', 'm' or 'e') and the rest of its attributes.
void text(Out &s, const char *cls, double x, double y, char anchor, const std::string &t,
          const std::string &style = "");

// A verdict's mark: its name, shape and colour, drawn centred on 0,0.
std::string mark(Verdict v, const std::string &colour);

// The colour of the nth line that names none.
const char *palette(size_t n);

} // namespace chart

#endif
