// The texel a point-sampled pixel reads, found without the per-pixel divisions
// when the texture coordinates are linear on the screen: the three vertices have
// the same 1/w (every triangle of an orthographic or pre-transformed draw).
//
// The exact value is the one ShadePixel works out: the weights e[i] * q / sum, the
// coordinate sum of weight times attribute, times the texture's size, then the
// floor. With equal 1/w that is, up to rounding, W * (e0 a0 + e1 a1 + e2 a2) / area2,
// as the edge values at any point sum to area2. Both computations stay within a few
// units of the last place of W * (|a0| + |a1| + |a2|) of the true value when the
// point lies in the closed triangle (every e[i] >= 0, so no weight exceeds 1 and
// nothing cancels). A floor of the cheap value that is farther than a wide margin
// from both neighbouring integers is the exact floor too; otherwise, and for points
// outside the triangle, At() declines and the caller works the exact value out.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/d3d8/ref/sampler.h"

namespace platform::d3d8::ref {

class LinearTexel {
public:
    // A triangle whose texels are always worked out exactly.
    LinearTexel() = default;
    // The texel coordinates (width * u, height * v) of a triangle whose vertices
    // have 1/w `q`, doubled area `area2` (the sum of the edge values `c`) and
    // coordinates (u[i], v[i]).
    LinearTexel(const std::array<double, 3>& q, int64_t area2, const std::array<int64_t, 3>& c,
                const std::array<double, 3>& u, const std::array<double, 3>& v, uint32_t width, uint32_t height) {
        // The cheap value relies on equal weights' scale and on exact edge values.
        if (!(q[0] == q[1] && q[1] == q[2]) || !(q[0] >= 0x1p-900 && q[0] <= 0x1p100)) return;
        if (area2 <= 0 || area2 >= (int64_t(1) << 52) || c[0] + c[1] + c[2] != area2) return;
        if (width == 0 || height == 0) return;
        double spanU = 0, spanV = 0;
        for (int i = 0; i < 3; ++i) {
            tu_[i] = u[i] * double(width);
            tv_[i] = v[i] * double(height);
            spanU += std::fabs(tu_[i]);
            spanV += std::fabs(tv_[i]);
        }
        // Far inside the range where the sampler's taming leaves a coordinate as it
        // is (and finite: a NaN fails the comparisons).
        if (!(spanU <= double(width) * 0x1p21 && spanV <= double(height) * 0x1p21)) return;
        invArea_ = 1.0 / double(area2);
        // Both values are within about 20 units of 2^-53 * span of the true one.
        marginU_ = spanU * 0x1p-44;
        marginV_ = spanV * 0x1p-44;
        usable_ = true;
    }

    bool usable() const { return usable_; }

    // The texel (*i, *j) at edge values e when it is certain; false otherwise.
    bool At(const int64_t e[3], int64_t* i, int64_t* j) const {
        double u, v;
        return At(e, i, j, &u, &v);
    }

    // The change of the cheap texel coordinates from one pixel to the next along a
    // row whose edge values move by `step`.
    void Steps(const int64_t step[3], double* du, double* dv) const {
        const double s0 = double(step[0]), s1 = double(step[1]), s2 = double(step[2]);
        *du = (s0 * tu_[0] + s1 * tu_[1] + s2 * tu_[2]) * invArea_;
        *dv = (s0 * tv_[0] + s1 * tv_[1] + s2 * tv_[2]) * invArea_;
    }

