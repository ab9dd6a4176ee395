// Draws into 16-bit back buffers on the OpenGL device. A blended draw is blended by
// the driver at the target's precision, with the alpha the draw computed: the stored
// value is within one step of that precision of the exact blend. An unblended draw
// is stored with the reference device's rounding or ordered dither, exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/d3d8/core/decoded_draw.h"
#include "platform/d3d8/core/state.h"
#include "platform/d3d8/gl/context.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/renderer.h"
#include "platform/d3d8/core/pixel_formats.h"

namespace platform::d3d8::gl {
namespace {

// The fields follow the order of D3DFVF_XYZRHW | D3DFVF_DIFFUSE, the format Draw sets. The
// vertices are passed as raw bytes with this struct's size as the stride, so a changed field needs
// a changed format.
struct ScreenVertex {
    float x, y, z, rhw;
    DWORD colour;
};

constexpr uint32_t kSide = 16;

// The context belongs to the fixture, while each Draw makes its own Renderer. That renderer is
// gone when Draw returns, before the context is destroyed.
class SixteenBitTarget : public ::testing::Test {
protected:
    void SetUp() override {
        const DriverFacts* facts = Driver(0);
        if (!facts) GTEST_SKIP() << "no usable OpenGL driver: " << DriverUnavailableReason();
        std::string error;
        context_ = Context::Create(*facts->display, &error);
        ASSERT_NE(context_, nullptr) << error;
    }

