// The ball's own rules on top of the physics: speed caps, the midfield minimum speed, the hanging
// and blinking kick-off drop, mass and bounce switches, keeper and striker boosts, head-hit
// knock-downs, the ball's sounds and shadow, and who touched the kick-off ball first.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/physics_scene/components.h"

#include <glm/vec3.hpp>
#include <string>

namespace bp {

class MainScript;
class Player_AI;
class powerUps_;
class PlayerController2;

class ballStart : public BehaviourOf<ballStart> {
public:
    std::string balllastHitTagName;       // tag of whatever the ball touched last; cleared per kick-off
    bool ilkVurus = true;                 // the first player touch of this kick-off is still to come
    bool ilkCarpis = true;                // the first contact of this kick-off is still to come
    bool topYereCarpti = false;           // the ball has touched the ground since the kick-off
    bool cezaSahasiIcinde = false;        // inside a penalty area (|z| >= 4.5)
    float maxBallYVelo = 12.5f;           // upward speed cap
    float maxBallZVelo = 12.5f;           // along-pitch speed cap, both ways
    float minBallZVelo = 5.5f;            // midfield minimum along-pitch speed
    float kafaPunchForce = 7.f;           // along-pitch speed above which a head hit knocks down
    float ballShowTorque = 400.f;         // bound of the striker boost's random spin
    bool externalEffectsStriker = false;  // strikers' touches get the striker boost
    bool externalEffectsGK = true;        // keepers' touches get the keeper boost
    bool goalEnable = true;               // goals and outs count (off in the menu)
    float ballStartMass = 1.55f;          // from the kick-off to the first ground contact
    float ballGamePlayMass = 1.25f;       // after the first ground contact
    RigidBody* r = nullptr;               // the ball's body
    MainScript* m = nullptr;
    Player_AI* p = nullptr;
    powerUps_* u = nullptr;
    glm::vec3 gkCritShootVector{0.f};     // keeper boost factors (y, z used)
    glm::vec3 strikerCritShootVector{0.f};  // striker boost factors (y, z used)
    Object* _ballShadow = nullptr;
    Object* blue1 = nullptr;
    Object* blue2 = nullptr;
    Object* red1 = nullptr;
    Object* red2 = nullptr;
    PhysicMaterial* pmat = nullptr;       // the ball collider's material; its bounce is switched here
    bool ballMinZSync = true;             // the minimum-speed rule may act (off 0.2 s after a leg touch)
    bool ballCanMinZSync = true;          // the ball lies between the players

    void created() override;
    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onCollisionEnter(const Collision& c) override;

    void startFade();
    void stopFade();
    void ballMinZSyncFunc();

    Routine startFading();
    Routine ballMinZSyncNum();

private:
    void strikerBoost(Object* striker, bool blue);
    void applyMaterial();
    float appliedBounce_ = -1.f;
};

}  // namespace bp
