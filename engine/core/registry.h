// Process-wide id → object map, so a handle can outlive the scene its object lived in.
#pragma once
#include <cstdint>

namespace bp {
class Object;
using ObjectId = uint64_t;
Object* resolveObject(ObjectId id);
namespace detail {
ObjectId newObjectId();
void registerObject(ObjectId id, Object* o);
void unregisterObject(ObjectId id);
}  // namespace detail
}  // namespace bp
