/*
 * Draws a DeviceReport as a row of panels, each showing one magnified pixel with its sample
 * positions, above a shared legend. DrawPicture makes a top-down 32-bit DIB section and uses it in
 * two ways: Canvas writes shapes straight into its memory, and Text draws through the device
 * context it is selected into. ScreenX and ScreenY turn positions into picture coordinates for
 * markers and index labels alike, so the two stay together. The pixels are copied into the
 * caller's image at the end, and only if both fonts could be made.
 */
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/win/gdi.h"

namespace report {
namespace {

using platform::display::Image;

// The square sits centred across the panel: 30 + 320 + 30 = 380. Down the panel it ends at 56 +
// 320 = 376, which leaves 54 rows for the caption.
constexpr int kPanelWidth = 380;
constexpr int kPanelHeight = 430;
// Keep this a multiple of 16, or the grid lines in DrawPanel land on rounded positions.
constexpr int kPixelSide = 320;  // one device pixel, so 1/16 pixel is 20
constexpr int kSquareLeft = 30, kSquareTop = 56;
constexpr int kLegendHeight = 34;

constexpr uint32_t kBackground = 0x1c1c1c;
constexpr uint32_t kPixel = 0x383838;
constexpr uint32_t kFineGrid = 0x424242;
constexpr uint32_t kCoarseGrid = 0x565656;
constexpr uint32_t kCentre = 0x808080;
constexpr uint32_t kRing = 0xffb020;     // reported
constexpr uint32_t kDot = 0x40c8ff;      // measured
constexpr uint32_t kMismatch = 0xff4040; // a measured position the device does not report
constexpr uint32_t kText = 0xe0e0e0;

// Blends each 8-bit channel on its own. Clamping alpha lets callers pass raw coverage values below
// 0 or above 1. Halfway from 0x38 to 0xff is 56 + 199 * 0.5 = 155.5, which rounds to 156. The top
// byte of the result is 0.
uint32_t Mix(uint32_t under, uint32_t over, double alpha) {
    alpha = std::clamp(alpha, 0.0, 1.0);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = double((under >> shift) & 0xff), b = double((over >> shift) & 0xff);
        out |= uint32_t(std::lround(a + (b - a) * alpha)) << shift;
    }
    return out;
}

struct Canvas {
    uint32_t* pixels;
    int width, height;
    // x1 and y1 are exclusive, and the rectangle is clipped to the canvas, so callers may pass one
    // that hangs over an edge.
    void Fill(int x0, int y0, int x1, int y1, uint32_t colour) {
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) pixels[size_t(y) * width + x] = colour;
    }
    // Coverage of each pixel from `coverage(distance from the centre)`, anti-aliased.
    template <typename Coverage>
    void Disc(double cx, double cy, double reach, uint32_t colour, Coverage coverage) {
        // Only the square within reach of the centre is visited, so reach must extend to where
        // coverage falls to 0, or the shape is cut off. Distances are taken from pixel centres,
        // hence the 0.5.
        for (int y = int(std::floor(cy - reach)); y <= int(std::ceil(cy + reach)); ++y) {
            for (int x = int(std::floor(cx - reach)); x <= int(std::ceil(cx + reach)); ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                uint32_t& p = pixels[size_t(y) * width + x];
                p = Mix(p, colour, coverage(d));
            }
        }
    }
    void Ring(double cx, double cy, double radius, double thickness, uint32_t colour) {
        // With radius 9 and thickness 2 the coverage is 1.5 - |d - 9|: full from 8.5 to 9.5,
        // fading to 0 at 7.5 and 10.5, inside the reach of 11.
        Disc(cx, cy, radius + thickness, colour,
             [&](double d) { return thickness / 2 + 0.5 - std::abs(d - radius); });
    }
    void Dot(double cx, double cy, double radius, uint32_t colour) {
        // With radius 4.5 the coverage is 5 - d: full up to distance 4 and gone at 5, inside the
        // reach of 5.5.
        Disc(cx, cy, radius + 1, colour, [&](double d) { return radius + 0.5 - d; });
    }
};

// A COLORREF keeps red in its low byte, the reverse of the canvas's 0x00RRGGBB: 0xffb020 becomes
// 0x0020b0ff.
COLORREF ToColorref(uint32_t rgb) { return RGB(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb)); }

// Where a position falls in a panel whose left edge is at `left`; positions off
// the pixel are drawn on the panel's margin.
double ScreenX(int left, double x) {
    // Adding 0.5 moves the origin from the pixel's centre to its left edge. In the first panel x =
    // -0.125 gives 30 + 0.375 * 320 = 150. The clamp lets a marker's centre go at most 25.6
    // picture pixels past the square, less than the 30 of margin.
    return left + kSquareLeft + std::clamp(x + 0.5, -0.08, 1.08) * kPixelSide;
}
double ScreenY(double y) { return kSquareTop + std::clamp(y + 0.5, -0.08, 1.08) * kPixelSide; }

