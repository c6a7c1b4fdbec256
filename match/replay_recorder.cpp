/*
 * Turns a running match into a replay file and gives kept answers back when one is played again.
 * ReplayRecorder gathers inputs and frame times between start and finish, and finish encodes them
 * and leaves the bytes in a per-engine registry for finishedMatchReplay. The same registry holds
 * the live recorder and the replay that answers for the ad layer; its entries are reached through
 * update and read, which take one lock. The ad tap links the two directions, writing answers to
 * the live recorder or serving them from the replay. The rest moves settings in and out and reads,
 * writes, names and prunes files on disk.
 */
#include "match/replay_recorder.h"

#include "engine/core/engine.h"
#include "engine/store/settings_store.h"
#include "extras/cpu_level.h"
#include "foundation/settings_keys.h"
#include "match/match_runner.h"
#include "monetisation/ad_network.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unistd.h>

namespace bp {

namespace {

std::string& buildName() {
    static std::string b = "brawlpitch (unnamed build)";
    return b;
}

// What each engine's replays stand at: the last match's finished recording, the recorder of the
// match it plays now, the server's reachability a replay hands it. An engine with none of these
// has no entry, so a later engine at the same address starts with nothing.
struct EngineReplays {
    std::optional<std::string> finished;
    ReplayRecorder* live = nullptr;
    std::optional<std::string> netStatus;
    // The replay that answers for the ad layer, the first of its inputs not yet reached, and the
    // answers it kept for the frame running now that nobody has asked for yet.
    const ReplayFile* adReplay = nullptr;
    size_t adNext = 0;
    std::deque<AdAnswer> adNow;
};
std::mutex& registryLock() {
    static std::mutex m;
    return m;
}
std::map<const Engine*, EngineReplays>& registry() {
    static std::map<const Engine*, EngineReplays> r;
    return r;
}
// Changes `engine`'s entry under the lock, dropping it once it holds nothing.
template <class Change>
void update(Engine& engine, Change change) {
    // The mutex is not recursive, so `change` must not call update or read, nor anything that
    // reaches them such as liveRecorder.
    std::lock_guard lock(registryLock());
    // Indexing creates a missing entry, which is why the emptiness check follows `change`:
    // clearing something on an engine that had no entry leaves none behind.
    EngineReplays& r = registry()[&engine];
    change(r);
    if (!r.finished && !r.live && !r.netStatus && !r.adReplay) registry().erase(&engine);
}
// Reads `engine`'s entry under the lock (a default one when it has none).
template <class Read>
auto read(Engine& engine, Read get) {
    // `auto` returns by value, so callers get a copy made while the lock is held and no reference
    // into the map outlives it. As in update, `get` must not take the lock again.
    std::lock_guard lock(registryLock());
    auto it = registry().find(&engine);
    static const EngineReplays none;
    return get(it == registry().end() ? none : it->second);
}

// Who the player is online stays out of a file meant to be handed around.
bool privateKey(std::string_view k) {
    return k == keys::phone_id || k == keys::currentHash || k == keys::myUserID || k == keys::myRUserID ||
           k == keys::sessionID || k == keys::myUserNickName;
}

}  // namespace

void setReplayBuild(std::string build) { buildName() = std::move(build); }
const std::string& replayBuild() { return buildName(); }

// Resets everything, so one recorder can be started again after finish. The tap is set here so
// that ad answers given from now on can reach the recording.
void ReplayRecorder::start(const SettingsStore& store, uint64_t seed, std::string mode, std::string cpu,
                           std::string launch) {
    file_ = {};
    file_.launch = std::move(launch);
    file_.build = replayBuild();
    file_.seed = seed;
    file_.mode = std::move(mode);
    file_.cpu = std::move(cpu);
    file_.settings = replaySettingsOf(store);
    tapAdAnswers();
    started_ = true;
    finished_ = overflow_ = false;
}

void ReplayRecorder::input(ReplayEvent e) { input(std::move(e), frame()); }

// Stamps never go down from one event to the next: if the last event stands at frame 12, one given
// for frame 11 is stored at 12. loadAdAnswers and the trimming in finish both rely on that order.
// Too many inputs or too long a text does not stop the recording but marks it, and finish then
// yields nothing.
void ReplayRecorder::input(ReplayEvent e, uint32_t at) {
    if (!recording()) return;
    if (file_.events.size() >= kMaxReplayInputs || e.text.size() > kMaxReplayText) {
        overflow_ = true;
        return;
    }
    // Inputs keep their order: one stamped for the next frame holds back those that follow.
    e.frame = std::max(at, file_.events.empty() ? 0u : file_.events.back().frame);
    file_.events.push_back(std::move(e));
}

// Frame 0 is the lowest stamp there is, so putting the event at the front keeps the list in order
// whatever was recorded before it.
void ReplayRecorder::inputFirst(ReplayEvent e) {
    if (!recording()) return;
    e.frame = 0;
    file_.events.insert(file_.events.begin(), std::move(e));
}

void ReplayRecorder::frameDone(double realDt) {
    if (!recording()) return;
    // Written as a negated range so that a NaN, which fails both comparisons, is refused together
    // with negative and overlong times.
    if (file_.frameTimes.size() >= kMaxReplayFrames || !(realDt >= 0 && realDt <= kMaxReplayFrameTime)) {
        overflow_ = true;
        return;
    }
    // The number of times stored is also the index of the frame running now, so this push is what
    // moves frame() on. Inputs of a frame must be recorded before its frameDone, or they get the
    // next frame's stamp.
    file_.frameTimes.push_back(realDt);
}

std::string ReplayRecorder::finish(Engine& engine) {
    if (!recording()) return {};
    // Set first, so later calls to input or frameDone do nothing. The trimming below works from
    // the back because stamps are in order: with 3 frame times the frames are 0 to 2, and events
    // stamped 3 or more go.
    finished_ = true;
    // An input that came after the last frame ran never reached the game.
    while (!file_.events.empty() && file_.events.back().frame >= file_.frameTimes.size()) file_.events.pop_back();
    std::string bytes = overflow_ || file_.frameTimes.empty() ? std::string() : encodeReplay(file_);
    // An empty result is not stored, so whatever the engine's entry held from an earlier match
    // stays until it is cleared.
    if (!bytes.empty()) update(engine, [&](EngineReplays& r) { r.finished = bytes; });
    return bytes;
}

// With blue set to hard and red unset this gives "hard,-", the form cpuLevels reads back.
std::string cpuLevelsOfRun() {
    const CpuLevelOverride& o = cpuLevelOverride();
    if (!o.blue && !o.red) return {};
    auto one = [](const std::optional<CpuLevel>& l) { return l ? std::string(formatCpuLevel(*l)) : std::string("-"); };
    return one(o.blue) + "," + one(o.red);
}

namespace {
// "-" succeeds with `out` empty, meaning no override for that side; a word parseCpuLevel does not
// know fails.
bool cpuSide(std::string_view t, std::optional<CpuLevel>& out) {
    out.reset();
    if (t == "-") return true;
    out = parseCpuLevel(t);
    return out.has_value();
}
// Empty text is valid and means neither side is set. On false `out` may hold only the blue side,
// so callers use it only when this returns true.
bool cpuLevels(std::string_view text, CpuLevelOverride& out) {
    out = {};
    if (text.empty()) return true;
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    return cpuSide(text.substr(0, comma), out.blue) && cpuSide(text.substr(comma + 1), out.red);
}
}  // namespace

bool validCpuLevels(std::string_view text) {
    CpuLevelOverride o;
    return cpuLevels(text, o);
}

void setCpuLevelsOfRun(std::string_view text) {
    CpuLevelOverride o;
    // Text that does not parse leaves the present override untouched, while empty text clears both
    // sides.
    if (cpuLevels(text, o)) cpuLevelOverride() = o;
}

std::string finishedMatchReplay(Engine& engine) {
    return read(engine, [](const EngineReplays& r) { return r.finished.value_or(std::string()); });
}

void clearFinishedMatchReplay(Engine& engine) {
    update(engine, [](EngineReplays& r) { r.finished.reset(); });
}

// The registry keeps the bare pointer and liveRecorder calls through it, so the recorder has to be
// taken out with null before it is destroyed.
void setLiveRecorder(Engine& engine, ReplayRecorder* recorder) {
    update(engine, [&](EngineReplays& r) { r.live = recorder; });
}

ReplayRecorder* liveRecorder(Engine& engine) {
    return read(engine, [](const EngineReplays& r) { return r.live && r.live->recording() ? r.live : nullptr; });
}

void setReplayedNetStatus(Engine& engine, const std::string* status) {
    update(engine, [&](EngineReplays& r) {
        if (status) r.netStatus = *status;
        else r.netStatus.reset();
    });
}

std::optional<std::string> replayedNetStatus(Engine& engine) {
    return read(engine, [](const EngineReplays& r) { return r.netStatus; });
}

namespace {

// Loads the answers `r`'s replay kept for `frame`; those of earlier frames that nobody asked for
// are dropped, so an answer is never handed out in a frame it was not given in.
void loadAdAnswers(EngineReplays& r, uint32_t frame) {
    // The cursor only moves forward here, so frames must be asked for in rising order. With events
    // at frames 3 and 5 and the cursor on the first, a call for 5 steps over 3, queues the answer
    // of 5 and stops at the first event past it. Events of other kinds are stepped over too.
    r.adNow.clear();
    if (!r.adReplay) return;
    const auto& events = r.adReplay->events;
    for (; r.adNext < events.size() && events[r.adNext].frame <= frame; ++r.adNext) {
        const ReplayEvent& e = events[r.adNext];
        if (e.kind == ReplayInput::Ad && e.frame == frame) r.adNow.push_back({AdQuestion(e.a), e.b, e.text});
    }
}

// Holds no state of its own: each call looks up the engine running now, so one tap serves them
// all.
class ReplayAdTap : public AdAnswerTap {
public:
    void heard(const AdAnswer& a) override {
        Engine* e = Engine::current();
        ReplayRecorder* rec = e ? liveRecorder(*e) : nullptr;
        if (!rec) return;
        // ReplayRecorder::input marks the whole recording as overflowed when a text is longer than
        // this, so the reason is cut rather than the match lost.
        std::string why = a.why.substr(0, kMaxReplayText);
        // Control characters become spaces. The cast matters where char is signed: bytes of 128
        // and up would otherwise count as negative and be blanked as well.
        for (char& c : why)
            if ((unsigned char)c < ' ' || c == 127) c = ' ';
        rec->input({.kind = ReplayInput::Ad, .a = int32_t(a.question), .b = a.value, .text = std::move(why)});
    }
    bool replaying() override {
        Engine* e = Engine::current();
        return e && read(*e, [](const EngineReplays& r) { return r.adReplay != nullptr; });
    }
    // Takes the first waiting answer to `q` and removes it, so a question asked twice in one frame
    // gets its two answers in the order they were recorded.
    bool replayed(AdQuestion q, AdAnswer& out) override {
        Engine* e = Engine::current();
        if (!e) return false;
        bool found = false;
        update(*e, [&](EngineReplays& r) {
            for (auto it = r.adNow.begin(); it != r.adNow.end(); ++it)
                if (it->question == q) {
                    out = *it;
                    r.adNow.erase(it);
                    found = true;
                    return;
                }
        });
        return found;
    }
};

}  // namespace

void tapAdAnswers() {
    // Static, because the ad network keeps the pointer beyond this call.
    static ReplayAdTap tap;
    adNetwork().setAnswerTap(&tap);
}

void replayAdAnswers(Engine& engine, const ReplayFile* replay) {
    tapAdAnswers();
    update(engine, [&](EngineReplays& r) {
        // Asking again for the replay already playing must not rewind the cursor, or answers of
        // past frames would be gone through anew. A different replay starts at frame 0 with that
        // frame's answers ready; null empties the queue. The file is not copied and must outlive
        // its use here.
        if (replay && r.adReplay == replay) return;
        r.adReplay = replay;
        r.adNext = 0;
        loadAdAnswers(r, 0);
    });
}

void replayAdAnswersFor(Engine& engine, uint32_t frame) {
    update(engine, [&](EngineReplays& r) { loadAdAnswers(r, frame); });
}

std::vector<ReplaySetting> replaySettingsOf(const SettingsStore& store) {
    std::set<std::string_view> known;
    for (auto& k : keys::allKeys()) known.insert(k.name);
    std::vector<ReplaySetting> out;
    store.forEachValue([&](std::string_view key, const SettingsStore::Value& v) {
        // Keys the game does not list are left out, and so are texts that are too long or hold a
        // NUL further down; such a setting is skipped without failing the rest.
        if (!known.count(key) || privateKey(key) || out.size() >= kMaxReplaySettings) return;
        ReplaySetting s;
        s.key = std::string(key);
        if (auto* i = std::get_if<int32_t>(&v)) s.type = ReplaySetting::Int, s.i = *i;
        else if (auto* f = std::get_if<float>(&v)) s.type = ReplaySetting::Float, s.f = *f;
        else {
            s.type = ReplaySetting::Text;
            s.s = std::get<std::string>(v);
            if (s.s.size() > kMaxReplayText || s.s.find('\0') != std::string::npos) return;
        }
        out.push_back(std::move(s));
    });
    // The store keeps no order; the file does, so one match always writes the same bytes.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.key < b.key; });
    return out;
}

void applyReplaySettings(SettingsStore& store, const std::vector<ReplaySetting>& settings) {
    for (auto& s : settings) {
        if (s.type == ReplaySetting::Int) store.setInt(s.key, s.i);
        else if (s.type == ReplaySetting::Float) store.setFloat(s.key, s.f);
        else store.setString(s.key, s.s);
    }
}

bool readReplayFile(const std::filesystem::path& file, ReplayFile& out, std::string& why) {
    namespace fs = std::filesystem;
    const std::string name = shortQuote(file.string());
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (ec || !fs::exists(status)) return why = "cannot read the replay " + name + ": there is no such file", false;
    if (fs::is_directory(status)) return why = "the replay " + name + " is a folder, not a file", false;
    // Checked before opening, since opening a pipe for reading can block until something writes to
    // it.
    if (!fs::is_regular_file(status))
        return why = "the replay " + name + " is not a regular file (a device or a pipe)", false;
    std::ifstream f(file, std::ios::binary);
    if (!f) return why = "cannot read the replay " + name, false;
    // One byte past the bound rather than trust the size: the file may grow while we read.
    std::string bytes(kMaxReplayBytes + 1, '\0');
    // gcount tells how much really came. A file over the bound leaves kMaxReplayBytes + 1 bytes,
    // which lets decodeReplay see that it is too long.
    f.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(f.gcount()));
    std::string reason;
    if (!decodeReplay(bytes, out, reason)) return why = "the replay " + name + " is refused: " + reason, false;
    if (out.build != replayBuild()) {
        why = "the replay " + name + " was played by " + shortQuote(out.build) + ", not by this build (" +
              replayBuild() + "); only the build that played a match can play it again";
        // The file decoded well, so `out` is already filled; it is emptied to keep a caller from
        // playing a refused replay.
        out = {};
        return false;
    }
    return true;
}

