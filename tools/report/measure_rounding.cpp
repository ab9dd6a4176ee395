// How a device rounds a vertex onto its grid, seen on the centre sample of pixel
// (16, 16). The triangle's left edge runs from A = (a, 15) to B = (b, 18), its third
// corner (28, 16) lies far to the right, so the edge alone passes near the sample:
// it crosses row 16 at x = (2a + b) / 3. For a vertex A on the grid, the last grid
// position of b that still lights the sample is a threshold; moving A one grid
// step g to the right moves the crossing by 2g/3, so the threshold falls by one or
// more grid steps whatever the sample's exact place. A vertex A between two grid
// points lights the sample for the b between the two thresholds exactly as the grid
// point it snapped to does: all of them when it snapped down, none when up. The
// same again with x and y exchanged measures the rounding in y.
#include <cmath>
#include <vector>

#include "coverage.h"
#include "measure.h"

namespace report {
namespace {

constexpr uint32_t kPixel = 16;

std::vector<Vertex> Triangle(bool alongY, double a, double b) {
    if (alongY) return {At(15, a), At(18, b), At(16, 28)};
    return {At(a, 15), At(b, 18), At(28, 16)};
}

enum class Snapped { Down, Up, Neither, Failed };

const char* Name(Snapped snapped) {
    switch (snapped) {
    case Snapped::Down: return "down";
    case Snapped::Up: return "up";
    default: return "to neither grid point";
    }
}

const char* Name(Rounding rounding) {
    switch (rounding) {
    case Rounding::NearestEven: return "to nearest with ties to even";
    case Rounding::NearestUp: return "to nearest with ties up";
    case Rounding::NearestDown: return "to nearest with ties down";
    default: return "by truncation";
    }
}

// The rounding along one axis; `bits` lies in [1, kMaxSubpixelBits].
std::optional<Rounding> MeasureAxis(Rig& rig, uint32_t bits, bool alongY, std::string* note) {
    const double g = std::ldexp(1.0, -int(bits));
    const double a0 = kPixel;  // grid index 16 * 2^bits: even
    auto lit = [&](double a, int64_t n) {
        return LitAt(rig, Triangle(alongY, a, kPixel + double(n) * g), 0xffffffffu, kPixel, kPixel);
    };

    // The thresholds of b for A on the grid at a0, a0 + g and a0 + 2g, in grid steps
    // from the pixel; the first search spans two pixels either way. A step of A
    // moves the threshold down by one to five grid steps (the sample lies within
    // half a pixel of the centre), so the next is looked for just below the last,
    // and over the whole span only if it is not there.
    const int64_t range = int64_t(2) << bits;
    int64_t threshold[3] = {};
    bool failed = false;
    for (int k = 0; k < 3; ++k) {
        const double a = a0 + k * g;
        const Probe probe = [&](int64_t n) { return lit(a, n); };
        std::optional<int64_t> last;
        if (k > 0) last = LastLit(threshold[k - 1] - 8, threshold[k - 1] + 1, probe, &failed);
        if (!last && !failed) last = LastLit(-range, range, probe, &failed);
        if (!last) {
            *note = failed ? rig.Error() : "an edge moving across the pixel did not move coverage";
            return std::nullopt;
        }
        threshold[k] = *last;
    }
    if (threshold[1] >= threshold[0] || threshold[2] >= threshold[1]) {
        *note = "moving a vertex by one grid step did not move coverage";
        return std::nullopt;
    }

    // Where A at `a`, between the grid points a0 + k g and a0 + (k + 1) g, snapped.
    auto snapped = [&](double a, int k) {
        bool allLit = true, allDark = true;
        for (int64_t n = threshold[k + 1] + 1; n <= threshold[k]; ++n) {
            const int at = lit(a, n);
            if (at < 0) return Snapped::Failed;
            (at ? allDark : allLit) = false;
        }
        return allLit ? Snapped::Down : allDark ? Snapped::Up : Snapped::Neither;
    };
    const Snapped evenTie = snapped(a0 + g / 2, 0);
    const Snapped oddTie = snapped(a0 + 1.5 * g, 1);
    const Snapped quarter = snapped(a0 + g / 4, 0);
    const Snapped threeQuarters = snapped(a0 + 0.75 * g, 0);
    for (Snapped s : {evenTie, oddTie, quarter, threeQuarters}) {
        if (s == Snapped::Failed) {
            *note = rig.Error();
            return std::nullopt;
        }
    }

    using S = Snapped;
    struct Rule {
        S evenTie, oddTie, quarter, threeQuarters;
        Rounding rounding;
    };
    static constexpr Rule kRules[] = {
        {S::Down, S::Up, S::Down, S::Up, Rounding::NearestEven},
        {S::Up, S::Up, S::Down, S::Up, Rounding::NearestUp},
        {S::Down, S::Down, S::Down, S::Up, Rounding::NearestDown},
        {S::Down, S::Down, S::Down, S::Down, Rounding::Truncate},
    };
    for (const Rule& rule : kRules) {
        if (rule.evenTie == evenTie && rule.oddTie == oddTie && rule.quarter == quarter &&
            rule.threeQuarters == threeQuarters) {
            return rule.rounding;
        }
    }
    *note = std::string("vertices between grid points snap by none of the rules: halfway past an even point ") +
            Name(evenTie) + ", past an odd point " + Name(oddTie) + ", a quarter of the way " + Name(quarter) +
            ", three quarters " + Name(threeQuarters);
    return std::nullopt;
}

}  // namespace

std::optional<Rounding> MeasureRounding(Rig& rig, uint32_t bits, std::string* note) {
    if (bits < 1 || bits > kMaxSubpixelBits) {
        *note = "no vertex grid between 1/2 and 1/65536 pixel to round onto";
        return std::nullopt;
    }
    std::string why;
    const auto x = MeasureAxis(rig, bits, false, &why);
    if (!x) {
        *note = "in x, " + why;
        return std::nullopt;
    }
    const auto y = MeasureAxis(rig, bits, true, &why);
    if (!y) {
        *note = "in y, " + why;
        return std::nullopt;
    }
    if (*x != *y) {
        *note = std::string("x snaps ") + Name(*x) + ", y " + Name(*y);
        return std::nullopt;
    }
    return x;
}

}  // namespace report
