// Tile drawing read from the recording layer: the projections and draw calls of
// both drawing operations for a 512 x 384 viewport and N = 64, and the colours and
// blend factors of normal and inverted mode.
#include <gmock/gmock.h>

#include <array>
#include <cmath>

#include "probe/projection.h"
#include "tests/support/probe_fixture.h"

namespace probe_test {
namespace {

using platform::d3d8::Call;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The bounds an orthographic projection was built from, read back from its matrix.
struct Bounds {
    int left, right, bottom, top;
    bool operator==(const Bounds&) const = default;
};
void PrintTo(const Bounds& b, std::ostream* os) {
    *os << "{" << b.left << ", " << b.right << ", " << b.bottom << ", " << b.top << "}";
}

Bounds BoundsOf(const Call& call) {
    // SetTransform(state, matrix): the matrix's 16 floats, row by row.
    const auto& m = call.floats;
    auto whole = [](double v) { return static_cast<int>(std::lround(v)); };
    return Bounds{whole((-1.0 - m[12]) / m[0]), whole((1.0 - m[12]) / m[0]), whole((-1.0 - m[13]) / m[5]),
                  whole((1.0 - m[13]) / m[5])};
}

// One draw with the projection in force when it was made.
struct Draw {
    int64_t type, start, count;
    Bounds bounds;
    DWORD factor;  // the texture factor in force
};

class ProbeTiles : public ProbeFixture {
protected:
    void SetUp() override {
        ProbeFixture::SetUp();
        ASSERT_EQ(Start(), S_OK);
    }

    // Draws the probe of the current mode inside a scene and returns its draws.
    std::vector<Draw> DrawTiles() {
        app->device->BeginScene();
        recorder.Clear();
        if (app->mode == ThreeSquare) {
            EXPECT_EQ(app->DrawThreeSquares(), S_OK);
        } else {
            EXPECT_EQ(app->DrawProbeTiles(), S_OK);
        }
        calls = recorder.Calls();
        app->device->EndScene();
        std::vector<Draw> draws;
        Bounds bounds{};
        DWORD factor = 0;
        for (const Call& c : calls) {
            if (c.method == "SetTransform" && c.Int(0) == D3DTS_PROJECTION) bounds = BoundsOf(c);
            if (c.method == "SetRenderState" && c.Int(0) == D3DRS_TEXTUREFACTOR) factor = static_cast<DWORD>(c.Int(1));
            if (c.method == "DrawPrimitive") draws.push_back({c.Int(0), c.Int(1), c.Int(2), bounds, factor});
        }
        return draws;
    }

    std::vector<Draw> Only(const std::vector<Draw>& draws, int64_t type, int64_t start) {
        std::vector<Draw> out;
        for (const Draw& d : draws) {
            if (d.type == type && d.start == start) out.push_back(d);
        }
        return out;
    }

    // The last value a render state was set to in the recorded calls, -1 if never.
    int64_t RenderState(D3DRENDERSTATETYPE state) const {
        int64_t value = -1;
        for (const Call& c : calls) {
            if (c.method == "SetRenderState" && c.Int(0) == state) value = c.Int(1);
        }
        return value;
    }

