// One page that shows a sweep whole, as HTML that a browser opens from disk with nothing else:
// a summary in words, the charts inline as SVG, and the table with each row's verdict; the
// pointer over a row marks its point on the charts, and over a point its row.
#ifndef TURBOCALC_CHART_PAGE_H
#define TURBOCALC_CHART_PAGE_H

#include "chart/chart.h"

#include <cstdio>
#include <string>
#include <vector>

namespace chart {

// A small table of the summary or the page's table of rows: cells as text. A row's verdicts
// (one a column named in verdicts) are shown by colour and word.
struct Sheet {
    std::string caption;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    // Of the page's table only: each row's point (its data-i on the charts, -1: none), and
    // which columns hold a verdict's name.
    std::vector<long> points;
    std::vector<size_t> verdicts;
};

struct Page {
    std::string title;
    std::vector<std::string> summary; // paragraphs of plain text
    std::vector<Sheet> figures;       // the summary's small tables
    std::vector<std::string> charts;  // whole SVG documents, as the chart writers make them
    Sheet table;
};

// The page written to out; false when a write failed.
bool writepage(FILE *out, const Page &p);

} // namespace chart

#endif
