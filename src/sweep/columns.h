// The output's columns: which there are, and each one's cell for a row worked out.
#ifndef TURBOCALC_SWEEP_COLUMNS_H
#define TURBOCALC_SWEEP_COLUMNS_H

#include <string>
#include <vector>

#include "sweep/row.h"
#include "units/site.h"

namespace sweep {

class Columns {
  public:
    // The columns for a table of this header: the inputs, the report's figures, the site's
    // air pressure, the compressor's power, the map's figures and where the efficiency came
    // from, each when asked for.
    // separator is ',' or ';', which writes decimal commas; tipspeeds: the map's speeds are
    // tip speeds in m/s (the column speed_ms).
    Columns(const site::Layout &layout, bool powercolumns, bool mapcolumns, bool efffrommap,
            char separator, bool tipspeeds);
    // The header line, without its line end.
    std::string header() const;
    // Appends a row's cells (without the line end).
    void write(std::string &out, const site::Row &row, const Worked &w, Source source) const;

  private:
    const site::Layout &layout_;
    std::vector<int> kinds_;
    char separator_;
    bool tipspeeds_;
    site::Gauge gauge_;
};

} // namespace sweep

#endif
