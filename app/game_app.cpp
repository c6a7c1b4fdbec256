#include "app/game_app.h"

#include "app/data_lock.h"
#include "app/store_notice.h"
#include "app/window_replay.h"

#include "engine/audio/recording_backend.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/net/network.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "extras/cpu_level.h"
#include "match/match_runner.h"
#include "match/fresh_match.h"
#include "match/goal_replay.h"
#include "match/replay_file.h"
#include "match/replay_recorder.h"
#include "monetisation/ad_network.h"
#include "monetisation/ad_settings.h"
#include "scenes/scene_contract.h"
#include "scenes/scenes.h"
#include "server/embedded_server.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace bp {

int runWindow(Engine& engine, const AppOptions& opts, const ReplayFile* replay = nullptr);  // app/window_main.cpp

namespace {
std::filesystem::path dataDirOf(const AppOptions& o) {
    return o.dataDir.empty() ? SettingsStore::defaultDataDir() : std::filesystem::path(o.dataDir);
}

// A game scene that lacks what the game looks up would fail somewhere deep in a match; say
// exactly what is missing and stop before anything runs.
void checkSceneOnLoad(int index, Scene& scene) {
    if (index != 1) return;
    auto missing = checkGameSceneContract(scene);
    if (missing.empty()) return;
    std::cerr << "brawlpitch: the game scene is broken:\n";
    for (auto& m : missing) {
        std::cerr << "  " << m << "\n";
        log::line("Scene contract: " + m);
    }
    log::close();
    std::exit(3);
}
}  // namespace

