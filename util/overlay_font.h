// OverlayFont: short lines of 8-bit text drawn over the scene in screen pixels. The
// printable ASCII characters are rasterised once per device with GDI into a DIB
// section and turned into an alpha-only glyph atlas; text is drawn as pre-transformed
// quads that sample the atlas, batched through one dynamic vertex buffer. The
// drawing states live in two recorded state blocks, so drawing text neither depends
// on nor disturbs the scene's states.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/win/win.h"

// Construction flags.
constexpr DWORD FontBold = 1;    // weight 700 instead of 400
constexpr DWORD FontItalic = 2;
// Draw flag: sample the atlas with linear filtering instead of point sampling.
constexpr DWORD DrawFiltered = 4;

// A pre-transformed, coloured, textured vertex of a glyph quad.
struct GlyphVertex {
    float x;  // screen pixels
    float y;
    float z;    // always 0.9
    float rhw;  // always 1.0
    D3DCOLOR colour;
    float u;  // atlas coordinates
    float v;
};
static_assert(sizeof(GlyphVertex) == 28);

constexpr DWORD GlyphVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144
constexpr UINT GlyphBatchGlyphs = 50;
constexpr UINT GlyphBufferVertices = GlyphBatchGlyphs * 6;                               // 300
constexpr UINT GlyphBufferBytes = GlyphBufferVertices * sizeof(GlyphVertex);             // 8400
constexpr DWORD GlyphBufferUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;               // 0x208
constexpr size_t FaceNameSize = 80;  // terminator included

class OverlayFont {
public:
    // Copies the face name (cut to 79 characters) and stores size and flags;
    // nothing else is prepared until BuildAtlas.
    OverlayFont(const char* faceName, DWORD fontSize, DWORD styleFlags);
    // ReleaseDrawResources, then ReleaseAtlas.
    ~OverlayFont();
    OverlayFont(const OverlayFont&) = delete;
    OverlayFont& operator=(const OverlayFont&) = delete;

    // Remembers the device and builds the glyph atlas in the managed pool. Called once
    // after each device creation, when no atlas exists.
    HRESULT BuildAtlas(IDirect3DDevice8* device);
    // Creates the dynamic vertex buffer and records the two state blocks. Called after
    // BuildAtlas and after every device reset.
    HRESULT CreateDrawResources();
    // Releases the vertex buffer and deletes the state blocks; before every reset and
    // before the device goes. The atlas and the glyph coordinates stay.
    HRESULT ReleaseDrawResources();
    // Releases the atlas and forgets the device; after ReleaseDrawResources.
    HRESULT ReleaseAtlas();
    // The pixel extent of the text: the widest line and the sum of the line heights.
    HRESULT MeasureText(const char* text, SIZE* extent);
    // Draws the text with its first line's top-left corner at screen pixel (x, y);
    // between BeginScene and EndScene. `text` must not be null.
    HRESULT DrawString(float x, float y, D3DCOLOR colour, const char* text, DWORD flags);

    // ---- data model, in declared order ------------------------------------------------
    char faceName[FaceNameSize]{};
    DWORD fontSize = 0;    // points
    DWORD styleFlags = 0;  // FontBold, FontItalic
    IDirect3DDevice8* device = nullptr;             // not owned: no reference is added
    IDirect3DTexture8* atlasTexture = nullptr;      // owned
    IDirect3DVertexBuffer8* glyphVertexBuffer = nullptr;  // owned
    DWORD atlasWidth = 0;   // texels
    DWORD atlasHeight = 0;
    float textScale = 1.0f;  // below 1 when the device could not take the wanted atlas size
    // For codes 0x20..0x7F: uLeft, vTop, uRight, vBottom as fractions of the atlas.
    float glyphCoords[96][4]{};
    DWORD savedStateBlock = 0;  // captures the caller's states before drawing, restores them after
    DWORD drawStateBlock = 0;   // sets the font's states

private:
    void LayOutGlyphs(HDC dc);
    HRESULT FillAtlas(const DWORD* dibPixels);
    void RecordStates();
};
