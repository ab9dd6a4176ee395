/*
 * LastLit bisects over answers that LitAt gets from one draw each, so a span of 512 steps takes 11
 * draws.
 */
#include "coverage.h"

namespace report {

std::optional<int64_t> LastLit(int64_t lo, int64_t hi, const Probe& lit, bool* failed) {
    const int atLo = lit(lo);
    const int atHi = atLo == 1 ? lit(hi) : 0;
    // Set but never cleared, so one flag can serve several searches.
    if (atLo < 0 || atHi < 0) *failed = true;
    if (atLo != 1 || atHi != 0) return std::nullopt;
    // lo stays lit and hi dark, so they end adjacent with lo the last lit step.
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        const int at = lit(mid);
        if (at < 0) {
            *failed = true;
            return std::nullopt;
        }
        (at ? lo : hi) = mid;
    }
    return lo;
}

int LitAt(Rig& rig, std::span<const Vertex> triangles, DWORD mask, uint32_t x, uint32_t y) {
    platform::display::Image frame;
    if (!rig.DrawCoverage(triangles, mask, &frame)) return -1;
    return Rig::Lit(frame, x, y) ? 1 : 0;
}

Vertex At(double x, double y) {
    Vertex v;
    // Float still holds multiples of 2^-18 pixel exactly below 64.
    v.x = float(x);
    v.y = float(y);
    return v;
}

}  // namespace report
