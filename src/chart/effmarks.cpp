// The efficiencies at the speed lines' points: each drawn where the map gives it, as a dot and
// its percent. Contours through them would have to be interpolated between the speed lines,
// drawing shapes where the map says nothing; the marks show what it says and no more.
#include "chart/effmarks.h"
#include "chart/mapdraw.h"

#include <cmath>
#include <iterator>

namespace chart {

const char *const effdot = "r=\"1.8\" fill=\"#2a7f3f\"";

namespace {

// Below the point first, where the speed line running across it leaves room, then above and
// beside it.
constexpr Where kNear[] = {{'m', 0, 11}, {'m', 0, -5}, {'s', 4, 4}, {'e', -4, 4}};

} // namespace

void effmarks(Out &s, const map::Map &m, const Scale &c, Labels &labels)
{
    if (!m.pointeffs)
        return;
    std::vector<Label> placed;
    s << "<g class=\"effs\" clip-path=\"url(#" << c.clip << ")\">\n";
    for (const map::Line &l : m.speeds)
        for (const map::Pt &p : l.pts) {
            if (!(p.eff >= 0) || !c.inside(p.flow, p.ratio))
                continue;
            const double x = c.px(p.flow), y = c.py(p.ratio);
            s << "<circle class=\"eff-point\" data-eff=\"" << format::general(p.eff, 10)
              << "\" cx=\"" << px(x) << "\" cy=\"" << px(y) << "\" " << effdot << "><title>"
              << format::fixed(p.eff, 1) << " % at " << speedname(l.value, l.tip)
              << "</title></circle>\n";
            const std::string t = format::fixed(std::round(p.eff), 0);
            Label at;
            for (int pass = 0; pass < 2; ++pass)
                if (labels.place(t, x, y, kNear, std::size(kNear), at, 9, pass == 0)) {
                    placed.push_back(at);
                    break;
                }
        }
    s << "</g>\n";
    for (const Label &a : placed)
        text(s, "eff-label", a.x, a.y, a.anchor, a.text, " fill=\"#2a7f3f\" font-size=\"9\"");
}

} // namespace chart
