// The CPU opponent on "PluginDeposu": it presses and releases a side's one-button kick the way a
// person would, in two independent lanes (red or the online bot's side, and blue in CPU-vs-CPU),
// with a kick-off script, a steady randomised rhythm and a faster reaction near the ball.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "extras/cpu_level.h"
#include "extras/player_ai_hard.h"

namespace bp {

class MainScript;
class PlayerButtonControls;

class Player_AI : public BehaviourOf<Player_AI> {
public:
    bool cpuFlag = false;
    bool canKick = true;
    bool canKick2 = true;
    bool startWaitFlag = true;
    bool canKick_ = true;
    bool canKick2_ = true;
    bool startWaitFlag_ = true;
    bool canJumpNow_ExternalFactor = true;
    Object* ballPoint = nullptr;  // "SoccerBall", refreshed every frame
    Object* p1 = nullptr;         // "BluePlayer2"
    Object* p2 = nullptr;         // "BluePlayer1"
    Object* p3 = nullptr;         // "RedPlayer2"
    Object* p4 = nullptr;         // "RedPlayer1"
    MainScript* m = nullptr;
    // How well each lane plays, settled at every reset from the command line or the stored
    // choice; ranked online matches and tournament fixtures always play normal.
    CpuLevel level = CpuLevel::Normal;   // first lane
    CpuLevel level_ = CpuLevel::Normal;  // second lane
    HardCpuSide hard, hard_;             // the hard lanes' eyes and hands

    void start() override;
    void update() override;

    void resetVariables();
    void defence_FirstRedAttack();
    void defence_FirstRedAttack_();

    // Timed routines, started and stopped by these names.
    Routine startDelay(float t);
    Routine startDelay_(float t);
    Routine kickFunc();
    Routine kickFunc_();
    Routine canKick2Changer();
    Routine canKick2Changer_();
    Routine firstkickFunc();
    Routine firstkickFunc_();
    Routine AI_TurnNormalMode();
    Routine AI_TurnNormalMode_();
    Routine defence_FirstRedAttackNum();
    Routine defence_FirstRedAttackNum_();

    // The near test: distance over x and y only (z ignored) below 5.5.
    bool isNear(const Object* player) const;

    // The level a lane plays at in the match that is starting.
    CpuLevel chosenLevel(bool secondLane) const;

private:
    enum class Side { None, Blue, Red };
    // A side a hard lane plays: the normal lanes' scripts leave its buttons alone.
    bool hardSide(Side s) const;
    void hardStep(bool secondLane);
    Side laneSide(Side offline) const;
    Side firstLaneSide() const;
    Side secondLaneSide() const;
    PlayerButtonControls* buttons() const;
    void hold(Side s) const;
    void release(Side s) const;
    void holdRed() const;
    void releaseRed() const;
    void holdBlue() const;
    void releaseBlue() const;
    Routine kickCycle(bool secondLane);
    Routine firstKick(bool secondLane);
};

}  // namespace bp
