// The controller on the root of each jointed player: the kick press and release (jump and leg
// wind-up), self-righting, the mashing brake, knock-downs, being kicked, freezing and the
// kick-off reset, plus the lean flags and the detached shadow.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace bp {

class RigidBody;
class CharacterJoint;

class PlayerController2 : public BehaviourOf<PlayerController2> {
public:
    std::vector<Object*> physicsParts_;     // index 0 the root, 1 the head (scene)
    std::vector<float> partsMassValue;      // recorded at start; one entry per part (scene sizes it)
    float massMultiplier = 2.f;
    glm::vec2 balanceUpLimits{0.f};         // open interval of angles with the forward righting
    glm::vec2 balanceDownLimits{0.f};       // open interval with the backward righting
    glm::vec3 tekmeYemeFactor{0.f};         // force of being kicked
    glm::vec3 transformPower{0.f};          // z: the striker's forward jump factor
    float playerGoalAuterForce = 1.06f;
    float vector3UpY = 1.16f;
    float balance_factor = -50.f;
    float ziplama_factor = 0.f;             // jump strength (scene)
    float ziplama_factorGK_ = 0.f;          // the keeper's jump out of the own goal (scene)
    float balancePercentFactor = 10.f;
    float maxAngular = 1.4f;                // rad/s cap of the root's spin about x
    float maxVelocity = 8.2f;               // cap of the root's along-pitch speed
    float legShootTime = 0.35f;
    float legReleaseTime = 0.35f;
    float kafaHeadShotTorq = 4000.f;
    float spammingBalanceForce = 0.f;       // extra righting while mashing (scene)
    bool isOnGroundCertainlyFlag = true;
    bool centerOffMassChange = true;
    bool partsMassChange = true;
    bool partsMassChange2 = true;
    bool partsMassChange3 = true;
    bool jumpOnCD = false;
    bool leftLegOnGround = false;
    bool rightLegOnGround = false;
    bool balanceToBalance = true;           // false while knocked down
    bool balanceToBalance2 = true;          // false for 0.5 s after being kicked
    bool balanceToBalance3 = true;          // false for 0.3 s after a landing or a jump
    bool balanceToBalance4 = true;          // false for 0.3 s after a reset
    bool shootForceEnableFlag = true;
    bool isShootingNow = false;
    bool isStunnedKafaPunch = false;
    bool kickSoundEnableFlag = true;
    bool kickFriendSoundEnableFlag = true;
    bool oneYatik = false;                  // leaning forward
    bool arkayaYatik = false;               // leaning backward
    Object* shooterLeg = nullptr;           // the kicking leg, carrying the twist-limited joint (scene)
    Object* shadowProjector = nullptr;      // the child "playerShadow_", detached at start
    glm::vec3 shadowProjectorFollowVector{0.f};
    glm::vec3 centerOffMass_{0.f};
    RigidBody* r = nullptr;
    TweenId legShootTween1 = 0;
    TweenId legShootTween2 = 0;
    TweenId legReleaseTween1 = 0;
    TweenId legReleaseTween2 = 0;
    bool FriendlyFireTekme = true;
    Object* Top_ = nullptr;                 // the ball (scene)
    float isSpammingTime1 = 0.f;
    float isSpammingTime2 = 0.f;
    bool isSpammingTurn1 = true;
    bool isSpammingTurn2 = false;
    bool isSpamControlStarted = false;
    bool isSpamming = false;
    float maxAng = 70.f;
    float tekmeTorque = 1000.f;

    // Hooks.
    void created() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;

    // Operations.
    void KickHold();
    void KickRelease();
    void resetPlayerPhysicsValues();
    void yikilFunc();
    void shootSoundFuncChanger();
    void shootFriendSoundFuncChanger();
    void shootForceFuncChanger();
    void balanceFlagFuncChanger();
    void balanceToKickFuncChanger();
    void freezePlayer();
    void unfreezePlayer();

    // The leg tweens write the shooter leg's twist limits through these.
    void LegMethodShoot1(float v);    // high limit
    void LegMethodShoot2(float v);    // low limit
    void LegMethodRelease1(float v);  // high limit
    void LegMethodRelease2(float v);  // low limit

    // Timed routines.
    Routine shootForceNumChanger();
    Routine balanceToKickNumChanger();
    Routine balanceFlagNumChanger();
    Routine balanceFlag4NumChanger();
    Routine shootSoundNumChanger();
    Routine shootFriendSoundNumChanger();
    Routine PlayerControllerCD();
    Routine yikilNumerator();

    // Developer keys (Q and W spin "BluePlayer2"): set only when the game runs with developer
    // keys on; answers whether a key went down this frame.
    static inline std::function<bool(char)> devKeyDown;

    // Blue players attack towards positive z; the side follows from the object's name.
    bool isBlue() const;
    bool isKeeper() const;
    // The root's rotation about the world x axis, in degrees within [0, 360).
    float angleAboutX() const;

private:
    CharacterJoint* shooterJoint() const;
    void stopLegTweens();
    bool ballAhead() const;
    void selfRightingTorque(float scale);
    bool frozen_ = false;  // a kick-off reset stops the body but leaves a freeze in place
    // Looked up once: the side and role never change, and the parts keep their bodies.
    void cacheParts();
    std::vector<RigidBody*> partBodies_;
    int blue_ = -1, keeper_ = -1;
};

}  // namespace bp
