/*
 * Owns the objects of one scene and drives the behaviours on them. Objects are held in byId_, hang
 * in a tree from roots_, and are found through name and tag indexes. A behaviour normally gets
 * created(), then onEnable(), then start(), and joins the update passes only once started.
 * destroy() merely queues an object; flushDestroyed() removes it later. Slots in behaviours_ are
 * nulled on removal and compacted only in the flush, so positions hold while a pass walks them.
 */
#include "engine/core/scene.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"

#include <algorithm>

namespace bp {

Scene::Scene(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Scene::~Scene() {
    // Tear down leaves first so no component outlives the object it sits on.
    std::vector<Object*> all;
    for (auto* r : roots_) forEachIn(r, all);
    // All hooks run before the first component is freed, so onDestroy() can still reach components
    // of other objects. With A holding B holding C the order is C, B, A. destroyed_ is set first,
    // so handles to an object already read as nothing in its own hooks.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Object* o = *it;
        o->destroyed_ = true;
        for (auto& c : o->components_) {
            if (c->live_) {
                c->live_ = false;
                c->onDisable();
            }
            c->onDestroy();
            if (c->isBehaviour() && engine_) engine_->routines().stopAll(static_cast<Behaviour*>(c.get()));
        }
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        (*it)->components_.clear();
        (*it)->found_.clear();
    }
    byId_.clear();
}

void Scene::forEachIn(Object* o, std::vector<Object*>& out) {
    out.push_back(o);
    for (auto* c : o->children_) forEachIn(c, out);
}

void Scene::indexAdd(Index& idx, const std::string& key, Object* o) { idx[key].push_back(o); }

void Scene::indexRemove(Index& idx, const std::string& key, Object* o) {
    auto it = idx.find(key);
    if (it == idx.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), o), v.end());
    if (v.empty()) idx.erase(it);
}

Object& Scene::create(std::string name, Object* parent) {
    auto up = std::make_unique<Object>(*this, std::move(name));
    Object* o = up.get();
    byId_.emplace(o->id(), std::move(up));
    indexAdd(byName_, o->name_, o);
    indexAdd(byTag_, o->tag_, o);
    o->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(o);
    return *o;
}

// Hooks worked out for a type other than the behaviour's own (a subclass of a BehaviourOf<T>)
// would miss the subclass's overrides: such a behaviour hears everything.
void Scene::checkHooks(Behaviour* b) {
    if (!b->hooksOf_ || *b->hooksOf_ != typeid(*b)) b->hooks_ = kHookAll;
}

Object& Scene::cloneTree(const Object& src, Object* parent, std::vector<Behaviour*>& made) {
    Object& o = create(src.name_, parent);
    o.setTag(src.tag_);
    // Fields are written directly so that no hook fires on a half-built tree; the one touch()
    // below stands in for the setters.
    o.active_ = src.active_;
    o.localPos_ = src.localPos_;
    o.localRot_ = src.localRot_;
    o.localScale_ = src.localScale_;
    o.touch();
    o.scaleStamp_ = o.stamp_;
    for (auto& c : src.components_) {
        auto copy = c->clone();
        // A copy-constructed component also brings along live_ and the pointer to the template's
        // object, so both are reset; enabled_ is kept.
        copy->live_ = false;
        Component* raw = copy.get();
        raw->object_ = &o;
        o.components_.push_back(std::move(copy));
        o.found_.clear();
        if (raw->isBehaviour()) {
            auto* b = static_cast<Behaviour*>(raw);
            checkHooks(b);
            // The copy has to go through created() and start() itself, even if the template
            // already did.
            b->started_ = false;
            b->createdCalled_ = false;
            b->order_ = nextOrder_++;
            behaviours_.push_back(b);
            ++behavioursVersion_;
            made.push_back(b);
        }
    }
    for (auto* ch : src.children_)
        if (!ch->destroyed_) cloneTree(*ch, &o, made);
    return o;
}

Object& Scene::instantiate(const Object& templ, const glm::vec3& position, const glm::quat& rotation,
                           std::string newName, Object* parent) {
    std::vector<Behaviour*> made;
    Object& o = cloneTree(templ, parent, made);
    if (!newName.empty()) o.setName(std::move(newName));
    // The pose is in world space and set before created(), so the hooks see the final place. The
    // whole copied tree exists by then, and refreshLive() brings onEnable() only after the
    // created() calls.
    o.setPosition(position);
    o.setRotation(rotation);
    for (auto* b : made) {
        b->createdCalled_ = true;
        b->created();
    }
    o.refreshLive();
    return o;
}

