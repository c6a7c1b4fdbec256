/*
 * Turns the contacts of one body part into changes on its owner's PlayerController2 and on the
 * match's MainScript. created() picks the owner from the part's tag and looks up the four players;
 * with no owner found, contacts change nothing. A new contact first updates the ground record and
 * then, if there is a match controller, goes through the opponent test and the team-mate test. In
 * both tests this part is the one struck, and the other collider's name tells whose leg struck it.
 */
#include "match/check_on_gorund.h"

#include "engine/core/scene.h"
#include "extras/effect_controller.h"
#include "match/main_script.h"
#include "match/player_controller2.h"

namespace bp {

namespace {

// A missing player or controller counts as not shooting, so its leg can't land a kick.
bool shooting(Object* player) {
    auto* pc = player ? player->get<PlayerController2>() : nullptr;
    return pc && pc->isShootingNow;
}

float zOf(Object* o) { return o ? o->position().z : 0.f; }

effectController* effects(const Scene& s) {
    Object* o = s.findWithTag("effectSource");
    return o ? o->get<effectController>() : nullptr;
}

}  // namespace

void CheckOnGorund::created() {
    const std::string& tag = object()->tag();
    const char* owner = tag == "player1_2" ? "BluePlayer2" : tag == "player1_1" ? "BluePlayer1"
                      : tag == "player2_2" ? "RedPlayer2"  : tag == "player2_1" ? "RedPlayer1" : nullptr;
    if (owner) {
        thisParent = scene().find(owner);
        pc = thisParent ? thisParent->get<PlayerController2>() : nullptr;
    }
    if (Object* o = scene().find("MainObj")) m = o->get<MainScript>();
    blue1 = scene().find("BluePlayer1");
    blue2 = scene().find("BluePlayer2");
    red1 = scene().find("RedPlayer1");
    red2 = scene().find("RedPlayer2");
}

void CheckOnGorund::setLegFlag(bool on) {
    if (!pc) return;
    if (thisLegName == "Left") pc->leftLegOnGround = on;
    else if (thisLegName == "Right") pc->rightLegOnGround = on;
}

void CheckOnGorund::onCollisionEnter(const Collision& c) {
    if (!pc) return;
    if (c.otherTag == "Ground" && isThisLeg) {
        setLegFlag(true);
        pc->balanceFlagFuncChanger();
        // Clearing the flag keeps the landing sound to one per raising: a second leg touching down
        // finds it already false.
        if (pc->isOnGroundCertainlyFlag) {
            pc->isOnGroundCertainlyFlag = false;
            if (auto* e = effects(scene())) e->playJumpDown();
        }
    }
    if (!m) return;
    kickByOpponent(c);
    kickByTeamMate(c);
}

// Blue kicks count only with the right lower leg and red ones only with the left, and only while
// that kicker is shooting.
void CheckOnGorund::kickByOpponent(const Collision& c) {
    const std::string& tag = object()->tag();
    const std::string& leg = c.otherName;
    bool hit = false;
    if (tag == "player2_1" || tag == "player2_2")
        hit = (leg == "BluePlayer2LowerLeg_Right_jnt" && shooting(blue2)) ||
              (leg == "BluePlayer1LowerLeg_Right_jnt" && shooting(blue1));
    else if (tag == "player1_1" || tag == "player1_2")
        hit = (leg == "RedPlayer2LowerLeg_Left_jnt" && shooting(red2)) ||
              (leg == "RedPlayer1LowerLeg_Left_jnt" && shooting(red1));
    if (!hit || !pc->kickSoundEnableFlag || !m->kickFlagEnable) return;

    if (auto* e = effects(scene())) e->playPunch();
    // The smoke needs a contact point; without one the kick still sounds and both flag changers
    // still run.
    if (m->hitSmokeObj && !c.contacts.empty())
        scene().instantiate(*m->hitSmokeObj, c.contacts.front().point, glm::quat(1.f, 0.f, 0.f, 0.f)).setActive(true);
    pc->shootSoundFuncChanger();
    m->kickFlagFuncChanger();
}

void CheckOnGorund::kickByTeamMate(const Collision& c) {
    if (!pc->FriendlyFireTekme) return;
    const std::string& tag = object()->tag();
    const std::string& leg = c.otherName;
    // Only a player standing ahead of the kicker, towards the opponents' goal, takes the kick.
    bool hit = false;
    // Blue's forward is rising z and red's is falling z, so the comparison flips. With blue1 at z
    // 2 and blue2 at 1, blue2's kick lands; with red1 at -2 and red2 at 1, red2's does. Equal z
    // gives no hit.
    if (tag == "player1_1")
        hit = leg == "BluePlayer2LowerLeg_Right_jnt" && shooting(blue2) && zOf(blue1) > zOf(blue2);
    else if (tag == "player1_2")
        hit = leg == "BluePlayer1LowerLeg_Right_jnt" && shooting(blue1) && zOf(blue2) > zOf(blue1);
    else if (tag == "player2_1")
        hit = leg == "RedPlayer2LowerLeg_Left_jnt" && shooting(red2) && zOf(red2) > zOf(red1);
    else if (tag == "player2_2")
        hit = leg == "RedPlayer1LowerLeg_Left_jnt" && shooting(red1) && zOf(red1) > zOf(red2);
    if (!hit || !pc->kickFriendSoundEnableFlag || !m->kickFriendFlagEnable) return;

    if (auto* e = effects(scene())) e->playPunch();
    pc->shootFriendSoundFuncChanger();
    m->kickFriendFlagFuncChanger();
}

// Sets the flag again while contact lasts, so leaving one ground collider while still resting on
// another doesn't leave the leg marked as airborne.
void CheckOnGorund::onCollisionStay(const Collision& c) {
    if (c.otherTag == "Ground" && isThisLeg) setLegFlag(true);
}

void CheckOnGorund::onCollisionExit(const Collision& c) {
    if (c.otherTag == "Ground" && isThisLeg) setLegFlag(false);
}

}  // namespace bp
