// The map as read, in the long form (written by --save-map through the outputs' writer): one
// file from then on for a map digitised in many.
#include "map/map.h"

#include "map/text.h"
#include "table/format.h"

namespace map {

namespace {

void rows(std::string &out, const Line &l, const std::vector<Pt> &pts, const std::string &label,
          bool effs)
{
    for (const Pt &p : pts) {
        out += std::string(text::kindname(l.kind)) + "," + label + "," + format::shortest(p.flow) +
               "," + format::shortest(p.ratio);
        if (effs)
            out += "," + (l.kind == Kind::speed ? format::shortest(p.eff) : std::string());
        out += "\n";
    }
}

} // namespace

std::string longform(const Map &m, const Axis &a)
{
    std::string out = "# The map as read: its datasets joined, an island's parts made one.\n";
    out += std::string("# map-unit: ") + unitname(a.unit) + "\n";
    out += "# map-ref: " + a.ref.text + "\n";
    if (!m.surgegiven || (!m.chokegiven && !m.choke.pts.empty()))
        out += "# A surge or choke line labelled made is made of the speed lines' ends.\n";
    out += m.pointeffs ? "kind,label,flow,ratio,eff\n" : "kind,label,flow,ratio\n";
    rows(out, m.surge, m.surge.pts, m.surgegiven ? "" : "made", m.pointeffs);
    if (!m.choke.pts.empty())
        rows(out, m.choke, m.choke.pts, m.chokegiven ? "" : "made", m.pointeffs);
    for (const Line &s : m.speeds)
        rows(out, s, s.digitised.empty() ? s.pts : s.digitised,
             format::shortest(s.value) + (s.tip ? " m/s" : ""), m.pointeffs);
    // Rows in a row of one label make one line: two islands of one efficiency side by side
    // are told apart by the label's "%".
    bool percent = false;
    for (size_t i = 0; i < m.islands.size(); ++i) {
        const Line &l = m.islands[i];
        percent = i > 0 && m.islands[i - 1].value == l.value && !percent;
        rows(out, l, l.pts, format::shortest(l.value) + (percent ? "%" : ""), m.pointeffs);
    }
    return out;
}

} // namespace map