    // Along such a row (du, dv from Steps): -1 when At declines the pixel at edge
    // values e; otherwise its texel (*i, *j) and a count n <= limit of the pixels
    // after it that read the same texel.
    //
    // The true coordinates are affine along the row, so between two points of the
    // closed triangle whose cheap values lie in one texel, farther than the margin
    // from its edges, the true values lie in it too by the margin less one error,
    // and the exact values by the margin less two: the texel is the same at every
    // pixel between. The count is predicted from the cheap values' distance to the
    // texel's edges and kept only once At says the same of the pixel n ahead.
    int64_t Stretch(const int64_t e[3], const int64_t step[3], double du, double dv, int64_t limit, int64_t* i,
                    int64_t* j) const {
        double u, v;
        if (!At(e, i, j, &u, &v)) return -1;
        if (limit <= 0) return 0;
        double room = double(limit);
        const double fu = double(*i), fv = double(*j);
        if (du > 0) room = std::min(room, (fu + 1 - marginU_ - u) / du);
        if (du < 0) room = std::min(room, (u - fu - marginU_) / -du);
        if (dv > 0) room = std::min(room, (fv + 1 - marginV_ - v) / dv);
        if (dv < 0) room = std::min(room, (v - fv - marginV_) / -dv);
        // A prediction that falls just past an edge is halved until At agrees.
        for (int64_t n = room >= 1 ? int64_t(room) : 0; n > 0; n /= 2) {
            const int64_t ahead[3] = {e[0] + step[0] * n, e[1] + step[1] * n, e[2] + step[2] * n};
            int64_t ai, aj;
            double au, av;
            if (At(ahead, &ai, &aj, &au, &av) && ai == *i && aj == *j) return n;
        }
        return 0;
    }

    // Texels [i0, i1] x [j0, j1] (before addressing).
    struct Box {
        int64_t i0, i1, j0, j1;
    };

    // The texels that the pixels at edge values e and the n after it along the row
    // (edge values moving by `step`) may read, when the centres at both ends lie in
    // the closed triangle; false otherwise. The true coordinates are affine along
    // the row, so between the two ends they lie within the cheap values' range
    // widened by one error, and the exact values by two: the margin covers both.
    bool BoxOf(const int64_t e[3], const int64_t step[3], int64_t n, Box* box) const {
        const int64_t last[3] = {e[0] + step[0] * n, e[1] + step[1] * n, e[2] + step[2] * n};
        if ((e[0] | e[1] | e[2]) < 0 || (last[0] | last[1] | last[2]) < 0) return false;
        double ua, va, ub, vb;
        Cheap(e, &ua, &va);
        Cheap(last, &ub, &vb);
        box->i0 = sampler_detail::Floor(std::min(ua, ub) - marginU_);
        box->i1 = sampler_detail::Floor(std::max(ua, ub) + marginU_);
        box->j0 = sampler_detail::Floor(std::min(va, vb) - marginV_);
        box->j1 = sampler_detail::Floor(std::max(va, vb) + marginV_);
        return true;
    }

private:
    void Cheap(const int64_t e[3], double* u, double* v) const {
        const double e0 = double(e[0]), e1 = double(e[1]), e2 = double(e[2]);
        *u = (e0 * tu_[0] + e1 * tu_[1] + e2 * tu_[2]) * invArea_;
        *v = (e0 * tv_[0] + e1 * tv_[1] + e2 * tv_[2]) * invArea_;
    }

    bool At(const int64_t e[3], int64_t* i, int64_t* j, double* pu, double* pv) const {
        if ((e[0] | e[1] | e[2]) < 0) return false;
        const double e0 = double(e[0]), e1 = double(e[1]), e2 = double(e[2]);
        const double u = (e0 * tu_[0] + e1 * tu_[1] + e2 * tu_[2]) * invArea_;
        const double v = (e0 * tv_[0] + e1 * tv_[1] + e2 * tv_[2]) * invArea_;
        const int64_t iu = sampler_detail::Floor(u), iv = sampler_detail::Floor(v);
        const double fu = double(iu), fv = double(iv);
        if (!(u - fu > marginU_ && fu + 1 - u > marginU_ && v - fv > marginV_ && fv + 1 - v > marginV_))
            return false;
        *i = iu;
        *j = iv;
        *pu = u;
        *pv = v;
        return true;
    }

    bool usable_ = false;
    std::array<double, 3> tu_{}, tv_{};
    double invArea_ = 0;
    double marginU_ = 0, marginV_ = 0;
};

}  // namespace platform::d3d8::ref
