// Formatting the status lines and placing the legend words.
#include "probe/frame_text.h"

#include <cstdio>

#include "probe/probe_app.h"

namespace {

// Turns the probe's settings into positioned, coloured text items without drawing them. Each item
// is appended to a fixed array, and a running x and y carry the position from the status lines to
// the legend. The caller supplies the text measurement, so no font is needed here.
constexpr float LineStep = 12.0f;

struct TextColours {
    D3DCOLOR status;
    D3DCOLOR geometry;
    D3DCOLOR both;
    D3DCOLOR texture;
};

constexpr TextColours NormalColours{0xFFFFFF00, 0xFF00FFFF, 0xFFFFFFFF, 0xFFFF00FF};
// Each colour is the RGB complement of its normal counterpart, with alpha kept at 0xFF.
constexpr TextColours InvertedColours{0xFF0000FF, 0xFFFF0000, 0xFF000000, 0xFF00FF00};

// Does not check for room: the two status lines and at most three legend words exactly fill
// MaxFrameTexts. The reference points into texts.
FrameTextItem& Add(FrameTexts& texts, float x, float y, D3DCOLOR colour) {
    FrameTextItem& item = texts.items[texts.count++];
    item.x = x;
    item.y = y;
    item.colour = colour;
    item.text[0] = '\0';
    return item;
}

void AddWord(FrameTexts& texts, float x, float y, D3DCOLOR colour, const char* word) {
    FrameTextItem& item = Add(texts, x, y, colour);
    std::snprintf(item.text, sizeof item.text, "%s", word);
}

}  // namespace

FrameTexts ComposeFrameTexts(const ProbeApp& app, float x, float y, const MeasureWidth& measure) {
    const TextColours& colours = app.invertColours ? InvertedColours : NormalColours;
    FrameTexts texts;

    // snprintf cuts an over-long line to the buffer and keeps it terminated.
    FrameTextItem& first = Add(texts, x, y, colours.status);
    // The point size is a fraction, so its reciprocal is printed: 0.125 gives 1/8.
    std::snprintf(first.text, sizeof first.text, "%s: %s - %ix%i Grid size - 1/%i Point size", app.deviceStats,
                  app.modeStats, app.gridSize, app.gridSize, static_cast<int>(1.0f / app.pointSize));
    y += LineStep;
    // The texture offsets are shown as the shift of the texture: the opposite sign.
    FrameTextItem& second = Add(texts, x, y, colours.status);
    std::snprintf(second.text, sizeof second.text, "Geo offset (%.05f, %.05f) - Tex offset (%.05f, %.05f) ",
                  static_cast<double>(app.geoOffsetX), static_cast<double>(app.geoOffsetY),
                  static_cast<double>(-app.texOffsetX), static_cast<double>(-app.texOffsetY));
    y += LineStep;

    // A single-kind mode shows one word, the other modes all three.
    if (app.mode != TextureOnly) {
        AddWord(texts, x, y, colours.geometry, "Geometry");
        // The trailing blank is measured too. From x = 22, a measured width of 54 puts the next
        // word at 76.
        x += static_cast<float>(measure("Geometry "));
    }
    if (app.mode == Both || app.mode == ThreeSquare) {
        AddWord(texts, x, y, colours.both, "Both");
        x += static_cast<float>(measure("Both "));
    }
    if (app.mode != GeometryOnly) AddWord(texts, x, y, colours.texture, "Texture");
    return texts;
}