// The copy becomes a root at the template's world pose. It takes the template's local scale, so a
// scale from the template's parent is not carried over.
Object& Scene::instantiate(const Object& templ, std::string newName) {
    return instantiate(templ, templ.position(), templ.rotation(), std::move(newName), nullptr);
}

void Scene::registerComponent(Component* c) {
    if (c->isBehaviour()) {
        auto* b = static_cast<Behaviour*>(c);
        checkHooks(b);
        b->order_ = nextOrder_++;
        behaviours_.push_back(b);
        ++behavioursVersion_;
        // In an awake scene created(), and onEnable() if the component goes live, run before
        // add<T>() returns, so fields set on the returned reference come too late for them. While
        // the scene is being built, both wait for awake().
        if (awake_) {
            b->createdCalled_ = true;
            b->created();
        }
    }
    setLive(c, c->object_->activeInHierarchy() && c->enabled_);
}

void Scene::setLive(Component* c, bool live) {
    if (c->live_ == live) return;
    // Before the scene is awake nothing is live yet; awake() switches everything on at once.
    if (live && !awake_) return;
    c->live_ = live;
    if (c->isBehaviour()) {
        ++g_behaviourEpoch_;
        if (live) mayStart_ = true;
    }
    if (live) {
        c->onEnable();
    } else {
        c->onDisable();  // disabling alone keeps routines; deactivation ends them (onDeactivated)
    }
}

void Scene::onDeactivated() {
    if (engine_) engine_->routines().stopInactive();
}

void Scene::awake() {
    if (awake_) return;
    // Set first, since setLive() switches nothing on until then. A second awake() does nothing, so
    // a builder may call it before the engine does.
    awake_ = true;
    // created() in creation order, then everything active goes live.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b && !b->createdCalled_) {
            b->createdCalled_ = true;
            b->created();
        }
    }
    std::vector<Object*> all;
    for (auto* r : std::vector<Object*>(roots_)) forEachIn(r, all);
    for (auto* o : all)
        for (auto& c : o->components_) setLive(c.get(), o->activeInHierarchy() && c->enabled_);
}

void Scene::destroy(Object* o) {
    if (!o || o->destroyed_) return;
    // The id is kept, not the pointer: if the object is queued twice, or goes along with its
    // parent, the later look-up finds nothing. Until the flush it stays active and can still be
    // found.
    toDestroy_.push_back(o->id());
}

// Parents get their hooks before their children here, and the memory goes in the opposite order
// once the whole subtree has had its hooks. o must not be null.
void Scene::destroyNow(Object* o) {
    if (o->destroyed_) return;
    std::vector<Object*> sub;
    forEachIn(o, sub);
    for (auto* x : sub) {
        for (auto& c : x->components_) {
            setLive(c.get(), false);
            c->onDestroy();
            if (c->isBehaviour()) {
                auto* b = static_cast<Behaviour*>(c.get());
                if (engine_) engine_->routines().stopAll(b);
                // The slot is nulled, not erased, because a pass under way may be using positions
                // in this vector.
                std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
            }
        }
        x->destroyed_ = true;
    }
    auto& list = o->parent_ ? o->parent_->children_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), o), list.end());
    for (auto it = sub.rbegin(); it != sub.rend(); ++it) {
        Object* x = *it;
        indexRemove(byName_, x->name_, x);
        indexRemove(byTag_, x->tag_, x);
        x->components_.clear();
        x->found_.clear();
        byId_.erase(x->id());
    }
}

void Scene::flushDestroyed() {
    // onDestroy() may queue more objects, so batches are taken until none is left.
    while (!toDestroy_.empty()) {
        auto batch = std::move(toDestroy_);
        toDestroy_.clear();
        for (ObjectId id : batch)
            if (Object* o = resolve(id)) destroyNow(o);
    }
    const auto gone = std::remove(behaviours_.begin(), behaviours_.end(), nullptr);
    if (gone != behaviours_.end()) {
        behaviours_.erase(gone, behaviours_.end());
        ++behavioursVersion_;
    }
}

bool Scene::treeBefore(const Object* a, const Object* b) const {
    // Compare the chains of sibling indexes from the roots down.
    auto chain = [](const Object* o) {
        std::vector<int> c;
        for (; o; o = o->parent_) c.push_back(o->siblingIndex());
        std::reverse(c.begin(), c.end());
        return c;
    };
    // Vectors compare element by element: [0, 2] comes before [1], and a parent [0] before its
    // child [0, 2].
    return chain(a) < chain(b);
}

