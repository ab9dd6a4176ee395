/*
 * Renders a finished DeviceReport as text, either as an aligned table or as a one-line JSON
 * document. Both forms walk the same patterns and samples and only read the report. Absent values
 * become a dash or \"not measured\" in the table and null in the JSON. The table prints
 * coordinates through FormatCoordinate, while the JSON hands the doubles to the library's own
 * number output.
 */
#include "output.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "text.h"

namespace report {
namespace {

using Json = nlohmann::ordered_json;

// Text already as wide as the column comes back whole, with no space added, and pushes the rest of
// its row to the right.
std::string Pad(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string FormatPoint(const std::optional<Point>& point) {
    if (!point) return "-";
    return capture::Cat("(", FormatCoordinate(point->x), ", ", FormatCoordinate(point->y), ")");
}

std::string Owners(const FillRule& rule) {
    std::string names;
    auto add = [&](bool owns, const char* name) {
        if (owns) names += capture::Cat(names.empty() ? "" : ", ", name);
    };
    add(rule.top, "top");
    add(rule.left, "left");
    add(rule.bottom, "bottom");
    add(rule.right, "right");
    if (names.empty()) return "no edge owns a sample on it";
    // The braces follow FillRule's member order: top, left, bottom, right. Reordering those
    // members would silently change which rule gets this name.
    if (rule == FillRule{true, true, false, false}) return capture::Cat(names, " (the top-left rule)");
    return names;
}

Json PointJson(const std::optional<Point>& point) {
    if (!point) return nullptr;
    // Adding 0.0 turns a negative zero into a positive one and leaves other values alone, so the
    // output shows 0.0 and not -0.0.
    return Json::array({point->x + 0.0, point->y + 0.0});
}

template <typename T>
Json Optional(const std::optional<T>& value) {
    // Both branches are spelled as Json because the conditional operator needs one common type for
    // the value and the null.
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace

std::string FormatCoordinate(double value) {
    // Negative zero compares equal to 0 as well, so it is also printed without a sign.
    if (value == 0) return "0";
    // The shortest form that reads back as the same number: exact for the
    // power-of-two fractions positions are.
    char text[40];
    for (int digits = 1; digits <= 17; ++digits) {
        // For -0.4375 the tries are -0.4, -0.44, -0.438 and -0.4375, and the fourth reads back
        // equal. Seventeen significant digits are enough for any finite double, so the loop needs
        // no fallback.
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

std::string FormatTable(const DeviceReport& r) {
    using capture::Cat;
    std::string out =
        Cat(r.device, " device on adapter ", std::to_string(r.adapter), " (\"", r.description, "\")\n\n");
    auto line = [&](const char* label, const std::string& value) { out += Cat(Pad(label, 24), value, "\n"); };
    const std::string notMeasured = "not measured";
    // With 8 bits this reads \"8 bits (1/256 pixel)\". The value 16 is the top of the measured
    // range, hence \"or more\". The shift needs a bit count below 32.
    line("sub-pixel precision",
         r.subpixelBits ? Cat(std::to_string(*r.subpixelBits), " bits", *r.subpixelBits == 16 ? " or more" : "",
                              " (1/", std::to_string(1u << *r.subpixelBits), " pixel)")
                        : notMeasured);
    line("edges owning ties", r.fillRule ? Owners(*r.fillRule) : notMeasured);
    line("point-sampled texel",
         r.textureSample ? Cat("at ", FormatPoint(r.textureSample), " from the pixel centre") : notMeasured);
    // filterLevels is read whenever filterWeightBits is present, so code that fills a report must
    // set the two together.
    line("linear filter weights", r.filterWeightBits ? Cat(std::to_string(*r.filterWeightBits), " bits (",
                                                           std::to_string(*r.filterLevels),
                                                           " distinct values between two texels)")
                                                     : notMeasured);
    for (const PatternResult& pattern : r.patterns) {
        out += Cat("\n", std::to_string(pattern.samples), pattern.samples == 1 ? " sample" : " samples", ": ",
                   pattern.standard ? "standard" : "custom", "\n");
        out += Cat("  ", Pad("index", 7), Pad("measured", 24), Pad("reported", 24), "agree\n");
        for (const SampleResult& s : pattern.positions) {
            // Agree compares the doubles exactly and needs both positions, so a row with a dash in
            // either column says \"no\".
            out += Cat("  ", Pad(std::to_string(s.index), 7), Pad(FormatPoint(s.measured), 24),
                       Pad(FormatPoint(s.reported), 24), s.Agree() ? "yes" : "no");
            if (!s.note.empty()) out += Cat("  (", s.note, ")");
            out += "\n";
        }
    }
    for (const std::string& note : r.notes) out += Cat("\nnote: ", note, "\n");
    return out;
}

std::string FormatJson(const DeviceReport& r) {
    // Starting from an explicit array makes a report without patterns print [] and not null;
    // positions below does the same.
    Json patterns = Json::array();
    for (const PatternResult& pattern : r.patterns) {
        Json positions = Json::array();
        for (const SampleResult& s : pattern.positions) {
            Json entry = {{"index", s.index},
                          {"measured", PointJson(s.measured)},
                          {"reported", PointJson(s.reported)},
                          {"agree", s.Agree()}};
            // The key is left out when there is no note, unlike the positions, which stay in the
            // entry as null.
            if (!s.note.empty()) entry["note"] = s.note;
            positions.push_back(entry);
        }
        patterns.push_back({{"samples", pattern.samples}, {"standard", pattern.standard}, {"positions", positions}});
    }
    Json fillRule = nullptr;
    if (r.fillRule) {
        fillRule = {{"top", r.fillRule->top},
                    {"left", r.fillRule->left},
                    {"bottom", r.fillRule->bottom},
                    {"right", r.fillRule->right}};
    }
    // ordered_json keeps insertion order, so the order written here is the key order of the
    // output.
    const Json document = {{"device", r.device},
                           {"description", r.description},
                           {"patterns", patterns},
                           {"subpixel_bits", Optional(r.subpixelBits)},
                           {"fill_rule", fillRule},
                           {"texture_sample", PointJson(r.textureSample)},
                           {"filter_weight_bits", Optional(r.filterWeightBits)},
                           {"adapter", r.adapter},
                           {"filter_levels", Optional(r.filterLevels)},
                           {"notes", r.notes}};
    // Descriptions come from drivers; invalid UTF-8 in them is replaced, not fatal.
    return document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace report
