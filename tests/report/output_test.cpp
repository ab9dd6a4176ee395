// How the table and the JSON say a figure the report could not measure, one that
// reached what the report can tell, and one the device does not report.
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "output.h"

namespace report {
namespace {

using ::testing::HasSubstr;

// A driver finer than the report can tell, whose rounding showed no rule, which says
// only its sub-pixel bits, and whose fill rule could not be measured.
DeviceReport FineDriver() {
    DeviceReport r;
    r.device = "HAL";
    r.description = "a driver";
    r.subpixelBits = kMaxSubpixelBits;
    r.textureSample = Point{0, 0};
    r.filterWeightBits = 8;
    r.filterLevels = 200;
    r.reported.subpixelBits = 8;
    r.notes = {"fill rule: no coverage", "rounding: no rule"};
    return r;
}

TEST(ReportOutput, SaysAtLeastUnknownNotMeasuredAndNotReported) {
    const DeviceReport r = FineDriver();
    const std::string table = FormatTable(r);
    EXPECT_THAT(table, HasSubstr("sub-pixel precision     at least 16 bits (1/65536 pixel)    8 bits (1/256 pixel)\n"));
    EXPECT_THAT(table, HasSubstr("rounding onto the grid  unknown                             not reported\n"));
    EXPECT_THAT(table, HasSubstr("edges owning ties       not measured                        not reported\n"));
    EXPECT_THAT(table, HasSubstr("point-sampled texel     at (0, 0) from the pixel centre     not reported\n"));
    EXPECT_THAT(table, HasSubstr("linear filter weights   8 bits (200 levels)                 not reported\n"));

    const auto doc = nlohmann::json::parse(FormatJson(r));
    EXPECT_EQ(doc["subpixel"], nlohmann::json::parse(R"({"measured_bits": 16, "reported_bits": 8,
        "rounding": "unknown", "reported_rounding": null, "at_least": true})"));
    EXPECT_EQ(doc["filter"], nlohmann::json::parse(R"({"measured_bits": 8, "reported_bits": null,
        "reported_exact": false, "levels": 200})"));
    EXPECT_EQ(doc["fill_rule"], nullptr);
    EXPECT_EQ(doc["reported_fill_rule"], nullptr);
    EXPECT_EQ(doc["reported_texture_sample"], nullptr);
}

// An OpenGL hardware device names the EGL display it draws on, which tells apart two
// adapters of one renderer; every other device has none.
TEST(ReportOutput, NamesTheEglDisplayOfAnOpenGlDevice) {
    DeviceReport r = FineDriver();
    r.adapter = 2;
    EXPECT_EQ(nlohmann::json::parse(FormatJson(r))["display"], nullptr);
    EXPECT_THAT(FormatTable(r), HasSubstr("HAL device on adapter 2 (\"a driver\")\n\n"));
    r.display = "EGL device 1 (/dev/dri/renderD129)";
    EXPECT_EQ(nlohmann::json::parse(FormatJson(r))["display"], "EGL device 1 (/dev/dri/renderD129)");
    EXPECT_THAT(FormatTable(r),
                HasSubstr("HAL device on adapter 2 (\"a driver\") on EGL device 1 (/dev/dri/renderD129)\n\n"));
}

TEST(ReportOutput, NamesEachRounding) {
    struct Case {
        Rounding rounding;
        const char* json;
        const char* text;
    };
    const Case cases[] = {
        {Rounding::NearestEven, "nearest-even", "to nearest, ties to even"},
        {Rounding::NearestUp, "nearest-up", "to nearest, ties up"},
        {Rounding::NearestDown, "nearest-down", "to nearest, ties down"},
        {Rounding::Truncate, "truncate", "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        DeviceReport r = FineDriver();
        r.subpixelBits = 4;
        r.rounding = c.rounding;
        r.reported.rounding = c.rounding;
        r.reported.filterWeightBits = 6;
        const auto doc = nlohmann::json::parse(FormatJson(r));
        EXPECT_EQ(doc["subpixel"]["rounding"], c.json);
        EXPECT_EQ(doc["subpixel"]["reported_rounding"], c.json);
        EXPECT_FALSE(doc["subpixel"].contains("at_least"));
        EXPECT_EQ(doc["filter"]["reported_bits"], 6);
        const std::string padded = std::string(c.text) + std::string(36 - std::string(c.text).size(), ' ');
        EXPECT_THAT(FormatTable(r), HasSubstr("rounding onto the grid  " + padded + c.text + "\n"));
        EXPECT_THAT(FormatTable(r), HasSubstr("  6 bits\n"));
    }
}

TEST(ReportOutput, ADriverMaySayAnyNumberOfSubpixelBits) {
    DeviceReport r = FineDriver();
    r.reported.subpixelBits = 31;
    EXPECT_THAT(FormatTable(r), HasSubstr("    31 bits (1/2147483648 pixel)\n"));
    r.reported.subpixelBits = 4000000000u;
    EXPECT_THAT(FormatTable(r), HasSubstr("    4000000000 bits\n"));
    EXPECT_EQ(nlohmann::json::parse(FormatJson(r))["subpixel"]["reported_bits"], 4000000000u);
}

}  // namespace
}  // namespace report