void DrawPanel(Canvas& canvas, int left, const PatternResult& pattern) {
    const int x0 = left + kSquareLeft, y0 = kSquareTop;
    canvas.Fill(x0, y0, x0 + kPixelSide, y0 + kPixelSide, kPixel);
    for (int i = 1; i < 16; ++i) {
        // Lines fall every 20 picture pixels; each fourth one, at 80, 160 and 240, marks a quarter
        // of the pixel and is brighter.
        const int at = i * kPixelSide / 16;
        const uint32_t colour = i % 4 == 0 ? kCoarseGrid : kFineGrid;
        canvas.Fill(x0 + at, y0, x0 + at + 1, y0 + kPixelSide, colour);
        canvas.Fill(x0, y0 + at, x0 + kPixelSide, y0 + at + 1, colour);
    }
    const int cx = x0 + kPixelSide / 2, cy = y0 + kPixelSide / 2;
    canvas.Fill(cx - 6, cy, cx + 7, cy + 1, kCentre);
    canvas.Fill(cx, cy - 6, cx + 1, cy + 7, kCentre);
    // All rings go down before the first dot, so no ring covers a dot. A dot fades out at 5 and a
    // ring begins at 7.5, so an agreeing pair shows as a dot inside its ring.
    for (const SampleResult& s : pattern.positions) {
        if (s.reported) canvas.Ring(ScreenX(left, s.reported->x), ScreenY(s.reported->y), 9, 2, kRing);
    }
    for (const SampleResult& s : pattern.positions) {
        if (s.measured) canvas.Dot(ScreenX(left, s.measured->x), ScreenY(s.measured->y), 4.5, s.Agree() ? kDot : kMismatch);
    }
}

// The text of the picture, drawn by the text layer into the canvas's own pixels.
class Text {
public:
    Text(HDC dc, int height) : dc_(dc) {
        // The negative height asks for the character height without internal leading; a positive
        // one would mean the cell height.
        font_ = CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
        if (font_) previous_ = SelectObject(dc_, font_);
    }
    ~Text() {
        if (!font_) return;
        // A GDI object must not be deleted while it is selected into a device context, so the
        // earlier font goes back first.
        SelectObject(dc_, previous_);
        DeleteObject(font_);
    }
    bool Ok() const { return font_ != nullptr; }
    void Draw(int x, int y, UINT align, const std::string& text, uint32_t colour) {
        SetTextColor(dc_, ToColorref(colour));
        SetTextAlign(dc_, align);
        ExtTextOutA(dc_, x, y, 0, nullptr, text.c_str(), UINT(text.size()), nullptr);
    }

private:
    HDC dc_;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace

bool DrawPicture(const DeviceReport& report, Image* image) {
    // At least one panel, so a report without patterns still gives a bitmap of non-zero width.
    const int panels = std::max<int>(1, int(report.patterns.size()));
    const int width = panels * kPanelWidth, height = kPanelHeight + kLegendHeight;

    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // Top-down rows put row 0 first in memory, and 32-bit pixels need no row padding, so Canvas
    // can index with y * width + x.
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) {
        if (section) DeleteObject(section);
        DeleteDC(dc);
        return false;
    }
    HGDIOBJ previousBitmap = SelectObject(dc, section);
    SetMapMode(dc, MM_TEXT);
    SetBkMode(dc, TRANSPARENT);

    Canvas canvas{static_cast<uint32_t*>(bits), width, height};
    canvas.Fill(0, 0, width, height, kBackground);
    bool ok = true;
    {
        // The inner block ends the fonts' lives while dc still exists. They are destroyed in
        // reverse order, so each puts back the font that was selected before it.
        Text title(dc, 18), label(dc, 13);
        ok = title.Ok() && label.Ok();
        for (size_t p = 0; ok && p < report.patterns.size(); ++p) {
            const PatternResult& pattern = report.patterns[p];
            const int left = int(p) * kPanelWidth;
            DrawPanel(canvas, left, pattern);
            const std::string name = std::to_string(pattern.samples) + (pattern.samples == 1 ? " sample" : " samples");
            title.Draw(left + kSquareLeft, 18, TA_LEFT | TA_TOP, name + ": " + (pattern.standard ? "standard" : "custom"),
                       kText);
            for (const SampleResult& s : pattern.positions) {
                // The index goes next to the measured position, or the reported one if nothing was
                // measured; a sample with neither gets no label.
                const std::optional<Point>& at = s.measured ? s.measured : s.reported;
                if (!at) continue;
                label.Draw(int(std::lround(ScreenX(left, at->x))) + 8, int(std::lround(ScreenY(at->y))) - 20,
                           TA_LEFT | TA_TOP, std::to_string(s.index), kText);
            }
            const int below = kSquareTop + kPixelSide + 14;
            label.Draw(left + kSquareLeft, below, TA_LEFT | TA_TOP,
                       std::string("one pixel; grid 1/16; ") + report.device + " device", kText);
        }
        if (ok) {
            const int y = kPanelHeight + 6;
            canvas.Ring(kSquareLeft + 8, y + 9, 7, 2, kRing);
            label.Draw(kSquareLeft + 22, y + 1, TA_LEFT | TA_TOP, "reported", kText);
            canvas.Dot(kSquareLeft + 108, y + 9, 4.5, kDot);
            label.Draw(kSquareLeft + 120, y + 1, TA_LEFT | TA_TOP, "measured", kText);
            canvas.Dot(kSquareLeft + 208, y + 9, 4.5, kMismatch);
            label.Draw(kSquareLeft + 220, y + 1, TA_LEFT | TA_TOP, "measured, not where reported", kText);
        }
    }
    if (ok) {
        image->width = uint32_t(width);
        image->height = uint32_t(height);
        // The section owns the memory behind canvas.pixels, so the copy has to be made before
        // DeleteObject below. On failure the caller's image is left untouched.
        image->pixels.assign(canvas.pixels, canvas.pixels + size_t(width) * height);
        // Clears the unused fourth byte, so each pixel is exactly 0x00RRGGBB.
        for (uint32_t& p : image->pixels) p &= 0x00ffffff;
    }
    // The bitmap must be deselected before it can be deleted, and the device context goes last.
    SelectObject(dc, previousBitmap);
    DeleteObject(section);
    DeleteDC(dc);
    return ok;
}

}  // namespace report
