// Labels placed so that none overlaps another or a line to keep clear.
#include "chart/labels.h"

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

// As wide as its characters: a digit's width at most, a percent sign's more. (A character of
// several bytes counts once.)
double width(const std::string &text, double size)
{
    // For example "75%" at size 10 is 0.64 * 10 * 2 + 0.9 * 10 = 21.8 pixels wide.
    double chars = 0, pct = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0u) == 0x80u)
            continue;
        (c == '%' ? pct : chars) += 1;
    }
    return kGlyph / kFont * size * chars + 0.9 * size * pct;
}

} // namespace

void Labels::avoid(const std::vector<std::pair<double, double>> &pts, double mark)
{
    // Made at the first call and kept, so later calls add their lines to those already drawn.
    if (taken_.empty())
        taken_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), 0);
    for (size_t i = 0; i < pts.size(); ++i) {
        const double x = pts[i].first, y = pts[i].second;
        fill({x - mark, y - mark, x + mark, y + mark});
        if (i == 0)
            continue;
        // Along the segment from the point before, half a pixel at a time.
        const double x0 = pts[i - 1].first, y0 = pts[i - 1].second;
        // The cap bounds the work for a point far off the canvas: at most 200001 steps, wider than
        // half a pixel once the segment is longer than 1e5.
        const double d = std::min(std::hypot(x - x0, y - y0), 1e5);
        // The added one keeps n above zero where two points coincide, so t is never 0/0. A segment
        // of 10 pixels gives n = 21, hence 22 samples.
        const auto n = static_cast<long>(std::ceil(2 * d)) + 1;
        for (long k = 0; k <= n; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(n);
            const double px = x0 + (x - x0) * t, py = y0 + (y - y0) * t;
            fill({px, py, px, py});
        }
    }
}

bool Labels::place(const std::string &text, double x, double y, const Where *where, size_t n,
                   Label &out, double size, bool clear, bool force)
{
    const double w = width(text, size), h = size;
    for (size_t i = 0; i < n; ++i) {
        const double ax = x + where[i].dx, base = y + where[i].dy;
        const double left = where[i].anchor == 's'   ? ax
                            : where[i].anchor == 'm' ? ax - w / 2
                                                     : ax - w;
        // Three quarters of the size stand above the baseline and one quarter below: at size 12, 9
        // and 3 pixels.
        const Box b{left, base - 0.75 * h, left + w, base + 0.25 * h};
        // Written so that a place that is no number (NaN) is off the canvas too.
        const bool oncanvas = b.x0 >= 0 && b.y0 >= 0 && b.x1 <= w_ && b.y1 <= h_ &&
                              (!bounded_ || (b.x0 >= area_.x0 && b.y0 >= area_.y0 &&
                                             b.x1 <= area_.x1 && b.y1 <= area_.y1));
        // Force waives the overlap tests but not the canvas or the area. The canvas test comes
        // first because crosses clips its box and would otherwise look at edge pixels.
        if (!oncanvas || (!force && (overlaps(b) || (clear && crosses(b)))))
            continue;
        // Recorded even when forced, so that later labels keep off this one too.
        add(b);
        out = Label{text, where[i].anchor, ax, base};
        return true;
    }
    return false;
}

bool Labels::away(const std::string &text, double x, double y, double reach, Label &out,
                  double size)
{
    const double w = width(text, size);
    constexpr double kPi = 3.14159265358979323846;
    // With a reach under 20 no ring is tried. Each ring starts right of the point and, as y grows
    // downwards, turns clockwise in steps of 22.5 degrees.
    for (double r = 20; r <= reach; r += 10) {
        for (int k = 0; k < 16; ++k) {
            const double a = kPi / 8 * k;
            // The label's middle on the ring, its box as wide as the text.
            const double cx = x + r * std::cos(a), cy = y + r * std::sin(a);
            // The quarter of the size lowers the baseline so that the box place makes is centred
            // on cy, the same box as b below.
            const Where at{'m', cx - x, cy - y + 0.25 * size};
            if (!place(text, x, y, &at, 1, out, size))
                continue;
            const Box b{cx - w / 2, cy - 0.5 * size, cx + w / 2, cy + 0.5 * size};
            out.leader = true;
            // Clamping the point to the box gives the box's nearest point to it, where the leader
            // ends.
            out.lx = std::clamp(x, b.x0, b.x1);
            out.ly = std::clamp(y, b.y0, b.y1);
            const double d = std::hypot(out.lx - x, out.ly - y);
            out.px = x + (out.lx - x) / d * 5; // from the mark's edge
            out.py = y + (out.ly - y) / d * 5;
            return true;
        }
    }
    return false;
}

