/*
 * Gathers what the game scene must hold into one list and checks a scene against it.
 * gameSceneContract writes the entries for the match itself, then hands the same vector to the
 * menu, line-up, tournament, ads and online functions in turn. checkGameSceneContract builds that
 * list on each call and passes it on with the scene. The entries are plain strings, so a name or
 * tag changed in a builder such as buildPlayer or buildGoals has to be changed here as well.
 */
#include "scenes/scene_contract.h"

#include "engine/gfx/renderable.h"
#include "extras/crowd_control.h"
#include "extras/effect_controller.h"
#include "extras/effect_controller_ball.h"
#include "extras/fps_display.h"
#include "extras/player_ai.h"
#include "extras/power_ups.h"
#include "frontend/main_menu_script.h"
#include "match/ball_start.h"
#include "match/goal_script.h"
#include "match/main_script.h"
#include "match/player_button_controls.h"
#include "match/player_controller2.h"
#include "monetisation/ads_manager.h"
#include "online/api_class.h"

namespace bp {

std::vector<ContractItem> gameSceneContract() {
    std::vector<ContractItem> c;
    auto names = [&c](std::initializer_list<const char*> ns) {
        for (const char* n : ns) c.push_back(ContractItem::object(n));
    };
    // A tag entry is separate from an object entry even where the words agree: "effectSource" is
    // asked for below both as an object carrying a component and as a tag.
    auto tags = [&c](std::initializer_list<const char*> ts) {
        for (const char* t : ts) c.push_back(ContractItem::tag(t));
    };

    // Objects that carry the game's own components.
    c.push_back(ContractItem::component<MainScript>("MainObj", "MainScript"));
    // The type is given twice, as the template argument and as text. The compiler checks only the
    // first, so renaming a class means editing the string by hand.
    c.push_back(ContractItem::component<ApiClass_>("Online Root", "ApiClass_"));
    c.push_back(ContractItem::component<MainMenuScript>("MainMenuButtonsPanel", "MainMenuScript"));
    c.push_back(ContractItem::component<PlayerButtonControls>("ControlButtonsPanel", "PlayerButtonControls"));
    c.push_back(ContractItem::component<Player_AI>("PluginDeposu", "Player_AI"));
    c.push_back(ContractItem::component<crowdControl>("PluginDeposu", "crowdControl"));
    c.push_back(ContractItem::component<adsManager>("PluginDeposu", "adsManager"));
    // One entry for each component, so the ball is listed six times and a single missing piece can
    // be told from the rest.
    c.push_back(ContractItem::component<ballStart>("SoccerBall", "ballStart"));
    c.push_back(ContractItem::component<goalScript>("SoccerBall", "goalScript"));
    c.push_back(ContractItem::component<powerUps_>("SoccerBall", "powerUps_"));
    c.push_back(ContractItem::component<RigidBody>("SoccerBall", "RigidBody"));
    c.push_back(ContractItem::component<SphereCollider>("SoccerBall", "SphereCollider"));
    c.push_back(ContractItem::component<MeshRenderer>("SoccerBall", "MeshRenderer"));
    for (const char* p : {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"}) {
        c.push_back(ContractItem::component<PlayerController2>(p, "PlayerController2"));
        c.push_back(ContractItem::component<RigidBody>(p, "RigidBody"));
        // These four names are the same under every player, so they are asked for as children of a
        // given player; a search by name alone could not tell whose head was found.
        for (const char* child : {"playerShadow_", "shadowReference", "Base_mesh", "Head_jnt"})
            c.push_back(ContractItem::child(p, child));
    }
    c.push_back(ContractItem::component<effectController>("effectSource", "effectController"));
    c.push_back(ContractItem::component<effectControllerBall>("effectSourceBall", "effectControllerBall"));
    c.push_back(ContractItem::component<FPSDisplay>("Main Camera", "FPSDisplay"));
    c.push_back(ContractItem::component<Camera>("Main Camera", "Camera"));
    names({"musicSource"});

    // Tags.
    tags({"player1_1", "player1_2", "player2_1", "player2_2", "Ground", "kaleDirekUst", "redGoalTrigger",
          "blueGoalTrigger", "redAutTrigger", "blueAutTrigger", "effectSource", "effectSourceBall"});

    // Named parts of the players and the goals.
    for (const char* side : {"Blue", "Red"})
        for (const char* n : {"1", "2"})
            for (const char* part : {"UpperLeg_Right_jnt", "LowerLeg_Right_jnt"})
                c.push_back(ContractItem::child(std::string(side) + "Player" + n,
                                                std::string(side) + "Player" + n + part));
    // The loop above covers the right legs of all four players. Red kicks with the left leg, which
    // buildPlayer makes the shooterLeg, so the two red left shins are added here; blue's kicking
    // leg is already in the loop.
    c.push_back(ContractItem::child("RedPlayer1", "RedPlayer1LowerLeg_Left_jnt"));
    c.push_back(ContractItem::child("RedPlayer2", "RedPlayer2LowerLeg_Left_jnt"));
    // Both goals have children with the same names, such as "GoalTrigger", so the sides are told
    // apart by the tags listed earlier and only the two goal roots are asked for by name.
    names({"Kale_Blue", "Kale_Red"});

    // UI driven by the match: controller, kick buttons, end of match and pause, settings and back key.
    names({"GoalPanel", "goalSprite", "AutPanel", "autSprite", "EndGamePanel", "BlueWins", "RedWins",
           "menuButtonEndGame", "rematchButtonEndGame", "fbShareButtonEndGame", "InGamePanel", "resumeButton",
           "rematchButton", "menuButton", "playerinfo_Blue", "playerinfo_Red", "replayButton"});
    names({"onePlayer_oneButtonMode", "onePlayer_twoButtonsMode", "twoPlayers_oneButtonMode",
           "twoPlayers_TwoButtonsMode", "penaltyMode_oneButtonMode", "multiplayer_RedoneButtonMode",
           "multiplayer_RedtwoButtonsMode", "multiplayer_BlueoneButtonMode", "multiplayer_BluetwoButtonsMode",
           "cpuvscpuModeButtons"});
    // The same ten names as just above, now required to sit under ControlButtonsPanel. A new
    // control mode has to go into both lists, with its upper and lower case exactly as the scene
    // spells it.
    for (const char* p : {"onePlayer_oneButtonMode", "onePlayer_twoButtonsMode", "twoPlayers_oneButtonMode",
                          "twoPlayers_TwoButtonsMode", "penaltyMode_oneButtonMode", "multiplayer_RedoneButtonMode",
                          "multiplayer_RedtwoButtonsMode", "multiplayer_BlueoneButtonMode",
                          "multiplayer_BluetwoButtonsMode", "cpuvscpuModeButtons"})
        c.push_back(ContractItem::child("ControlButtonsPanel", p));
    names({"SettingsPanel", "musicToggleSprite", "effectsToggleSprite", "replaysToggleSprite", "twoButtonsToggleSprite",
           "endlessToggleSprite", "quitPanel", "quittimercounter", "areyousureexit"});
    // The screens around the match list their own pieces beside the code that builds them.
    frontEndContract(c);
    // Each of these takes the vector by reference, so the entries already in it must be left in
    // place.
    lineupContract(c);
    tournamentContract(c);
    adsContract(c);
    onlineContract(c);
    return c;
}

std::vector<std::string> checkGameSceneContract(const Scene& scene) {
    // The temporary list lives until checkContract returns, and the result holds its own strings.
    return checkContract(scene, gameSceneContract());
}

}  // namespace bp
