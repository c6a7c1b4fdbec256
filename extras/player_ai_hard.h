// The hard CPU for one side. It watches what a player at the buttons would see (where the ball
// is and how it moves, where its own two players stand, lean, and whether they are on the
// ground, knocked down or frozen), but sees it a human reaction time late, and it acts only by
// pressing and releasing that side's two kick buttons (striker and keeper), as a person playing
// with two buttons does. The keeper stays near his line, presses when the ball comes into his
// reach or will fly over him at the top of a hop; the striker hops on a steady beat; a player
// lying down is rolled back onto his feet.
#pragma once
#include <array>
#include <deque>
#include <glm/vec3.hpp>

namespace bp {

class Scene;
class PlayerButtonControls;

// What the hard CPU plays by; the defaults are what bench/bodies/cpu_levels measured best.
struct HardCpuTuning {
    double reaction = 0.2;       // seconds between what happens and what the CPU sees of it
    double lead = 0.12;          // how far ahead it aims: the boot's way up to the ball
    // Per role, keeper [0] and striker [1]. The keeper presses whenever the ball comes into his
    // reach and otherwise stays home (no hops towards a ball ahead of him: each one carried him
    // up the pitch and left the goal open); the striker (reach below zero: never) keeps a steady
    // hop, which against press rhythms won more than reaching for the ball did. A beat of one
    // second won more than 0.8 s or 1.3 s did: fewer hops leave him standing in the ball's way.
    // Along the pitch, ball ahead of the player. A keeper reaching 1.6 ahead hopped over balls
    // that then rolled in behind him; at 0.8 the ball meets his boot or his body stops it (with
    // three solver passes 0.8 held the best press rhythm to 19.5% where 1.0 let it win 31%).
    std::array<float, 2> reach{0.8f, -1.f};
    std::array<float, 2> behindReach{0.6f, 0.6f};  // a ball this far behind is still met
    std::array<float, 2> height{2.4f, 2.4f};      // ball centre above the player's origin
    std::array<double, 2> hold{0.2, 0.2};         // seconds a kick is held
    std::array<double, 2> holdNear{0.2, 0.2};     // held up to this long while the ball is in reach
    std::array<double, 2> rest{0.32, 0.32};       // least time from one press to the next
    std::array<double, 2> period{1e9, 1.0};       // rhythm of hops while the ball is out of reach
    // Hops while the ball is behind the player: they are what takes a keeper who was drawn out
    // back towards his goal (without them he lost far more).
    std::array<double, 2> behindPeriod{0.8, 1.0};
    // No hops towards a ball out of reach once this far up the pitch (0 is the halfway line).
    std::array<float, 2> advance{100.f, 100.f};
    // No presses for a ball ahead once this far out from the own goal line: each such hop carried
    // the keeper further out, and the ball was soon behind him.
    std::array<float, 2> leash{2.f, 100.f};
    // A ball flying in above a standing keeper's reach is met at the top of his hop: he presses
    // when it will cross his spot `highApex` seconds later (give or take `highWindow`) at a height
    // above his origin between `highLow` and `highHigh`.
    double highApex = 0.4;
    double highWindow = 0.05;  // zero: no such presses
    float highLow = 2.0f;
    float highHigh = 4.4f;
};
HardCpuTuning& hardCpuTuning();

class HardCpuSide {
public:
    // Lets go of both kicks and forgets what it saw: a kick-off starts a new picture.
    void reset(Scene& scene, bool blue);
    // One frame at scaled game time `now`.
    void step(Scene& scene, bool blue, double now);

private:
    struct Seen {
        double t = 0;
        glm::vec3 ball{0.f}, ballVelocity{0.f};
        std::array<glm::vec3, 2> pos{};   // keeper, striker
        std::array<bool, 2> able{};       // neither knocked down nor frozen
        std::array<bool, 2> grounded{};   // a foot on the grass: a press jumps
    };
    std::deque<Seen> seen_;
    std::array<bool, 2> held_{};
    std::array<double, 2> pressedAt_{-100.0, -100.0};
    std::array<double, 2> releaseAt_{0.0, 0.0};
    std::array<double, 2> groundedAt_{-1.0, -1.0};  // when each player last had a foot down

    static void press(PlayerButtonControls& b, bool blue, int role, bool down);
    bool inReach(const Seen& s, bool blue, int role, float& ahead) const;
    bool highBallDue(const Seen& s, bool blue, double now) const;
    bool wantsPress(const Seen& s, bool blue, int role, double now) const;
};

}  // namespace bp
