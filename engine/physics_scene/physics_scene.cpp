#include "engine/physics_scene/physics_scene.h"

#include "engine/core/scene.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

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
    if (rb->body_.v) return;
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

// Whether the collider still is what was built, checked every step: no copies of names.
bool unchanged(const Collider& c, const phys::ColliderDesc& b) {
    const Object& o = *c.object();
    const phys::ColliderDesc a = c.describe();
    const PhysicMaterial& m = c.material;
    return a.shape == b.shape && a.halfExtents == b.halfExtents && a.radius == b.radius && a.height == b.height &&
           a.axis == b.axis && c.isTrigger == b.isTrigger && o.lossyScale() == b.scale && o.name() == b.name &&
           o.tag() == b.tag && m.friction == b.material.friction && m.bounciness == b.material.bounciness &&
           m.frictionCombine == b.material.frictionCombine && m.bounceCombine == b.material.bounceCombine;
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
    c->builtPos_.v = o.position();
    c->builtRot_.v = o.rotation();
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
    for (auto* rb : bodies_) makeBody(rb);
    // Colliders: made, moved onto another body, or rebuilt after a change of size or material.
    for (auto* c : colliders_) {
        Object& o = *c->object();
        RigidBody* rb = cachedBodyFor(*c);
        ObjectId want = rb ? rb->object()->id() : 0;
        bool rebuild = !c->handle_.v || want != c->bodyOwner_.v || !unchanged(*c, c->built_.v);
        // Standalone colliders follow their object; those on a body ride with it.
        if (!rebuild && want == 0 && (!near(o.position(), c->builtPos_.v) || !near(o.rotation(), c->builtRot_.v)))
            rebuild = true;
        if (rebuild) buildCollider(c);
    }
    // Joints are made once both bodies exist.
    for (auto* j : joints_) {
        if (j->joint_.v) continue;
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
    for (auto* rb : bodies_) {
        Object& o = *rb->object();
        glm::vec3 p = o.position();
        glm::quat q = o.rotation();
        if (!near(p, rb->writtenPos_.v) || !near(q, rb->writtenRot_.v)) {
            rb->body_.v.setPose(p, q);
            rb->writtenPos_.v = p;
            rb->writtenRot_.v = q;
        }
    }
}

void PhysicsScene::syncOut() {
    // Bodies were made in tree order, so a parent is written before its children.
    for (auto* rb : bodies_) {
        if (!rb->body_.v || rb->body_.v.isKinematic()) continue;
        Object& o = *rb->object();
        o.setPosition(rb->body_.v.position());
        o.setRotation(rb->body_.v.rotation());
    }
    for (auto* rb : bodies_) {
        rb->writtenPos_.v = rb->object()->position();
        rb->writtenRot_.v = rb->object()->rotation();
    }
}

void PhysicsScene::step(double dt) {
    syncIn();
    world_.step(float(dt));
    syncOut();
    dispatch();
}

namespace {
struct Side {
    ObjectId collider = 0;  // the collider's object
    ObjectId body = 0;      // the body's object, when different
    glm::vec3 velocity{0.f};
};
struct Pending {
    phys::ContactPhase phase;
    bool trigger;
    Side a, b;
    std::vector<ContactPoint> points;  // normals from b towards a
};

// The behaviours of `o` that hear about contacts now: live and started.
template <class F>
void eachListener(Object& o, F&& f) {
    for (auto& c : o.components())
        if (c->isBehaviour() && c->isLive()) {
            auto* b = static_cast<Behaviour*>(c.get());
            if (b->started()) f(*b);
        }
}

bool hasListener(Object& o) {
    bool any = false;
    eachListener(o, [&](Behaviour&) { any = true; });
    return any;
}

void deliver(Object* self, const Pending& e, const Side& me, const Side& other, bool flip) {
    if (!self || self->destroyed() || !hasListener(*self)) return;
    Object* otherObj = resolveObject(other.collider);
    if (!otherObj || otherObj->destroyed()) return;
    if (e.trigger) {
        TriggerEvent t{otherObj, otherObj->name(), otherObj->tag()};
        eachListener(*self, [&](Behaviour& b) {
            if (e.phase == phys::ContactPhase::Enter) b.onTriggerEnter(t);
            else if (e.phase == phys::ContactPhase::Exit) b.onTriggerExit(t);
        });
        return;
    }
    Collision c;
    c.other = otherObj;
    c.otherName = otherObj->name();
    c.otherTag = otherObj->tag();
    c.velocity = me.velocity;
    c.otherVelocity = other.velocity;
    c.relativeVelocity = me.velocity - other.velocity;
    c.contacts.reserve(e.points.size());
    for (auto& p : e.points) c.contacts.push_back({p.point, flip ? -p.normal : p.normal});
    eachListener(*self, [&](Behaviour& b) {
        switch (e.phase) {
            case phys::ContactPhase::Enter: b.onCollisionEnter(c); break;
            case phys::ContactPhase::Stay: b.onCollisionStay(c); break;
            case phys::ContactPhase::Exit: b.onCollisionExit(c); break;
        }
    });
}
}  // namespace

void PhysicsScene::dispatch() {
    // Copy first: handlers may deactivate or destroy what the world's event list points into.
    std::vector<Pending> pending;
    pending.reserve(world_.events().size());
    for (const auto& ev : world_.events()) {
        Pending p{ev.phase, ev.trigger, {}, {}, {}};
        auto side = [](const phys::ContactSide& s) {
            Side out;
            out.collider = s.owner;
            out.body = s.body ? s.body.owner() : 0;
            out.velocity = s.velocity;
            return out;
        };
        p.a = side(ev.a);
        p.b = side(ev.b);
        for (auto& pt : ev.points) p.points.push_back({pt.position, pt.normal});
        pending.push_back(std::move(p));
    }
    for (const auto& e : pending) {
        // Each side hears of it on the collider's object and, if the body sits elsewhere, there too.
        for (int s = 0; s < 2; ++s) {
            const Side& me = s == 0 ? e.a : e.b;
            const Side& other = s == 0 ? e.b : e.a;
            deliver(resolveObject(me.collider), e, me, other, s == 1);
            if (me.body && me.body != me.collider) deliver(resolveObject(me.body), e, me, other, s == 1);
        }
    }
}

std::optional<RaycastHit> PhysicsScene::raycast(const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
                                                bool hitTriggers) const {
    auto hit = world_.raycast(origin, dir, maxDistance, 0xffffffffu, hitTriggers);
    if (!hit) return std::nullopt;
    return RaycastHit{resolveObject(hit->owner), hit->point, hit->normal, hit->distance};
}

}  // namespace bp
