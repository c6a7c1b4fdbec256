#include "engine/physics_scene/physics_scene.h"

#include "engine/core/scene.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace bp {

namespace {
template <class T>
void eraseFrom(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
template <class T>
void addOnce(std::vector<T*>& v, T* x) {
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}

// What we wrote back after a step reads back bit for bit, so anything beyond rounding is a move
// made by game code. Comparing components keeps float noise in a dot product out of it.
bool near(const glm::vec3& a, const glm::vec3& b) {
    return std::abs(a.x - b.x) < 1e-6f && std::abs(a.y - b.y) < 1e-6f && std::abs(a.z - b.z) < 1e-6f;
}
bool near(const glm::quat& a, const glm::quat& b) {
    auto same = [](const glm::quat& p, const glm::quat& q) {
        return std::abs(p.x - q.x) < 1e-6f && std::abs(p.y - q.y) < 1e-6f && std::abs(p.z - q.z) < 1e-6f &&
               std::abs(p.w - q.w) < 1e-6f;
    };
    return same(a, b) || same(a, -b);
}

phys::Material toPhys(const PhysicMaterial& m) {
    return {m.friction, m.bounciness, m.frictionCombine, m.bounceCombine};
}
}  // namespace

PhysicsScene::PhysicsScene(const phys::WorldSettings& settings) : world_(settings) {}

PhysicsScene::~PhysicsScene() {
    // The world goes with us; components still holding handles see them read as nothing.
    for (auto* b : bodies_) b->body_.v = {};
    for (auto* c : colliders_) c->handle_.v = {};
    for (auto* j : joints_) j->joint_.v = {};
}

PhysicsScene* PhysicsScene::of(const Engine& e) { return dynamic_cast<PhysicsScene*>(e.physics); }

PhysicsScene* PhysicsScene::of(const Component& c) {
    Engine* e = c.object() ? c.object()->scene().engine() : nullptr;
    return e ? of(*e) : nullptr;
}

RigidBody* PhysicsScene::bodyFor(const Object& o) const {
    // A collider belongs to the nearest live rigid body at or above its object.
    for (const Object* x = &o; x; x = x->parent())
        if (auto* rb = x->get<RigidBody>(); rb && rb->isLive() && rb->body_.v) return rb;
    return nullptr;
}

void PhysicsScene::addBody(RigidBody* rb) {
    // Made lazily: the scene author (or game code) sets fields right after adding the component.
    addOnce(bodies_, rb);
    ++bodiesEpoch_;
}

RigidBody* PhysicsScene::cachedBodyFor(Collider& c) {
    // Which body a collider rides on changes only when bodies come and go or parents change.
    const uint64_t epoch = bodiesEpoch_ * 0x9E3779B97F4A7C15ull ^ Object::hierarchyEpoch();
    if (c.cachedEpoch_.v != epoch) {
        c.cachedBody_.v = bodyFor(*c.object());
        c.cachedEpoch_.v = epoch;
    }
    return c.cachedBody_.v;
}

void PhysicsScene::makeBody(RigidBody* rb) {
    if (rb->body_.v.held()) return;
    Object& o = *rb->object();
    phys::BodyDesc d;
    d.position = o.position();
    d.rotation = o.rotation();
    d.mass = rb->mass;
    d.linearDrag = rb->drag;
    d.angularDrag = rb->angularDrag;
    d.maxAngularVelocity = rb->maxAngularVelocity;
    d.kinematic = rb->isKinematic;
    d.useGravity = rb->useGravity;
    d.canSleep = rb->canSleep;
    d.continuousCollision = rb->continuous;
    d.freezeRotation = rb->freezeRotation;
    d.linearFactor = rb->linearFactor;
    d.angularFactor = rb->angularFactor;
    d.layer = rb->layer;
    d.owner = o.id();
    rb->body_.v = world_.createBody(d);
    ++bodiesEpoch_;
    rb->writtenPos_.v = d.position;
    rb->writtenRot_.v = d.rotation;
    if (rb->hasCenterOfMass) rb->body_.v.setCenterOfMass(rb->centerOfMass);
}

void PhysicsScene::removeBody(RigidBody* rb) {
    eraseFrom(bodies_, rb);
    if (rb->object()) rb->object()->clearDrawnMatrix();
    ++bodiesEpoch_;
    if (!rb->body_.v) return;
    // Joints and colliders on it die with the body; they are made again where they now belong.
    for (auto* j : joints_)
        if (j->joint_.v && (j->joint_.v.body() == rb->body_.v || j->joint_.v.connectedBody() == rb->body_.v))
            j->joint_.v = {};
    ObjectId owner = rb->object()->id();
    world_.destroy(rb->body_.v);
    rb->body_.v = {};
    for (auto* c : colliders_)
        if (c->bodyOwner_.v == owner) c->handle_.v = {};
}

namespace {
phys::ColliderDesc fullDesc(const Collider& c, const PhysicMaterial& m) {
    const Object& o = *c.object();
    phys::ColliderDesc d = c.describe();
    d.isTrigger = c.isTrigger;
    d.material = toPhys(m);
    d.name = o.name();
    d.tag = o.tag();
    d.owner = o.id();
    d.scale = o.lossyScale();
    d.position = o.position() + o.rotation() * (c.center * o.lossyScale());
    d.rotation = o.rotation();
    return d;
}

// Whether the collider still is what was built, checked every step: no copies, and the name and
// tag by their stamp rather than by their letters.
bool unchanged(const Collider& c, const phys::ColliderDesc& b, uint64_t builtLabel, uint64_t builtScaleStamp) {
    const Object& o = *c.object();
    const PhysicMaterial& m = c.material;
    return c.isTrigger == b.isTrigger && m.friction == b.material.friction && m.bounciness == b.material.bounciness &&
           m.frictionCombine == b.material.frictionCombine && m.bounceCombine == b.material.bounceCombine &&
           o.labelStamp() == builtLabel && c.sameShape(b) &&
           (o.scaleChainStamp() == builtScaleStamp || o.lossyScale() == b.scale);
}
}  // namespace

void PhysicsScene::buildCollider(Collider* c) {
    if (c->handle_.v) world_.destroy(c->handle_.v);
    c->handle_.v = {};
    Object& o = *c->object();
    phys::ColliderDesc d = fullDesc(*c, c->material);
    c->built_.v = d;
    RigidBody* rb = bodyFor(o);
    if (rb) {
        // Pose relative to the body's object, without scale (the scale goes into the shape).
        Object& bo = *rb->object();
        glm::quat inv = glm::inverse(bo.rotation());
        d.position = inv * (d.position - bo.position());
        d.rotation = inv * o.rotation();
        d.layer = rb->layer;
        c->handle_.v = world_.addCollider(d, rb->body_.v);
        c->bodyOwner_.v = bo.id();
    } else {
        c->handle_.v = world_.addCollider(d);
        c->bodyOwner_.v = 0;
    }
    c->builtScale_.v = o.lossyScale();
    c->builtScaleStamp_.v = o.scaleChainStamp();
    c->builtPos_.v = o.position();
    c->builtRot_.v = o.rotation();
    c->builtLabel_.v = o.labelStamp();
    c->seenChain_.v = o.chainStamp();
    heardDirty_ = true;
}

namespace {
bool hearsTriggers(const Object& o) {
    for (auto& c : o.components())
        if (c->isBehaviour() && c->isLive() && static_cast<const Behaviour*>(c.get())->hears(kHookTrigger)) return true;
    return false;
}
}  // namespace

void PhysicsScene::refreshHeard() {
    // Trigger overlaps that no behaviour on either side would hear are left out of the narrow
    // phase (a keeper standing in his goal's trigger all match long). Who listens changes seldom.
    const uint64_t epoch = Scene::behaviourEpoch();
    if (epoch == heardEpoch_ && !heardDirty_) return;
    heardEpoch_ = epoch;
    heardDirty_ = false;
    for (auto* c : colliders_) {
        if (!c->handle_.v) continue;
        const Object& o = *c->object();
        RigidBody* rb = cachedBodyFor(*c);
        const bool heard = hearsTriggers(o) || (rb && rb->object() != &o && hearsTriggers(*rb->object()));
        c->handle_.v.setTriggerHeard(heard);
    }
}

void PhysicsScene::addCollider(Collider* c) {
    addOnce(colliders_, c);
}

void PhysicsScene::removeCollider(Collider* c) {
    eraseFrom(colliders_, c);
    if (c->handle_.v) world_.destroy(c->handle_.v);
    c->handle_.v = {};
}

void PhysicsScene::addJoint(CharacterJoint* j) {
    addOnce(joints_, j);
}

void PhysicsScene::removeJoint(CharacterJoint* j) {
    eraseFrom(joints_, j);
    if (j->joint_.v) world_.destroy(j->joint_.v);
    j->joint_.v = {};
}

void PhysicsScene::syncIn() {
    for (auto* rb : bodies_)
        if (!rb->body_.v.held()) makeBody(rb);
    // Colliders: made, moved onto another body, or rebuilt after a change of size or material.
    for (auto* c : colliders_) {
        Object& o = *c->object();
        RigidBody* rb = cachedBodyFor(*c);
        ObjectId want = rb ? rb->object()->id() : 0;
        // Our handles are emptied when their thing goes (removeBody, removeCollider).
        bool rebuild = !c->handle_.v.held() || want != c->bodyOwner_.v || !unchanged(*c, c->built_.v, c->builtLabel_.v, c->builtScaleStamp_.v);
        // Standalone colliders follow their object; those on a body ride with it. Nothing above
        // a collider touched since it was last seen where it was built: it has not moved.
        if (!rebuild && want == 0) {
            const uint64_t chain = o.chainStamp();
            if (chain != c->seenChain_.v) {
                if (!near(o.position(), c->builtPos_.v) || !near(o.rotation(), c->builtRot_.v)) rebuild = true;
                else c->seenChain_.v = chain;
            }
        }
        if (rebuild) buildCollider(c);
    }
    refreshHeard();
    // Joints are made once both bodies exist.
    for (auto* j : joints_) {
        if (j->joint_.v.held()) continue;
        auto* rb = j->object()->get<RigidBody>();
        Object* other = j->connectedBody.get();
        auto* orb = other ? other->get<RigidBody>() : nullptr;
        if (!rb || !rb->body_.v || (other && (!orb || !orb->body_.v))) continue;
        phys::CharacterJointDesc d;
        d.body = rb->body_.v;
        if (orb) d.connectedBody = orb->body_.v;
        d.anchor = j->anchor * j->object()->lossyScale();
        d.axis = j->axis;
        d.swingAxis = j->swingAxis;
        d.lowTwistLimit = j->lowTwistLimit.limit;
        d.highTwistLimit = j->highTwistLimit.limit;
        d.swing1Limit = j->swing1Limit.limit;
        d.swing2Limit = j->swing2Limit.limit;
        d.enableCollision = j->enableCollision;
        j->joint_.v = world_.createCharacterJoint(d);
    }
    // Objects moved by game code since the last step: teleport (or follow, for kinematic) bodies.
    // An object nobody touched since we wrote it back is where we left it.
    for (auto* rb : bodies_) {
        Object& o = *rb->object();
        const uint64_t chain = o.chainStamp();
        if (chain == rb->writtenChain_.v) continue;
        glm::vec3 p = o.position();
        glm::quat q = o.rotation();
        if (!near(p, rb->writtenPos_.v) || !near(q, rb->writtenRot_.v)) {
            rb->body_.v.setPose(p, q);
            rb->writtenPos_.v = p;
            rb->writtenRot_.v = q;
        }
        rb->writtenChain_.v = chain;
    }
}

void PhysicsScene::syncOut() {
    // Bodies were made in tree order, so a parent is written before its children.
    for (auto* rb : bodies_) {
        const std::optional<phys::Pose> p = rb->body_.v.dynamicPose();
        if (!p) continue;
        Object& o = *rb->object();
        o.setPosition(p->position);
        o.setRotation(p->rotation);
    }
    for (auto* rb : bodies_) {
        Object& o = *rb->object();
        rb->writtenPos_.v = o.position();
        rb->writtenRot_.v = o.rotation();
        rb->writtenChain_.v = o.chainStamp();
    }
}

void PhysicsScene::step(double dt) {
    syncIn();
    world_.step(float(dt));
    syncOut();
    dispatch();
}

void PhysicsScene::beforeDraw(double stepFraction) {
    const float alpha = float(stepFraction);
    for (auto* rb : bodies_) {
        Object& o = *rb->object();
        const phys::Body& b = rb->body_.v;
        // Moved by game code since the step (or not moved by the physics at all): drawn where it is.
        if (rb->isKinematic || !b || o.chainStamp() != rb->writtenChain_.v) {
            o.clearDrawnMatrix();
            continue;
        }
        const phys::Pose now = b.pose();
        const phys::Pose drawn = b.interpolatedPose(alpha);
        // The rigid move from where the body is to where it is drawn, put before the object's own
        // matrix so that its scale and everything under it come along.
        const glm::mat4 to = glm::translate(glm::mat4(1.f), drawn.position) * glm::mat4_cast(drawn.rotation);
        const glm::mat4 from = glm::translate(glm::mat4(1.f), now.position) * glm::mat4_cast(now.rotation);
        o.setDrawnMatrix(to * glm::inverse(from) * o.worldMatrix());
    }
}

namespace {

// The behaviours of `o` that hear about this kind of event now: live, started, with a body for it.
template <class F>
void eachListener(Object& o, uint16_t hook, F&& f) {
    for (auto& c : o.components())
        if (c->isBehaviour() && c->isLive()) {
            auto* b = static_cast<Behaviour*>(c.get());
            if (b->started() && b->hears(hook)) f(*b);
        }
}

bool hasListener(Object& o, uint16_t hook) {
    bool any = false;
    eachListener(o, hook, [&](Behaviour&) { any = true; });
    return any;
}

uint16_t hookOf(const PhysicsScene::Pending& e) {
    if (e.trigger)
        return e.phase == phys::ContactPhase::Enter ? kHookTriggerEnter
               : e.phase == phys::ContactPhase::Exit ? kHookTriggerExit
                                                      : 0;  // a trigger has no "stay" hook
    return e.phase == phys::ContactPhase::Enter  ? kHookCollisionEnter
           : e.phase == phys::ContactPhase::Stay ? kHookCollisionStay
                                                 : kHookCollisionExit;
}

}  // namespace

void PhysicsScene::deliver(Object* self, const Pending& e, const Side& me, const Side& other, bool flip) {
    const uint16_t hook = hookOf(e);
    if (!hook || !self || self->destroyed() || !hasListener(*self, hook)) return;
    Object* otherObj = resolveObject(other.collider);
    if (!otherObj || otherObj->destroyed()) return;
    // One event object, refilled for every delivery: its strings and points keep their room, so
    // a step's contacts allocate nothing once the match is under way.
    if (e.trigger) {
        TriggerEvent& t = triggerScratch_;
        t.other = otherObj;
        t.otherName = otherObj->name();
        t.otherTag = otherObj->tag();
        eachListener(*self, hook, [&](Behaviour& b) {
            if (e.phase == phys::ContactPhase::Enter) b.onTriggerEnter(t);
            else b.onTriggerExit(t);
        });
        return;
    }
    Collision& c = collisionScratch_;
    c.other = otherObj;
    c.otherName = otherObj->name();
    c.otherTag = otherObj->tag();
    c.velocity = me.velocity;
    c.otherVelocity = other.velocity;
    c.relativeVelocity = me.velocity - other.velocity;
    c.contacts.clear();
    for (uint32_t i = 0; i < e.count; ++i) {
        const ContactPoint& p = pendingPoints_[e.first + i];
        c.contacts.push_back({p.point, flip ? -p.normal : p.normal});
    }
    eachListener(*self, hook, [&](Behaviour& b) {
        switch (e.phase) {
            case phys::ContactPhase::Enter: b.onCollisionEnter(c); break;
            case phys::ContactPhase::Stay: b.onCollisionStay(c); break;
            case phys::ContactPhase::Exit: b.onCollisionExit(c); break;
        }
    });
}

void PhysicsScene::dispatch() {
    if (dispatching_) return;  // a handler that steps the world gets its events in its own step
    dispatching_ = true;
    // Copy first: handlers may deactivate or destroy what the world's event list points into.
    pending_.clear();
    pendingPoints_.clear();
    for (const auto& ev : world_.events()) {
        auto side = [](const phys::ContactSide& s) {
            Side out;
            out.collider = s.owner;
            out.body = s.bodyOwner;
            out.velocity = s.velocity;
            return out;
        };
        Pending p{ev.phase, ev.trigger, side(ev.a), side(ev.b), uint32_t(pendingPoints_.size()), uint32_t(ev.points.size())};
        for (auto& pt : ev.points) pendingPoints_.push_back({pt.position, pt.normal});
        pending_.push_back(p);
    }
    for (const auto& e : pending_) {
        // Each side hears of it on the collider's object and, if the body sits elsewhere, there too.
        for (int s = 0; s < 2; ++s) {
            const Side& me = s == 0 ? e.a : e.b;
            const Side& other = s == 0 ? e.b : e.a;
            deliver(resolveObject(me.collider), e, me, other, s == 1);
            if (me.body && me.body != me.collider) deliver(resolveObject(me.body), e, me, other, s == 1);
        }
    }
    dispatching_ = false;
}

std::optional<RaycastHit> PhysicsScene::raycast(const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
                                                bool hitTriggers) const {
    auto hit = world_.raycast(origin, dir, maxDistance, 0xffffffffu, hitTriggers);
    if (!hit) return std::nullopt;
    return RaycastHit{resolveObject(hit->owner), hit->point, hit->normal, hit->distance};
}

}  // namespace bp
