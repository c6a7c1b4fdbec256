// On every body part of a player: keeps the player's legs-on-ground record, plays the landing
// sound, and turns a kicking leg landing on another player into the kicked reaction.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

#include <string>

namespace bp {

class MainScript;
class PlayerController2;

class CheckOnGorund : public BehaviourOf<CheckOnGorund> {
public:
    Object* thisParent = nullptr;  // the player this part belongs to
    PlayerController2* pc = nullptr;
    MainScript* m = nullptr;
    bool isThisLeg = false;        // scene
    std::string thisLegName;       // "Left" or "Right" (scene)
    Object* blue1 = nullptr;
    Object* blue2 = nullptr;
    Object* red1 = nullptr;
    Object* red2 = nullptr;

    void created() override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionStay(const Collision& c) override;
    void onCollisionExit(const Collision& c) override;

private:
    void setLegFlag(bool on);
    void kickByOpponent(const Collision& c);
    void kickByTeamMate(const Collision& c);
};

}  // namespace bp
