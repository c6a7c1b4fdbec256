/*
 * Turns calls on collider handles into changes of the collider's record and of the Bullet world.
 * Each call looks the handle up afresh; if the collider is gone, getters return a default and
 * setters do nothing. Names, owner and material are simply stored, while size, pose and enabled
 * state must also reach Bullet. For a solid collider on a body that means rebuildBody, as the
 * body's shape and mass depend on it; otherwise the collider's own collision object is updated.
 * Those setters return early when nothing changes, which spares a costly rebuild.
 */
#include "engine/physics/collider.h"

#include "engine/physics/detail/world_impl.h"

#include <algorithm>

namespace bp::phys {

using detail::Access;
using detail::bt;
using detail::gl;
using detail::lookupCollider;

namespace {
// name() and tag() return references, so a dead handle needs a string that outlives the call.
const std::string kNoString;

// After a change of size or place: a body re-derives its shape and mass, a standalone
// collider is re-boxed and its cached pairs are dropped.
void reshape(detail::ColliderRec& c) {
    // Expects the new shape in c.shape already and the old one still alive, since Bullet may use
    // the old one until this returns.
    detail::Impl& w = *c.world;
    if (c.solidOnBody()) {
        w.rebuildBody(*c.body);
        return;
    }
    c.object->setCollisionShape(c.shape.get());
    w.syncObject(c);
    if (c.inWorld)
        w.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(c.object->getBroadphaseHandle(), &w.dispatcher);
}
}  // namespace

bool Collider::valid() const { return lookupCollider(h_) != nullptr; }

bool Collider::triggerHeard() const {
    auto* c = lookupCollider(h_);
    return c && c->heard;
}

void Collider::setTriggerHeard(bool on) {
    auto* c = lookupCollider(h_);
    if (!c || c->heard == on) return;
    c->heard = on;
    if (c->body) c->body->refreshHeard();
}

std::uint64_t Collider::id() const {
    auto* c = lookupCollider(h_);
    return c ? c->serial : 0;
}

Body Collider::body() const {
    auto* c = lookupCollider(h_);
    return c ? Access::body(c->body) : Body();
}

Shape Collider::shape() const {
    auto* c = lookupCollider(h_);
    return c ? c->desc.shape : Shape::Box;
}

bool Collider::isTrigger() const {
    auto* c = lookupCollider(h_);
    return c && c->desc.isTrigger;
}

std::uint64_t Collider::owner() const {
    auto* c = lookupCollider(h_);
    return c ? c->desc.owner : 0;
}
void Collider::setOwner(std::uint64_t owner) {
    if (auto* c = lookupCollider(h_)) c->desc.owner = owner;
}

const std::string& Collider::name() const {
    auto* c = lookupCollider(h_);
    return c ? c->desc.name : kNoString;
}
void Collider::setName(const std::string& name) {
    if (auto* c = lookupCollider(h_)) c->desc.name = name;
}
const std::string& Collider::tag() const {
    auto* c = lookupCollider(h_);
    return c ? c->desc.tag : kNoString;
}
void Collider::setTag(const std::string& tag) {
    if (auto* c = lookupCollider(h_)) c->desc.tag = tag;
}

Material Collider::material() const {
    auto* c = lookupCollider(h_);
    return c ? c->desc.material : Material{};
}
// No rebuild needed: mass is shared out by volume, whatever the material.
void Collider::setMaterial(const Material& m) {
    if (auto* c = lookupCollider(h_)) c->desc.material = m;
}

glm::vec3 Collider::scale() const {
    auto* c = lookupCollider(h_);
    return c ? c->desc.scale : glm::vec3(0.f);
}

// Changes the size only; the position relative to the body is not scaled.
void Collider::setScale(const glm::vec3& s) {
    auto* c = lookupCollider(h_);
    if (!c || c->desc.scale == s) return;
    c->desc.scale = s;
    auto old = std::move(c->shape);  // still in Bullet's hands until the reshape is done
    c->world->makeShape(*c);
    reshape(*c);
}

Pose Collider::pose() const {
    auto* c = lookupCollider(h_);
    return c ? Pose{c->desc.position, c->desc.rotation} : Pose{};
}

void Collider::setPose(const glm::vec3& p, const glm::quat& q) {
    auto* c = lookupCollider(h_);
    // Normalised before comparing, so (2, 0, 0, 0) counts as the identity and causes no rebuild if
    // that is already set.
    const glm::quat r = glm::normalize(q);
    if (!c || (c->desc.position == p && c->desc.rotation == r)) return;
    c->desc.position = p;
    c->desc.rotation = r;
    // Moving a solid collider shifts the body's centre of mass and inertia; anything else only has
    // its own object to move.
    if (c->solidOnBody()) c->world->rebuildBody(*c->body);
    else c->world->syncObject(*c);
}

Pose Collider::worldPose() const {
    auto* c = lookupCollider(h_);
    if (!c) return {};
    const btTransform local(bt(c->desc.rotation), bt(c->desc.position));
    // Worked out from the body's current pivot, so it also holds for a collider that is merely a
    // child of the body's shape.
    return gl(c->body ? c->body->pivot() * local : local);
}

int Collider::layer() const {
    auto* c = lookupCollider(h_);
    return c ? c->desc.layer : 0;
}

void Collider::setLayer(int layer) {
    auto* c = lookupCollider(h_);
    // Clamped before the comparison: 40 becomes 31, and is no change if the layer is 31 already.
    layer = std::clamp(layer, 0, 31);
    if (!c || c->desc.layer == layer) return;
    c->desc.layer = layer;
    if (c->inWorld) {
        // Taking the object out drops its cached pairs, so they are formed again under the new
        // layer.
        c->world->removeObject(*c);
        c->world->addObject(*c);
    }
}

bool Collider::enabled() const {
    auto* c = lookupCollider(h_);
    return c && c->enabled;
}

void Collider::setEnabled(bool on) {
    auto* c = lookupCollider(h_);
    if (!c || c->enabled == on) return;
    // Set before the calls below, because rebuildBody and addObject both read it.
    c->enabled = on;
    if (c->solidOnBody()) {
        c->world->rebuildBody(*c->body);
    } else if (on) {
        // If the body is out of the world the object stays out too; addToWorld brings it in along
        // with the body.
        if (c->body == nullptr || c->body->inWorld) {
            c->world->syncObject(*c);
            c->world->addObject(*c);
        }
    } else {
        c->world->removeObject(*c);
    }
}

}  // namespace bp::phys
