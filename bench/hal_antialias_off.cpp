// One draw of the hardware device into a 4-sample 512 x 384 back buffer with
// D3DRS_MULTISAMPLEANTIALIAS off, beside the same draw with it on, in the same run: the
// backend alone, without the device core. Each iteration clears, draws 512 blended
// triangles of random size, colour and alpha, and reads the resolved picture back.
//
// BM_HalDraw/<api>/<antialias>/<mask>: <api> "gl" (OpenGL) or "vk" (Vulkan);
// <antialias> "on" or "off"; <mask> "all" or "0x5" (D3DRS_MULTISAMPLEMASK). With
// antialiasing off the OpenGL device draws one sample at a time only when the mask
// leaves samples out, the Vulkan device always. Skipped without a usable driver of the
// API or a 4-sample target.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/core/decoded_draw.h"
#include "platform/d3d8/core/state.h"
#include "platform/d3d8/core/vertex_format.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/gl_backend.h"
#include "platform/d3d8/vk/hal_device.h"

namespace {

using namespace platform::d3d8;

constexpr uint32_t kWidth = 512, kHeight = 384, kTriangles = 512;
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

std::unique_ptr<Backend> MakeBackend(const std::string& api, std::string* why) {
    if (api == "gl") {
        const gl::DriverFacts* driver = gl::Driver(0);
        if (!driver) {
            *why = "no usable OpenGL driver: " + gl::DriverUnavailableReason();
            return nullptr;
        }
        return gl::GlBackend::Create(*driver, why);
    }
    if (vk::DeviceCount() == 0) {
        *why = "no usable Vulkan device: " + vk::UnavailableReason();
        return nullptr;
    }
    return vk::CreateBackend(0, why);
}

void HalDraw(benchmark::State& state, std::string api, bool antialias, DWORD mask) {
    std::string why;
    std::unique_ptr<Backend> backend = MakeBackend(api, &why);
    if (backend && !backend->IsMultiSampleType(D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES))
        why = "the device has no 4-sample targets";
    const TargetDesc target{kWidth, kHeight, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES};
    if (!why.empty() || !backend || backend->CreateTarget(target) != D3D_OK) {
        if (why.empty()) why = "the 4-sample back buffer could not be made";
        state.SkipWithError(why.c_str());
        return;
    }
    DeviceState device = DefaultState(kWidth, kHeight, true);
    device.vertexShader = kFvf;
    device.render[D3DRS_CULLMODE] = D3DCULL_NONE;
    device.render[D3DRS_ALPHABLENDENABLE] = TRUE;
    device.render[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    device.render[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    device.render[D3DRS_MULTISAMPLEANTIALIAS] = antialias ? TRUE : FALSE;
    device.render[D3DRS_MULTISAMPLEMASK] = mask;
    device.stage[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
    device.stage[0][D3DTSS_COLORARG1] = D3DTA_DIFFUSE;
    device.stage[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    device.stage[0][D3DTSS_ALPHAARG1] = D3DTA_DIFFUSE;
    VertexLayout layout;
    DecodeVertexFormat(kFvf, &layout);
    TransformProducts products;
    DecodedDraw decoded;
    DecodeDraw(device, layout, target, &products, &decoded);

    std::mt19937 random(3);
    std::uniform_real_distribution<float> x(0, float(kWidth)), y(0, float(kHeight)), step(-40, 40);
    std::vector<Vertex> vertices;
    for (uint32_t i = 0; i < kTriangles; ++i) {
        const float cx = x(random), cy = y(random);
        const D3DCOLOR colour = uint32_t(random());
        for (int k = 0; k < 3; ++k) vertices.push_back(Vertex{cx + step(random), cy + step(random), 0.5f, 1, colour});
    }
    DrawCall call;
    call.state = &device;
    call.decoded = &decoded;
    call.layout = &decoded.layout;
    call.primitiveCount = kTriangles;
    call.vertexCount = 3 * kTriangles;
    call.vertices = reinterpret_cast<const uint8_t*>(vertices.data());
    call.stride = sizeof(Vertex);
    const PixelRect all{0, 0, kWidth, kHeight};
    platform::display::Image picture;
    for (auto _ : state) {
        backend->Clear(&all, 1, 0xff203040);
        if (backend->Draw(call) != D3D_OK) {
            state.SkipWithError("the draw failed");
            break;
        }
        backend->Resolve(&picture);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
}

const bool kRegistered = [] {
    for (const char* api : {"gl", "vk"})
        for (bool antialias : {true, false})
            for (DWORD mask : {0xffffffffu, 0x5u}) {
                const std::string name = std::string("BM_HalDraw/") + api + "/" + (antialias ? "on" : "off") + "/" +
                                         (mask == 0xffffffffu ? "all" : "0x5");
                benchmark::RegisterBenchmark(name.c_str(), HalDraw, std::string(api), antialias, mask)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
    return true;
}();

}  // namespace
