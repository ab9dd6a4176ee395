// The product of a draw's world, view and projection matrices, in double precision,
// rounded nowhere: the reference device multiplies its vertices by it, a GPU device
// rounds it to float once for its vertex program.
#pragma once

#include <array>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// A 4 x 4 matrix of row vectors, as D3D multiplies them: m[row][column].
using Matrix = std::array<std::array<double, 4>, 4>;

Matrix CombineTransforms(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection);
// Its two steps: world x view, then that times the projection, so that a caller
// whose projection alone changes keeps the first.
// CombineTransforms(w, v, p) == WithProjection(WorldView(w, v), p), bit for bit.
Matrix WorldView(const D3DMATRIX& world, const D3DMATRIX& view);
Matrix WithProjection(const Matrix& worldView, const D3DMATRIX& projection);

// The product of the last transforms it was asked for, kept: the probe draws
// thousands of times a frame with world and view unchanged and a projection of
// its own each, so only the last multiplication is done again for those. The
// matrices are compared as bits, so the product is the one these very values give.
class TransformProducts {
public:
    const Matrix& Of(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection);

private:
    bool valid_ = false;
    D3DMATRIX world_{}, view_{}, projection_{};
    Matrix worldView_{}, product_{};
};

}  // namespace platform::d3d8
