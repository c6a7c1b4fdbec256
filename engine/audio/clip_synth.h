// Every sound the game plays, synthesised once on first use and kept for the program's life.
// Clips are looked up by the names below; the scene hands them to the sound players by name.
//
//   name              what it is                                   heard when
//   whistle_short     referee's pea whistle, one blast             each kick-off, an own goal
//   whistle_final     two short blasts and a long trilled one      the match-winning goal
//   match_over        stadium air horn                             end of a match
//   jump              springy rising hop                           a player jumps into a kick
//   swoosh            leg whooshing through the air                a kick winds up
//   land              soft thud of a body on grass                 a player lands after a jump
//   kick              punchy leather smack                         the ball touches a player
//   ball_bounce_1..3  hollow ball bounces, three pitches           ball bounces
//   ground_bounce     dull bounce on grass                         the ball touches the ground
//   crossbar_1, _2    metallic clang of the goal frame             the ball hits the crossbar
//   net               swish of the ball into the net               every goal
//   rim_hit           clank of a ball off a hoop's rim             the shot target is hit
//   punch_1..4        body blows, four variants                    a kicking leg lands on a player
//   knock_down        heavy thump with a dizzy falling tone        a player is knocked down
//   pop_spawn         bubbly pop with a sparkle                    a power-up appears
//   pop_take          pop and a rising two-note chime              a power-up is taken
//   click             short UI tick                                pause, quitting a screen
//   multi_click       three rising ticks                           an online match starts
//   coin_spend        single coin clink (stacked for a pile)       gold is spent
//   coin_big_win      cascade of coins over a bright arpeggio      gold is paid out
//   crowd_loop        stadium murmur, loops seamlessly             the crowd bed under a match
//   crowd_cheer       swelling roar with woos, whistles, claps     a goal
//   music_loop        cheerful 15 s band track, loops seamlessly   the music source
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace bp {

// Every clip name, in the order of the table above. Stable: game code refers to these.
std::span<const std::string_view> clipNames();

class ClipLibrary {
public:
    // Synthesises every clip (a few tens of milliseconds). Most code wants shared() instead.
    ClipLibrary();
    // The program's library: each clip is made the first time it is asked for, so a headless run
    // never pays for the music it does not hear. Thread-safe.
    static const ClipLibrary& shared();

    const AudioClip* find(std::string_view name) const;
    // The clip's name and length without its samples, made at once: for a backend that only
    // keeps account of what plays. Null for a name not in the list.
    const AudioClip* outline(std::string_view name) const;
    // Every clip, made now where it was not yet.
    const std::vector<AudioClip>& clips() const;
    // Makes every clip not made yet, on up to `threads` threads (this one included), and returns
    // once all are there: the window calls it while the loading screen shows, so that no clip
    // is first synthesised in the middle of a match.
    void prepare(unsigned threads = 0) const;
    bool prepared() const;
    size_t bytes() const;
    // Clips synthesised so far by any library in this process (tests count them).
    static size_t synthesisedCount();

private:
    struct Lazy {};
    explicit ClipLibrary(Lazy);
    void make(size_t i) const;

    mutable std::vector<AudioClip> clips_;  // in clipNames() order
    std::vector<AudioClip> outlines_;
    std::unique_ptr<std::once_flag[]> once_;
    mutable std::atomic<size_t> made_{0};
};

// The shared library's clip of that name, or nullptr for a name not in the list.
const AudioClip* findClip(std::string_view name);
// The shared library's outline of that clip (name and length, no samples), or nullptr.
const AudioClip* findClipOutline(std::string_view name);

}  // namespace bp
