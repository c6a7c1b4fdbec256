// The scene: owns every object, keeps tree order, answers look-ups, runs behaviour hooks in
// creation order and applies destruction at the end of the frame.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bp {

class Scene {
public:
    explicit Scene(Engine* engine = nullptr, std::string name = "scene");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine* engine() const { return engine_; }

    Object& create(std::string name, Object* parent = nullptr);
    // A deep copy of a template (components included) under a new name; behaviours of the copy
    // are created at once. The copy is active when the template is.
    Object& instantiate(const Object& templ, const glm::vec3& position, const glm::quat& rotation,
                        std::string newName = {}, Object* parent = nullptr);
    Object& instantiate(const Object& templ, std::string newName = {});
    void destroy(Object* o);  // takes effect at the end of the frame
    void flushDestroyed();

    // Look-ups. By name and by tag: active objects only, the first in tree order.
    Object* find(std::string_view name) const;
    Object* findWithTag(std::string_view tag) const;
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    // Any object, active or not, by name (used by the scene author and the contract check).
    Object* findAny(std::string_view name) const;
    Object* resolve(ObjectId id) const;

    const std::vector<Object*>& roots() const { return roots_; }
    void forEach(const std::function<void(Object&)>& fn, bool activeOnly) const;

    // Called by the scene author once the world is built: runs created() on every behaviour.
    void awake();
    bool isAwake() const { return awake_; }

    // Hook dispatch, in creation order, for live behaviours.
    void runStarts();
    void runFixedUpdate();
    void runUpdate();
    void runLateUpdate();

    size_t objectCount() const { return byId_.size(); }
    // Goes up whenever a behaviour anywhere is added or goes live or quiet: lets caches of "who
    // listens here" stay valid between such changes.
    static uint64_t behaviourEpoch() { return g_behaviourEpoch_; }
    // The object and everything below it, in tree order.
    static void forEachIn(Object* o, std::vector<Object*>& out);

private:
    friend class Object;
    friend class Component;
    friend class Behaviour;
    void registerComponent(Component* c);
    static void checkHooks(Behaviour* b);
    void onDeactivated();
    void unregisterComponent(Component* c);
    void setLive(Component* c, bool live);
    // Look-ups by name and tag come every frame with string views; the hash takes them as they are.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view k) const noexcept { return std::hash<std::string_view>{}(k); }
    };
    using Index = std::unordered_map<std::string, std::vector<Object*>, KeyHash, std::equal_to<>>;
    static void indexAdd(Index& idx, const std::string& key, Object* o);
    static void indexRemove(Index& idx, const std::string& key, Object* o);
    Object* firstActive(const Index& idx, std::string_view key) const;
    bool treeBefore(const Object* a, const Object* b) const;
    Object& cloneTree(const Object& src, Object* parent, std::vector<Behaviour*>& made);
    void destroyNow(Object* o);
    struct HookList {
        uint64_t version = ~uint64_t(0);
        std::vector<uint32_t> at;  // positions in behaviours_ of those with the hook
    };
    template <class F>
    void dispatch(uint16_t hook, HookList& list, F&& f);

    static inline uint64_t g_behaviourEpoch_ = 1;
    Engine* engine_;
    std::string name_;
    ObjectId nextId_ = 1;
    uint64_t nextOrder_ = 1;
    bool awake_ = false;
    bool mayStart_ = true;  // a behaviour went live since the last pass of starts
    std::unordered_map<ObjectId, std::unique_ptr<Object>> byId_;
    std::vector<Object*> roots_;
    Index byName_;  // creation order
    Index byTag_;
    std::vector<Behaviour*> behaviours_;  // creation order; nulls compacted after dispatch
    uint64_t behavioursVersion_ = 0;      // goes up when behaviours_ grows or is compacted
    HookList hookLists_[3];               // fixed update, update, late update
    int dispatchDepth_ = 0;
    // Kept by id: destroying one queued object can take others of the queue (its children) with it.
    std::vector<ObjectId> toDestroy_;
};

}  // namespace bp
