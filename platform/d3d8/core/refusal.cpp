/*
 * Turns a refusal reason into text by expanding the shared reason list into two switches, one for
 * names and one for sentences, so a new list entry needs no edit here.
 */
#include "platform/d3d8/core/refusal.h"

namespace platform::d3d8 {

const char* RefusalName(Refusal reason) {
    switch (reason) {
#define TESSARY_D3D8_REFUSAL_NAME(name, text) \
    case Refusal::name: return #name;
        TESSARY_D3D8_REFUSALS(TESSARY_D3D8_REFUSAL_NAME)
#undef TESSARY_D3D8_REFUSAL_NAME
    }
    return "?";
}

const char* RefusalMessage(Refusal reason) {
    switch (reason) {
#define TESSARY_D3D8_REFUSAL_TEXT(name, text) \
    case Refusal::name: return text;
        TESSARY_D3D8_REFUSALS(TESSARY_D3D8_REFUSAL_TEXT)
#undef TESSARY_D3D8_REFUSAL_TEXT
    }
    return "?";
}

}  // namespace platform::d3d8
