/*
 * Collects one call's arguments in two forms at once, as numbers to match on and as text to read.
 * Each argument method pushes its values to `ints` or `floats`, adds exactly one text part however
 * many values it pushed, and returns the builder so that calls chain in parameter order. A null
 * record adds a single 0 but a given one adds several numbers, so the index of a later argument
 * depends on those before it.
 */
#include "tests/doubles/call_builder.h"

#include <cstdio>

namespace platform::d3d8 {
namespace {

// At most six significant digits, so 1.0f reads "1" and 1234567.0f reads "1.23457e+06"; the exact
// value is kept in `floats` only.
std::string FloatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) joined.append(", ");
        joined.append(parts[i]);
    }
    return joined;
}

// The parts joined with commas between `open` and `close`, as in "{1, 2}".
std::string Enclosed(char open, const std::vector<std::string>& parts, char close) {
    std::string text(1, open);
    text.append(Join(parts));
    text.push_back(close);
    return text;
}

}  // namespace

CallBuilder::CallBuilder(std::string method, uint32_t object) {
    call_.method = std::move(method);
    call_.object = object;
}

void CallBuilder::Part(std::string text) { parts_.push_back(std::move(text)); }

CallBuilder& CallBuilder::Int(int64_t value) {
    call_.ints.push_back(value);
    Part(std::to_string(value));
    return *this;
}

// The colour widens from an unsigned 32-bit value, so 0xff000000 is logged as 4278190080 and not
// as a negative number. Its text takes 10 characters and a terminator, which fits the 16 bytes.
CallBuilder& CallBuilder::Colour(D3DCOLOR value) {
    call_.ints.push_back(value);
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    Part(text);
    return *this;
}

CallBuilder& CallBuilder::Float(float value) {
    call_.floats.push_back(value);
    Part(FloatText(value));
    return *this;
}

CallBuilder& CallBuilder::Pointer(const void* pointer) {
    call_.ints.push_back(pointer ? 1 : 0);
    Part(pointer ? "ptr" : "null");
    return *this;
}

// Id 0 means null in both forms, so the ids of real resources must start at 1.
CallBuilder& CallBuilder::Resource(uint32_t id) {
    call_.ints.push_back(id);
    std::string text = "null";
    if (id) text = std::string("res#").append(std::to_string(id));
    Part(std::move(text));
    return *this;
}

CallBuilder& CallBuilder::Matrix(const D3DMATRIX* matrix) {
    call_.ints.push_back(matrix ? 1 : 0);
    if (!matrix) {
        Part("null");
        return *this;
    }
    std::vector<std::string> values;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // Element [row][column] lands at floats[row * 4 + column] when no float was logged
            // before it; m[3][0] is floats[12].
            call_.floats.push_back(matrix->m[row][column]);
            values.push_back(FloatText(matrix->m[row][column]));
        }
    Part(Enclosed('[', values, ']'));
    return *this;
}

CallBuilder& CallBuilder::Viewport(const D3DVIEWPORT8* viewport) {
    call_.ints.push_back(viewport ? 1 : 0);
    if (!viewport) {
        Part("null");
        return *this;
    }
    for (DWORD v : {viewport->X, viewport->Y, viewport->Width, viewport->Height}) call_.ints.push_back(v);
    call_.floats.push_back(viewport->MinZ);
    call_.floats.push_back(viewport->MaxZ);
    Part(Enclosed('{',
                  {std::to_string(viewport->X), std::to_string(viewport->Y), std::to_string(viewport->Width),
                   std::to_string(viewport->Height), FloatText(viewport->MinZ), FloatText(viewport->MaxZ)},
                  '}'));
    return *this;
}

CallBuilder& CallBuilder::Params(const D3DPRESENT_PARAMETERS* params) {
    call_.ints.push_back(params ? 1 : 0);
    if (!params) {
        Part("null");
        return *this;
    }
    // A Reset call with parameters logs 14 numbers, the leading 1 and then these fields, so
    // Windowed is ints[8]. The window handle is reduced to 0 or 1 because its value can differ
    // from run to run.
    const int64_t fields[] = {params->BackBufferWidth,
                              params->BackBufferHeight,
                              params->BackBufferFormat,
                              params->BackBufferCount,
                              params->MultiSampleType,
                              params->SwapEffect,
                              params->hDeviceWindow ? 1 : 0,
                              params->Windowed,
                              params->EnableAutoDepthStencil,
                              params->AutoDepthStencilFormat,
                              params->Flags,
                              params->FullScreen_RefreshRateInHz,
                              params->FullScreen_PresentationInterval};
    std::vector<std::string> texts;
    for (int64_t field : fields) {
        call_.ints.push_back(field);
        texts.push_back(std::to_string(field));
    }
    Part(Enclosed('{', texts, '}'));
    return *this;
}

CallBuilder& CallBuilder::Rects(DWORD count, const D3DRECT* rects) {
    call_.ints.push_back(rects ? 1 : 0);
    if (!rects) {
        Part("null");
        return *this;
    }
    std::vector<std::string> texts;
    // `rects` must hold at least `count` entries, as each one is read here. A non-null pointer
    // with a count of 0 logs 1 and shows "[]".
    for (DWORD i = 0; i < count; ++i) {
        const D3DRECT& r = rects[i];
        for (LONG v : {r.x1, r.y1, r.x2, r.y2}) call_.ints.push_back(v);
        texts.push_back(Enclosed(
            '{', {std::to_string(r.x1), std::to_string(r.y1), std::to_string(r.x2), std::to_string(r.y2)}, '}'));
    }
    Part(Enclosed('[', texts, ']'));
    return *this;
}

CallBuilder& CallBuilder::Rect(const RECT* rect) {
    call_.ints.push_back(rect ? 1 : 0);
    if (!rect) {
        Part("null");
        return *this;
    }
    for (LONG v : {rect->left, rect->top, rect->right, rect->bottom}) call_.ints.push_back(v);
    Part(Enclosed('{',
                  {std::to_string(rect->left), std::to_string(rect->top), std::to_string(rect->right),
                   std::to_string(rect->bottom)},
                  '}'));
    return *this;
}

// Builds the text anew from the method name; without arguments it gives "BeginScene()". The
// reference points into this builder, so the builder must outlive its use, and once the call is
// moved out the builder is spent.
Call& CallBuilder::Finish() {
    call_.text = call_.method;
    call_.text.append(Enclosed('(', parts_, ')'));
    return call_;
}

}  // namespace platform::d3d8
