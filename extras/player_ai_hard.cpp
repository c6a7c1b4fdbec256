#include "extras/player_ai_hard.h"

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/physics_scene/components.h"
#include "match/ball_start.h"
#include "match/player_button_controls.h"
#include "match/player_controller2.h"

#include <algorithm>
#include <cmath>

namespace bp {

HardCpuTuning& hardCpuTuning() {
    static HardCpuTuning t;
    return t;
}

namespace {
constexpr const char* kNames[2][2] = {{"RedPlayer1", "RedPlayer2"}, {"BluePlayer1", "BluePlayer2"}};
constexpr float kGravity = 9.81f;
constexpr float kGoalLine = 8.618f;  // |z| of both goal lines

PlayerButtonControls* buttonsOf(Scene& s) {
    Object* o = s.find("ControlButtonsPanel");
    return o ? o->get<PlayerButtonControls>() : nullptr;
}
}  // namespace

// Two-button operations: 1 is the striker's button, 2 the keeper's.
void HardCpuSide::press(PlayerButtonControls& b, bool blue, int role, bool down) {
    if (blue) {
        if (role == 1) down ? b.twoplayersBlue_twobuttonsmode1KickHold() : b.twoplayersBlue_twobuttonsmode1KickRelease();
        else down ? b.twoplayersBlue_twobuttonsmode2KickHold() : b.twoplayersBlue_twobuttonsmode2KickRelease();
    } else {
        if (role == 1) down ? b.twoplayersRed_twobuttonsmode1KickHold() : b.twoplayersRed_twobuttonsmode1KickRelease();
        else down ? b.twoplayersRed_twobuttonsmode2KickHold() : b.twoplayersRed_twobuttonsmode2KickRelease();
    }
}

void HardCpuSide::reset(Scene& scene, bool blue) {
    seen_.clear();
    if (auto* b = buttonsOf(scene))
        for (int role = 0; role < 2; ++role) press(*b, blue, role, false);
    held_ = {false, false};
    pressedAt_ = {-100.0, -100.0};
    groundedAt_ = {-1.0, -1.0};
}

bool HardCpuSide::inReach(const Seen& s, bool blue, int role, float& ahead) const {
    const HardCpuTuning& k = hardCpuTuning();
    // Where the ball will be when the boot comes up, from what was seen a reaction time ago:
    // a person at the buttons reads the ball's flight the same way.
    const float tau = float(k.reaction + k.lead);
    glm::vec3 b = s.ball + s.ballVelocity * tau;
    b.y = std::max(0.5f, b.y - 0.5f * kGravity * tau * tau);
    const glm::vec3 p = s.pos[role];
    const float dir = blue ? 1.f : -1.f;
    ahead = dir * (b.z - p.z);
    const float up = b.y - p.y;
    return ahead > -k.behindReach[role] && ahead < k.reach[role] && up < k.height[role];
}

bool HardCpuSide::highBallDue(const Seen& s, bool blue, double now) const {
    const HardCpuTuning& k = hardCpuTuning();
    if (k.highWindow <= 0.0) return false;
    const glm::vec3 b = s.ball, v = s.ballVelocity, p = s.pos[0];
    const float dir = blue ? 1.f : -1.f;
    const float ahead = dir * (b.z - p.z);
    const float closing = -dir * v.z;  // the ball's speed towards the keeper
    if (ahead <= 0.f || closing < 0.5f) return false;
    const float t = ahead / closing;  // from the moment seen
    if (t > 2.f) return false;
    const float y = b.y + v.y * t - 0.5f * kGravity * t * t - p.y;
    const double when = t - (now - s.t);
    return y > k.highLow && y < k.highHigh && std::abs(when - k.highApex) <= k.highWindow;
}

bool HardCpuSide::wantsPress(const Seen& s, bool blue, int role, double now) const {
    const HardCpuTuning& k = hardCpuTuning();
    if (!s.able[role]) return false;
    if (now - pressedAt_[role] < k.rest[role]) return false;
    float ahead = 0;
    // A press in the air only swings the boot, which sends the ball anywhere: kicks start from
    // the ground, so the jump carries the player onto the ball. A player off his feet for longer
    // than a hop lasts is lying down, and swinging the boot is what rolls him back onto them.
    if (!s.grounded[role]) return now - groundedAt_[role] > 1.0 && now - pressedAt_[role] >= k.period[role];
    const float dir = blue ? 1.f : -1.f;
    if (inReach(s, blue, role, ahead)) return ahead <= 0.f || kGoalLine + dir * s.pos[role].z < k.leash[role];
    if (role == 0 && highBallDue(s, blue, now)) return true;
    const double since = now - pressedAt_[role];
    if (ahead >= k.reach[role]) return since >= k.period[role] && dir * s.pos[role].z < k.advance[role];
    return since >= k.behindPeriod[role];
}

void HardCpuSide::step(Scene& scene, bool blue, double now) {
    auto* buttons = buttonsOf(scene);
    Object* ballObj = scene.find("SoccerBall");
    if (!buttons || !ballObj) return;
    auto* ball = ballObj->get<ballStart>();

    Seen s;
    s.t = now;
    s.ball = ballObj->position();
    s.ballVelocity = ball && ball->r ? ball->r->velocity() : glm::vec3(0.f);
    for (int role = 0; role < 2; ++role) {
        Object* o = scene.find(kNames[blue][role]);
        auto* pc = o ? o->get<PlayerController2>() : nullptr;
        if (!pc) return;
        s.pos[role] = o->position();
        s.able[role] = !pc->isStunnedKafaPunch && !(pc->r && pc->r->isKinematic);
        s.grounded[role] = pc->leftLegOnGround || pc->rightLegOnGround;
    }
    for (int role = 0; role < 2; ++role)
        if (s.grounded[role] || groundedAt_[role] < 0) groundedAt_[role] = now;
    seen_.push_back(s);
    const double reaction = hardCpuTuning().reaction;
    while (seen_.size() > 1 && seen_[1].t <= now - reaction) seen_.pop_front();
    const Seen& late = seen_.front();

    for (int role = 0; role < 2; ++role) {
        if (held_[role]) {
            // The boot stays up while the ball is still coming onto it.
            float ahead = 0;
            const bool keep = now - pressedAt_[role] < hardCpuTuning().holdNear[role] && inReach(late, blue, role, ahead);
            if (now >= releaseAt_[role] && !keep) {
                press(*buttons, blue, role, false);
                held_[role] = false;
            }
            continue;
        }
        if (wantsPress(late, blue, role, now)) {
            press(*buttons, blue, role, true);
            held_[role] = true;
            pressedAt_[role] = now;
            releaseAt_[role] = now + hardCpuTuning().hold[role];
        }
    }
}

}  // namespace bp
