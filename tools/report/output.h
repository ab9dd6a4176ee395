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
// "texture_sample", "filter_weight_bits", then "adapter", "filter_levels" and
// "notes"}; a value that could not be found is null. Ends in a line feed.
std::string FormatJson(const DeviceReport& report);

}  // namespace report
