// Runs of pixels of a point-sampled texture whose texels the linear texel finds
// (linear_texel.h), for the fixed-stage shaders (fixed_stage_shader.h): the pixels
// of a row that read one texel, or only texels of one value, are shaded once and
// written as one run. Each way is a shortcut of its own (shortcuts.h: magnified
// stretches, one-value lines); a pixel none of them decides is shaded in full.
//
// Shader gives ShadeTexel(setup, triangle, i, j, &colour), the colour of texel
// (i, j) and whether it passes the alpha test; its Triangle gives `linear` and
// `stretches`. Sink gives Fragment and PutRun (pixel_path_templates.h).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/d3d8/ref/linear_texel.h"
#include "platform/d3d8/ref/pipeline.h"
#include "platform/d3d8/ref/sampler.h"

namespace platform::d3d8::ref::pixel_paths_detail {

template <class Shader, class Sink>
class TexelRuns {
public:
    TexelRuns(Sink& sink, const DrawSetup& setup, const typename Shader::Triangle& tri)
        : sink_(sink), s_(setup), tri_(tri) {}

    // Pixels [x0, x1] of row y, each with the samples of `mask` covered, e the edge
    // values at x0's centre (as Sink::Run). Where a texel is magnified over several
    // pixels of the row, a stretch of pixels that read the same texel has one colour
    // and is shaded once. A pixel the linear texel declines is shaded in full.
    void Run(const SetupTriangle& t, int32_t x0, int32_t x1, int32_t y, int64_t e[3], uint32_t mask) {
        const int64_t step[3] = {t.a[0] * 256, t.a[1] * 256, t.a[2] * 256};
        double du, dv;
        tri_.linear.Steps(step, &du, &dv);
        // Below half a texel a pixel on both axes, each texel the row crosses spans
        // two pixels or more of it, so a stretch shares its shading at least once;
        // from half a texel on, many pixels read a texel of their own.
        if (!(std::fabs(du) < 0.5 && std::fabs(dv) < 0.5)) {
            // Texels change every pixel or two: nothing to share, unless they all
            // lie on rows or columns of one value.
            ScatteredRun(t, x0, x1, y, e, step, mask);
            return;
        }
        if (!tri_.stretches) {
            for (int32_t x = x0; x <= x1; ++x, e[0] += step[0], e[1] += step[1], e[2] += step[2])
                sink_.Fragment(t, x, y, e, mask);
            return;
        }
        for (int32_t x = x0; x <= x1;) {
            int64_t i, j;
            const int64_t n = tri_.linear.Stretch(e, step, du, dv, x1 - x, &i, &j);
            if (n < 0) {
                sink_.Fragment(t, x, y, e, mask);
            } else {
                Colour colour;
                if (Shader::ShadeTexel(s_, tri_, i, j, &colour)) sink_.PutRun(colour, x, x + int32_t(n), y, mask);
            }
            const int64_t done = n < 0 ? 1 : n + 1;
            x += int32_t(done);
            for (int k = 0; k < 3; ++k) e[k] += step[k] * done;
        }
    }

private:
    // A run whose texels move by half a texel or more from pixel to pixel (a
    // texture seen from afar, or repeated many times over the pixels). Where every
    // texel a stretch of it may read holds one value, every pixel of the stretch
    // has the same colour: it is shaded once, and a colour that fails the alpha
    // test leaves the stretch at once. The probe's texture tiles read such texels
    // on most rows (only those through the white square vary), the overlay's
    // vertical strip along most of each row (every column of its texture holds one
    // value). Pixels whose centre lies outside the triangle (where samples of an
    // edge pixel are covered) are shaded in full.
    void ScatteredRun(const SetupTriangle& t, int32_t x0, int32_t x1, int32_t y, int64_t e[3], const int64_t step[3],
                      uint32_t mask) {
        auto outside = [](const int64_t* at) { return (at[0] | at[1] | at[2]) < 0; };
        int32_t x = x0;
        for (; x <= x1 && outside(e); ++x, e[0] += step[0], e[1] += step[1], e[2] += step[2])
            sink_.Fragment(t, x, y, e, mask);
        // The last pixel whose centre is inside; the centres between are inside too.
        int32_t last = x1;
        int64_t f[3] = {e[0] + step[0] * (x1 - x), e[1] + step[1] * (x1 - x), e[2] + step[2] * (x1 - x)};
        for (; last > x && outside(f); --last, f[0] -= step[0], f[1] -= step[1], f[2] -= step[2]) {
        }
        // Runs of a few pixels (text at its size) are not worth the look.
        if (last - x >= kShortestLook && s_.textures[0].oneValueRows != nullptr) {
            OneValueStretches(t, x, last, y, e, step, mask);
            const int64_t done = last + 1 - x;
            x = last + 1;
            for (int k = 0; k < 3; ++k) e[k] += step[k] * done;
        }
        for (; x <= x1; ++x, e[0] += step[0], e[1] += step[1], e[2] += step[2]) sink_.Fragment(t, x, y, e, mask);
    }