    std::vector<Call> calls;
};

constexpr int64_t Strip = D3DPT_TRIANGLESTRIP;
constexpr int64_t List = D3DPT_TRIANGLELIST;
constexpr int64_t FrameStart = 6 * 64 * 64;

TEST_F(ProbeTiles, TiledModeCoversTheViewportWithNinetyNineTilesPerPass) {
    app->mode = Both;
    const std::vector<Draw> draws = DrawTiles();

    const auto highlight = Only(draws, Strip, FrameStart);
    ASSERT_EQ(highlight.size(), 1u);
    EXPECT_EQ(highlight[0].count, 8);
    EXPECT_EQ(highlight[0].bounds, (Bounds{-224, 288, 224, -160}));
    EXPECT_EQ(highlight[0].factor, 0xFF0000FFu);

    const auto texture = Only(draws, Strip, 0);
    const auto geometry = Only(draws, List, 0);
    ASSERT_EQ(texture.size(), 99u);
    ASSERT_EQ(geometry.size(), 99u);
    // Rows from cy = -292 to 228, columns from cx = -357 to 293, pitch 65.
    std::vector<Bounds> lattice;
    for (int cy = -292; cy <= 228; cy += 65) {
        for (int cx = -357; cx <= 293; cx += 65) lattice.push_back({cx - 256, cx + 256, cy + 192, cy - 192});
    }
    EXPECT_EQ(lattice.front(), (Bounds{-613, -101, -100, -484}));
    for (size_t i = 0; i < lattice.size(); ++i) {
        EXPECT_EQ(texture[i].bounds, lattice[i]) << i;
        EXPECT_EQ(geometry[i].bounds, lattice[i]) << i;
        EXPECT_EQ(texture[i].count, 2);
        EXPECT_EQ(geometry[i].count, 2 * 64 * 64);
        EXPECT_EQ(texture[i].factor, 0xFFFF00FFu);
        EXPECT_EQ(geometry[i].factor, 0xFF00FFFFu);
    }
    // The texture pass runs before the geometry pass.
    EXPECT_EQ(draws[1].type, Strip);
    EXPECT_EQ(draws.back().type, List);
    // The tile nearest the centre has its corner one pixel left of and above the frame.
    EXPECT_THAT(lattice, ::testing::Contains(Bounds{-223, 289, 225, -159}));
}

TEST_F(ProbeTiles, ModesChooseThePasses) {
    const struct {
        ProbeMode mode;
        size_t textureDraws, geometryDraws;
    } cases[] = {{Both, 99, 99}, {GeometryOnly, 0, 99}, {TextureOnly, 99, 0}};
    for (const auto& c : cases) {
        app->mode = c.mode;
        const std::vector<Draw> draws = DrawTiles();
        EXPECT_EQ(Only(draws, Strip, FrameStart).size(), 1u) << c.mode;
        EXPECT_EQ(Only(draws, Strip, 0).size(), c.textureDraws) << c.mode;
        EXPECT_EQ(Only(draws, List, 0).size(), c.geometryDraws) << c.mode;
        // Blending is switched on after the highlight and off at the end, in every mode.
        EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), FALSE) << c.mode;
        const int64_t on = recorder.IndexOf("SetRenderState", [](const Call& call) {
            return call.Int(0) == D3DRS_ALPHABLENDENABLE && call.Int(1) == TRUE;
        });
        const int64_t frameDraw = recorder.IndexOf("DrawPrimitive");
        EXPECT_GT(on, frameDraw) << c.mode;
    }
}

TEST_F(ProbeTiles, ThreeSquaresSitSideBySide) {
    const std::vector<Draw> draws = DrawTiles();
    std::vector<int> highlight, texture, geometry;
    for (const Draw& d : Only(draws, Strip, FrameStart)) highlight.push_back(d.bounds.left);
    for (const Draw& d : Only(draws, Strip, 0)) texture.push_back(d.bounds.left);
    for (const Draw& d : Only(draws, List, 0)) geometry.push_back(d.bounds.left);
    EXPECT_THAT(highlight, ElementsAre(-159, -224, -289));
    EXPECT_THAT(texture, ElementsAre(-224, -289));
    EXPECT_THAT(geometry, ElementsAre(-159, -224));
    for (const Draw& d : draws) {
        EXPECT_EQ(d.bounds.top, -160);
        EXPECT_EQ(d.bounds.bottom, 224);
    }
}

TEST_F(ProbeTiles, HighlightOffDrawsNoFrame) {
    for (ProbeMode mode : {Both, ThreeSquare}) {
        app->mode = mode;
        app->showHighlight = 0;
        const std::vector<Draw> draws = DrawTiles();
        EXPECT_TRUE(Only(draws, Strip, FrameStart).empty()) << mode;
        EXPECT_FALSE(draws.empty()) << mode;
    }
}

