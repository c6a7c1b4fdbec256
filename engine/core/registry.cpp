#include "engine/core/registry.h"

#include <vector>

namespace bp {
namespace {
// Ids are handed out in order and never reused, so the table is a plain array indexed by id:
// handles resolve on every frame, and a hash look-up there showed in the profile. A slot costs a
// pointer per object ever made (a day of play makes a few hundred thousand at most).
std::vector<Object*>& table() {
    static std::vector<Object*> t(1, nullptr);
    return t;
}
ObjectId g_next = 1;
}  // namespace

Object* resolveObject(ObjectId id) {
    const auto& t = table();
    return id < t.size() ? t[id] : nullptr;
}

namespace detail {
ObjectId newObjectId() { return g_next++; }
void registerObject(ObjectId id, Object* o) {
    auto& t = table();
    if (id >= t.size()) t.resize(id + 1, nullptr);
    t[id] = o;
}
void unregisterObject(ObjectId id) {
    auto& t = table();
    if (id < t.size()) t[id] = nullptr;
}
}  // namespace detail
}  // namespace bp
