// Whole reports of tessary-report, headless, on the reference device and on the
// hardware device (the system's OpenGL driver) in the same run: every pattern the
// device offers and the conventions measured once.
//
// BM_Report/REF and BM_Report/HAL: every count each offers; BM_Report/REF_1_4 and
// BM_Report/HAL_1_4: no multisampling and 4 samples, the same work on both. Without
// a usable driver the hardware ones are skipped with the reason.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3d8/gl/driver.h"
#include "platform/display/headless_display.h"
#include "platform/win/native.h"
#include "run.h"

namespace {

void BM_Report(benchmark::State& state, D3DDEVTYPE type, std::vector<uint32_t> samples) {
    std::optional<platform::d3d8::gl::ScopedDriverOff> off;
    if (type == D3DDEVTYPE_REF) off.emplace();
    if (type == D3DDEVTYPE_HAL && platform::d3d8::gl::DriverCount() == 0) {
        const std::string why = "no usable OpenGL driver: " + platform::d3d8::gl::DriverUnavailableReason();
        state.SkipWithError(why.c_str());
        return;
    }
    platform::win::ResetWindowLayer();
    platform::display::SetCurrent(std::make_unique<platform::display::HeadlessDisplay>());
    report::Options options;
    options.device = type;
    options.samples = samples;
    for (auto _ : state) {
        report::DeviceReport result;
        std::string error;
        if (report::RunReport(options, &result, &error) != report::kExitOk) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.patterns.data());
    }
    platform::win::ResetWindowLayer();
    platform::display::SetCurrent(nullptr);
}

BENCHMARK_CAPTURE(BM_Report, REF, D3DDEVTYPE_REF, std::vector<uint32_t>{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, HAL, D3DDEVTYPE_HAL, std::vector<uint32_t>{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, REF_1_4, D3DDEVTYPE_REF, std::vector<uint32_t>{1, 4})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, HAL_1_4, D3DDEVTYPE_HAL, std::vector<uint32_t>{1, 4})->Unit(benchmark::kMillisecond);

}  // namespace