// Inversion changes the highlight colour and the blend factors only.
TEST_F(ProbeTiles, InversionChangesHighlightAndBlendFactors) {
    const struct {
        BOOL invert;
        DWORD highlight;
        int64_t source, destination;
    } cases[] = {
        {FALSE, 0xFF0000FF, D3DBLEND_ONE, D3DBLEND_ONE},
        {TRUE, 0xFFFFFF00, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
    };
    for (const auto& c : cases) {
        app->invertColours = c.invert;
        const std::vector<Draw> draws = DrawTiles();
        for (const Draw& d : draws) {
            const DWORD expected = d.start == FrameStart ? c.highlight : d.type == Strip ? 0xFFFF00FFu : 0xFF00FFFFu;
            EXPECT_EQ(d.factor, expected) << c.invert;
        }
        EXPECT_EQ(RenderState(D3DRS_SRCBLEND), c.source);
        EXPECT_EQ(RenderState(D3DRS_DESTBLEND), c.destination);
    }
}

TEST_F(ProbeTiles, StreamsAndAlphaTestAreLeftOff) {
    for (ProbeMode mode : {Both, ThreeSquare}) {
        app->mode = mode;
        DrawTiles();
        std::vector<std::string> streams;
        for (const Call& c : calls) {
            if (c.method == "SetStreamSource") streams.push_back(c.text);
        }
        ASSERT_FALSE(streams.empty());
        EXPECT_EQ(streams.back(), "SetStreamSource(0, null, 0)");
        EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), FALSE);
        EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), FALSE);
    }
}

// The device calls of a drawing operation in their order, as state names and values.
class ProbeTileCalls : public ProbeTiles {
protected:
    // The resources as the recording layer names them, from their last creation of
    // that size at start-up (the font's atlas is a 256 x 256 texture made before the probe's).
    std::string Created(const char* method, int64_t size) const {
        std::string name = "missing";
        for (const Call& c : recorder.Calls()) {
            if (c.method == method && c.Int(0) == size) name = "res#" + std::to_string(c.created);
        }
        return name;
    }
    void SetUp() override {
        ProbeTiles::SetUp();
        probeBuffer = Created("CreateVertexBuffer", ProbeBufferBytes(64));
        quadBuffer = Created("CreateVertexBuffer", 80);
        pointTexture = Created("CreateTexture", 256);
    }
    // The calls of the last DrawTiles; a projection shows as "projection" followed by
    // its bounds (left, right, bottom, top) when `bounds` is set.
    std::vector<std::string> Texts(bool bounds) const {
        std::vector<std::string> texts;
        for (const Call& c : calls) {
            if (c.method == "SetTransform" && c.Int(0) == D3DTS_PROJECTION) {
                const Bounds b = BoundsOf(c);
                texts.push_back(bounds ? "projection " + std::to_string(b.left) + " " + std::to_string(b.right) +
                                             " " + std::to_string(b.bottom) + " " + std::to_string(b.top)
                                       : "projection");
            } else {
                texts.push_back(c.text);
            }
        }
        return texts;
    }

