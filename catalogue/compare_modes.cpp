/*
 * Orders modes by descending format value, then ascending width, then height; modes differing only
 * in refresh rate tie.
 */
#include "catalogue/compare_modes.h"

int CompareModes(const D3DDISPLAYMODE* a, const D3DDISPLAYMODE* b) {
    if (a->Format > b->Format) return -1;
    if (a->Format < b->Format) return 1;
    if (a->Width < b->Width) return -1;
    if (a->Width > b->Width) return 1;
    if (a->Height < b->Height) return -1;
    if (a->Height > b->Height) return 1;
    return 0;
}
