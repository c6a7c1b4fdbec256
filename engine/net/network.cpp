/*
 * Ties one HTTP client and one reachability checker to an engine's frame loop. Attaching enters
 * the object in a mutex-guarded map keyed by engine and adds an end-of-frame callback, which waits
 * out the frame if pacing is on, polls the client and then steps the checker.
 */
#include "engine/net/network.h"

#include "engine/core/engine.h"

#include <chrono>
#include <mutex>

namespace bp::net {

namespace {
std::mutex g_mutex;
std::map<const Engine*, Network*>& attached() {
    static std::map<const Engine*, Network*> m;
    return m;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string healthUrlOf(const std::string& base) {
    return base.empty() ? std::string() : base + "/health";
}
}  // namespace

Network::Network(Engine& engine, NetworkOptions options)
    : engine_(&engine),
      options_(std::move(options)),
      reach_(http_, healthUrlOf(options_.baseUrl), options_.reachability) {}

std::shared_ptr<Network> Network::attach(Engine& engine, NetworkOptions options) {
    std::shared_ptr<Network> n(new Network(engine, std::move(options)));
    {
        std::lock_guard lock(g_mutex);
        attached()[&engine] = n.get();
    }
    // The callback holds a weak pointer, so the returned shared pointer decides the lifetime;
    // after that the callback stays in the engine's list and does nothing.
    std::weak_ptr<Network> weak = n;
    engine.endOfFrame.push_back([weak] {
        if (auto live = weak.lock()) live->endOfFrame();
    });
    return n;
}

Network* Network::of(const Engine& engine) {
    std::lock_guard lock(g_mutex);
    auto it = attached().find(&engine);
    return it == attached().end() ? nullptr : it->second;
}

Network::~Network() {
    std::lock_guard lock(g_mutex);
    auto it = attached().find(engine_);
    // A later attach to the same engine overwrites the entry, and the older object must not erase
    // its successor's.
    if (it != attached().end() && it->second == this) attached().erase(it);
}

void Network::pace() {
    const double now = wallSeconds();
    if (lastFrameEnd_ < 0) {
        lastFrameEnd_ = now;
        return;
    }
    const double until = lastFrameEnd_ + options_.frameSeconds;
    for (double t = now; t < until && http_.inFlight() > 0; t = wallSeconds()) {
        // At least 1 ms: a remainder of 0.4 ms would truncate to 0 and make the loop spin.
        http_.waitForActivity(std::max(1, int((until - t) * 1000.0)));
        http_.poll();
    }
    lastFrameEnd_ = wallSeconds();
}

void Network::endOfFrame() {
    if (options_.paceFrames) pace();
    http_.poll();
    reach_.step(wallSeconds());
}

}  // namespace bp::net
