// Every value the game scene chooses for itself: sizes, masses, joints, materials, jump strengths,
// balance and boost factors, and the UI rest positions. One place, each with the reason for it.
//
// What they give (headless, bench/bodies/play_stats over seeds 1-1000): CPU against CPU every
// match ends and blue wins 48.8% (95% interval 45.7-51.9); the same rhythm pressed on both sides
// of a two-player match and swapped between them, every match ends and blue wins 52.9% (49.8-56.0).
#pragma once
#include "engine/physics_scene/components.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bp::tuning {

// ---- The physics world -------------------------------------------------------------------------
// Only one joint per player is left (the kicking knee, a hinge), and five passes play as ten did
// for half the solver's time: CPU against CPU over 320 seeds blue wins 52% (55% at ten), and
// bench/bodies/play_stats gives 2.17 goals and 0.71 outs a minute, upright 0.90 (2.20, 0.72, 0.91
// at ten). Four passes tipped the matches to blue (65%): the solver's order starts with blue.
// With the order shuffled every step that lean is gone, and three passes play as five did:
// CPU against CPU over 1000 seeds every match ends, 111 s on average, blue wins 56.0% (five
// passes in a fixed order: 99.9% end, 116 s, 56.1%), for a third less of the solver's time.
// The game scene sets both on whatever physics world it is built in (fillGameScene).
inline constexpr int kSolverIterations = 3;
inline constexpr bool kShuffleSolverOrder = true;

// ---- The pitch ---------------------------------------------------------------------------------
// The game is played in the y-z plane: the goals' mouths are 4.34 wide (the goal's x scale times
// the unit goal's width 1), and the side walls stand flush with the posts so the ball can only
// leave over the goals. The ground runs past both goals to the back walls.
inline constexpr float kPitchHalfWidth = 2.17f;   // x of the side walls' inner faces
inline constexpr float kPitchHalfLength = 16.f;   // z extent of the ground
inline constexpr float kBackWallZ = 14.f;         // behind both goals: balls over the bar stop here
inline constexpr float kWallHeight = 30.f;        // above the highest a capped ball can fly (~14)
inline constexpr float kGroundFriction = 0.8f;    // feet grip when they land, the ball rolls
inline constexpr float kGroundBounce = 0.5f;      // averaged with the ball's 0.86: a lively 0.68
inline constexpr float kWallBounce = 0.6f;        // the boards give the ball back most of its speed

// ---- The goals ---------------------------------------------------------------------------------
// The unit goal, before the goal object's scale (4.34, 5, +-4.705307) at y 3.18: it spans x
// -0.5..0.5 and is 0.8 deep. The goal objects stand at z -10.5 and 10.39, so each goal's frame is
// placed in its own unit space to put both mouths on z -+8.618 (0.4 in front of blue's origin,
// 0.377 in front of red's), and a player deeper than 8.6 stands in his own goal at either end.
// Its foot is at y -0.636 (world 0: the goal-size power-ups move and scale it so that the foot
// stays on the grass) and its bar at +0.364, so the goal is 5
// high, twice a player's height: a keeper standing still cannot close it, so lobs and headers
// score, and a ball hit high still flies over the bar now and then (an out). (At 6.36, the
// symmetric goal, outs all but vanished; at 3.68 a keeper who never moved kept every ball out.)
// The goal trigger starts a ball's width behind the mouth, so the whole
// ball is over the line when it counts (the trigger reports the first overlap).
inline constexpr float kGoalUnitHalfWidth = 0.5f;
inline constexpr float kGoalUnitBottom = -0.636f;
inline constexpr float kGoalUnitTop = 0.364f;
inline constexpr float kGoalUnitHalfDepth = 0.4f;
inline constexpr float kGoalMouthZ = 8.618f;           // world |z| of both goal lines
inline constexpr float kGoalBarUnit = 0.03f;           // thickness of posts and bar, unit goal
inline constexpr float kGoalTriggerFromMouthUnit = 0.16f;  // ~0.75 world: a ball's width
inline constexpr float kPostBounce = 0.6f;

