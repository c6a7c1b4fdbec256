// Identity of a body, collider or joint inside a physics world: a slot with a generation, so a
// handle kept past its thing's destruction (or its world's) reads as "nothing".
#pragma once
#include <cstdint>

namespace bp::phys::detail {

struct Handle {
    std::uint32_t world = 0;  // 0: no world
    std::uint32_t worldGen = 0;
    std::uint32_t index = 0;
    std::uint32_t gen = 0;
    bool operator==(const Handle&) const = default;
};

struct Access;  // builds handles inside the physics layer


}  // namespace bp::phys::detail
