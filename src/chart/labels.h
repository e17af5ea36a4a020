// Labels on a chart's canvas, each put where it overlaps no label before it nor a line to keep
// clear, or moved away with a leader line, or left out.
#ifndef TURBOCALC_CHART_LABELS_H
#define TURBOCALC_CHART_LABELS_H

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace chart {

constexpr double kFont = 12, kGlyph = 0.64 * kFont; // the widest a digit is drawn, about

// Where a label may go from the point it names: its anchor (the start, middle or end of the
// text) and the offset of that anchor and of the baseline.
struct Where {
    char anchor; // 's', 'm' or 'e'
    double dx, dy;
};

// A label put on the canvas: its text, anchor and baseline; with a leader, the point it names.
struct Label {
    std::string text;
    char anchor = 's';
    double x = 0, y = 0;
    bool leader = false;
    double px = 0, py = 0; // the leader's end at the point
    double lx = 0, ly = 0; // and at the label
};

class Labels {
  public:
    Labels(int width, int height) : w_(width), h_(height) {}
    struct Box {
        double x0, y0, x1, y1;
    };
    // From now on no label goes over the line through these points, nor over a point's mark
    // (called again, over those lines too).
    // They are drawn into a map of the canvas's pixels, so that a check costs the same however
    // many points there are.
    void avoid(const std::vector<std::pair<double, double>> &pts, double mark);
    // From now on a label goes inside this box (a plot's), never beside it in a legend's
    // column or over the axes' ticks.
    void within(const Box &b)
    {
        area_ = b;
        bounded_ = true;
    }
    // The first of the places where the text fits on the canvas over no other label (and, when
    // clear, over none of the lines to keep clear); false when it fits nowhere. With force it
    // goes at the first place on the canvas whatever it overlaps.
    bool place(const std::string &text, double x, double y, const Where *where, size_t n,
               Label &out, double size = kFont, bool clear = true, bool force = false);
    // A place further out, on rings round the point up to reach pixels away, nearest first,
    // with a leader line to the point.
    bool away(const std::string &text, double x, double y, double reach, Label &out,
              double size = kFont);

  private:
    void add(const Box &b);
    bool overlaps(const Box &b) const;
    // The pixels a box covers, clipped to the canvas: columns c0 to c1 and rows r0 to r1.
    struct Pixels {
        long c0, c1, r0, r1;
    };
    Pixels pixels(const Box &b) const;
    void fill(const Box &b);
    bool crosses(const Box &b) const;
    int w_, h_;
    Box area_{0, 0, 0, 0};
    bool bounded_ = false;
    std::vector<Box> boxes_;
    std::unordered_map<long, std::vector<size_t>> cells_;
    std::vector<unsigned char> taken_; // a pixel a byte, row by row; empty: nothing to avoid
};

} // namespace chart

#endif