    static const std::vector<std::string>& CommonSetUp() {
        static const std::vector<std::string> calls = {
            "SetRenderState(15, 0)",            // alpha test off
            "SetRenderState(22, 1)",            // no culling
            "SetRenderState(136, 1)",           // clipping
            "SetRenderState(27, 0)",            // no blending
            "SetRenderState(137, 0)",           // no lighting
            "SetTextureStageState(0, 17, 1)",   // min filter point
            "SetTextureStageState(0, 16, 1)",   // mag filter point
            "SetTextureStageState(0, 18, 0)",   // no mip filter
            "SetTextureStageState(0, 13, 1)",   // wrap u
            "SetTextureStageState(0, 14, 1)",   // wrap v
            "GetViewport(ptr)",
            "SetTransform(2, [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])",
        };
        return calls;
    }
    static const std::vector<std::string>& SelectFactor() {
        static const std::vector<std::string> calls = {
            "SetTextureStageState(0, 2, 3)", "SetTextureStageState(0, 1, 2)",
            "SetTextureStageState(0, 5, 3)", "SetTextureStageState(0, 4, 2)",
        };
        return calls;
    }
    // The highlight pass's set-up in `colour` (the draws follow it).
    std::vector<std::string> HighlightSetUp(DWORD colour) const {
        std::vector<std::string> calls = {"SetVertexShader(2)", "SetStreamSource(0, " + probeBuffer + ", 12)"};
        calls.insert(calls.end(), SelectFactor().begin(), SelectFactor().end());
        calls.push_back("SetRenderState(60, " + std::to_string(colour) + ")");
        return calls;
    }
    static std::vector<std::string> BlendSetUp(bool invert) {
        return {"SetRenderState(27, 1)", invert ? "SetRenderState(19, 1)" : "SetRenderState(19, 2)",
                invert ? "SetRenderState(20, 4)" : "SetRenderState(20, 2)"};
    }
    // The texture pass's set-up; the three squares set the wrap again.
    std::vector<std::string> TextureSetUp(bool rewrap) const {
        std::vector<std::string> calls = {
            "SetRenderState(60, 4294902015)", "SetVertexShader(258)", "SetStreamSource(0, " + quadBuffer + ", 20)",
            "SetTexture(0, " + pointTexture + ")", "SetTextureStageState(0, 2, 2)", "SetTextureStageState(0, 1, 4)",
            "SetTextureStageState(0, 3, 3)", "SetTextureStageState(0, 5, 2)", "SetTextureStageState(0, 4, 2)",
            "SetTextureStageState(0, 6, 3)"};
        if (rewrap) {
            calls.push_back("SetTextureStageState(0, 13, 1)");
            calls.push_back("SetTextureStageState(0, 14, 1)");
        }
        for (const char* alphaTest : {"SetRenderState(15, 1)", "SetRenderState(24, 128)", "SetRenderState(25, 7)"})
            calls.push_back(alphaTest);
        return calls;
    }
    std::vector<std::string> GeometrySetUp() const {
        std::vector<std::string> calls = {"SetRenderState(60, 4278255615)", "SetVertexShader(2)",
                                          "SetStreamSource(0, " + probeBuffer + ", 12)"};
        calls.insert(calls.end(), SelectFactor().begin(), SelectFactor().end());
        return calls;
    }

    std::string probeBuffer, quadBuffer, pointTexture;
};

// The three squares: the common set-up, the highlight over left, centre and right,
// the blend set-up, the texture pass (with its second wrap set-up) over centre and
// right, the geometry pass over left and centre, and the finish.
TEST_F(ProbeTileCalls, ThreeSquaresSetEveryStateInOrder) {
    DrawTiles();
    std::vector<std::string> expected = CommonSetUp();
    auto append = [&](const std::vector<std::string>& more) { expected.insert(expected.end(), more.begin(), more.end()); };
    append(HighlightSetUp(0xFF0000FF));  // blue
    for (int square = 0; square < 3; ++square) append({"projection", "DrawPrimitive(5, 24576, 8)"});
    append({"SetStreamSource(0, null, 0)"});
    append(BlendSetUp(false));
    append(TextureSetUp(true));
    for (int square = 0; square < 2; ++square) append({"projection", "DrawPrimitive(5, 0, 2)"});
    append({"SetStreamSource(0, null, 0)", "SetRenderState(15, 0)"});
    append(GeometrySetUp());
    for (int square = 0; square < 2; ++square) append({"projection", "DrawPrimitive(4, 0, 8192)"});
    append({"SetStreamSource(0, null, 0)", "SetRenderState(27, 0)"});
    EXPECT_THAT(Texts(false), ElementsAreArray(expected));
}

