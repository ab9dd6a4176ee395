// Looking inside the drawing layer: what a font resolved to and how many drawing
// objects are alive. For tests and diagnostics; the system's code does not use it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win/types.h"

namespace platform::gdi {

struct FontDescription {
    std::string file;    // the font file fontconfig chose
    int faceIndex = 0;   // the face inside that file
    std::string family;  // the family name the file declares, e.g. "Liberation Sans"
    std::string style;   // e.g. "Regular", "Bold Italic"
    int pixelsPerEm = 0;
    int ascent = 0;   // pixels above the baseline in the cell
    int descent = 0;  // pixels below it; ascent + descent is the cell height
    bool antialiased = true;
    bool syntheticBold = false;    // the face has no bold of its own: strokes are thickened
    bool syntheticItalic = false;  // the face has no italic of its own: glyphs are slanted
};

// Describes the face behind a font handle; false for a bad, deleted or non-font handle.
bool DescribeFont(HFONT font, FontDescription* description);

// Device contexts, bitmaps, fonts and brushes created and not yet deleted; stock
// objects are not counted.
size_t LiveObjectCount();

// While set, CreateFontA fails as if no face could be found (to exercise callers'
// failure paths).
void SetFontCreationFails(bool fails);

}  // namespace platform::gdi
