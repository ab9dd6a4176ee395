// The benchmark program: Google Benchmark's own flags, and --threads N (or
// --threads=N), the number of threads the reference device's fast path draws with
// (all the machine's processors when it is not given).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/d3d8/ref/raster_settings.h"

namespace {

// Parses a thread count of 1 or more; false for anything else.
bool ParseCount(const std::string& text, uint32_t* count) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value < 1) return false;
    *count = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        if (arg == "--threads") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "--threads needs a count of 1 or more\n");
                return 2;
            }
            value = argv[++i];
        } else if (arg.rfind("--threads=", 0) == 0) {
            value = arg.substr(10);
        } else {
            rest.push_back(argv[i]);
            continue;
        }
        uint32_t count = 0;
        if (!ParseCount(value, &count)) {
            std::fprintf(stderr, "--threads needs a count of 1 to 9999, not '%s'\n", value.c_str());
            return 2;
        }
        platform::d3d8::ref::SetThreadCount(count);
    }
    int restCount = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    benchmark::AddCustomContext("threads", std::to_string(platform::d3d8::ref::ThreadCount()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
