// The real game scene with its network attached, against the real game server on a loopback port
// (a fresh store each) or against a misbehaving server of the test's own, with taps going through
// the input layer the way a player's do.
#pragma once
#include "tests/frontend/frontend_fixture.h"

#include "engine/net/network.h"
#include "online/api_class.h"
#include "online/global_world_cup.h"
#include "online/online_keys.h"
#include "server/embedded_server.h"
#include "server/wire.h"
#include "tests/online/rogue_server.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <thread>

namespace bp::testing {

// The reference server with a store of its own in a temporary folder.
class TestServer {
public:
    explicit TestServer(int64_t seedPlayers = 60) {
        dir_ = std::filesystem::temp_directory_path() /
               ("bp_online_server_" + std::to_string(::getpid()) + "_" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(dir_);
        start(seedPlayers);
    }
    ~TestServer() {
        server_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Again on the port it had, so a game that knew it finds it back.
    void start(int64_t seedPlayers = 0) {
        server_ = server::EmbeddedServer::start({.database = dir_ / "server.db", .seedPlayers = seedPlayers, .port = port_});
        if (server_) {
            url_ = server_->baseUrl();
            port_ = server_->port();
        }
    }
    void stop() { server_.reset(); }
    const std::string& url() const { return url_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<server::EmbeddedServer> server_;
    std::string url_;
    int port_ = 0;
};

// A blocking GET for the test's own questions to a server (never the game's way).
inline nlohmann::json httpGet(const std::string& url) {
    net::HttpClient c;
    net::Transfer t = c.get(url);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!t.finished() && std::chrono::steady_clock::now() < end) {
        c.poll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return nlohmann::json::parse(t.body(), nullptr, false);
}

class OnlineGame {
public:
    OnlineGame(const std::string& serverUrl, const std::function<void(SettingsStore&)>& preset = launchedBefore,
               bool pacing = true, uint64_t seed = 5)
        : OnlineGame(GameScene::freshDir(), serverUrl, preset, pacing, seed) {
        removeDir_ = true;
    }
    // A launch on a folder of the caller's: a second OnlineGame on it is the next launch.
    OnlineGame(const std::filesystem::path& dir, const std::string& serverUrl,
               const std::function<void(SettingsStore&)>& preset, bool pacing = true, uint64_t seed = 5)
        : dir_(dir) {
        // The scene's status reporter hears the checker from the next frame on.
        g_ = std::make_unique<GameScene>(dir, [&](SettingsStore& st) {
            if (preset) preset(st);
        }, seed);
        // Quick probes, so a test sees a server come and go within a second or so of real time.
        net_ = net::Network::attach(g_->e(), {.baseUrl = serverUrl,
                                              .paceFrames = pacing,
                                              .reachability = {.verifiedInterval = 0.25,
                                                               .retryInterval = 0.1,
                                                               .probeTimeout = 2.0,
                                                               .failuresToDrop = 2}});
    }
    ~OnlineGame() {
        g_.reset();
        net_.reset();
        std::error_code ec;
        if (removeDir_) std::filesystem::remove_all(dir_, ec);
    }

    GameScene& g() { return *g_; }
    SettingsStore& store() { return g_->store(); }
    net::Network& net() { return *net_; }
    ApiClass_* api() { return g_->findAny("Online Root")->get<ApiClass_>(); }
    MainScript* m() { return g_->m; }
    globalWorldCup* cup() { return g_->findAny("globalWorldCup")->get<globalWorldCup>(); }
    std::string status() { return store().getString(keys::netStatus_); }
    int gold() { return store().getInt(keys::currentGold_); }
    std::string text(std::string_view name) {
        Object* o = g_->findAny(name);
        auto* l = o ? o->get<Label>() : nullptr;
        return l ? l->text : "<no label " + std::string(name) + ">";
    }
    int logCount(std::string_view line) const {
        int n = 0;
        for (auto& l : g_->logLines) n += l == line;
        return n;
    }
    int logStarting(std::string_view start) const {
        int n = 0;
        for (auto& l : g_->logLines) n += l.rfind(start, 0) == 0;
        return n;
    }

    // Frames until `done` holds or `seconds` of game time have gone by; a little real time is let
    // through between frames so a loopback server keeps up even without pacing.
    template <class Done>
    bool until(Done done, double seconds = 60) {
        const double end = g_->time() + seconds;
        long spins = 0;
        while (!done()) {
            if (g_->time() > end) return false;
            // A frozen clock (time scale 0) still lets real time and the frames go by.
            if (g_->timeScale() <= 0 && ++spins > long(seconds * 60)) return false;
            g_->frames(1);
            // Unpaced frames leave the server some real time while a request is out (at most a
            // millisecond a frame, less once its answer comes), so a loaded machine does not see
            // game time race past a reply that is on its way.
            if (!net_->options().paceFrames) {
                if (net_->http().inFlight() > 0) net_->http().waitForActivity(1);
                else std::this_thread::sleep_for(std::chrono::microseconds(30));
            }
        }
        return true;
    }
    // Frames with real time between them, for what the game learns from its checker's probes.
    template <class Done>
    bool untilReal(Done done, double wallSeconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            g_->frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void seconds(double s) {
        until([] { return false; }, s);
    }
    bool verified() {
        return untilReal([this] { return status() == "NetVerified"; }, 10);
    }
    bool tap(std::string_view name) { return testing::tap(*g_, name); }
    bool canTap(std::string_view name) { return testing::canTap(*g_, name); }
    // Waits until the button takes a tap, then taps it.
    bool tapWhenReady(std::string_view name, double seconds = 30) {
        return until([&] { return canTap(name); }, seconds) && tap(name);
    }
    void type(std::string_view field, const std::string& t) {
        g_->findAny(field)->get<TextInput>()->text = t;
    }

    // From the main menu through the register screen to the online menu.
    bool registerAs(const std::string& nick) {
        if (!verified() || !tap("onlineButton")) return false;
        if (!until([this] { return g_->alphaOf("RegisterScreen") > 0.99f; }, 20)) return false;
        type("nicknameField", nick);
        if (!tapWhenReady("okButtonGreen", 5)) return false;
        return until([this] { return m()->multiplayerOpenFlag && g_->alphaOf("MultiplayerPanel") > 0.99f; }, 30);
    }
    // The online entry for a registered player: the login screen, then the online menu.
    bool login() {
        if (!verified() || !tap("onlineButton")) return false;
        return until([this] { return m()->multiplayerOpenFlag && g_->alphaOf("MultiplayerPanel") > 0.99f; }, 30);
    }

private:
    std::filesystem::path dir_;
    bool removeDir_ = false;
    std::unique_ptr<GameScene> g_;
    std::shared_ptr<net::Network> net_;
};

// The server's own view of this game's player.
inline nlohmann::json serverInfo(OnlineGame& o, const std::string& url) {
    SettingsStore& st = o.store();
    return httpGet(url + std::string(wire::kGamePath) + "getMyInfo&user_id=" + st.getString(keys::myUserID) +
                   "&phone_id=" + st.getString(keys::phone_id) + "&hash=" + st.getString(keys::currentHash));
}

}  // namespace bp::testing
