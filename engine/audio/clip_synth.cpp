// The clip library: every name with the synthesiser that makes it.
#include "engine/audio/clip_synth.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <thread>

#include "engine/audio/clip_makers.h"
#include "engine/audio/synth_dsp.h"

namespace bp {
namespace {

struct Entry {
    std::string_view name;
    std::function<synth::Samples()> make;
    float seconds;  // the length the synthesiser makes (a test holds the two together)
};

const std::array<Entry, 29>& entries() {
    using namespace synth;
    // An entry's position here is also its index in clips_, outlines_ and once_. Keep the long
    // clips last, since both threaded builds start from the end.
    static const std::array<Entry, 29> table = {{
        {"whistle_short", whistleShort, 0.5f},
        {"whistle_final", whistleFinal, 2.35f},
        {"match_over", matchOverHorn, 1.2f},
        {"jump", jump, 0.22f},
        {"swoosh", swoosh, 0.3f},
        {"land", land, 0.25f},
        {"kick", kick, 0.3f},
        {"ball_bounce_1", [] { return ballBounce(0); }, 0.3f},
        {"ball_bounce_2", [] { return ballBounce(1); }, 0.3f},
        {"ball_bounce_3", [] { return ballBounce(2); }, 0.3f},
        {"ground_bounce", groundBounce, 0.3f},
        {"crossbar_1", [] { return crossbar(0); }, 1.8f},
        {"crossbar_2", [] { return crossbar(1); }, 1.8f},
        {"net", net, 0.8f},
        {"rim_hit", rimHit, 0.8f},
        {"punch_1", [] { return punch(0); }, 0.35f},
        {"punch_2", [] { return punch(1); }, 0.35f},
        {"punch_3", [] { return punch(2); }, 0.35f},
        {"punch_4", [] { return punch(3); }, 0.35f},
        {"knock_down", knockDown, 0.9f},
        {"pop_spawn", popSpawn, 0.3f},
        {"pop_take", popTake, 0.45f},
        {"click", click, 0.06f},
        {"multi_click", multiClick, 0.18f},
        {"coin_spend", coinSpend, 0.55f},
        {"coin_big_win", coinBigWin, 1.7f},
        {"crowd_loop", crowdLoop, 8.f},
        {"crowd_cheer", crowdCheer, 3.6f},
        {"music_loop", musicLoop, 15.f},
    }};
    return table;
}

}  // namespace

std::span<const std::string_view> clipNames() {
    // The span points into this static array, so it stays valid after the call. Its size must
    // match the table's.
    static const auto names = [] {
        std::array<std::string_view, 29> n{};
        for (size_t i = 0; i < n.size(); ++i) n[i] = entries()[i].name;
        return n;
    }();
    return names;
}

namespace {
std::atomic<size_t> g_synthesised{0};

// Leaves samples empty, so frames() falls back to outlineFrames: whistle_short, 0.5 s at 44100 Hz,
// gets about 22050.
std::vector<AudioClip> outlinesOf(const std::array<Entry, 29>& table) {
    std::vector<AudioClip> out(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        out[i].name = std::string(table[i].name);
        out[i].sampleRate = synth::kRate;
        out[i].outlineFrames = static_cast<size_t>(synth::samplesFor(table[i].seconds));
    }
    return out;
}

// Threads to start besides the caller, which works too: asking for 4 gives 3, asking for 1 gives
// none. Zero means one per core, and the cap of 7 keeps the total at 8. hardware_concurrency() may
// return 0, hence the floor of 1 before subtracting.
unsigned helperThreads(unsigned asked) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min(7u, (asked ? asked : cores) - 1u);
}
}  // namespace

size_t ClipLibrary::synthesisedCount() { return g_synthesised.load(); }

// The clips do not depend on each other, so they are made on a few threads at once: the long
// ones (music, crowd) would otherwise keep the first frame waiting.
ClipLibrary::ClipLibrary() : outlines_(outlinesOf(entries())) {
    const auto& table = entries();
    // Sized before the threads start, so the vector never reallocates under them and each writes
    // to its own elements.
    clips_.resize(table.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // From the end of the table, where the long clips are, so they start first.
        for (size_t k; (k = next.fetch_add(1)) < table.size();) {
            // With 29 entries, k = 0 gives index 28, music_loop, and k = 1 gives 27, crowd_cheer.
            // fetch_add hands out each k once, so no clip is made twice.
            const size_t i = table.size() - 1 - k;
            clips_[i].name = std::string(table[i].name);
            clips_[i].sampleRate = synth::kRate;
            clips_[i].samples = table[i].make();
            ++g_synthesised;
        }
    };
    const unsigned helpers = helperThreads(0);
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < helpers; ++k) pool.emplace_back(work);
    work();
    // The workers use next and table by reference, so they must finish before this scope ends.
    for (std::thread& t : pool) t.join();
}

// Makes the outlines but no samples. A non-null once_ is what marks a library as lazy in make(),
// prepare() and prepared().
ClipLibrary::ClipLibrary(Lazy) : outlines_(outlinesOf(entries())), once_(new std::once_flag[entries().size()]) {
    clips_.resize(entries().size());
}

void ClipLibrary::make(size_t i) const {
    if (!once_) return;  // built whole at construction
    // A second caller for the same clip waits here until the first has finished it. If the
    // synthesiser throws, the flag stays unset and the next call tries again.
    std::call_once(once_[i], [this, i] {
        const auto& e = entries()[i];
        clips_[i].sampleRate = synth::kRate;
        clips_[i].samples = e.make();
        clips_[i].name = std::string(e.name);
        ++g_synthesised;
        // Counted last, so prepared() cannot turn true before the final clip is filled in.
        ++made_;
    });
}

// Can overlap with find() on other threads: make() skips a finished clip and waits for one in
// progress.
void ClipLibrary::prepare(unsigned threads) const {
    if (!once_) return;
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The long clips sit at the end of the table; they start first.
        for (size_t k; (k = next.fetch_add(1)) < clips_.size();) make(clips_.size() - 1 - k);
    };
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < helperThreads(threads); ++k) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

// made_ counts lazy builds only, so a library built whole is recognised by its null once_.
bool ClipLibrary::prepared() const { return !once_ || made_.load() == clips_.size(); }

const ClipLibrary& ClipLibrary::shared() {
    static const ClipLibrary library{Lazy{}};
    return library;
}

// Compares names in the constant table, not in clips_, where a lazy clip has no name until make()
// has run. The pointer stays valid as long as the library, since clips_ is not resized after
// construction.
const AudioClip* ClipLibrary::find(std::string_view name) const {
    const auto& table = entries();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name) {
            make(i);
            return &clips_[i];
        }
    return nullptr;
}

// Reads just outlines_, which is complete after construction, so it never triggers synthesis.
const AudioClip* ClipLibrary::outline(std::string_view name) const {
    for (const AudioClip& c : outlines_)
        if (c.name == name) return &c;
    return nullptr;
}

// Makes missing clips one after another on the calling thread; prepare() beforehand spreads that
// work.
const std::vector<AudioClip>& ClipLibrary::clips() const {
    for (size_t i = 0; i < clips_.size(); ++i) make(i);
    return clips_;
}

// Counts sample data alone; a clip not made yet adds 0.
size_t ClipLibrary::bytes() const {
    size_t total = 0;
    for (const AudioClip& c : clips_) total += c.samples.size() * sizeof(float);
    return total;
}

const AudioClip* findClip(std::string_view name) { return ClipLibrary::shared().find(name); }
const AudioClip* findClipOutline(std::string_view name) { return ClipLibrary::shared().outline(name); }

}  // namespace bp