// ---- The ball ----------------------------------------------------------------------------------
// The ball's scale is 9.144701 (power-ups: 17 and 5), so its radius is given in those units:
// 0.055 -> 0.5 in play, 0.94 big, 0.28 small. A big arcade ball: taller than a player's hop, so a
// hopping player still blocks a rolling ball, and a striker standing still reaches the ball
// dropped one unit in front of him at a kick-off with the swing of his boot.
inline constexpr float kBallRadiusUnit = 0.055f;
inline constexpr float kBallScale = 9.144701f;
inline constexpr float kBallFriction = 0.5f;
inline constexpr float kBallBounce = 0.86f;            // ballStart switches 0.86 / 0.98 itself
inline constexpr float kBallDrag = 0.05f;              // barely slowed in the air
inline constexpr float kBallAngularDrag = 0.6f;        // a rolling ball stops spinning in time
// Keeper and striker boosts (y and z are used): a boosted touch leaves faster and higher. The
// keeper's boost does not ask whether he is kicking, so it fires on every touch of a keeper who
// stands behind his striker: any factor above 1 turned a keeper who never pressed a button into
// the best player on the pitch. Neutral for keepers; a striker's kick flies 1.4 times as fast.
inline constexpr glm::vec3 kGkCritShootVector{0.f, 1.f, 1.f};
inline constexpr glm::vec3 kStrikerCritShootVector{0.f, 1.2f, 1.4f};
inline constexpr bool kExternalEffectsStriker = true;  // strikers' kicks get their boost too
// The match is played in the y-z plane: the ball keeps its x (0.23 from every kick-off), so a
// glancing touch never sends it past a player's side.
inline constexpr glm::vec3 kBallLinearFactor{0.f, 1.f, 1.f};

// ---- The players -------------------------------------------------------------------------------
// A cube-bodied figure, root = torso. Its origin is where the game places it (y 0.36 at kick-off):
// the torso sits above it, the legs hang below with the soles 0.02 above the ground.
// The root's centre of mass stays at that origin (the game sets it to zero), far below the
// torso, so a player is a weeble that the self-righting torque can always stand up again.
inline constexpr glm::vec3 kTorsoSize{0.8f, 1.0f, 0.5f};
inline constexpr float kTorsoBottom = 0.40f;           // torso spans 0.40..1.40 above the origin
inline constexpr glm::vec3 kHeadSize{0.6f, 0.6f, 0.6f};
inline constexpr float kNeckY = 1.42f;                 // the head's origin (it grows from the neck)
inline constexpr float kHipY = 0.40f;
inline constexpr float kKneeY = 0.20f;
inline constexpr float kLegX = 0.2f;                   // legs at +-0.2
inline constexpr glm::vec3 kUpperLegSize{0.24f, 0.20f, 0.26f};  // a short thigh under the torso
// The lower leg is a shin and a boot. The kick turns it about the knee, so it must clear the
// torso (the knee sits 0.2 under it and the shin is thin) and must not dig into the grass: the
// kicking boot reaches forward from under the knee only, so every point of its sole rises as it
// swings (a boot reaching behind the knee shoves the player backwards). The standing boot is a
// little deeper than the torso both ways, the kicking boot well ahead of it, so a player lying on
// his face or his back still has a foot on the ground: that is what lets the self-righting (which
// needs a leg down) stand him up.
inline constexpr glm::vec3 kShinSize{0.22f, 0.36f, 0.24f};
inline constexpr float kBootHeight = 0.18f;
inline constexpr float kBootWidth = 0.24f;
inline constexpr float kStandingBootDepth = 0.62f;     // centred under the knee
// The kicking boot's reach decides the CPU's kick-offs: the ball is dropped one unit in front of
// the kicking-off striker, and whether it first meets his boot or the grass hands the CPU's
// kick-off over to one script or the other. The ball falls 0.2 a physics step there, so the
// boot's edge must stand just inside its path: at 0.6 (and up to 0.635) the blue striker's boot
// met it first at a third of blue's kick-offs and the red one's at nearly all of red's, and the
// CPU playing both sides won 56-58% for blue; from 0.64 both met it nearly always and blue won
// 39-41%. At 0.6375 blue's boot meets it at 86% of blue's kick-offs, red's at 99%, and blue wins
// 48.8% (1,000 seeds, 95% interval 45.7-51.9). It is a fine edge: a change to the drop, the
// step or the boot moves it, so play_stats' cpu measure is the check.
inline constexpr float kKickingBootDepth = 0.6375f;    // from under the knee forwards
// Masses as the scene gives them; PlayerController2 doubles them every frame (massMultiplier 2),
// so a player weighs 37 kg in play: the 7600 and 8800 jump forces (acting for one 0.02 s step)
// then lift a striker about 4.1 m/s and a keeper 4.7 m/s, hops of 0.85 and 1.1 units lasting
// under a second. Higher hops kept players in the air most of the time under the CPU's rhythm,
// and a rolling ball passed under every keeper; heavier bodies would need a stronger righting
// torque than the game's and barely scored.
inline constexpr float kTorsoMass = 10.5f;
inline constexpr float kHeadMass = 1.8f;
inline constexpr float kUpperLegMass = 1.6f;
inline constexpr float kLowerLegMass = 1.6f;
inline constexpr float kPartFriction = 0.8f;
// Bodies are dead to the ball (bounciness 0, and the Minimum rule wins over the ball's Average):
// a ball that runs into a player stops against him instead of flying back at the speed it came.
// Bouncy bodies made a player standing still a perfect rebound wall, and the CPU's hopping side
// lost to a side nobody played.
inline constexpr float kPartBounce = 0.0f;
inline constexpr Combine kPartBounceCombine = Combine::Minimum;
// Heads are springy (and keep the Average rule): a hard ball comes off a head at over 7 along the
// pitch (0.84 of 12), the speed at which a header knocks the player down, and headers fly.
inline constexpr float kHeadBounce = 0.7f;
inline constexpr float kPartAngularDrag = 0.5f;
inline constexpr float kRootAngularDrag = 0.5f;
inline constexpr float kRootDrag = 0.1f;

