/*
 * Mixes two values by one rule, so swapping the colliders changes nothing: 0.6 with Average
 * against 0.5 with Multiply gives 0.3.
 */
#include "engine/physics/material.h"

#include <algorithm>

namespace bp::phys {

float combine(float a, Combine ra, float b, Combine rb) {
    switch (std::max(ra, rb)) {
    case Combine::Average: return 0.5f * (a + b);
    case Combine::Minimum: return std::min(a, b);
    case Combine::Multiply: return a * b;
    case Combine::Maximum: return std::max(a, b);
    }
    return 0.5f * (a + b);
}

}  // namespace bp::phys
