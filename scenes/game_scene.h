// The game scene (index 1): the pitch, goals, walls and triggers, the four jointed players, the
// ball, the controllers, cameras, sound sources, templates and the match's UI, with every
// reference field the behaviours expect filled in. Built from engine objects, nothing loaded.
//
// What the game finds in it (name, tag; "*" = inactive at load):
//   "MainObj"             MainScript (all its scene references set here)
//   "PluginDeposu"        Player_AI, crowdControl, adsManager
//   "Online Root"         ApiClass_
//   "SoccerBall"          RigidBody (continuous), SphereCollider + bouncy material, MeshRenderer,
//                         ballStart, goalScript, powerUps_; its shadow is "ballShadow"
//   "BluePlayer1/2", "RedPlayer1/2"  root torso: RigidBody, BoxCollider, PlayerController2; parts
//                         (children, each RigidBody + collider + CharacterJoint + CheckOnGorund,
//                         tagged "player1_1" / "player1_2" / "player2_1" / "player2_2"):
//                         "Head_jnt", "<Player>UpperLeg_Left_jnt", "<Player>LowerLeg_Left_jnt",
//                         "<Player>UpperLeg_Right_jnt", "<Player>LowerLeg_Right_jnt";
//                         children "playerShadow_", "shadowReference", "Base_mesh" (MeshRenderer)
//   "Pitch"               tag "Ground"
//   "Kale_Blue", "Kale_Red"  goals; children "Crossbar" (tag "kaleDirekUst"), the goal trigger
//                         (tag "blueGoalTrigger" in Kale_Blue, "redGoalTrigger" in Kale_Red) and
//                         the out trigger above and behind (tag "blueAutTrigger" at blue's end,
//                         "redAutTrigger" at red's end: the side whose end it is kicks off)
//   "Main Camera" (cam2_, the one active at launch), "InGameCamera" (cam1_), "WideCamera" (cam3_)
//   "soundSources_" -> "effectSource" (name and tag), "effectSourceBall" (tag), "musicSource"
//   "ControlButtonsPanel" PlayerButtonControls; the ten kick-button panels* with their buttons
//   UI: "GoalPanel"*, "goalSprite", "AutPanel"*, "autSprite", "EndGamePanel"*, "BlueWins",
//       "RedWins", "menuButtonEndGame", "rematchButtonEndGame", "fbShareButtonEndGame",
//       "InGamePanel"*, "resumeButton", "rematchButton", "menuButton", "playerinfo_Blue",
//       "playerinfo_Red", "ClipcastPanel"*, "replayButton", "SettingsPanel" and its toggles,
//       "quitPanel"*, "areyousureexit"*, "MainMenuButtonsPanel"
//   Templates*: "BigKonfeti", "Konfeti", "HitSmoke", "PowerUpTaken" and the pickup kinds;
//   weather*: "Rain", "Snow" (ParticleEmitter streams)
#pragma once
#include "engine/core/scene.h"

namespace bp {

// Fills an empty scene that is not awake yet and calls scene.awake(): the way to get it is
// `registerScenes(engine); engine.loadSceneNow(1);`. Needs the engine's physics and store set
// beforehand; without physics the world is built but does not move.
void buildGameScene(Scene& scene);
// The same without waking the scene: the engine wakes a registered scene itself, after it has
// checked the scene's contract.
void fillGameScene(Scene& scene);

// The pieces, for fixtures that need only part of the world. Each adds its objects with their
// own components; wireGameScene() then fills the references between pieces that are present.
// The caller calls scene.awake() once done.
void buildPitch(Scene& scene);        // "Pitch" (tag "Ground"), side and back walls
void buildGoals(Scene& scene);        // "Kale_Blue", "Kale_Red" with bars, nets and triggers
void buildBall(Scene& scene);         // "SoccerBall", its shadow, confetti and pickup templates
void buildPlayers(Scene& scene);      // the four jointed players
void buildControllers(Scene& scene);  // "MainObj", "PluginDeposu", "Online Root", cameras,
                                      // light, sound sources, weather, crowds, templates
void buildMatchUi(Scene& scene);      // panels, labels, sprites and buttons of the match
void buildFrontEndUi(Scene& scene);   // main menu, settings, gold and daily-reward panels, quitting
void buildLineupUi(Scene& scene);     // line-up, match settings and outfit panels, display models
void buildTournamentUi(Scene& scene);  // cup levels, country chooser, bracket, tournament panels
void buildAdsUi(Scene& scene);         // the in-game ad player, video offers, cross-promotion
void buildOnlineUi(Scene& scene);      // connection, registration, profile, lobby, online end, league
void wireFrontEnd(Scene& scene);
void wireLineup(Scene& scene);
void wireTournament(Scene& scene);
void wireAds(Scene& scene);
void wireOnline(Scene& scene);
void wireGameScene(Scene& scene);

}  // namespace bp