// The head, the thighs and the standing lower leg ride on the torso's body as colliders of it
// (false: bodies of their own on stiff joints). Their joints were nearly stiff anyway, and each
// joint costs the solver more than the rest of the match together.
inline constexpr bool kStiffPartsOnRoot = true;
// Joint limits at rest (degrees). The kicking lower leg twists about x at the knee; its rest range
// -5..5 is what KickRelease tweens back to, the wind-up drives it to 98..100 (or 36..38).
// Everything else is nearly stiff: the figure's joints are for the kick, not for flopping.
inline constexpr float kKickLegRestLow = -5.f;
inline constexpr float kKickLegRestHigh = 5.f;
// The kicking knee does not swing at all (0: a hinge about the twist axis, half the joint's cost
// to the solver); the game is played in the y-z plane, and 4 degrees of sideways give played
// no differently (bench/bodies/play_stats over 80 seeds).
inline constexpr float kKickLegSwing = 0.f;
inline constexpr float kStiffTwist = 4.f;
inline constexpr float kStiffSwing = 4.f;

// Jump strengths (the power-ups restore these) and the keeper's jump out of his own goal.
inline constexpr float kStrikerJump = 7600.f;
inline constexpr float kKeeperJump = 8800.f;
inline constexpr float kKeeperJumpFromGoal = 8800.f;
// z is the striker's forward factor: a lean of 10 degrees sends him ~1 m/s, 30 degrees ~3 m/s
// along the pitch (more sent leaning players skidding the length of the pitch in one hop).
inline constexpr glm::vec3 kTransformPower{0.f, 0.f, 1.5f};
// Self-righting acts at any lean: forward within (1, 90), backward within (270, 359); the small
// gap around upright keeps a standing player from buzzing.
inline constexpr glm::vec2 kBalanceUpLimits{1.f, 90.f};
inline constexpr glm::vec2 kBalanceDownLimits{270.f, 359.f};
inline constexpr float kSpammingBalanceForce = 2.f;    // mashing towards the ball: twice the pull back
// A head hit's backward throw (an impulse torque). The game's 4000 is for a much heavier body: on
// these it would spin a player like a propeller at the 70 rad/s cap. 120 throws him onto his back
// in about a third of a second.
inline constexpr float kKafaHeadShotTorq = 120.f;
// Being kicked: pushed back towards the own goal and tipped (tekmeTorque). The reaction negates the
// whole vector for one side, so any y here lifts one side's kicked players and presses the other's
// into the grass (1500 lifted red 0.37 m/s and pressed blue down 0.76): only z is mirror-true.
inline constexpr glm::vec3 kTekmeYemeFactor{0.f, 0.f, 3000.f};
// The shadow sits under the feet: the game offsets it by the root's height (0.36 standing).
inline constexpr glm::vec3 kShadowFollow{-0.36f, 0.f, -0.36f};
// The player roots stay at x 0 and turn about x only (their parts follow through the joints).
inline constexpr glm::vec3 kPlayerLinearFactor{0.f, 1.f, 1.f};
inline constexpr glm::vec3 kPlayerAngularFactor{1.f, 0.f, 0.f};
inline constexpr glm::vec3 kCenterOffMass{0.f, 0.f, 0.f};

// ---- Time and UI -------------------------------------------------------------------------------
inline constexpr float kTimeScale = 1.f;
// Off-screen rest positions of the sliding widgets (virtual screen, origin at the centre, y up);
// the match slides them back to exactly these.
inline constexpr glm::vec2 kWinsSpriteRest{0.f, 700.f};
inline constexpr glm::vec2 kMenuButtonEndGameRest{0.f, 803.f};
inline constexpr glm::vec2 kRematchButtonEndGameRest{0.f, 603.f};
inline constexpr glm::vec2 kFbShareButtonEndGameRest{0.f, 701.f};
inline constexpr glm::vec2 kResumeButtonRest{0.f, 537.f};
inline constexpr glm::vec2 kRematchButtonRest{0.f, 638.f};
inline constexpr glm::vec2 kMenuButtonRest{0.f, 740.f};
inline constexpr glm::vec2 kReplayButtonRest{1200.f, -250.f};

}  // namespace bp::tuning