Object* Scene::firstActive(const Index& idx, std::string_view key) const {
    auto it = idx.find(key);
    if (it == idx.end()) return nullptr;
    Object* best = nullptr;
    for (auto* o : it->second) {
        if (!o->activeInHierarchy()) continue;
        // The index lists objects in order of insertion, so the winner is picked by tree position;
        // a single match costs no comparison.
        if (!best || treeBefore(o, best)) best = o;
    }
    return best;
}

Object* Scene::find(std::string_view name) const { return firstActive(byName_, name); }

Object* Scene::findWithTag(std::string_view tag) const { return firstActive(byTag_, tag); }

std::vector<Object*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (auto* o : it->second)
        if (o->activeInHierarchy()) out.push_back(o);
    std::sort(out.begin(), out.end(), [this](Object* a, Object* b) { return treeBefore(a, b); });
    return out;
}

Object* Scene::findAny(std::string_view name) const {
    auto it = byName_.find(name);
    if (it == byName_.end() || it->second.empty()) return nullptr;
    Object* best = nullptr;
    for (auto* o : it->second)
        if (!best || treeBefore(o, best)) best = o;
    return best;
}

Object* Scene::resolve(ObjectId id) const {
    auto it = byId_.find(id);
    return it == byId_.end() || it->second->destroyed_ ? nullptr : it->second.get();
}

void Scene::forEach(const std::function<void(Object&)>& fn, bool activeOnly) const {
    std::vector<Object*> all;
    for (auto* r : roots_) forEachIn(r, all);
    for (auto* o : all)
        if (!activeOnly || o->activeInHierarchy()) fn(*o);
}

void Scene::runStarts() {
    // The flag is cleared before the walk, so a start() that makes an earlier behaviour live
    // raises it again for the next call. Live newcomers at the end of the list are still reached
    // in this one.
    if (!awake_ || !mayStart_) return;
    // Nothing went live since the last pass: nothing can be waiting for its start.
    mayStart_ = false;
    // start() runs once, before the first update, for live behaviours, in creation order.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b && !b->started_ && b->live_) {
            b->started_ = true;
            b->start();
        }
    }
}

// If only the first and fourth of five behaviours have the hook, list.at is {0, 3}. A rebuild
// waits until no pass is running, since an outer pass may be reading the same list.
template <class F>
void Scene::dispatch(uint16_t hook, HookList& list, F&& f) {
    // Only the few behaviours that have the hook at all are walked: which those are changes only
    // when behaviours come or go. Positions in behaviours_ hold until it is compacted, which never
    // happens during a pass; a pass inside a pass of the same hook walks the whole list.
    if (list.version != behavioursVersion_ && dispatchDepth_ == 0) {
        list.at.clear();
        for (size_t i = 0; i < behaviours_.size(); ++i)
            if (behaviours_[i] && behaviours_[i]->hears(hook)) list.at.push_back(uint32_t(i));
        list.version = behavioursVersion_;
    }
    ++dispatchDepth_;
    if (list.version == behavioursVersion_) {
        // Behaviours made during the pass are not in the list: they wait for the next one.
        for (size_t k = 0; k < list.at.size(); ++k) {
            Behaviour* b = behaviours_[list.at[k]];
            // A behaviour destroyed earlier in the pass has left a null, and one that went live
            // after the last runStarts() has not started yet; both are skipped.
            if (b && b->live_ && b->started_) f(*b);
        }
    } else {
        const size_t n = behaviours_.size();
        for (size_t i = 0; i < n && i < behaviours_.size(); ++i) {
            Behaviour* b = behaviours_[i];
            if (b && b->live_ && b->started_ && b->hears(hook)) f(*b);
        }
    }
    --dispatchDepth_;
}

void Scene::runFixedUpdate() {
    dispatch(kHookFixedUpdate, hookLists_[0], [](Behaviour& b) { b.fixedUpdate(); });
}
void Scene::runUpdate() {
    dispatch(kHookUpdate, hookLists_[1], [](Behaviour& b) { b.update(); });
}
void Scene::runLateUpdate() {
    dispatch(kHookLateUpdate, hookLists_[2], [](Behaviour& b) { b.lateUpdate(); });
}

// Component helpers that need the scene.
Scene& Component::scene() const { return object_->scene(); }
// object_ is null until the component is attached, so this cannot be used in a component's
// constructor; created() is the earliest hook for it.
Engine& Component::engine() const { return *object_->scene().engine(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before attachment only the flag changes; registerComponent() reads it later.
    if (object_) object_->scene().setLive(this, on && object_->activeInHierarchy());
}

}  // namespace bp