void Labels::add(const Box &b)
{
    boxes_.push_back(b);
    // Boxes are filed by cells of 40 by 20 pixels, in each cell they touch, so overlaps looks only
    // at near ones. A box from (30, 10) to (70, 22) goes under keys 0, 1, 1000 and 1001. Keys stay
    // distinct while a row has fewer than 1000 cells.
    const long cx0 = static_cast<long>(b.x0 / 40), cx1 = static_cast<long>(b.x1 / 40);
    const long cy0 = static_cast<long>(b.y0 / 20), cy1 = static_cast<long>(b.y1 / 20);
    for (long cy = cy0; cy <= cy1; ++cy)
        for (long cx = cx0; cx <= cx1; ++cx)
            cells_[cy * 1000 + cx].push_back(boxes_.size() - 1);
}

bool Labels::overlaps(const Box &b) const
{
    if (!(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= w_ && b.y1 <= h_))
        return false; // off the canvas: never placed, so no cell to look in
    const long cx0 = static_cast<long>(b.x0 / 40), cx1 = static_cast<long>(b.x1 / 40);
    const long cy0 = static_cast<long>(b.y0 / 20), cy1 = static_cast<long>(b.y1 / 20);
    for (long cy = cy0; cy <= cy1; ++cy)
        for (long cx = cx0; cx <= cx1; ++cx) {
            auto it = cells_.find(cy * 1000 + cx);
            if (it == cells_.end())
                continue;
            for (size_t k : it->second) {
                const Box &o = boxes_[k];
                // Strict comparisons: boxes that merely share an edge do not overlap.
                if (b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1)
                    return true;
            }
        }
    return false;
}

Labels::Pixels Labels::pixels(const Box &b) const
{
    auto clip = [](double v, long top) {
        if (std::isnan(v))
            return 0L;
        return static_cast<long>(std::clamp(std::floor(v), 0.0, static_cast<double>(top - 1)));
    };
    const long c0 = clip(b.x0, w_), r0 = clip(b.y0, h_);
    // The far edge is exclusive: 3.2 to 7.0 covers columns 3 to 6. The max keeps one pixel for a
    // box without width, as avoid passes for each sample of a segment.
    const long c1 = std::max(c0, clip(std::ceil(b.x1) - 1, w_));
    const long r1 = std::max(r0, clip(std::ceil(b.y1) - 1, h_));
    return {c0, c1, r0, r1};
}

void Labels::fill(const Box &b)
{
    // Must come before pixels, whose clipping would turn a box off the canvas into marks along its
    // edge.
    if (!(b.x1 >= 0 && b.x0 < w_ && b.y1 >= 0 && b.y0 < h_))
        return; // off the canvas (or no number)
    const Pixels p = pixels(b);
    for (long r = p.r0; r <= p.r1; ++r)
        for (long c = p.c0; c <= p.c1; ++c)
            taken_[static_cast<size_t>(r * w_ + c)] = 1;
}

bool Labels::crosses(const Box &b) const
{
    if (taken_.empty())
        return false;
    const Pixels p = pixels(b);
    for (long r = p.r0; r <= p.r1; ++r)
        for (long c = p.c0; c <= p.c1; ++c)
            if (taken_[static_cast<size_t>(r * w_ + c)])
                return true;
    return false;
}

} // namespace chart
