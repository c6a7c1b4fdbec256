// The game's network services for one engine: the HTTP client every request goes through, the
// reachability checker of the game server, the server's base address, and a few things that
// outlive a scene load. Attached to the engine, which then polls the client and steps the checker
// at the end of every frame.
#pragma once
#include "engine/net/http_client.h"
#include "engine/net/reachability.h"

#include <map>
#include <memory>
#include <string>

namespace bp {
class Engine;
}

namespace bp::net {

struct NetworkOptions {
    std::string baseUrl;  // scheme and host, no trailing slash; empty: no server
    // Headless runs: while a transfer is in flight a frame lasts at least `frameSeconds` of real
    // time (it ends early once nothing is in flight any more), so time-outs counted in game time
    // mean what they say however fast the machine runs frames.
    bool paceFrames = false;
    double frameSeconds = 1.0 / 60.0;
    ReachabilitySettings reachability;
};

class Network {
public:
    static std::shared_ptr<Network> attach(Engine& engine, NetworkOptions options);
    static Network* of(const Engine& engine);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    HttpClient& http() { return http_; }
    Reachability& reachability() { return reach_; }
    const std::string& baseUrl() const { return options_.baseUrl; }
    NetworkOptions& options() { return options_; }

    // One frame's network work: the pacing wait (when asked for), the poll, the checker's step.
    void endOfFrame();

    // Objects that must survive the game scene being reloaded, by owner name.
    std::map<std::string, std::shared_ptr<void>> keep;

private:
    Network(Engine& engine, NetworkOptions options);
    void pace();

    Engine* engine_;
    NetworkOptions options_;
    HttpClient http_;
    Reachability reach_;
    double lastFrameEnd_ = -1;
};

}  // namespace bp::net
