// The ball's power-up controller: spawns pickups at random times and places, runs each effect
// family's timer, and undoes everything on the resets of a kick-off or a match.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace bp {

class powerUps_ : public BehaviourOf<powerUps_> {
public:
    Object* YELLOWpowerupballBiggerObj = nullptr;  // pickup templates (scene)
    Object* YELLOWpowerupballSmallerObj = nullptr;
    Object* GREENpowerupPlayerJumpIncrease = nullptr;
    Object* REDpowerupPlayerJumpDecrease = nullptr;
    Object* REDpowerupPlayerOwnFreeze = nullptr;
    Object* GREENpowerupPlayerOppFreeze = nullptr;
    Object* GREENpowerupBasketOwnDecrease = nullptr;  // goal-size kinds: never spawned
    Object* REDpowerupBasketOppDecrease = nullptr;
    Object* GREENpowerupBasketOppIncrease = nullptr;
    Object* REDpowerupBasketOwnIncrease = nullptr;
    Object* REDpowerupHeadOppIncrease = nullptr;
    Object* GREENpowerupHeadOwnIncrease = nullptr;
    Object* GREENpowerupHeadOppDecrease = nullptr;
    Object* REDpowerupHeadOwnDecrease = nullptr;
    std::vector<ObjectRef> currentPowerUpList;  // every pickup spawned; dead ones read as nothing
    glm::vec3 SpawnLocation{0.f};
    glm::vec3 lastSpawnLocation{0.f};
    int randlastSpawnLocation = -1;  // -1 while there is no previous spawn point
    int randYellow = 0;
    int randRed = 0;
    int randGreen = 0;
    int randYellowLast = -1;
    int randRedLast = -1;
    int randGreenLast = -1;
    glm::vec3 BallbigVector3{17.f, 17.f, 17.f};
    glm::vec3 BallnormalVector3{9.144701f, 9.144701f, 9.144701f};
    glm::vec3 BallsmallVector3{5.f, 5.f, 5.f};
    std::string lastHit;  // "blue", "red" or empty: the side that touched the ball last

    void start() override;

    void startpowerUpSpawn();
    void stoppowerUpSpawn();
    void deleteCurrentPowerUps();
    void fullReset();
    void cancelHeadMeasures();
    void cancelPlayerJumpEffect();
    void cancelPlayerFreeze();
    void cancelBallMeasures();

    void ballBig();
    void ballSmall();
    void PlayerHeadIncrease(int team);  // team: 0 red, 1 blue
    void PlayerHeadDecrease(int team);
    void PlayerJumpIncrease(int team);
    void PlayerJumpDecrease(int team);
    void PlayerFreeze(int team);
    void PlayerBasketIncrease(int team);
    void PlayerBasketDecrease(int team);

    Routine powerUpGenerator();
    Routine powerUp_BallBigger();
    Routine powerUp_BallSmaller();
    Routine powerUp_PlayerHeadIncrease(int whichTeam);
    Routine powerUp_PlayerHeadDecrease(int whichTeam);
    Routine powerUp_PlayerJumpIncrease(int whichTeam);
    Routine powerUp_PlayerJumpDecrease(int whichTeam);
    Routine powerUp_PlayerFreeze(int whichTeam);
    Routine powerUp_BasketIncrease(int whichTeam);
    Routine powerUp_BasketDecrease(int whichTeam);

private:
    void destroyLivePickups();
    void setHeads(int team, float s);
    void setGoal(int team, float scaleY, float posY);
    void restoreGoal(int team);
    // The sides a freeze routine holds frozen. A new freeze stops the running routine, so its
    // restore never runs: the new one takes those players over and unfreezes them with its own.
    bool frozenSides_[2] = {false, false};
};

}  // namespace bp
