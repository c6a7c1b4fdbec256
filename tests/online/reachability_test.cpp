// The reachability checker: it says the game server answers only when its health check does, and
// tells a dead address, a broken exchange and some other service apart. And a routine waiting on
// a transfer through an engine that polls the client at the end of every frame.
#include "engine/core/engine.h"
#include "engine/net/network.h"
#include "engine/net/transfer_wait.h"
#include "tests/online/rogue_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace bp::net {
namespace {

using testing::RogueServer;

// Steps the reachability checker by hand on an invented clock, and lets a real engine drive the
// client in the Network tests. Each round of settle polls the client, steps the checker with now
// and adds 0.01 to it, then sleeps half a millisecond so the loopback server can answer. Intervals
// and time-outs thus run in invented seconds while the bytes travel in real time. now is a
// reference, so repeated calls continue one timeline, and settle runs all its steps even once the
// status has changed.
NetStatus settle(Reachability& r, HttpClient& c, double& now, int steps = 400) {
    for (int i = 0; i < steps; ++i) {
        c.poll();
        r.step(now);
        now += 0.01;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return r.status();
}

TEST(Reachability, VerifiesOnlyTheGameServersHealthAnswer) {
    // The 404 case carries a body that would verify with a 200, so the HTTP status counts as well
    // as the JSON. A cut connection is an Error and not a Mismatch, because no answer came that
    // could be judged.
    struct Case {
        const char* what;
        RogueServer::Reply health;
        NetStatus expected;
    } cases[] = {
        {"the game server", RogueServer::json(R"({"status":1,"players":3,"store":"sqlite"})"), NetStatus::NetVerified},
        {"a page of another service", RogueServer::json("<html>welcome</html>"), NetStatus::Mismatch},
        {"a refusal", RogueServer::json(R"({"status":0})"), NetStatus::Mismatch},
        {"not found", RogueServer::json(R"({"status":1})", 404), NetStatus::Mismatch},
        {"a cut connection", RogueServer::close(), NetStatus::Error},
    };
    for (auto& c : cases) {
        // Fresh objects for each case. They are destroyed in reverse order: the checker before the
        // client it refers to, and the client before the server.
        RogueServer server;
        server.on("/health", c.health);
        HttpClient http;
        Reachability r(http, server.url() + "/health");
        EXPECT_EQ(r.status(), NetStatus::PendingVerification);
        double now = 0;
        EXPECT_EQ(settle(r, http, now), c.expected) << c.what;
    }
}

TEST(Reachability, ADeadAddressIsOfflineAndNoAddressIsOfflineAtOnce) {
    int deadPort;
    {
        // The inner scope closes the listening socket again, which leaves a port number where
        // connections are refused.
        RogueServer gone;
        deadPort = gone.port();
    }
    HttpClient http;
    Reachability dead(http, "http://127.0.0.1:" + std::to_string(deadPort) + "/health");
    double now = 0;
    EXPECT_EQ(settle(dead, http, now), NetStatus::Offline);
    Reachability none(http, "");
    // No step is needed here: with an empty address the constructor already settles the status.
    EXPECT_EQ(none.status(), NetStatus::Offline);
}

TEST(Reachability, OneLostProbeDoesNotDropAVerifiedServerButTwoDo) {
    RogueServer server;
    HttpClient http;
    ReachabilitySettings s;
    // In steps of 0.01 the intervals are 50 steps and the time-out is 30. The number of failures
    // that drops a server stays at its default, which this test needs to be two.
    s.verifiedInterval = 0.5;
    s.retryInterval = 0.5;
    s.probeTimeout = 0.3;
    Reachability r(http, server.url() + "/health", s);
    std::vector<NetStatus> seen;
    r.onChange = [&](NetStatus st) { seen.push_back(st); };
    double now = 0;
    ASSERT_EQ(settle(r, http, now, 100), NetStatus::NetVerified);
    server.on("/health", RogueServer::stall());
    // The next probe stalls past its time-out: still verified.
    const int probes = int(r.probes());
    while (int(r.probes()) < probes + 2) settle(r, http, now, 1);
    EXPECT_EQ(r.status(), NetStatus::NetVerified);
    // The one after that fails too.
    while (r.status() == NetStatus::NetVerified && now < 100) settle(r, http, now, 1);
    EXPECT_EQ(r.status(), NetStatus::Offline);
    server.on("/health", RogueServer::json(R"({"status":1})"));
    while (r.status() != NetStatus::NetVerified && now < 200) settle(r, http, now, 1);
    // The comparison is exact, so the single lost probe must not have reported anything, and
    // neither must the pending state at the start.
    EXPECT_EQ(seen, (std::vector<NetStatus>{NetStatus::NetVerified, NetStatus::Offline, NetStatus::NetVerified}));
}

TEST(Reachability, StatusNames) {
    // The fixture compares the game's stored status with these spellings, so they must stay the
    // same on both sides.
    EXPECT_EQ(statusName(NetStatus::Offline), "Offline");
    EXPECT_EQ(statusName(NetStatus::PendingVerification), "PendingVerification");
    EXPECT_EQ(statusName(NetStatus::Error), "Error");
    EXPECT_EQ(statusName(NetStatus::Mismatch), "Mismatch");
    EXPECT_EQ(statusName(NetStatus::NetVerified), "NetVerified");
}

// A behaviour whose routine waits on a transfer the way the game's requests do.
class Fetcher : public BehaviourOf<Fetcher> {
public:
    std::string got;
    uint64_t doneFrame = 0;
    // The address is taken by value: the coroutine outlives the call's full expression, and a
    // reference to the caller's temporary string would dangle after the first wait.
    Routine fetch(std::string url) {
        Transfer t = Network::of(engine())->http().get(url);
        co_await untilFinished(t);
        got = t.body();
        doneFrame = engine().clock().frameCount();
    }
};

TEST(Network, ARoutineWaitsOnATransferPolledAtTheEndOfEveryFrame) {
    RogueServer server;
    server.on("/x", RogueServer::hold(R"(["x"])"));
    Engine e;
    auto net = Network::attach(e, {.baseUrl = server.url()});
    ASSERT_EQ(Network::of(e), net.get());
    Object& o = e.scene().create("o");
    auto& f = o.add<Fetcher>();
    e.runFrame(1.0 / 60);
    f.startRoutine("fetch", f.fetch(server.url() + "/x"));
    // Time enough for the request to reach the server, so the empty result below shows a routine
    // that is still waiting.
    for (int i = 0; i < 50; ++i) {
        e.runFrame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(f.got.empty());
    server.release();
    for (int i = 0; i < 2000 && f.got.empty(); ++i) {
        e.runFrame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(f.got, R"(["x"])");
    // The engine does not keep the network alive: once this pointer is gone, the lookup gives
    // null.
    net.reset();
    EXPECT_EQ(Network::of(e), nullptr);
    e.runFrame(1.0 / 60);  // the engine's hook outlives the network harmlessly
}

TEST(Network, PacedFramesLastAtLeastAFrameOfRealTimeWhileATransferIsInFlight) {
    RogueServer server;
    server.on("/stall", RogueServer::stall());
    Engine e;
    auto net = Network::attach(e, {.baseUrl = server.url(), .paceFrames = true});
    e.runFrame(1.0 / 60);
    Transfer t = net->http().get(server.url() + "/stall");
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) e.runFrame(1.0 / 60);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Thirty frames at 60 a second take 0.5 s. The bound is 29 frames, about 0.483 s, which leaves
    // one frame of slack.
    EXPECT_GE(wall, 29.0 / 60.0);
    t.release();
    // Nothing in flight: frames run as fast as they can again (the health probe is quick).
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) e.runFrame(1.0 / 60);
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Paced frames would need about 0.5 s, so 0.3 s tells the two modes apart.
    EXPECT_LT(wall, 0.3);
}

}  // namespace
}  // namespace bp::net