    // Pixels [x0, x1] of row y, every centre inside the triangle, e at x0's. When
    // the texels they may read hold one value, they are one stretch; when those
    // texels lie on lines of one value each, but not the same one, each half is
    // looked at again; otherwise each pixel is shaded in full.
    void OneValueStretches(const SetupTriangle& t, int32_t x0, int32_t x1, int32_t y, const int64_t e[3],
                           const int64_t step[3], uint32_t mask) {
        LinearTexel::Box box;
        if (x1 > x0 && tri_.linear.BoxOf(e, step, x1 - x0, &box)) {
            const BoxValue value = ValueOf(box);
            if (value == BoxValue::One) {
                Colour colour;
                if (Shader::ShadeTexel(s_, tri_, box.i0, box.j0, &colour)) sink_.PutRun(colour, x0, x1, y, mask);
                return;
            }
            // A stretch of fewer than four pixels is shaded pixel by pixel: halving
            // it would leave stretches of one pixel, which a look cannot share.
            // (Swept, shortcuts.h: halving stretches down to two pixels, four, eight
            // or sixteen gave the same frame times within 4%; never halving made
            // the fullscreen frame at 16 samples 1.07 times as slow.)
            if (value == BoxValue::Lines && x1 - x0 >= 3) {
                const int32_t middle = x0 + (x1 - x0) / 2;
                OneValueStretches(t, x0, middle, y, e, step, mask);
                const int64_t k = middle + 1 - x0;
                const int64_t at[3] = {e[0] + step[0] * k, e[1] + step[1] * k, e[2] + step[2] * k};
                OneValueStretches(t, middle + 1, x1, y, at, step, mask);
                return;
            }
        }
        int64_t at[3] = {e[0], e[1], e[2]};
        for (int32_t x = x0; x <= x1; ++x, at[0] += step[0], at[1] += step[1], at[2] += step[2])
            sink_.Fragment(t, x, y, at, mask);
    }

    // A look at a box costs about as much as shading a few pixels. Swept
    // (shortcuts.h): any shortest run from 2 to 12 pixels gave the same frame times
    // within 6%; 24 made the tiled window without multisampling 1.26 times as
    // slow and the fullscreen frame at 16 samples 1.19 times, no look at all 1.76
    // and 1.22 times. 7 lies in the middle of the flat part.
    static constexpr int32_t kShortestLook = 7;

    // What the texels of a box hold: one value (the border colour counting as one),
    // rows (or columns) of one value each but not all the same, or anything.
    enum class BoxValue { One, Lines, Any };
    // The lines of a box looked at, at most: a box that spans more is shaded
    // pixel by pixel, which costs less than reading its lines' flags and first
    // texels. Swept (shortcuts.h): every limit from 8 to 128 gave the same frame
    // times within 5%; no limit made the tiled window without multisampling 1.14
    // times as slow and the fullscreen frame at 16 samples 1.09 times.
    static constexpr int64_t kMostLines = 64;

    BoxValue ValueOf(const LinearTexel::Box& box) const {
        const TextureView& tex = s_.textures[0];
        const SamplerState& sampler = s_.samplers[0];
        const int64_t rows = box.j1 - box.j0 + 1, columns = box.i1 - box.i0 + 1;
        // The box's columns (rows) after addressing, when none is the border's.
        auto within = [](int64_t a0, int64_t a1, int64_t size, D3DTEXTUREADDRESS mode) {
            return mode != D3DTADDRESS_BORDER || (a0 >= 0 && a1 < size);
        };
        // Every row (column) of the box a line of one value: One when they all hold
        // the same, Lines when not, Any when a line does not hold one value.
        auto lines = [&](int64_t a0, int64_t a1, int64_t size, D3DTEXTUREADDRESS mode, const uint8_t* flags,
                         bool byRow) {
            uint32_t first = 0;
            for (int64_t a = a0; a <= a1; ++a) {
                const int64_t line = sampler_detail::Address(a, size, mode);
                if (line < 0 || !flags[line]) return BoxValue::Any;
                const uint8_t* texel = byRow ? tex.bits + size_t(line) * tex.pitch : tex.bits + size_t(line) * tex.texelBytes;
                uint32_t raw = 0;
                std::memcpy(&raw, texel, tex.texelBytes);
                if (a == a0) first = raw;
                if (raw != first) return BoxValue::Lines;
            }
            return BoxValue::One;
        };
        // Every texel the border's, along an axis wholly outside.
        auto outside = [](int64_t a0, int64_t a1, int64_t size, D3DTEXTUREADDRESS mode) {
            return mode == D3DTADDRESS_BORDER && (a1 < 0 || a0 >= size);
        };
        if (outside(box.i0, box.i1, tex.width, sampler.addressU) || outside(box.j0, box.j1, tex.height, sampler.addressV))
            return BoxValue::One;
        BoxValue result = BoxValue::Any;
        if (rows <= kMostLines && within(box.i0, box.i1, tex.width, sampler.addressU)) {
            result = lines(box.j0, box.j1, tex.height, sampler.addressV, tex.oneValueRows, true);
            if (result == BoxValue::One) return result;
        }
        if (columns <= kMostLines && within(box.j0, box.j1, tex.height, sampler.addressV)) {
            const BoxValue byColumn = lines(box.i0, box.i1, tex.width, sampler.addressU, tex.oneValueColumns, false);
            if (byColumn != BoxValue::Any) result = byColumn;
        }
        return result;
    }

    Sink& sink_;
    const DrawSetup& s_;
    const typename Shader::Triangle& tri_;
};

}  // namespace platform::d3d8::ref::pixel_paths_detail