bool writeReplayFile(const std::filesystem::path& file, const std::string& bytes, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // The temporary file sits beside the target, so the rename stays within one file system and a
    // reader sees the old file or the whole new one. Its extension is ".part-" and the process
    // number, so keepNewestReplays does not count it.
    fs::path tmp = file;
    tmp += ".part-" + std::to_string(::getpid());
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), std::streamsize(bytes.size()));
        // Closed before the test because buffered bytes may only fail to reach the disk at this
        // point. A folder that could not be created shows up here too, as a stream that never
        // opened.
        f.close();
        if (!f) {
            fs::remove(tmp, ec);
            return why = "cannot write the replay " + shortQuote(file.string()), false;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return why = "cannot write the replay " + shortQuote(file.string()) + ": " + ec.message(), false;
    }
    return true;
}

std::filesystem::path replaysFolder(const std::filesystem::path& dataDir) { return dataDir / "replays"; }

std::filesystem::path newReplayPath(const std::filesystem::path& dataDir, uint64_t seed, const std::string& mode) {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    // UTC rather than local time, so a clock change or another time zone does not upset the name
    // order keepNewestReplays sorts by.
    gmtime_r(&t, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000));
    const auto folder = replaysFolder(dataDir);
    std::filesystem::path p;
    for (int n = 0;; ++n) {
        char count[8];
        std::snprintf(count, sizeof count, "%02d", n);
        p = folder / (std::string(stamp) + "-" + count + "-" + mode + "-" + std::to_string(seed) + ".bpreplay");
        std::error_code ec;
        // The counter tells apart matches written in the same millisecond with the same mode and
        // seed. Once it passes 100 the name is returned whether or not it is taken, so the loop
        // always ends.
        if (!std::filesystem::exists(p, ec) || n > 100) return p;
    }
}

void keepNewestReplays(const std::filesystem::path& folder, size_t keep) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    // Names are gathered first and removed afterwards, so the folder does not change under the
    // iterator. A folder that cannot be opened gives an empty list and nothing is removed.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".bpreplay" && it->is_regular_file(ec)) files.push_back(it->path());
    if (files.size() <= keep) return;
    // Names begin with the time they were written, so name order is age order.
    std::sort(files.begin(), files.end());
    // With 23 files and `keep` at 20, i runs over 0, 1 and 2, the three oldest. Adding to i
    // instead of subtracting from the size avoids unsigned wrap-around.
    for (size_t i = 0; i + keep < files.size(); ++i) fs::remove(files[i], ec);
}

}  // namespace bp
