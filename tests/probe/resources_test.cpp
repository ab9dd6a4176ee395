// The probe's resources: buffer sizes and reuse, the vertices of cells, frame and
// quad, the texel squares, release and rebuild, failing creations.
#include <gmock/gmock.h>

#include <cstring>

#include "tests/doubles/standin.h"
#include "tests/support/probe_fixture.h"

// Vertices compare and print by their coordinates (found by argument lookup).
inline bool operator==(const ProbeVertex& a, const ProbeVertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline void PrintTo(const ProbeVertex& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

namespace probe_test {
namespace {

using platform::d3d8::Call;

// Each test begins with a started program whose start-up calls have already been dropped from the
// recorder, so counts and call lists cover only what the test itself causes.
class ProbeResources : public ProbeFixture {
protected:
    void SetUp() override {
        ProbeFixture::SetUp();
        ASSERT_EQ(Start(), S_OK);
        recorder.Clear();
    }

    // The first `count` vertices of a vertex buffer.
    template <typename Vertex>
    std::vector<Vertex> Read(IDirect3DVertexBuffer8* buffer, size_t first, size_t count) {
        // The vector starts zeroed, so a failed lock yields zero vertices along with the failed
        // expectation. `first` and `count` are in vertices, and neither is checked against the
        // buffer's length: the caller must stay inside it.
        std::vector<Vertex> out(count);
        BYTE* data = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        if (data != nullptr) std::memcpy(out.data(), data + first * sizeof(Vertex), count * sizeof(Vertex));
        buffer->Unlock();
        return out;
    }

    // Rows and columns of the white texels of a texture, and how many there are.
    struct WhiteArea {
        UINT first = 0, last = 0, count = 0;
    };
    // Finds the span of the white texels along one axis and counts them over the whole texture; a
    // caller that needs both axes calls it twice. Without a white texel, `first` stays at `size`
    // and `last` at 0.
    WhiteArea White(IDirect3DTexture8* texture, UINT size, bool byColumn) {
        WhiteArea area{size, 0, 0};
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT r = 0; r < size; ++r) {
            // Pitch counts bytes and may exceed the width of a row, so the row offset is added
            // before the pointer becomes one to 16-bit texels.
            const auto* row = reinterpret_cast<const WORD*>(static_cast<const BYTE*>(locked.pBits) + r * locked.Pitch);
            for (UINT c = 0; c < size; ++c) {
                if (row[c] == 0x0000) continue;
                EXPECT_EQ(row[c], 0xFFFF) << r << ", " << c;
                const UINT at = byColumn ? c : r;
                area.first = std::min(area.first, at);
                area.last = std::max(area.last, at);
                ++area.count;
            }
        }
        texture->UnlockRect(0);
        return area;
    }

    std::vector<int64_t> CreatedBufferLengths() const {
        std::vector<int64_t> lengths;
        for (const Call& c : recorder.Calls("CreateVertexBuffer")) lengths.push_back(c.Int(0));
        return lengths;
    }
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(ProbeResources, ProbeBufferGrowsButNeverShrinks) {
    // 4096 cells of 6 vertices and 10 frame vertices, at 12 bytes each: 24586 * 12 = 295032.
    EXPECT_EQ(app->probeVertexBufferBytes, 295032u);
    const struct {
        WORD command;
        UINT bytes;
        std::vector<int64_t> created;
    } steps[] = {
        {CmdGrid96, 663672, {663672}},
        {CmdGrid32, 663672, {}},
        {CmdGrid96, 663672, {}},
        {CmdGrid128, 1179768, {1179768}},
    };
    // The steps share one program, so their order matters: 96 grows the buffer, 32 fits into it,
    // the second 96 shows that the capacity was remembered, not the size the 32 grid needed, and
    // 128 grows it again.
    for (const auto& step : steps) {
        recorder.Clear();
        Command(step.command);
        EXPECT_EQ(app->probeVertexBufferBytes, step.bytes) << step.command;
        EXPECT_EQ(CreatedBufferLengths(), step.created) << step.command;
        D3DVERTEXBUFFER_DESC desc{};
        app->probeVertexBuffer->GetDesc(&desc);
        EXPECT_EQ(desc.Size, step.bytes);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(desc.Usage, D3DUSAGE_WRITEONLY);
        EXPECT_EQ(desc.FVF, D3DFVF_XYZ);
    }
    EXPECT_EQ(ProbeBufferBytes(32), 73848u);
}

TEST_F(ProbeResources, CellsAndFrameOfTheDefaultGrid) {
    // The centre is (0.53125, 0.53125) and half an edge 0.0625, which gives 0.46875 and 0.59375.
    // The six vertices form two triangles that repeat the top-right and bottom-left corners; all
    // values are exact binary fractions, so comparing floats with == holds.
    const auto cell = Read<ProbeVertex>(app->probeVertexBuffer, 0, 6);
    EXPECT_THAT(cell, ElementsAre(ProbeVertex{0.46875f, 0.46875f, 0}, ProbeVertex{0.59375f, 0.46875f, 0},
                                  ProbeVertex{0.46875f, 0.59375f, 0}, ProbeVertex{0.59375f, 0.59375f, 0},
                                  ProbeVertex{0.46875f, 0.59375f, 0}, ProbeVertex{0.59375f, 0.46875f, 0}));
    // Cell (63, 63), the last one, is centred at (64.515625, 64.515625).
    const auto last = Read<ProbeVertex>(app->probeVertexBuffer, 6 * 4095, 6);
    // Cells are stored row by row, so cell (63, 63) has index 63 * 64 + 63 = 4095; its centre
    // comes from 63 + 63/64 + 0.53125.
    EXPECT_EQ(last[0], (ProbeVertex{64.515625f - 0.0625f, 64.515625f - 0.0625f, 0}));
    EXPECT_EQ(last[3], (ProbeVertex{64.515625f + 0.0625f, 64.515625f + 0.0625f, 0}));
    // Cell (1, 0) moves right by 1 + 1/64.
    const auto second = Read<ProbeVertex>(app->probeVertexBuffer, 6, 1);
    EXPECT_EQ(second[0], (ProbeVertex{1.484375f, 0.46875f, 0}));

    // The frame follows the cells directly: 4096 * 6 = 24576.
    const auto frame = Read<ProbeVertex>(app->probeVertexBuffer, 24576, 10);
    // Outer and inner corners alternate, and the first pair is repeated at the end to close the
    // ring. The outer edge is 65 pixels, grid size plus one, and the band is 2 wide.
    EXPECT_THAT(frame, ElementsAre(ProbeVertex{0, 0, 0}, ProbeVertex{2, 2, 0}, ProbeVertex{65, 0, 0},
                                   ProbeVertex{63, 2, 0}, ProbeVertex{65, 65, 0}, ProbeVertex{63, 63, 0},
                                   ProbeVertex{0, 65, 0}, ProbeVertex{2, 63, 0}, ProbeVertex{0, 0, 0},
                                   ProbeVertex{2, 2, 0}));
}

TEST_F(ProbeResources, GeometryOffsetMovesEveryCellButNotTheFrame) {
    app->geoOffsetX = 0.5f;
    app->geoOffsetY = -0.5f;
    // Setting the fields alone leaves the buffer as it was; the command fills it anew with the
    // offsets and the new point size.
    Command(CmdPoint16);
    const auto cell = Read<ProbeVertex>(app->probeVertexBuffer, 0, 4);
    // Centre (1.03125, 0.03125), edge 1/16.
    EXPECT_EQ(cell[0], (ProbeVertex{1.03125f - 0.03125f, 0.0f, 0}));
    EXPECT_EQ(cell[3], (ProbeVertex{1.03125f + 0.03125f, 0.0625f, 0}));
    const auto frame = Read<ProbeVertex>(app->probeVertexBuffer, 24576, 3);
    EXPECT_EQ(frame[2], (ProbeVertex{65, 0, 0}));
}

TEST_F(ProbeResources, QuadRepeatsTheTextureOncePerPixelLess) {
    app->texOffsetX = -0.5f;
    app->texOffsetY = 0.25f;
    Command(CmdGrid32);
    // The quad is 33 pixels wide but u runs over 32 repeats, so each pixel advances 32/33 of a
    // texture. The offsets are added to both ends: 0 - 0.5 = -0.5 and 32 - 0.5 = 31.5.
    const auto quad = Read<TexQuadVertex>(app->texQuadVertexBuffer, 0, 4);
    const float expected[4][5] = {
        {0, 0, 0, -0.5f, 0.25f}, {33, 0, 0, 31.5f, 0.25f}, {0, 33, 0, -0.5f, 32.25f}, {33, 33, 0, 31.5f, 32.25f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad[i].x, expected[i][0]) << i;
        EXPECT_EQ(quad[i].y, expected[i][1]) << i;
        EXPECT_EQ(quad[i].z, 0.0f) << i;
        EXPECT_EQ(quad[i].u, expected[i][3]) << i;
        EXPECT_EQ(quad[i].v, expected[i][4]) << i;
    }
}

TEST_F(ProbeResources, PointTextureSquareFollowsThePointSize) {
    // The white edge is 256 texels times the point size, centred on texel 128: size 1/8 gives 32
    // texels from 128 - 16 = 112 to 143, size 1/64 gives 4 from 126 to 129.
    const struct {
        WORD command;
        UINT first, last;
    } cases[] = {
        {CmdPoint8, 112, 143},
        {CmdPoint16, 120, 135},
        {CmdPoint32, 124, 131},
        {CmdPoint64, 126, 129},
    };
    for (const auto& c : cases) {
        Command(c.command);
        const UINT edge = c.last - c.first + 1;
        const WhiteArea rows = White(app->pointTexture, 256, false);
        const WhiteArea columns = White(app->pointTexture, 256, true);
        EXPECT_EQ(rows.first, c.first) << c.command;
        EXPECT_EQ(rows.last, c.last) << c.command;
        EXPECT_EQ(columns.first, c.first) << c.command;
        EXPECT_EQ(columns.last, c.last) << c.command;
        EXPECT_EQ(rows.count, edge * edge) << c.command;  // a full square, nothing else
    }
}

TEST_F(ProbeResources, OverlayTextureIsWhiteOnItsLeftHalf) {
    const WhiteArea columns = White(app->overlayTexture, 32, true);
    EXPECT_EQ(columns.first, 0u);
    EXPECT_EQ(columns.last, 15u);
    EXPECT_EQ(columns.count, 32u * 16u);
    D3DSURFACE_DESC desc{};
    app->overlayTexture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(app->overlayTexture->GetLevelCount(), 1u);
}

TEST_F(ProbeResources, ReleasedResourcesAreAllMadeAgain) {
    app->ReleaseVolatileResources();
    app->ReleaseDeviceResources();
    EXPECT_EQ(app->probeVertexBuffer, nullptr);
    EXPECT_EQ(app->texQuadVertexBuffer, nullptr);
    EXPECT_EQ(app->pointTexture, nullptr);
    EXPECT_EQ(app->overlayTexture, nullptr);
    // The byte count outlives the buffer, so the rebuild must go by the missing pointer and not by
    // the count, or it would create nothing.
    EXPECT_EQ(app->probeVertexBufferBytes, 295032u);

    recorder.Clear();
    EXPECT_EQ(app->BuildProbeResources(), S_OK);
    EXPECT_THAT(CreatedBufferLengths(), ElementsAre(295032, 80));
    std::vector<int64_t> textures;
    for (const Call& c : recorder.Calls("CreateTexture")) textures.push_back(c.Int(0));
    EXPECT_THAT(textures, ElementsAre(256, 32));
    ASSERT_NE(app->overlayTexture, nullptr);
}

// Each creation may fail; what was made before stays and the next call makes the rest.
TEST_F(ProbeResources, FailedCreationLeavesTheRestForTheNextCall) {
    const struct {
        const char* method;
        int64_t firstArgument;
        int made;  // resources that exist after the failure, in creation order
    } cases[] = {
        {"CreateVertexBuffer", 295032, 0},
        {"CreateVertexBuffer", 80, 1},
        {"CreateTexture", 256, 2},
        {"CreateTexture", 32, 3},
    };
    for (const auto& c : cases) {
        // Each case must start with nothing built, since a resource that still exists would not be
        // created and the fault would never fire.
        app->ReleaseDeviceResources();
        recorder.ClearFaults();
        recorder.Fail(c.method, E_OUTOFMEMORY).WhenArg(0, c.firstArgument);
        EXPECT_EQ(app->BuildProbeResources(), E_FAIL) << c.method << " " << c.firstArgument;
        // Listed in creation order, so that `i < c.made` describes exactly the resources made
        // before the failure.
        const void* resources[4] = {app->probeVertexBuffer, app->texQuadVertexBuffer, app->pointTexture,
                                    app->overlayTexture};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(resources[i] != nullptr, i < c.made) << c.firstArgument << " " << i;

        recorder.ClearFaults();
        recorder.Clear();
        EXPECT_EQ(app->BuildProbeResources(), S_OK);
        // The calls of the failed attempt were cleared above, so this counts the second attempt
        // alone: when the overlay texture failed, 3 were made and 1 is left.
        EXPECT_EQ(recorder.Count("CreateVertexBuffer") + recorder.Count("CreateTexture"), 4u - c.made);
    }
}

TEST_F(ProbeResources, RestoreSetsTheStartStatesInOrder) {
    app->ReleaseVolatileResources();
    recorder.Clear();
    app->RestoreDeviceResources();
    // The font records its state blocks first; the probe's own states follow.
    const int64_t end = recorder.IndexOf("EndStateBlock", {}, static_cast<size_t>(recorder.IndexOf("EndStateBlock") + 1));
    std::vector<std::string> states;
    // Every later call is collected, not just state changes, so an additional call fails the
    // comparison as surely as a missing or swapped one.
    for (size_t i = static_cast<size_t>(end + 1); i < recorder.Calls().size(); ++i) {
        states.push_back(recorder.Calls()[i].text);
    }
    EXPECT_THAT(states, ElementsAre("SetTextureStageState(0, 1, 3)", "SetTextureStageState(0, 2, 2)",
                                    "SetTextureStageState(0, 3, 1)", "SetTextureStageState(0, 4, 3)",
                                    "SetTextureStageState(0, 5, 2)", "SetTextureStageState(0, 6, 1)",
                                    "SetTextureStageState(0, 17, 1)", "SetTextureStageState(0, 16, 1)",
                                    "SetTextureStageState(0, 18, 0)", "SetTextureStageState(0, 13, 1)",
                                    "SetTextureStageState(0, 14, 1)", "SetRenderState(26, 1)",
                                    "SetRenderState(137, 0)"));
}

// A reset keeps the managed resources; a re-created device gets new ones; neither
// leaves a reference behind.
TEST_F(ProbeResources, ResetAndRecreationLeaveNoReferencesBehind) {
    IDirect3DVertexBuffer8* const probe = app->probeVertexBuffer;
    Press(VK_RETURN, platform::display::ModAlt);  // fullscreen: a reset
    EXPECT_FALSE(app->windowed);
    EXPECT_EQ(app->probeVertexBuffer, probe);
    Press(VK_RETURN, platform::display::ModAlt);  // back to the window
    EXPECT_TRUE(app->windowed);

    ASSERT_TRUE(ChooseSamples(4));  // a new device
    EXPECT_EQ(app->presentParams.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    // The recorder was last cleared after start-up, so one creation in total also shows that the
    // two window switches made none.
    EXPECT_EQ(recorder.Count("CreateDevice"), 1u);
    ASSERT_NE(app->probeVertexBuffer, nullptr);
    for (const std::string& text : MessageBoxTexts()) {
        EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("non-zero reference"))) << text;
    }
    EXPECT_NE(app->device, nullptr);
    const platform::display::Image image = Frame();
    EXPECT_EQ(image.width, 512u);
}

TEST_F(ProbeResources, ShutdownReleasesTheFont) {
    // SendMessageA returns only after the window procedure has handled the message, so the
    // teardown can be checked on the next line.
    SendMessageA(app->mainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(app->font, nullptr);
    EXPECT_EQ(app->probeVertexBuffer, nullptr);
    EXPECT_EQ(app->device, nullptr);
}

}  // namespace

// A hardware device that could be pure is created with hardware vertex processing.
class ProbeDeviceChoice : public ProbeFixture {};

TEST_F(ProbeDeviceChoice, PureCapableHardwareRunsWithHardwareVertexProcessing) {
    platform::d3d8::StandIn standIn;
    standIn.Adapter("Card A")
        .StandardModes()
        .Hal(platform::d3d8::StandInDevice::Hardware().TransformAndLight().Pure())
        .Ref();
    platform::d3d8::ScopedDirect3DFactory hook(recorder.Factory(standIn.Factory()));
    ASSERT_EQ(Start(), S_OK);
    EXPECT_EQ(app->CurrentModeRecord().behaviorFlags, static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING));
    for (const Call& c : recorder.Calls("CreateDevice")) EXPECT_EQ(c.Int(3) & D3DCREATE_PUREDEVICE, 0);
    EXPECT_STREQ(app->deviceStats, "HAL (hw vp): Card A");
}

TEST_F(ProbeDeviceChoice, FailedCreationAtStartUpIsReported) {
    // Width 32 picks the overlay texture, the last of the four resources, so the others exist by
    // then and have to be released.
    recorder.Fail("CreateTexture", E_OUTOFMEMORY).WhenArg(0, 32);
    EXPECT_LT(Start(), 0);
    EXPECT_EQ(app->device, nullptr);
    EXPECT_EQ(app->pointTexture, nullptr);  // released with the device
    ASSERT_FALSE(MessageBoxTexts().empty());
}

}  // namespace probe_test
