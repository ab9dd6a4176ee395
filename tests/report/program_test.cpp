// tessary-report as a user runs it: the table and the JSON say the same, the
// picture, exit statuses and the files it writes or leaves alone.
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "options.h"
#include "tests/support/program_run.h"

namespace report {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using tessary::testing::DirectoryEntries;
using tessary::testing::ProgramRun;
using tessary::testing::RunProgram;
using tessary::testing::ScratchDirectory;

// GoogleTest builds a new fixture for each test, so a check that the scratch directory is empty
// speaks of that test's runs alone.
class ReportProgram : public ::testing::Test {
protected:
    // The scratch directory is the working directory, so a relative name such as p.png lands in
    // `dir`. `stdoutPath` names another place for standard output, as the /dev/full run needs.
    ProgramRun Run(const std::vector<std::string>& args, const std::string& stdoutPath = "") {
        return RunProgram(TESSARY_REPORT_PROGRAM, args, dir.Path(), stdoutPath);
    }
    ScratchDirectory dir;
};

// One row of a pattern in the table.
struct Row {
    // A table line does not hold its sample count; it is carried down from the pattern's heading.
    uint32_t samples, index;
    double mx, my, rx, ry;
    bool agree;
};

// Rows keep the table's order, which the comparison with the JSON relies on. Lines that are
// neither heading nor row, such as the column titles and the conventions, are skipped.
std::vector<Row> TableRows(const std::string& table, std::map<uint32_t, std::string>* kinds) {
    std::vector<Row> rows;
    std::istringstream in(table);
    std::string line;
    uint32_t samples = 0;
    while (std::getline(in, line)) {
        unsigned count = 0, index = 0;
        char kind[16] = {}, agree[4] = {};
        Row row{};
        // `%*[s]` needs at least one "s" and is not counted, so "4 samples: standard" gives 2. "1
        // sample: standard" stops there with 1, and the second format reads it.
        if (std::sscanf(line.c_str(), "%u sample%*[s]: %15s", &count, kind) == 2 ||
            std::sscanf(line.c_str(), "%u sample: %15s", &count, kind) == 2) {
            samples = count;
            (*kinds)[samples] = kind;
        } else if (line.rfind("  ", 0) == 0 &&
                   std::sscanf(line.c_str(), " %u (%lf, %lf) (%lf, %lf) %3s", &index, &row.mx, &row.my, &row.rx,
                               &row.ry, agree) == 6) {
            // A row needs all six conversions: a line with a position missing is dropped here and
            // shows up as a wrong row count in the test.
            row.samples = samples;
            row.index = index;
            row.agree = std::string(agree) == "yes";
            rows.push_back(row);
        }
    }
    return rows;
}

TEST_F(ReportProgram, TheJsonHoldsWhatTheTableShows) {
    const ProgramRun table = Run({"--device", "ref"});
    ASSERT_EQ(table.status, 0) << table.err;
    const ProgramRun json = Run({"--device", "ref", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.err, "");
    EXPECT_THAT(DirectoryEntries(dir.Path()), IsEmpty());

    const nlohmann::json doc = nlohmann::json::parse(json.out);  // one document, nothing after it
    std::map<uint32_t, std::string> kinds;
    const std::vector<Row> rows = TableRows(table.out, &kinds);
    ASSERT_EQ(rows.size(), 31u);  // 1 + 2 + 4 + 8 + 16 samples

    EXPECT_EQ(doc["device"], "REF");
    EXPECT_THAT(table.out, HasSubstr("REF device on adapter 0 (\"" + doc["description"].get<std::string>() + "\")\n"));
    // Runs on across the patterns without a reset, so the rows must come in the JSON's order of
    // patterns and positions.
    size_t next = 0;
    ASSERT_EQ(doc["patterns"].size(), kinds.size());
    for (const auto& pattern : doc["patterns"]) {
        const uint32_t samples = pattern["samples"];
        // A count without a heading in the table would give an empty string here, which matches
        // neither word.
        EXPECT_EQ(kinds[samples], pattern["standard"].get<bool>() ? "standard" : "custom");
        for (const auto& position : pattern["positions"]) {
            ASSERT_LT(next, rows.size());
            const Row& row = rows[next++];
            EXPECT_EQ(row.samples, samples);
            EXPECT_EQ(row.index, position["index"].get<uint32_t>());
            // Compared exactly, not within a tolerance: the table must print enough digits to read
            // back as the same double, as -0.4375 (-7/16) needs four decimals.
            EXPECT_EQ(row.mx, position["measured"][0].get<double>());
            EXPECT_EQ(row.my, position["measured"][1].get<double>());
            EXPECT_EQ(row.rx, position["reported"][0].get<double>());
            EXPECT_EQ(row.ry, position["reported"][1].get<double>());
            EXPECT_EQ(row.agree, position["agree"].get<bool>());
        }
    }
    // With the bound checked in the loop, this pairs rows and JSON positions one to one.
    EXPECT_EQ(next, rows.size());

    // Each figure measured, beside what the device says of it.
    EXPECT_THAT(table.out, HasSubstr("                        measured                            reported\n"));
    EXPECT_EQ(doc["subpixel_bits"], 8);
    // The whole object is compared, so a missing or additional key fails too; the order of keys
    // does not matter here.
    EXPECT_EQ(doc["subpixel"], nlohmann::json::parse(R"({"measured_bits": 8, "reported_bits": 8,
        "rounding": "nearest-even", "reported_rounding": "nearest-even"})"));
    EXPECT_THAT(table.out, HasSubstr("sub-pixel precision     8 bits (1/256 pixel)                8 bits (1/256 pixel)\n"));
    EXPECT_THAT(table.out,
                HasSubstr("rounding onto the grid  to nearest, ties to even            to nearest, ties to even\n"));
    const auto topLeft = nlohmann::json::parse(R"({"top":true,"left":true,"bottom":false,"right":false})");
    EXPECT_EQ(doc["fill_rule"], topLeft);
    EXPECT_EQ(doc["reported_fill_rule"], topLeft);
    EXPECT_THAT(table.out, HasSubstr("edges owning ties       top, left (the top-left rule)       top, left (the "
                                     "top-left rule)\n"));
    EXPECT_EQ(doc["texture_sample"], nlohmann::json::parse("[0.0, 0.0]"));
    EXPECT_EQ(doc["reported_texture_sample"], nlohmann::json::parse("[0.0, 0.0]"));
    EXPECT_THAT(table.out, HasSubstr("point-sampled texel     at (0, 0) from the pixel centre     at (0, 0) from the "
                                     "pixel centre\n"));
    // The reference device weighs exactly: finer than the report tells.
    EXPECT_EQ(doc["filter_weight_bits"], 16);
    EXPECT_EQ(doc["filter_levels"], 256);
    // `at_least` makes the 16 a lower bound, hence "at least 16 bits" in the table. The device
    // calls itself exact instead of giving a number, so `reported_bits` is null.
    EXPECT_EQ(doc["filter"], nlohmann::json::parse(R"({"measured_bits": 16, "reported_bits": null,
        "reported_exact": true, "levels": 256, "at_least": true})"));
    EXPECT_THAT(table.out, HasSubstr("linear filter weights   at least 16 bits (256 levels)       exact\n"));
    EXPECT_EQ(doc["adapter"], 0);
    EXPECT_EQ(doc["notes"], nlohmann::json::array());
    // The keys the format promises, in its order, before any further ones.
    std::vector<std::string> keys;
    // `nlohmann::json` sorts its keys, so the text is parsed again into a type that keeps the
    // order written.
    const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(json.out);
    for (const auto& item : ordered.items()) keys.push_back(item.key());
    // Stops the test before `begin() + 7` could run past the end of a shorter list.
    ASSERT_GE(keys.size(), 7u);
    EXPECT_THAT(std::vector<std::string>(keys.begin(), keys.begin() + 7),
                ElementsAre("device", "description", "patterns", "subpixel_bits", "fill_rule", "texture_sample",
                            "filter_weight_bits"));
}

TEST_F(ReportProgram, DrawsOnePixelPerSampleCount) {
    const ProgramRun run = Run({"--device", "ref", "--samples", "1", "--samples", "4", "--picture", "p.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    platform::display::Image image;
    ASSERT_TRUE(tessary::testing::ReadRgbPng(dir.Path() + "/p.png", &image));
    EXPECT_EQ(image.width, 2 * 380u);
    EXPECT_EQ(image.height, 464u);
    // Each measured sample is a dot in the measured colour at its place in the
    // magnified pixel (320 pixels wide, from (30, 56) in its panel); the centre of a
    // dot where the device reports no sample would be red.
    auto at = [&](uint32_t panel, double x, double y) {
        // Adding 0.5 turns an offset from the centre into one from the pixel's top left corner.
        // Sample (-0.125, -0.375) in panel 1 is at x = 380 + 30 + 0.375 * 320 = 530 and y = 56 +
        // 0.125 * 320 = 96.
        const uint32_t px = uint32_t(panel * 380 + 30 + (x + 0.5) * 320), py = uint32_t(56 + (y + 0.5) * 320);
        return image.pixels[size_t(py) * image.width + px];
    };
    EXPECT_EQ(at(0, 0, 0), 0x40c8ffu);
    // The standard four-sample pattern in pixels: (-2, -6), (6, -2), (-6, 2) and (2, 6)
    // sixteenths.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {-0.125, -0.375}, {0.375, -0.125}, {-0.375, 0.125}, {0.125, 0.375}}) {
        EXPECT_EQ(at(1, x, y), 0x40c8ffu) << x << ", " << y;
    }
    // A place between the samples, 40 picture pixels from the nearest one on each axis, must
    // differ; otherwise a pixel filled with the dot colour would pass.
    EXPECT_NE(at(1, 0.25, 0.25), 0x40c8ffu);
}

TEST_F(ReportProgram, HelpAndUsageErrors) {
    ProgramRun run = Run({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, UsageText());

    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // Reasons are matched as substrings, so the adapter case can stop at "0 (" before a name that
    // depends on the machine. Three samples is within 1 to 16 and is refused by what the device
    // offers, not by the range.
    const Case cases[] = {
        {{"--samples", "17"}, "--samples takes a sample count from 1 (no multisampling) to 16, not '17'"},
        {{"--samples"}, "--samples needs a value"},
        {{"--device", "gpu"}, "--device takes ref or hal, not 'gpu'"},
        {{"--adapter", "-1"}, "--adapter takes an adapter number"},
        {{"--picture", ""}, "--picture needs a file name"},
        {{"--colour"}, "unknown argument '--colour'"},
        // What the device does not offer is named with what it does.
        {{"--device", "ref", "--samples", "3", "--picture", "p.png"},
         "the REF device on adapter 0 does not offer 3 samples; it offers 1 (none), 2, 4, 8, 16"},
        {{"--adapter", "2"}, "adapter 2 is not offered; the adapters are 0 ("},
        {{"--picture", "-"}, "--picture cannot go to standard output, where the report goes"},
    };
    for (const Case& c : cases) {
        run = Run(c.args);
        EXPECT_EQ(run.status, 2) << c.reason;
        EXPECT_THAT(run.err, HasSubstr(c.reason));
        EXPECT_EQ(run.out, "");
    }
    // One case names p.png as well as a count not offered, so this also shows that a refused run
    // creates no picture.
    EXPECT_THAT(DirectoryEntries(dir.Path()), IsEmpty());
}

// Without a usable driver (switched off here) the hardware device named is a usage
// error that says why it is not offered; without --device the report is the
// reference device's, with a note of why.
TEST_F(ReportProgram, AHardwareDeviceNotOfferedSaysWhy) {
    const std::string why = "Vulkan is switched off by TESSARY_VK; the OpenGL driver is switched off by TESSARY_GL";
    // `env` sets the variables for the child alone, leaving the test's own environment as it was
    // for later tests.
    ProgramRun run = RunProgram("env", {"TESSARY_GL=off", "TESSARY_VK=off", TESSARY_REPORT_PROGRAM, "--device", "hal"}, dir.Path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tessary-report: adapter 0 has no HAL device: " + why + "\n");
    EXPECT_EQ(run.out, "");

    // No `--device` here, so the same reason that was an error above becomes a note beside a
    // successful report.
    run = RunProgram("env", {"TESSARY_GL=off", "TESSARY_VK=off", TESSARY_REPORT_PROGRAM, "--samples", "1", "--json"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["device"], "REF");
    EXPECT_EQ(doc["notes"], nlohmann::json::array({"the hardware device (HAL) is not offered: " + why}));
    EXPECT_THAT(DirectoryEntries(dir.Path()), IsEmpty());
}

TEST_F(ReportProgram, OutputThatCannotBeWrittenFailsAndLeavesNoPartialFile) {
    ProgramRun run = Run({"--device", "ref", "--samples", "1", "--picture", "missing/p.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("cannot write missing/p.png"));
    // The report is not printed when its picture fails, so a caller never gets output from a run
    // that exits with 1.
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(DirectoryEntries(dir.Path()), IsEmpty());

    // A directory under the picture's name makes the write fail even where the parent directory is
    // writable.
    ASSERT_EQ(mkdir((dir.Path() + "/taken.png").c_str(), 0755), 0);
    run = Run({"--device", "ref", "--samples", "1", "--picture", "taken.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("cannot write taken.png: Is a directory"));
    // The directory must survive, with no temporary file left beside it.
    EXPECT_THAT(DirectoryEntries(dir.Path()), ElementsAre("taken.png"));

    // /dev/full opens normally but fails writes with ENOSPC. Buffered output may meet that error
    // as late as the final flush, so the exit status must take that into account.
    run = Run({"--device", "ref", "--samples", "1"}, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("tessary-report: cannot write to standard output: No space left on device"));
}

}  // namespace
}  // namespace report
