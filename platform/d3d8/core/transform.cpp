/*
 * Multiplies a draw's matrices in double precision and keeps the latest results. CombineTransforms
 * starts afresh each time, while TransformProducts::Of compares its inputs with stored copies and
 * redoes just the steps they affect. Of returns a reference to its own member, which a later call
 * may overwrite.
 */
#include "platform/d3d8/core/transform.h"

#include <cstring>

namespace platform::d3d8 {
namespace {

Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

Matrix Widen(const D3DMATRIX& m) {
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i][j] = double(m.m[i][j]);
    return r;
}

}  // namespace

Matrix WorldView(const D3DMATRIX& world, const D3DMATRIX& view) { return Multiply(Widen(world), Widen(view)); }

Matrix WithProjection(const Matrix& worldView, const D3DMATRIX& projection) {
    return Multiply(worldView, Widen(projection));
}

Matrix CombineTransforms(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection) {
    return WithProjection(WorldView(world, view), projection);
}

const Matrix& TransformProducts::Of(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection) {
    // Bits, not values: 0.0 and -0.0 differ here, and a NaN matches itself.
    auto same = [](const D3DMATRIX& a, const D3DMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const bool sameWorldView = valid_ && same(world, world_) && same(view, view_);
    if (!sameWorldView) {
        worldView_ = WorldView(world, view);
        world_ = world;
        view_ = view;
    }
    if (!sameWorldView || !same(projection, projection_)) {
        // A new world or view forces this step too, because product_ came from the old worldView_.
        product_ = WithProjection(worldView_, projection);
        projection_ = projection;
    }
    valid_ = true;
    return product_;
}

}  // namespace platform::d3d8