// The tiled modes: the common set-up, the centred highlight (when it is on), the
// blend set-up, then the texture pass and the geometry pass of the mode, each over
// the whole lattice in the same order (rows from cy = -292, columns from cx = -357,
// pitch 65), and the finish. Inversion changes the highlight colour and the blend.
TEST_F(ProbeTileCalls, TiledModesSetEveryStateInOrder) {
    const struct {
        const char* name;
        ProbeMode mode;
        BOOL invert, highlight;
    } cases[] = {
        {"both", Both, FALSE, TRUE},
        {"geometry only, inverted", GeometryOnly, TRUE, TRUE},
        {"texture only, no highlight", TextureOnly, FALSE, FALSE},
    };
    std::vector<std::string> lattice;
    for (int cy = -292; cy <= 228; cy += 65) {
        for (int cx = -357; cx <= 293; cx += 65) {
            lattice.push_back("projection " + std::to_string(cx - 256) + " " + std::to_string(cx + 256) + " " +
                              std::to_string(cy + 192) + " " + std::to_string(cy - 192));
        }
    }
    ASSERT_EQ(lattice.size(), 99u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->mode = c.mode;
        app->invertColours = c.invert;
        app->showHighlight = c.highlight;
        DrawTiles();
        std::vector<std::string> expected = CommonSetUp();
        auto append = [&](const std::vector<std::string>& more) {
            expected.insert(expected.end(), more.begin(), more.end());
        };
        auto overLattice = [&](const std::string& draw) {
            for (const std::string& projection : lattice) append({projection, draw});
        };
        if (c.highlight) {
            append(HighlightSetUp(c.invert ? 0xFFFFFF00 : 0xFF0000FF));
            append({"projection -224 288 224 -160", "DrawPrimitive(5, 24576, 8)", "SetStreamSource(0, null, 0)"});
        }
        append(BlendSetUp(c.invert));
        if (c.mode != GeometryOnly) {
            append(TextureSetUp(false));
            overLattice("DrawPrimitive(5, 0, 2)");
            append({"SetStreamSource(0, null, 0)", "SetRenderState(15, 0)"});
        }
        if (c.mode != TextureOnly) {
            append(GeometrySetUp());
            overLattice("DrawPrimitive(4, 0, 8192)");
            append({"SetStreamSource(0, null, 0)"});
        }
        append({"SetRenderState(27, 0)"});
        EXPECT_THAT(Texts(true), ElementsAreArray(expected));
    }
}

TEST(OrthoOffCenter, MapsTheBoundsToClipSpaceAndDepth) {
    D3DMATRIX m;
    EXPECT_EQ(BuildOrthoOffCenter(&m, -224, 288, 224, -160, 0, 1), &m);
    auto apply = [&](float x, float y, float z) {
        return std::array<float, 3>{x * m._11 + y * m._21 + z * m._31 + m._41,
                                    x * m._12 + y * m._22 + z * m._32 + m._42,
                                    x * m._13 + y * m._23 + z * m._33 + m._43};
    };
    const auto low = apply(-224, 224, 0);
    const auto high = apply(288, -160, 1);
    EXPECT_FLOAT_EQ(low[0], -1.0f);
    EXPECT_FLOAT_EQ(low[1], -1.0f);
    EXPECT_FLOAT_EQ(low[2], 0.0f);
    EXPECT_FLOAT_EQ(high[0], 1.0f);
    EXPECT_FLOAT_EQ(high[1], 1.0f);
    EXPECT_FLOAT_EQ(high[2], 1.0f);
    EXPECT_EQ(m._44, 1.0f);
    const float zeros[] = {m._12, m._13, m._14, m._21, m._23, m._24, m._31, m._32, m._34};
    EXPECT_THAT(zeros, ::testing::Each(0.0f));

    BuildOrthoOffCenter(&m, 0, 512, 384, 0, 2, 6);
    EXPECT_FLOAT_EQ(m._33, 0.25f);
    EXPECT_FLOAT_EQ(m._43, -0.5f);
}

}  // namespace
}  // namespace probe_test
