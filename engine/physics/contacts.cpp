// Contact and trigger events: the colliders touching after a step are read from Bullet's
// manifolds once, grouped per pair, and compared with the pairs of the step before.
#include "engine/physics/detail/world_impl.h"

#include <algorithm>

namespace bp::phys::detail {

namespace {

// A solid contact counts from this close; a trigger needs a real overlap.
constexpr float kTouchSlop = 0.01f;

bool involvesDynamicBody(const ColliderRec& a, const ColliderRec& b) {
    return (a.body && a.body->dynamic()) || (b.body && b.body->dynamic());
}

}  // namespace

namespace {
// A trigger, or a body carrying one (a body's trigger has an object of its own, so a body's
// object is never one): what isTriggerObject says, and whether anybody hears its overlaps.
bool heardObject(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyObject) return static_cast<const BodyRec*>(o->getUserPointer())->heard;
    if (o->getUserIndex() == kColliderObject) return static_cast<const ColliderRec*>(o->getUserPointer())->heard;
    return true;
}
}  // namespace

void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if ((isTriggerObject(o0) || isTriggerObject(o1)) && !heardObject(o0) && !heardObject(o1)) {
        // Its points from when it was heard would read as a live overlap: they go with it.
        if (pair.m_algorithm) {
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool onContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
    const auto* c0 = static_cast<const ColliderRec*>(w0->getCollisionShape()->getUserPointer());
    const auto* c1 = static_cast<const ColliderRec*>(w1->getCollisionShape()->getUserPointer());
    if (c0 && c1) {
        cp.m_combinedFriction = combinedFriction(c0->desc.material, c1->desc.material);
        cp.m_combinedRestitution = combinedBounciness(c0->desc.material, c1->desc.material);
        cp.m_combinedRollingFriction = 0.f;
        cp.m_combinedSpinningFriction = 0.f;
    }
    return false;
}

void addTouch(std::vector<RawTouch>& raw, ColliderRec* c0, ColliderRec* c1, const btVector3& position,
              const btVector3& normalFrom1To0, float separation) {
    RawTouch t;
    const bool inOrder = c0->serial < c1->serial;
    t.a = inOrder ? c0 : c1;
    t.b = inOrder ? c1 : c0;
    t.key = {t.a->serial, t.b->serial};
    t.point.position = gl(position);
    t.point.normal = gl(inOrder ? normalFrom1To0 : -normalFrom1To0);
    t.point.separation = separation;
    t.seq = static_cast<std::uint32_t>(raw.size());
    raw.push_back(t);
}

void Impl::collectEvents() {
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            ColliderRec* c0 = colliderAt(m->getBody0(), p.m_index0);
            ColliderRec* c1 = colliderAt(m->getBody1(), p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool trigger = c0->desc.isTrigger || c1->desc.isTrigger;
            if (p.getDistance() > (trigger ? 0.f : kTouchSlop)) continue;
            // Kinematic and static things resting on each other are not news.
            if (!trigger && !involvesDynamicBody(*c0, *c1)) continue;
            addTouch(raw, c0, c1, (p.m_positionWorldOnA + p.m_positionWorldOnB) * 0.5f, p.m_normalWorldOnB,
                     p.getDistance());
        }
    }
    // The order found, within a pair, decides nothing but is kept; a plain sort with the order as
    // the tie-break needs no buffer of its own every step, as a stable sort does.
    std::sort(raw.begin(), raw.end(),
              [](const RawTouch& x, const RawTouch& y) { return x.key < y.key || (x.key == y.key && x.seq < y.seq); });

    pairs.clear();
    points.clear();
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t end = i;
        PairState s;
        s.key = raw[i].key;
        s.a = handleOf(*raw[i].a);
        s.b = handleOf(*raw[i].b);
        s.trigger = raw[i].a->desc.isTrigger || raw[i].b->desc.isTrigger;
        s.first = static_cast<std::uint32_t>(points.size());
        for (; end < raw.size() && raw[end].key == s.key; ++end) points.push_back(raw[end].point);
        s.count = static_cast<std::uint32_t>(end - i);
        pairs.push_back(s);
        i = end;
    }

    auto side = [this](const Handle& h) {
        ContactSide s;
        ColliderRec* c = collider(h);
        s.collider = Access::collider(c);
        s.body = Access::body(c->body);
        s.owner = c->desc.owner;
        s.tag = c->desc.tag;
        s.name = c->desc.name;
        s.isTrigger = c->desc.isTrigger;
        if (c->body) {
            s.velocity = gl(c->body->rb->getLinearVelocity());
            s.bodyOwner = c->body->owner;
        }
        return s;
    };
    auto emit = [&](const PairState& p, ContactPhase phase) {
        ContactEvent e;
        e.phase = phase;
        e.trigger = p.trigger;
        e.a = side(p.a);
        e.b = side(p.b);
        if (phase != ContactPhase::Exit) e.points = {points.data() + p.first, p.count};
        events.push_back(e);
    };
    // A pair whose collider is gone, or out of the simulation, ends without a word.
    auto stillThere = [this](const Handle& h) {
        const ColliderRec* c = collider(h);
        return c && c->enabled && (c->body == nullptr || c->body->inWorld);
    };

    events.clear();
    std::size_t i = 0, j = 0;
    while (i < pairs.size() || j < prevPairs.size()) {
        if (j == prevPairs.size() || (i < pairs.size() && pairs[i].key < prevPairs[j].key)) {
            emit(pairs[i++], ContactPhase::Enter);
        } else if (i == pairs.size() || prevPairs[j].key < pairs[i].key) {
            const PairState& p = prevPairs[j++];
            if (stillThere(p.a) && stillThere(p.b)) emit(p, ContactPhase::Exit);
        } else {
            emit(pairs[i++], ContactPhase::Stay);
            ++j;
        }
    }
    std::swap(prevPairs, pairs);
}

}  // namespace bp::phys::detail
