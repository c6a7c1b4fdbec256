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
};

const std::array<Entry, 29>& entries() {
    using namespace synth;
    static const std::array<Entry, 29> table = {{
        {"whistle_short", whistleShort},
        {"whistle_final", whistleFinal},
        {"match_over", matchOverHorn},
        {"jump", jump},
        {"swoosh", swoosh},
        {"land", land},
        {"kick", kick},
        {"ball_bounce_1", [] { return ballBounce(0); }},
        {"ball_bounce_2", [] { return ballBounce(1); }},
        {"ball_bounce_3", [] { return ballBounce(2); }},
        {"ground_bounce", groundBounce},
        {"crossbar_1", [] { return crossbar(0); }},
        {"crossbar_2", [] { return crossbar(1); }},
        {"net", net},
        {"rim_hit", rimHit},
        {"punch_1", [] { return punch(0); }},
        {"punch_2", [] { return punch(1); }},
        {"punch_3", [] { return punch(2); }},
        {"punch_4", [] { return punch(3); }},
        {"knock_down", knockDown},
        {"pop_spawn", popSpawn},
        {"pop_take", popTake},
        {"click", click},
        {"multi_click", multiClick},
        {"coin_spend", coinSpend},
        {"coin_big_win", coinBigWin},
        {"crowd_loop", crowdLoop},
        {"crowd_cheer", crowdCheer},
        {"music_loop", musicLoop},
    }};
    return table;
}

}  // namespace

std::span<const std::string_view> clipNames() {
    static const auto names = [] {
        std::array<std::string_view, 29> n{};
        for (size_t i = 0; i < n.size(); ++i) n[i] = entries()[i].name;
        return n;
    }();
    return names;
}

// The clips do not depend on each other, so they are made on a few threads at once: the long
// ones (music, crowd) would otherwise keep the first frame waiting.
ClipLibrary::ClipLibrary() {
    const auto& table = entries();
    clips_.resize(table.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // From the end of the table, where the long clips are, so they start first.
        for (size_t k; (k = next.fetch_add(1)) < table.size();) {
            const size_t i = table.size() - 1 - k;
            clips_[i].name = std::string(table[i].name);
            clips_[i].sampleRate = synth::kRate;
            clips_[i].samples = table[i].make();
        }
    };
    const unsigned helpers = std::min(7u, std::max(1u, std::thread::hardware_concurrency()) - 1u);
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < helpers; ++k) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

ClipLibrary::ClipLibrary(Lazy) : once_(new std::once_flag[entries().size()]) {
    clips_.resize(entries().size());
}

void ClipLibrary::make(size_t i) const {
    if (!once_) return;  // built whole at construction
    std::call_once(once_[i], [this, i] {
        const auto& e = entries()[i];
        clips_[i].sampleRate = synth::kRate;
        clips_[i].samples = e.make();
        clips_[i].name = std::string(e.name);
    });
}

const ClipLibrary& ClipLibrary::shared() {
    static const ClipLibrary library{Lazy{}};
    return library;
}

const AudioClip* ClipLibrary::find(std::string_view name) const {
    const auto& table = entries();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name) {
            make(i);
            return &clips_[i];
        }
    return nullptr;
}

const std::vector<AudioClip>& ClipLibrary::clips() const {
    for (size_t i = 0; i < clips_.size(); ++i) make(i);
    return clips_;
}

size_t ClipLibrary::bytes() const {
    size_t total = 0;
    for (const AudioClip& c : clips_) total += c.samples.size() * sizeof(float);
    return total;
}

const AudioClip* findClip(std::string_view name) { return ClipLibrary::shared().find(name); }

}  // namespace bp
