#include "engine/core/registry.h"

#include <unordered_map>

namespace bp {
namespace {
std::unordered_map<ObjectId, Object*>& table() {
    static std::unordered_map<ObjectId, Object*> t;
    return t;
}
ObjectId g_next = 1;
}  // namespace

Object* resolveObject(ObjectId id) {
    if (id == 0) return nullptr;
    auto& t = table();
    auto it = t.find(id);
    return it == t.end() ? nullptr : it->second;
}

namespace detail {
ObjectId newObjectId() { return g_next++; }
void registerObject(ObjectId id, Object* o) { table()[id] = o; }
void unregisterObject(ObjectId id) { table().erase(id); }
}  // namespace detail
}  // namespace bp
