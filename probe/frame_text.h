// The texts of a frame: two status lines and the colour legend, with where and in
// which colour each is drawn.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/d3d8/d3d8.h"

class ProbeApp;

constexpr size_t FrameTextSize = 256;  // one formatted line, terminator included
constexpr size_t MaxFrameTexts = 5;    // two status lines and three legend words

struct FrameTextItem {
    float x;
    float y;
    D3DCOLOR colour;
    char text[FrameTextSize];
};

struct FrameTexts {
    size_t count = 0;
    FrameTextItem items[MaxFrameTexts];
};

// The pixel width of a text, as the font measures it.
using MeasureWidth = std::function<LONG(const char* text)>;

// The status lines from (x, y), 12 pixels apart, and the legend words of the mode
// on the line below them, each word placed after the measured width of the
// previous word and one blank.
FrameTexts ComposeFrameTexts(const ProbeApp& app, float x, float y, const MeasureWidth& measure);