    // Clears the whole target to `clear`, then covers it with one quad of `colour`
    // drawn with `state`; returns the resolved picture.
    display::Image Draw(D3DFORMAT format, D3DCOLOR clear, D3DCOLOR colour, DeviceState state) {
        Renderer renderer;
        EXPECT_TRUE(renderer.Allocate(kSide, kSide, format, D3DMULTISAMPLE_NONE));
        const PixelRect all{0, 0, kSide, kSide};
        renderer.Clear(&all, 1, clear);
        const float s = float(kSide);
        // The quad reaches one pixel past each side, from -1 to 17 on a target of 16, so no pixel
        // centre lies on its outline. Four strip vertices make the two triangles.
        const ScreenVertex quad[4] = {{-1, -1, 0, 1, colour}, {s + 1, -1, 0, 1, colour}, {-1, s + 1, 0, 1, colour},
                                      {s + 1, s + 1, 0, 1, colour}};
        // The state was passed by value, so these settings do not reach the caller's copy. They
        // replace whatever it held for the vertex format, culling and stage 0.
        state.vertexShader = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
        state.render[D3DRS_CULLMODE] = D3DCULL_NONE;
        // Selecting the diffuse argument for colour and alpha passes the vertex colour on
        // unchanged, so the tests know exactly what enters the blend or the rounding.
        state.stage[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
        state.stage[0][D3DTSS_COLORARG1] = D3DTA_DIFFUSE;
        state.stage[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
        state.stage[0][D3DTSS_ALPHAARG1] = D3DTA_DIFFUSE;
        VertexLayout layout;
        EXPECT_TRUE(DecodeVertexFormat(state.vertexShader, &layout));
        TransformProducts products;
        DecodedDraw draw;
        // Decoding is given the same size and format as the renderer's allocation above; the two
        // have to be changed together.
        DecodeDraw(state, layout, TargetDesc{kSide, kSide, format, D3DMULTISAMPLE_NONE}, &products, &draw);
        EXPECT_EQ(renderer.Draw(draw, StageTextures{}, D3DPT_TRIANGLESTRIP, 2, reinterpret_cast<const uint8_t*>(quad),
                                sizeof(ScreenVertex)),
                  D3D_OK)
            << renderer.LastError();
        display::Image image;
        renderer.ReadBack(&image);
        return image;
    }

    std::unique_ptr<Context> context_;
};

// A source colour is drawn over a destination that the target was cleared to. The exact result
// carries no alpha, since only red, green and blue are compared.
struct BlendCase {
    const char* name;
    D3DCOLOR source, destination;
    D3DBLEND sourceFactor, destinationFactor;
    D3DCOLOR exact;  // the blend worked in exact arithmetic, 8 bits a channel
};

// In the second case alpha 0x40 is 64 of 255: red becomes 255 * 64 / 255 = 64, or 0x40, and blue
// keeps 255 * 191 / 255 = 191, or 0xbf. In the third the factor is 255 - 192 = 63, or 0x3f.
const BlendCase kBlends[] = {
    {"half-transparent white over black", 0x80ffffff, 0xff000000, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x808080},
    {"quarter-transparent red over blue", 0x40ff0000, 0xff0000ff, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x4000bf},
    {"inverse source alpha on the source", 0xc0ffffff, 0xff000000, D3DBLEND_INVSRCALPHA, D3DBLEND_ZERO, 0x3f3f3f},
    {"opaque source alpha keeps the source", 0xff20a060, 0xffffffff, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
     0x20a060},
};

TEST_F(SixteenBitTarget, BlendedDrawsUseTheDrawsAlphaAtTheTargetsPrecision) {
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}) {
        // Of the two formats only R5G6B5 has a sixth green bit, so only its green channel gets the
        // tighter limit.
        const bool six = format == D3DFMT_R5G6B5;
        for (const BlendCase& c : kBlends) {
            SCOPED_TRACE(std::string(c.name) + (six ? ", R5G6B5" : ", X1R5G5B5"));
            DeviceState state = DefaultState(kSide, kSide, true);
            state.render[D3DRS_ALPHABLENDENABLE] = TRUE;
            state.render[D3DRS_SRCBLEND] = c.sourceFactor;
            state.render[D3DRS_DESTBLEND] = c.destinationFactor;
            const display::Image image = Draw(format, c.destination, c.source, state);
            // The pixel at x = 7, y = 5, well inside the covered area.
            const uint32_t got = image.pixels[5 * kSide + 7];
            // One step of a 5-bit channel is 255 / 31 levels, of a 6-bit one 255 / 63.
            const int steps[3] = {255 / 31 + 1, (six ? 255 / 63 : 255 / 31) + 1, 255 / 31 + 1};
            for (int i = 0; i < 3; ++i) {
                // Red is at bit 16, green at 8 and blue at 0, in the order of the limits above.
                const int shift = 16 - 8 * i;
                const int exact = int((c.exact >> shift) & 0xff), value = int((got >> shift) & 0xff);
                // The limits come to 9 for five bits and 5 for six. For an exact 128, the nearest
                // five-bit level is 16 of 31, which reads back as about 132 and is 4 away.
                EXPECT_LE(std::abs(value - exact), steps[i]) << "channel " << i << ": got " << std::hex << got;
            }
        }
    }
}

TEST_F(SixteenBitTarget, UnblendedDrawsRoundOrDitherAsTheReferenceDevice) {
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}) {
        for (bool dither : {false, true}) {
            // The alphas differ, but blending is not turned on here, so they must not affect the
            // stored colour. The last two colours lie close to black and white, at the ends of the
            // range.
            for (D3DCOLOR colour : {0x80457ab3u, 0x00010203u, 0xfffdfcfbu}) {
                SCOPED_TRACE(::testing::Message() << std::hex << colour << (dither ? " dithered" : " rounded")
                                                  << (format == D3DFMT_R5G6B5 ? ", R5G6B5" : ", X1R5G5B5"));
                DeviceState state = DefaultState(kSide, kSide, true);
                state.render[D3DRS_DITHERENABLE] = dither;
                const display::Image image = Draw(format, 0xff000000, colour, state);
                int wrong = 0;
                for (uint32_t y = 0; y < kSide; ++y)
                    for (uint32_t x = 0; x < kSide; ++x) {
                        // The expected value is worked out for each pixel because dithering
                        // depends on x and y; one sample pixel would not show a shifted pattern.
                        const Colour expected =
                            QuantiseForTarget(format, FromD3DColor(colour), dither, x, y);
                        // The top byte is masked off because the picture's pixels are compared as
                        // red, green and blue alone.
                        const uint32_t rgb = ToD3DColor(expected) & 0xffffff;
                        // Mismatches are counted, so a wrong pattern gives one failure with a
                        // total instead of up to 256 separate ones.
                        wrong += image.pixels[y * kSide + x] != rgb;
                    }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

}  // namespace
}  // namespace platform::d3d8::gl
