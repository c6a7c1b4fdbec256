/*
 * Keeps a scene object's place in the tree, its transform and the live state of its components.
 * Local setters store a value and take a fresh number from one global counter; world poses are
 * worked out on demand from the root down and reused while nothing on the parent chain carries a
 * newer number. A change of activation or parent goes down the subtree at once through
 * Scene::setLive, and a new name or tag moves the object in the scene's look-up tables.
 */
#include "engine/core/object.h"

#include "engine/core/scene.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

namespace bp {

namespace {
// Maps an angle into [0, 360): -90 gives 270 and 725 gives 5. The last test is for tiny negatives:
// -0.000001 + 360 rounds to exactly 360 as a float and has to become 0.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.f);
    if (d < 0) d += 360.f;
    if (d >= 360.f) d -= 360.f;
    return d;
}

// Euler angles applied z, then x, then y (the convention the game's angle checks assume).
glm::quat fromEuler(const glm::vec3& deg) {
    glm::vec3 r = glm::radians(deg);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

// The sine of the x angle of m = Ry * Rx * Rz (m[col][row]).
float sineOfX(const glm::mat3& m) { return std::clamp(-m[2][1], -1.f, 1.f); }

glm::vec3 toEuler(const glm::quat& qIn) {
    glm::quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    const float sx = sineOfX(m);
    float x = std::asin(sx);
    float y, z;
    // Both atan2 pairs carry a factor cos x. Within about 0.8 degrees of x = 90 or -90 it is
    // nearly zero, and y and z turn about the same axis, so the other branch gives the whole turn
    // to y and sets z to 0.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}
}  // namespace

Object::Object(Scene& scene, std::string n) : scene_(&scene), id_(detail::newObjectId()), name_(std::move(n)) {
    detail::registerObject(id_, this);
}

Object::~Object() { detail::unregisterObject(id_); }

void Object::setName(std::string n) {
    if (n == name_) return;
    Scene::indexRemove(scene_->byName_, name_, this);
    name_ = std::move(n);
    labelStamp_ = ++g_stamp_;
    Scene::indexAdd(scene_->byName_, name_, this);
}

void Object::setTag(std::string t) {
    if (t == tag_) return;
    Scene::indexRemove(scene_->byTag_, tag_, this);
    tag_ = std::move(t);
    labelStamp_ = ++g_stamp_;
    Scene::indexAdd(scene_->byTag_, tag_, this);
}

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return !destroyed_;
}

void Object::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    refreshLive();
    if (!on) scene_->onDeactivated();
}

void Object::refreshLive() {
    bool act = activeInHierarchy();
    for (auto& c : components_) scene_->setLive(c.get(), act && c->enabled_);
    for (auto* ch : children_) ch->refreshLive();
}

namespace {
uint64_t g_hierarchyEpoch = 1;
}

uint64_t Object::hierarchyEpoch() { return g_hierarchyEpoch; }

void Object::setParent(Object* p, bool keepWorldPose) {
    if (p == parent_) return;
    ++g_hierarchyEpoch;
    // Read the world pose while the old parent is in place; after the switch the same local values
    // mean another pose.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    from.erase(std::remove(from.begin(), from.end(), this), from.end());
    parent_ = p;
    // The new chain may hold only old stamps, so without a fresh one here the cached poses of this
    // object and its subtree would still pass as current.
    touch();
    scaleStamp_ = stamp_;
    (p ? p->children_ : scene_->roots_).push_back(this);
    if (keepWorldPose) {
        setPosition(wp);
        setRotation(wr);
    }
    refreshLive();
    scene_->onDeactivated();
}

// Takes one name per level: "a/b" looks for a among the children, then for b among a's. The first
// match in child order wins, with no going back, and an empty path gives null.
Object* Object::findChild(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (auto* ch : cur->children_)
            if (ch->name_ == part && !ch->destroyed_) {
                next = ch;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Object*>(cur);
}

int Object::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return int(it - list.begin());
}

glm::vec3 Object::localEulerAngles() const { return toEuler(localRot_); }
void Object::setLocalEulerAngles(const glm::vec3& d) {
    localRot_ = fromEuler(d);
    touch();
}

glm::mat4 Object::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.f), localPos_);
    m *= glm::mat4_cast(localRot_);
    return glm::scale(m, localScale_);
}

// cachedAt_ starts at 0 and stamps at 1, so a pose never worked out counts as stale. One cached at
// 40 is spoiled by a parent moved at 41, but not by an unrelated object moved at 42.
bool Object::cacheFresh() const {
    for (const Object* o = this; o; o = o->parent_)
        if (o->stamp_ > cachedAt_) return false;
    return true;
}

// The same products as working the chain out from the root every time, so the numbers are the
// same to the last bit; only the work is kept.
void Object::refreshCache() const {
    if (parent_) {
        if (!parent_->cacheFresh()) parent_->refreshCache();
        worldMatrix_ = parent_->worldMatrix_ * localMatrix();
        worldRot_ = parent_->worldRot_ * localRot_;
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        worldMatrix_ = localMatrix();
        worldRot_ = localRot_;
        worldScale_ = localScale_;
    }
    // The global counter, not this object's own stamp, since the result depends on each ancestor
    // too.
    cachedAt_ = g_stamp_;
}

glm::mat4 Object::worldMatrix() const {
    if (!cacheFresh()) refreshCache();
    return worldMatrix_;
}

glm::vec3 Object::position() const {
    if (!parent_) return localPos_;
    if (!parent_->cacheFresh()) parent_->refreshCache();
    return glm::vec3(parent_->worldMatrix_ * glm::vec4(localPos_, 1.f));
}

glm::quat Object::rotation() const {
    if (!parent_) return localRot_;
    if (!parent_->cacheFresh()) parent_->refreshCache();
    return parent_->worldRot_ * localRot_;
}

glm::vec3 Object::eulerAngles() const { return toEuler(rotation()); }

float Object::eulerAngleX() const {
    // The same steps as toEuler's x, so the same bits.
    return wrapDegrees(glm::degrees(std::asin(sineOfX(glm::mat3_cast(glm::normalize(rotation()))))));
}

glm::vec3 Object::lossyScale() const {
    if (!parent_) return localScale_;
    if (!parent_->cacheFresh()) parent_->refreshCache();
    return parent_->worldScale_ * localScale_;
}

void Object::setPosition(const glm::vec3& w) {
    // With the parent at (10, 0, 0), unrotated and scaled by 2, world (14, 0, 0) becomes local (2,
    // 0, 0).
    localPos_ = parent_ ? glm::vec3(glm::inverse(parent_->worldMatrix()) * glm::vec4(w, 1.f)) : w;
    touch();
}

void Object::setRotation(const glm::quat& w) {
    localRot_ = parent_ ? glm::inverse(parent_->rotation()) * w : w;
    touch();
}

void Object::setEulerAngles(const glm::vec3& d) { setRotation(fromEuler(d)); }

void Object::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    components_.push_back(std::move(c));
    // Remembered answers include "not found", which the new component may have made wrong.
    found_.clear();
    scene_->registerComponent(raw);
}

Object* ObjectRef::get() const {
    // Teardown sets destroyed_ before the memory goes, so the handle reads as null even while the
    // id is still in the table.
    Object* o = resolveObject(id_);
    return o && !o->destroyed() ? o : nullptr;
}

}  // namespace bp
