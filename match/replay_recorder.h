// Keeping a match as a replay file while it is played, and reading one back.
//
// A recording starts as the game scene loads (frame 0 is the first frame in it) and takes, after
// every frame, the real time that frame was given; every human input is stamped with the frame
// it came in. The stored settings go in as they were at the start, without the player's online
// identity, so a replay can be handed to anyone.
#pragma once
#include "match/replay_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

class Engine;
class SettingsStore;

// The name a replay gives the build that played it: the app sets it to what --version prints.
void setReplayBuild(std::string build);
const std::string& replayBuild();

class ReplayRecorder {
public:
    // A new recording of a match of `mode` seeded with `seed`, with the settings of `store`.
    void start(const SettingsStore& store, uint64_t seed, std::string mode, std::string cpu = {},
               std::string launch = {});
    bool recording() const { return started_ && !finished_; }
    // An input of the frame running now, or of a later frame (one that comes between frames).
    void input(ReplayEvent e);
    void input(ReplayEvent e, uint32_t frame);
    // An input that comes before every other of the first frame (the window's size).
    void inputFirst(ReplayEvent e);
    // After each frame: the real seconds it was given.
    void frameDone(double realDt);
    uint32_t frame() const { return uint32_t(file_.frameTimes.size()); }
    const ReplayFile& file() const { return file_; }
    // Ends the recording and hands its bytes to finishedMatchReplay(engine); empty (and nothing
    // handed over) when the match outgrew what a replay may hold.
    std::string finish(Engine& engine);

private:
    ReplayFile file_;
    bool started_ = false, finished_ = false, overflow_ = false;
};

// The CPU levels set on the command line for this run, as a replay keeps them ("blue,red", each
// easy, normal, hard or - for none; empty when neither is set), and putting them back. The level
// chosen in the game's settings goes with the stored settings.
std::string cpuLevelsOfRun();
bool validCpuLevels(std::string_view text);
void setCpuLevelsOfRun(std::string_view text);

// The encoded replay of the match that last finished in `engine`, for the online client to send
// beside its result; empty when no match has finished there.
std::string finishedMatchReplay(Engine& engine);
void clearFinishedMatchReplay(Engine& engine);

// The recorder that takes the human inputs of the match `engine` plays now (one started from the
// menus), or null; inputs that do not come through the window or a journey (the game server's
// reachability) are handed to it.
void setLiveRecorder(Engine& engine, ReplayRecorder* recorder);
ReplayRecorder* liveRecorder(Engine& engine);
// The game server's reachability as a replay gives it back; null when nothing replays it.
void setReplayedNetStatus(Engine& engine, const std::string* status);
std::optional<std::string> replayedNetStatus(Engine& engine);

// While a replay plays in `engine`, the ad layer's answers are the ones it kept, each handed out
// in the frame it was given in; null stops that (the same replay again changes nothing).
// replayAdAnswersFor moves on to the answers of `frame`, the frame about to run.
void replayAdAnswers(Engine& engine, const ReplayFile* replay);
void replayAdAnswersFor(Engine& engine, uint32_t frame);
// Has the ad layer tell its answers to the recorder of the match the engine running now plays
// (liveRecorder), and take them from the replay it plays (replayAdAnswers). Done on every start
// of a recording or a replay; once is enough.
void tapAdAnswers();

// The stored settings a match depends on (everything but the online identity), and putting them
// into a store before a replay starts (a key the replay does not name keeps its stored value).
std::vector<ReplaySetting> replaySettingsOf(const SettingsStore& store);
void applyReplaySettings(SettingsStore& store, const std::vector<ReplaySetting>& settings);

// Reads a replay file: a regular file of at most kMaxReplayBytes, decoded, and of this build;
// false with the reason (naming the file) in `why`.
bool readReplayFile(const std::filesystem::path& file, ReplayFile& out, std::string& why);
// Writes `bytes` to `file` whole (a temporary file renamed over it); false with the reason.
bool writeReplayFile(const std::filesystem::path& file, const std::string& bytes, std::string& why);
// The replays folder of a data folder, a new file name in it, and keeping the newest `keep`.
std::filesystem::path replaysFolder(const std::filesystem::path& dataDir);
std::filesystem::path newReplayPath(const std::filesystem::path& dataDir, uint64_t seed, const std::string& mode);
void keepNewestReplays(const std::filesystem::path& folder, size_t keep = 20);

}  // namespace bp
