// Why the device core refused a call: one reason per check it makes, so that a
// caller (a test above all) can tell which check failed and not merely that one did.
// The device keeps the reason of its most recent refusal (platform/d3d8/inspect.h).
#pragma once

#include <cstdint>

namespace platform::d3d8 {

// Each reason with the sentence that names its check.
#define TESSARY_D3D8_REFUSALS(X) \
    X(None, "nothing refused yet") \
    \
    /* arguments of any call */ \
    X(NullArgument, "a pointer the call needs is null") \
    X(OutOfMemory, "an allocation the call needs failed") \
    \
    /* device creation, present parameters and Reset */ \
    X(VertexProcessing, "not exactly one of software, hardware and mixed vertex processing") \
    X(BackBufferFormat, "a back-buffer format the backend does not render to") \
    X(MultiSampleType, "a sample count the backend does not offer for the format") \
    X(SwapEffect, "a swap effect outside DISCARD .. COPY_VSYNC") \
    X(BackBufferCount, "more than one back buffer") \
    X(DepthStencil, "an automatic depth buffer (there are none)") \
    X(NoClientArea, "a windowed size of 0 without a window to take it from") \
    X(NoFullscreenWindow, "fullscreen without a window to cover the monitor") \
    X(FullscreenRefused, "fullscreen where the window cannot cover the adapter's monitor (it has none)") \
    X(BackBufferEmpty, "a back buffer of width or height 0") \
    X(BackBufferTooWide, "a side beyond the largest back buffer") \
    X(BackBufferTooManySamples, "more samples than the device allocates") \
    X(TargetCreation, "the backend could not make the render target") \
    X(ResetWhileRecording, "Reset while a state block is being recorded") \
    X(ResetWithStateBlocks, "Reset while state blocks exist") \
    X(ResetWithBackBuffer, "Reset while the application holds the back buffer") \
    X(ResetWithDefaultPool, "Reset while a default-pool resource is held") \
    X(WindowAway, "a fullscreen Reset while the window is minimised or without focus") \
    \
    /* device management */ \
    X(NoDirect3D, "GetDirect3D of a device made without a Direct3D object") \
    X(NoMonitor, "GetDisplayMode of a windowed device on an adapter without a monitor") \
    X(PartialPresent, "Present of a part of the back buffer or to a dirty region") \
    X(PresentWhileLost, "Present while the device is lost or not reset") \
    X(BackBufferIndex, "GetBackBuffer past the last back buffer") \
    X(BackBufferType, "a back-buffer type other than MONO") \
    X(BackBufferLock, "the back buffer cannot be locked") \
    \
    /* resources and locks */ \
    X(TextureSize, "a texture side of 0 or beyond the device's largest") \
    X(TextureFormat, "a texture format the backend does not sample") \
    X(Pool, "a pool other than DEFAULT, MANAGED and SYSTEMMEM") \
    X(ResourceUsage, "render-target or depth usage of a resource") \
    X(TextureLevels, "more levels than the texture's full chain") \
    X(VertexBufferLength, "a vertex buffer of length 0 or beyond the largest") \
    X(VertexBufferFormat, "a vertex format given with a buffer that does not decode") \
    X(DeadResource, "a call on a resource whose references have all gone") \
    X(LevelIndex, "a texture level that does not exist") \
    X(AlreadyLocked, "a lock of what is locked already") \
    X(NotLocked, "an unlock of what is not locked") \
    X(LockRange, "a vertex buffer lock past the buffer's end") \
    X(LockRect, "a texture lock rectangle empty or outside the level") \
    \
    /* device state */ \
    X(UnknownTransform, "a transform type the device does not keep") \
    X(ViewportOutside, "a viewport that does not lie inside the back buffer") \
    X(ViewportDepth, "a viewport depth range outside 0..1 or reversed") \
    X(UnknownRenderState, "a render state type the device does not know") \
    X(RenderStateValue, "a value the render state does not accept") \
    X(StageIndex, "a texture stage beyond the last") \
    X(UnknownStageState, "a texture stage state type the device does not know") \
    X(StageStateValue, "a value the stage state does not accept") \
    X(ForeignResource, "a texture or vertex buffer not made by this device") \
    X(VertexFormat, "a vertex shader that is no vertex format the device decodes") \
    X(StreamIndex, "a stream other than 0") \
    \
    /* state blocks */ \
    X(StateBlockRecording, "a state-block call while a block is being recorded") \
    X(NotRecording, "EndStateBlock without BeginStateBlock") \
    X(UnknownStateBlock, "a token that names no state block") \
    X(StateBlockType, "CreateStateBlock of an unknown type") \
    \
    /* scenes, Clear and drawing */ \
    X(SceneOpen, "BeginScene inside a scene") \
    X(NoScene, "EndScene or a draw outside a scene") \
    X(ClearRects, "a rectangle count without rectangles") \
    X(ClearDepthStencil, "a clear of depth or stencil (there are none)") \
    X(PrimitiveType, "points and lines (only triangles are drawn)") \
    X(PrimitiveCount, "more primitives than one draw may ask for") \
    X(DrawVertexFormat, "a draw while the vertex shader is no vertex format") \
    X(FillMode, "a fill mode other than solid") \
    X(NoStreamSource, "DrawPrimitive without a vertex buffer on stream 0") \
    X(StrideTooSmall, "a stride below the size of one vertex") \
    X(StartPastEnd, "a start vertex past the buffer's end") \
    X(VerticesPastEnd, "the last vertex does not end inside the data") \
    X(BackendDraw, "the backend failed the draw")

// The enumerators come from the list above, so a reason and its sentence are added, renamed or
// removed together in one row. Values follow the order of the rows: None is first and therefore 0,
// and a row inserted in the middle shifts all later values, so code should compare names and not
// numbers. The underlying type leaves room for 256 reasons. A reason is separate from the HRESULT
// a call returns: many reasons share one result, and the reason is what tells them apart. One
// reason may also serve several tests, as LockRange does for a bad offset and a bad size.
enum class Refusal : uint8_t {
// Keeps a row's name and drops its sentence: X(NotLocked, "...") becomes `NotLocked,`. The comma
// left after the last row is allowed in an enumeration. The macro is undefined right after its
// use, so it does not leak into files that include this header, while the list itself stays
// defined and can be expanded again with another X, for instance to pair names with texts.
#define TESSARY_D3D8_REFUSAL_ENUM(name, text) name,
    // Expands to None, NullArgument, OutOfMemory and so on, with the values 0, 1, 2 onwards. The
    // list is a single macro joined by backslashes, so its group headings must be block comments:
    // a `//` comment would swallow every row after it. For the same reason each row except the
    // last needs its backslash, the blank separators included.
    TESSARY_D3D8_REFUSALS(TESSARY_D3D8_REFUSAL_ENUM)
#undef TESSARY_D3D8_REFUSAL_ENUM
};

// The reason's name ("ViewportOutside") and its sentence, for debug output and
// test messages; "?" for a value outside the enumeration.
const char* RefusalName(Refusal reason);
// The text describes the failed condition, so for AlreadyLocked it is "a lock of what is locked
// already". Several texts repeat a limit that is enforced elsewhere, such as "more than one back
// buffer" or "a stream other than 0". Nothing ties the two together at compile time, so whoever
// changes such a check has to change its row as well.
const char* RefusalMessage(Refusal reason);

}  // namespace platform::d3d8
