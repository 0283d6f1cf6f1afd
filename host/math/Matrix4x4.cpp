/*
 * Inverts a matrix through GLM, which is column-major too, so the elements are copied straight
 * across.
 */
#include "host/math/Matrix4x4.h"

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace host {

Matrix4x4 Matrix4x4::inverse() const {
    glm::mat4 g = glm::make_mat4(m);
    float det = glm::determinant(g);
    Matrix4x4 r;
    // A zero, NaN or infinite determinant yields the zero matrix.
    if (det == 0.0f || !std::isfinite(det)) {
        for (float& v : r.m) v = 0.0f;
        return r;
    }
    glm::mat4 inv = glm::inverse(g);
    const float* p = glm::value_ptr(inv);
    for (int i = 0; i < 16; ++i) r.m[i] = p[i];
    return r;
}

}  // namespace host
