// The page: HTML5 with its style and a few lines of script inside, the charts inline.
#include "chart/page.h"
#include "chart/svg.h"

#include <algorithm>

namespace chart {

namespace {

// Plain CSS: on a screen the charts side by side where they fit, each as large as it is drawn
// (a wider one scrolls in its place, its text kept at the chart's size); printed, each chart
// the width of an A4 or Letter page and kept whole, the table's cells wrapped to fit.
const char *const kStyle =
    R"(body{font:14px/1.45 sans-serif;color:#222;margin:1.5em auto;max-width:1720px;padding:0 1em}
h1{font-size:1.4em;margin:0 0 .4em}
h2{font-size:1.1em;margin:1.4em 0 .4em}
p{margin:.3em 0;max-width:60em}
section.charts{display:flex;flex-wrap:wrap;gap:0 1.5em;align-items:flex-start}
figure{margin:1em 0;max-width:100%;overflow-x:auto}
figure svg{display:block;height:auto}
table{border-collapse:collapse;font-size:13px;margin:.5em 0}
caption{text-align:left;font-weight:bold;padding:.2em 0}
th,td{border:1px solid #ccc;padding:2px 7px;text-align:right;white-space:nowrap}
th{background:#f2f2f2;white-space:normal;vertical-align:bottom}
td.verdict{font-weight:bold;text-align:left}
td.v-ok{background:#d6f0dc;color:#11602a}
td.v-surge{background:#f8d3d2;color:#8f1510}
td.v-choke{background:#fde3bf;color:#7a4600}
td.v-overspeed{background:#e6d6f2;color:#54207a}
td.v-off-map{background:#e4e4e4;color:#444}
tbody tr:hover td,tr.hot td{background:#ffe77a;color:#222}
svg .hot>:not(title){stroke:#000;stroke-width:3px}
.note{color:#555;font-size:.9em}
@media print{
@page{size:auto;margin:12mm}
body{max-width:none;margin:0;padding:0;font-size:10pt}
section.charts{display:block}
figure{break-inside:avoid;overflow:visible}
figure svg{width:100%;max-width:100%}
table{font-size:7pt;max-width:100%}
th,td{padding:1px 2px;white-space:normal}
thead{display:table-header-group}
tr{break-inside:avoid}
tr.hot td{background:none}
})";

// The pointer over anything of a point (a row, a mark on any chart) marks all of it; a click
// on a mark brings its row into view.
const char *const kScript = R"((function(){
function all(i){return document.querySelectorAll('[data-i="'+i+'"]');}
function set(e,on){var t=e.target.closest&&e.target.closest('[data-i]');if(!t)return;
all(t.getAttribute('data-i')).forEach(function(n){n.classList.toggle('hot',on);});}
document.addEventListener('mouseover',function(e){set(e,true);});
document.addEventListener('mouseout',function(e){set(e,false);});
document.addEventListener('click',function(e){var t=e.target.closest&&e.target.closest('svg [data-i]');
if(!t)return;var r=document.querySelector('tr[data-i="'+t.getAttribute('data-i')+'"]');
if(r)r.scrollIntoView({block:'nearest'});});
})();)";

std::string cls(const std::string &verdict)
{
    return verdict.empty() ? std::string() : " v-" + verdict;
}

void sheet(Out &s, const Sheet &t, const char *name)
{
    s << "<table class=\"" << name << "\">";
    if (!t.caption.empty())
        s << "<caption>" << escape(t.caption) << "</caption>";
    s << "\n<thead><tr>";
    for (const std::string &h : t.header)
        s << "<th>" << escape(h) << "</th>";
    s << "</tr></thead>\n<tbody>\n";
    for (size_t r = 0; r < t.rows.size(); ++r) {
        const long i = r < t.points.size() ? t.points[r] : -1;
        s << (i >= 0 ? "<tr data-i=\"" + std::to_string(i) + "\">" : std::string("<tr>"));
        for (size_t k = 0; k < t.rows[r].size(); ++k) {
            const std::string &cell = t.rows[r][k];
            const bool verdict =
                std::find(t.verdicts.begin(), t.verdicts.end(), k) != t.verdicts.end();
            if (verdict)
                s << "<td class=\"verdict" << cls(cell) << "\">" << escape(cell) << "</td>";
            else
                s << "<td>" << escape(cell) << "</td>";
        }
        s << "</tr>\n";
    }
    s << "</tbody></table>\n";
}

// A chart inline: the document without its XML declaration.
void inline_svg(Out &s, const std::string &svg)
{
    size_t at = 0;
    if (svg.compare(0, 5, "<?xml") == 0) {
        at = svg.find("?>");
        at = at == std::string::npos ? 0 : at + 2;
        while (at < svg.size() && (svg[at] == '\n' || svg[at] == '\r'))
            ++at;
    }
    s << "<figure>\n" << svg.substr(at) << "</figure>\n";
}

} // namespace

bool writepage(FILE *out, const Page &p)
{
    Out s(out);
    s << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      << "<title>" << escape(p.title.empty() ? "turbocalc-sweep" : p.title) << "</title>\n"
      << "<style>\n"
      << kStyle << "\n</style>\n</head>\n<body>\n";
    s << "<h1>" << escape(p.title.empty() ? "turbocalc-sweep" : p.title) << "</h1>\n";
    s << "<section class=\"summary\">\n";
    for (const std::string &para : p.summary)
        s << "<p>" << escape(para) << "</p>\n";
    for (const Sheet &t : p.figures)
        sheet(s, t, "figures");
    s << "</section>\n";
    if (!p.charts.empty()) {
        s << "<section class=\"charts\">\n";
        for (const std::string &svg : p.charts)
            inline_svg(s, svg);
        s << "</section>\n";
    }
    s << "<section class=\"table\">\n<h2>" << escape(p.table.caption) << "</h2>\n";
    Sheet rows = p.table;
    rows.caption.clear();
    sheet(s, rows, "rows");
    s << "</section>\n<script>\n" << kScript << "\n</script>\n</body>\n</html>\n";
    return s.ok();
}

} // namespace chart
