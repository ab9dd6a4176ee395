// Builds one logged call of the recording layer: the arguments as numbers and as
// readable text, by the rules recording.h describes.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "tests/doubles/recording.h"

namespace platform::d3d8 {

class CallBuilder {
public:
    CallBuilder(std::string method, uint32_t object);

    CallBuilder& Int(int64_t value);
    CallBuilder& Colour(D3DCOLOR value);       // a number, shown in hex
    CallBuilder& Float(float value);
    CallBuilder& Pointer(const void* pointer);  // 1 or 0, "ptr" or "null"
    CallBuilder& Resource(uint32_t id);         // the id, "res#id" or "null"
    CallBuilder& Matrix(const D3DMATRIX* matrix);
    CallBuilder& Viewport(const D3DVIEWPORT8* viewport);
    CallBuilder& Params(const D3DPRESENT_PARAMETERS* params);
    CallBuilder& Rects(DWORD count, const D3DRECT* rects);
    CallBuilder& Rect(const RECT* rect);

    // The call with its text; the result is filled in by the caller.
    Call& Finish();
    Call& Get() { return call_; }

private:
    void Part(std::string text);

    Call call_;
    std::vector<std::string> parts_;
};

}  // namespace platform::d3d8
