/*
 * Turns a finished DeviceReport into text, either an aligned table or one line of JSON, and
 * measures nothing itself. Both forms read the same report and give the measured figures along
 * with what the device says of them. Small helpers in the unnamed namespace give a form to absent
 * values: the table writes them as a dash or a phrase, the JSON mostly as null. The functions keep
 * no state between calls, so they may be called in either order.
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

// Width counts bytes, not characters. Text that fills or exceeds the width comes back unchanged,
// so the next column then follows with no space between.
std::string Pad(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string FormatPoint(const std::optional<Point>& point) {
    if (!point) return "-";
    return output::Cat("(", FormatCoordinate(point->x), ", ", FormatCoordinate(point->y), ")");
}

std::string Owners(const FillRule& rule) {
    std::string names;
    auto add = [&](bool owns, const char* name) {
        if (owns) names += output::Cat(names.empty() ? "" : ", ", name);
    };
    add(rule.top, "top");
    add(rule.left, "left");
    add(rule.bottom, "bottom");
    add(rule.right, "right");
    if (names.empty()) return "no edge owns a sample on it";
    // The initialiser is positional, so this comparison depends on the order of the fields in
    // TieOwners.
    if (rule == FillRule{true, true, false, false}) return output::Cat(names, " (the top-left rule)");
    return names;
}

// How the table says a rounding; "unknown" when it could not be told.
std::string RoundingText(const std::optional<Rounding>& rounding) {
    if (!rounding) return "unknown";
    switch (*rounding) {
    case Rounding::NearestEven: return "to nearest, ties to even";
    case Rounding::NearestUp: return "to nearest, ties up";
    case Rounding::NearestDown: return "to nearest, ties down";
    default: return "truncated";
    }
}

// A driver may say any number of bits; the grid's step is shown while it fits.
std::string SubpixelText(uint32_t bits, bool atLeast) {
    std::string text = output::Cat(atLeast ? "at least " : "", std::to_string(bits), " bits");
    // Shifting a 64-bit one keeps the step right up to 31 bits: 8 bits reads "8 bits (1/256
    // pixel)". From 32 on only the count is shown.
    if (bits < 32) text += output::Cat(" (1/", std::to_string(uint64_t(1) << bits), " pixel)");
    return text;
}

Json PointJson(const std::optional<Point>& point) {
    if (!point) return nullptr;
    // Adding 0.0 turns a negative zero into a plain zero, so the JSON does not show -0.0 for a
    // centred sample.
    return Json::array({point->x + 0.0, point->y + 0.0});
}

template <typename T>
Json Optional(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Where the device says point sampling takes its texel.
std::optional<Point> ReportedTexel(const DeviceReport& r) {
    const auto& at = r.reported.textureSample;
    return at ? std::optional<Point>(Point{at->x, at->y}) : std::nullopt;
}

Json FillRuleJson(const std::optional<FillRule>& rule) {
    if (!rule) return nullptr;
    return {{"top", rule->top}, {"left", rule->left}, {"bottom", rule->bottom}, {"right", rule->right}};
}

Json RoundingJson(const std::optional<Rounding>& rounding) {
    // An absent rounding is null here; FormatJson puts "unknown" in its place for the measured one
    // and keeps null for the reported one.
    if (!rounding) return nullptr;
    switch (*rounding) {
    case Rounding::NearestEven: return "nearest-even";
    case Rounding::NearestUp: return "nearest-up";
    case Rounding::NearestDown: return "nearest-down";
    default: return "truncate";
    }
}

}  // namespace

std::string FormatCoordinate(double value) {
    // Catches negative zero as well, which %g would print as -0.
    if (value == 0) return "0";
    // The shortest form that reads back as the same number: exact for the
    // power-of-two fractions positions are.
    char text[40];
    // Tries ever more digits until the text reads back equal. For 0.0625, one digit gives 0.06 and
    // two still fall short, while three give 0.0625 and stop the loop. Seventeen digits are enough
    // for any finite double, so the loop ends with an exact form.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

std::string FormatTable(const DeviceReport& r) {
    using output::Cat;
    std::string out =
        Cat(r.device, " device on adapter ", std::to_string(r.adapter), " (\"", r.description, "\")",
            r.display.empty() ? std::string() : Cat(" on ", r.display), "\n\n");
    // Each figure as measured, then as the device says it.
    auto line = [&](const char* label, const std::string& measured, const std::string& reported) {
        out += Cat(Pad(label, 24), Pad(measured, 36), reported, "\n");
    };
    const std::string notMeasured = "not measured", notReported = "not reported";
    const platform::d3d8::DeviceRules& said = r.reported;
    auto texel = [](const std::optional<Point>& at) { return Cat("at ", FormatPoint(at), " from the pixel centre"); };
    line("", "measured", "reported");
    line("sub-pixel precision", r.subpixelBits ? SubpixelText(*r.subpixelBits, r.SubpixelAtLeast()) : notMeasured,
         said.subpixelBits ? SubpixelText(*said.subpixelBits, false) : notReported);
    // RoundingText would call an absent value unknown; for the reported column that is tested
    // first, because a device that says nothing must read "not reported".
    line("rounding onto the grid", RoundingText(r.rounding), said.rounding ? RoundingText(said.rounding) : notReported);
    line("edges owning ties", r.fillRule ? Owners(*r.fillRule) : notMeasured,
         said.tieOwners ? Owners(*said.tieOwners) : notReported);
    const std::optional<Point> saidTexel = ReportedTexel(r);
    line("point-sampled texel", r.textureSample ? texel(r.textureSample) : notMeasured,
         saidTexel ? texel(saidTexel) : notReported);
    // Reported exactness takes precedence over a reported bit count in the last column; the JSON
    // carries both.
    line("linear filter weights",
         r.filterWeightBits ? Cat(r.FilterAtLeast() ? "at least " : "", std::to_string(*r.filterWeightBits),
                                  " bits (", std::to_string(*r.filterLevels), " levels)")
                            : notMeasured,
         said.filterExact        ? "exact"
         : said.filterWeightBits ? Cat(std::to_string(*said.filterWeightBits), " bits")
                                 : notReported);
    for (const PatternResult& pattern : r.patterns) {
        out += Cat("\n", std::to_string(pattern.samples), pattern.samples == 1 ? " sample" : " samples", ": ",
                   pattern.standard ? "standard" : "custom", "\n");
        out += Cat("  ", Pad("index", 7), Pad("measured", 24), Pad("reported", 24), "agree\n");
        for (const SampleResult& s : pattern.positions) {
            // The agree column says no when either position is absent, not just when the two
            // differ; the sample's note, if it has one, follows in brackets.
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
    Json patterns = Json::array();
    for (const PatternResult& pattern : r.patterns) {
        Json positions = Json::array();
        for (const SampleResult& s : pattern.positions) {
            // ordered_json keeps keys in the order they are inserted, so the order of these lists
            // is the order readers see; note comes last and only when there is one.
            Json entry = {{"index", s.index},
                          {"measured", PointJson(s.measured)},
                          {"reported", PointJson(s.reported)},
                          {"agree", s.Agree()}};
            if (!s.note.empty()) entry["note"] = s.note;
            positions.push_back(entry);
        }
        patterns.push_back({{"samples", pattern.samples}, {"standard", pattern.standard}, {"positions", positions}});
    }
    const platform::d3d8::DeviceRules& said = r.reported;
    Json subpixel = {{"measured_bits", Optional(r.subpixelBits)},
                     {"reported_bits", Optional(said.subpixelBits)},
                     {"rounding", r.rounding ? RoundingJson(r.rounding) : Json("unknown")},
                     {"reported_rounding", RoundingJson(said.rounding)}};
    // The key is written only when true, so a reader has to take its absence as false. With
    // kMaxSubpixelBits at 16, a measured 16 adds it and 15 does not.
    if (r.SubpixelAtLeast()) subpixel["at_least"] = true;
    Json filter = {{"measured_bits", Optional(r.filterWeightBits)},
                   {"reported_bits", Optional(said.filterWeightBits)},
                   {"reported_exact", said.filterExact},
                   {"levels", Optional(r.filterLevels)}};
    if (r.FilterAtLeast()) filter["at_least"] = true;
    // The bit counts and filter levels stand both at the top level and inside subpixel and filter;
    // a change to one place has to be made in the other.
    const Json document = {{"device", r.device},
                           {"description", r.description},
                           {"patterns", patterns},
                           {"subpixel_bits", Optional(r.subpixelBits)},
                           {"fill_rule", FillRuleJson(r.fillRule)},
                           {"texture_sample", PointJson(r.textureSample)},
                           {"filter_weight_bits", Optional(r.filterWeightBits)},
                           {"adapter", r.adapter},
                           {"display", r.display.empty() ? Json(nullptr) : Json(r.display)},
                           {"filter_levels", Optional(r.filterLevels)},
                           {"subpixel", subpixel},
                           {"filter", filter},
                           {"reported_fill_rule", FillRuleJson(said.tieOwners)},
                           {"reported_texture_sample", PointJson(ReportedTexel(r))},
                           {"notes", r.notes}};
    // Descriptions come from drivers; invalid UTF-8 in them is replaced, not fatal.
    return document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace report
