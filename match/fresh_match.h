// Matches started from the menus are played in a game scene built afresh for them: a seed drawn
// for the match (or issued by the game server for a ranked one), the stored settings, a new
// physics world and clock, and the match launched as the menu's launcher would, 12 frames into
// the new scene. That is exactly how a replay builds a match, so every such match is recorded
// from the new scene's first frame and its replay plays the same match anywhere, whatever the
// menus did before it.
#pragma once
#include "engine/core/object.h"
#include "match/replay_recorder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bp {

class Engine;
class MainScript;

// A game scene opens on the main menu; one built for a match launches the match moments later.
// Until the launch has put that menu away, its pictures leave the menu out (the picture only:
// what the game reads of its UI is as it was).
class MenuCurtain {
public:
    // A new scene of that kind: from its next picture on.
    void raise();
    // Draws one picture of `engine`'s scene with `draw`; `launched`: its match has been launched.
    void draw(Engine& engine, const std::function<void()>& draw, bool launched);
    // The parts of the UI left out of the picture now; empty once the picture is the match's own.
    const std::vector<ObjectRef>& hidden() const { return hidden_; }

private:
    bool up_ = false;
    uint32_t frames_ = 0;
    std::vector<ObjectRef> hidden_;
};

// Whether the match controller of `engine`'s game scene has a match running.
bool matchLaunched(Engine& engine);

// The parts of the UI that put something on the screen now: each child of the UI root (or root
// object) under which a sprite, a label with text or a button with a look is drawn.
std::set<ObjectId> drawnUiParts(Scene& scene);

// What the picture leaves out cannot be pressed either: from the first frame of a game scene that
// launches its match moments later, the UI it opens on (the menu) takes no pointer, key or
// controller until the launch has put each part of it away, and the back key reaches nothing
// before the launch. It follows the scene's own state only, so a match and its replay, drawn or
// headless, close and open the same parts in the same frames.
class MenuLock {
public:
    MenuLock() = default;
    ~MenuLock();
    MenuLock(const MenuLock&) = delete;
    MenuLock& operator=(const MenuLock&) = delete;
    // `engine`'s game scene has just been loaded: closes what it shows before its first frame.
    void close(Engine& engine);
    // At the end of each of that scene's frames.
    void frameDone(Engine& engine);
    bool closed() const { return up_; }

private:
    void apply(bool back);
    void open();
    bool up_ = false;
    uint32_t frames_ = 0;
    std::set<ObjectId> parts_;
};

class FreshMatches {
public:
    // Replays go among the newest 20 in `dataDir`'s replays (none when it is empty).
    FreshMatches(Engine& engine, std::filesystem::path dataDir);
    ~FreshMatches();  // a match still being recorded is written as it stands
    FreshMatches(const FreshMatches&) = delete;
    FreshMatches& operator=(const FreshMatches&) = delete;

    static FreshMatches* of(Engine& engine);

    // Asks for a match of `mode` (single, two, cpu) at the end of this frame.
    void request(std::string mode, std::optional<uint64_t> seed);
    // The match's recording, ended now, in the middle of the frame its last goal came in (that
    // frame included): what the online result is sent with. Empty when nothing is recorded.
    std::string finishNow();

    // The seed of the match the scene was last rebuilt for (0 before any).
    uint64_t matchSeed() const { return seed_; }
    // Told of every replay written: its path.
    std::function<void(const std::filesystem::path&)> written;

    // The parts of the rebuilt scene's UI left out of its picture now (MenuCurtain).
    const std::vector<ObjectRef>& leftOutOfPicture() const { return curtain_.hidden(); }

private:
    void endOfFrame();
    void rebuild();
    void finish();

    Engine& e_;
    std::filesystem::path dataDir_;
    ReplayRecorder rec_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::optional<std::string> pendingMode_;
    std::optional<uint64_t> pendingSeed_;
    std::string mode_;
    uint64_t seed_ = 0;
    bool launched_ = false, wasRunning_ = false, written_ = false;
    // The rebuilt scene opens on the menu the player just left and launches its match 12 frames in.
    MenuCurtain curtain_;
    MenuLock lock_;
    bool renderWrapped_ = false;
};

// Asks `engine`'s fresh matches for a match; false when the engine has none (a bare scene under
// test), and the caller launches the match in place as before.
bool requestFreshMatch(Engine& engine, std::string mode, std::optional<uint64_t> seed = {});
// FreshMatches::finishNow of the engine's, or empty.
std::string finishFreshMatchNow(Engine& engine);

// `engine` has just loaded its game scene for a match of `mode` (a window started on a mode, or
// the replay `replay`): launches it 12 frames in, as the headless runner does, with the menu the
// scene opens on closed to input until then and, unless a replay's player draws the picture,
// left out of the picture, so the window opens on the match.
void launchModeInScene(Engine& engine, std::string mode, const ReplayFile* replay);

// Starts the match of a recording 12 frames into its scene: as --mode does for a replay without
// a launch, else as the menu's launcher does, the match flags put back as they were stored.
bool launchRecordedMatch(MainScript& m, const ReplayFile& replay);

}  // namespace bp
