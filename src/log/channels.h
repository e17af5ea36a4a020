// The channel-block export of a standalone ECU: a "%DataLog%" line, a block of "Key : value"
// lines for each column ("Channel :" its name, "ID :", "Type :", "DisplayMaxMin :"), then the
// data rows with no header line. Each channel's Type gives the unit of its values and the
// scale of the raw integers the export writes:
//
//   Type          unit   raw integer x      Type          unit   raw integer x
//   Time          s      0.001              MassFlow      g/s    0.01
//   EngineSpeed   rpm    1                  Angle         deg    0.1
//   Percentage    %      0.1                AFR           -      0.01
//   AbsPressure   kPa    0.1                Lambda        -      0.001
//   Pressure      kPag   0.1                Voltage       V      0.001
//   Temperature   C      0.1                Speed         km/h   0.1
//
// A value written with a decimal mark is taken as it stands. A channel of any other Type has
// raw values of a scale the reader does not know: it is read only with its unit given.
#ifndef TURBOCALC_LOG_CHANNELS_H
#define TURBOCALC_LOG_CHANNELS_H

#include <memory>
#include <string>

#include "log/source.h"
#include "table/table.h"

namespace channels {

// The export, read from its "%DataLog%" line on by reader (in its search mode: each record's
// raw text kept). No "Channel :" line is a Bad.
std::unique_ptr<logread::Source> open(table::Reader reader, const std::string &name);

} // namespace channels

#endif
