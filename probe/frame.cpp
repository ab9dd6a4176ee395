// One frame of the probe: clear, the tiles or the three squares, the screen
// overlay, two status lines and the colour legend.
#include "probe/frame_text.h"
#include "probe/probe_app.h"
#include "util/overlay_font.h"

namespace {

constexpr D3DCOLOR ClearColour = 0x00000000;          // black, alpha 0
constexpr D3DCOLOR InvertedClearColour = 0x00FFFFFF;  // white, alpha 0

}  // namespace

HRESULT ProbeApp::DrawFrame() {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, invertColours ? InvertedClearColour : ClearColour, 1.0f, 0);
    // Resources missing or out of step with the settings (a failed rebuild, whose
    // fatal report is open): the frame shows only the background.
    if (!probeResourcesReady) return S_OK;
    if (FAILED(device->BeginScene())) return S_OK;

    UpdateFrame();
    if (mode == ThreeSquare) {
        DrawThreeSquares();
    } else {
        DrawProbeTiles();
    }

    float x = 2.0f;
    float y = 2.0f;
    DrawScreenOverlay(&x, &y);

    // Without a font the frame shows everything but the text.
    if (font != nullptr) {
        const FrameTexts texts = ComposeFrameTexts(*this, x, y, [this](const char* text) {
            SIZE extent{};
            font->MeasureText(text, &extent);
            return extent.cx;
        });
        for (size_t i = 0; i < texts.count; ++i) {
            const FrameTextItem& item = texts.items[i];
            font->DrawString(item.x, item.y, item.colour, item.text, 0);
        }
    }

    device->EndScene();
    return S_OK;
}
