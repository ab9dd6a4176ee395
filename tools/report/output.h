// The report as text: a table a person reads, or one JSON document.
#pragma once

#include <string>

#include "report.h"

namespace report {

// A position coordinate as the table and the JSON show it: exact (the measured
// positions are multiples of a power of two), without trailing zeros.
std::string FormatCoordinate(double value);

std::string FormatTable(const DeviceReport& report);

// {"device", "description", "patterns": [{"samples", "standard", "positions":
// [{"index", "measured", "reported", "agree"}]}], "subpixel_bits", "fill_rule",
// "texture_sample", "filter_weight_bits", then "adapter", "filter_levels",
// "subpixel": {"measured_bits", "reported_bits", "rounding", "reported_rounding"},
// "filter": {"measured_bits", "reported_bits", "reported_exact", "levels"},
// "reported_fill_rule", "reported_texture_sample" and "notes"}; "at_least": true is
// added to "subpixel" or "filter" when the figure reached what the report can
// tell. A value that could not be found, or that the device does not say, is null.
// Ends in a line feed.
std::string FormatJson(const DeviceReport& report);

}  // namespace report