int runGame(const AppOptions& opts) {
    namespace fs = std::filesystem;
    setReplayBuild(versionLine());
    // A replay from another build, or one that is damaged, is refused before anything is opened.
    ReplayFile replay;
    if (!opts.replay.empty()) {
        std::string why;
        if (!readReplayFile(opts.replay, replay, why)) {
            std::cerr << "brawlpitch: " << why << "\n";
            return 2;
        }
    }
    // A bad script is refused before anything is created or opened.
    if (!opts.inputs.empty()) {
        std::vector<ScriptedPress> script;
        std::string why;
        if (!readInputScript(opts.inputs, script, why)) {
            std::cerr << "brawlpitch: " << why << "\n";
            return 2;
        }
    }
    fs::path dir = dataDirOf(opts);
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Two games on one folder would overwrite each other's settings; the store command waits too.
    std::string holder, lockNote;
    auto lock = DataDirLock::take(dir, holder, lockNote);
    if (!lock) {
        std::cerr << dataDirBusyMessage(dir, holder) << "\n";
        return 1;
    }
    log::open(dir / "brawlpitch.log", opts.verbose);
    uint64_t seed = opts.seed ? *opts.seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    if (!opts.replay.empty()) {
        seed = replay.seed;
        log::line("Replay: " + opts.replay);
    }
    log::line(versionLine() + ": mode " + (opts.replay.empty() ? opts.mode.empty() ? "menu" : opts.mode : replay.mode) +
              (opts.headless ? " (headless)" : "") + ", seed " + std::to_string(seed) + ", data folder " +
              dir.string());
    if (!lockNote.empty()) log::line(lockNote);
    rng().seed(seed);

    std::string err;
    // A replay plays on settings of its own, in a store of its own: the player's stay untouched.
    fs::path storeDir = dir;
    if (!opts.replay.empty()) {
        storeDir = fs::temp_directory_path(ec) / ("brawlpitch-replay-" + std::to_string(::getpid()));
        fs::remove_all(storeDir, ec);
    }
    struct Scratch {
        fs::path dir;
        ~Scratch() {
            std::error_code ec;
            if (!dir.empty()) fs::remove_all(dir, ec);
        }
    } scratch{storeDir == dir ? fs::path() : storeDir};
    auto store = SettingsStore::open(storeDir / "settings.db", &err);
    if (!store) {
        std::cerr << "brawlpitch: cannot open the stored settings: " << err << "\n";
        return 1;
    }

    // The game server: the one named on the command line, else one of the game's own on loopback
    // with its store in the data folder. It outlives the engine, so nothing ever talks to a
    // server that has already gone.
    std::unique_ptr<server::EmbeddedServer> ownServer;
    std::string serverUrl = opts.server;
    if (serverUrl.empty() && opts.replay.empty()) {
        std::string why;
        // It plays results' replays again with this very program before it counts them.
        std::error_code self;
        ownServer = server::EmbeddedServer::start(
            {.database = dir / "server.db",
             .replayGame = std::filesystem::read_symlink("/proc/self/exe", self).string(),
             // A seeded headless run plays the same online matches every time, as its offline ones.
             .matchSeedStream = opts.headless && opts.seed ? *opts.seed : 0},
            &why);
        if (ownServer) serverUrl = ownServer->baseUrl();
        log::line(ownServer ? "Game server: the game's own at " + serverUrl
                            : "Game server: the game's own could not start (" + why + "); online play is off");
    } else {
        log::line("Game server: " + serverUrl);
    }

    RecordingBackend silent;  // outlives the engine: its sources switch off as the scene goes
    Engine engine;
    engine.store = store.get();
    engine.playerNotice = tellOfSetAsideStore(*store, std::cerr);
    engine.endOfFrame.push_back([s = store.get()] { s->commitFrame(); });
    engine.sceneBuilt = checkSceneOnLoad;
    engine.setPhysics(std::make_unique<PhysicsScene>());
    engine.audio = &silent;
    // Headless frames outrun the clock; while a request is out they keep to real time, so the
    // requests' time-outs, counted in game time, are real seconds.
    auto network = net::Network::attach(engine, {.baseUrl = serverUrl, .paceFrames = opts.headless});

    // The ads' identifiers are settings the command line may replace. Headless, a scripted viewer
    // ends every video as --ads says, and links are only logged.
    if (!opts.adGameId.empty()) adSettings().androidGameId = adSettings().iosGameId = opts.adGameId;
    if (!opts.promotedGame.empty()) adSettings().promotedStoreId = opts.promotedGame;
    AdViewer viewer = AdViewer::Watch;
    parseAdViewer(opts.ads, viewer);
    adNetwork().install(viewer, !opts.headless);
    if (opts.headless) engine.openUrl = [](const std::string& url) { log::line("headless, not opening " + url); };

    // The CPU's level from the command line wins over the stored choice for this run only.
    if (!opts.cpu.empty()) {
        CpuLevelOverride levels;
        bool perSide = false;
        std::string why;
        if (parseCpuLevelOption(opts.cpu, levels, perSide, why)) cpuLevelOverride() = levels;
    }

    if (!opts.headless && !opts.replay.empty()) {
        applyReplaySettings(*store, replay.settings);
        setCpuLevelsOfRun(replay.cpu);
        AppOptions shown = opts;
        shown.mode = replay.mode;  // the window starts the match the replay kept
        GoalReplay goal(engine);
        WindowReplayPlayer player(engine, replay, &goal);
        return runWindow(engine, shown, &replay);
    }
    if (!opts.headless) {
        GoalReplay goal(engine);
        watchGoalReplayInWindow(engine, goal);
        // A match started directly is kept as a replay file; it is written before the engine goes.
        std::unique_ptr<WindowMatchRecorder> recorder;
        // From the menus, every match is played in the scene built for it and kept the same way.
        std::unique_ptr<FreshMatches> fresh;
        if (!opts.mode.empty()) {
            recorder = std::make_unique<WindowMatchRecorder>(engine, *store, seed, opts.mode, opts.record, dir, &goal);
        } else {
            fresh = std::make_unique<FreshMatches>(engine, dir);
            recorder = std::make_unique<WindowMatchRecorder>(engine, &goal);
        }
        const int rc = runWindow(engine, opts);
        fresh.reset();
        recorder.reset();
        engine.standIn = nullptr;
        return rc;
    }

    MatchOptions m;
    m.mode = opts.mode;  // empty: the whole game from the loading scene and the main menu
    m.seed = seed;
    m.untilEnd = opts.untilEnd;
    m.maxSeconds = opts.maxSeconds;
    m.maxFrames = opts.frames;
    m.summary = opts.summary;
    m.inputsFile = opts.inputs;
    if (!opts.replay.empty()) {
        m.replay = &replay;
        m.untilEnd = false;
        m.maxFrames = -1;
    } else {
        m.recordFile = opts.record;
        m.replayDataDir = dir;
    }
    return runHeadlessMatch(engine, m, std::cout, std::cerr);
}

}  // namespace bp
