// The match's UI: the score and name labels, the goal and out panels, the winner and pause panels
// with their sliding buttons, the replay button, and the ten kick-button panels under
// "ControlButtonsPanel". The menus around the match are built in menu_builder.cpp and
// lineup_builder.cpp.
#include "engine/input/default_bindings.h"
#include "match/main_script.h"
#include "match/player_button_controls.h"
#include "scenes/game_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/tuning.h"

#include <functional>

namespace bp {

using namespace tuning;

namespace {

using MainOp = void (MainScript::*)();
using KickOp = void (PlayerButtonControls::*)();

// Buttons call the controllers through their objects, found when pressed, so a button never
// holds a controller that was replaced.
std::function<void()> callMain(Scene& s, MainOp op) {
    return [&s, op] {
        if (Object* o = s.findAny("MainObj"))
            if (auto* m = o->get<MainScript>()) (m->*op)();
    };
}

std::function<void()> callKick(Scene& s, KickOp op) {
    return [&s, op] {
        if (Object* o = s.findAny("ControlButtonsPanel"))
            if (auto* b = o->get<PlayerButtonControls>()) (b->*op)();
    };
}

struct KickButton {
    const char* name;
    KickOp hold;
    KickOp release;
    glm::vec2 pos;
    int side;      // whose keyboard keys and game controller hold it: 0 the left player, 1 the right
    KickSlot slot;
};

void kickPanel(Scene& s, Object& parent, const char* name, std::initializer_list<KickButton> buttons) {
    Object& p = kit::panel(s, name, &parent, 0.f, false);
    for (const auto& b : buttons) {
        Object& o = kit::button(s, b.name, &p, b.pos, {190.f, 190.f}, callKick(s, b.hold), callKick(s, b.release), "");
        // Thumbs rest in the bottom corners whatever the screen's shape.
        o.get<Button>()->anchor = b.pos.x < 0.f ? Anchor::BottomLeft : Anchor::BottomRight;
        applyKickBinding(*o.get<Button>(), defaultKickBinding(b.side, b.slot));
        o.add<Sprite>().frame = "kickButton";
        o.get<Sprite>()->size = {190.f, 190.f};
    }
}

// Keys and controllers: two people share a keyboard in the two-player modes (left Space/A/S,
// right Enter/L/;); wherever one person plays, online as either colour too, they get the left keys.
void kickPanels(Scene& s, Object& ui) {
    Object& root = kit::node(s, "ControlButtonsPanel", &ui);
    root.add<Panel>();
    root.add<PlayerButtonControls>();
    using P = PlayerButtonControls;
    const glm::vec2 left{-500.f, -230.f}, right{500.f, -230.f}, left2{-290.f, -230.f}, right2{290.f, -230.f};
    kickPanel(s, root, "onePlayer_oneButtonMode",
              {{"oneplayer_onebuttonmodeKickButton", &P::oneplayer_onebuttonmodeKickHold,
                &P::oneplayer_onebuttonmodeKickRelease, right, 0, KickSlot::BothPlayers}});
    kickPanel(s, root, "twoPlayers_oneButtonMode",
              {{"twoplayersBlue_onebuttonmodeKickButton", &P::twoplayersBlue_onebuttonmodeKickHold,
                &P::twoplayersBlue_onebuttonmodeKickRelease, left, 0, KickSlot::BothPlayers},
               {"twoplayersRed_onebuttonmodeKickButton", &P::twoplayersRed_onebuttonmodeKickHold,
                &P::twoplayersRed_onebuttonmodeKickRelease, right, 1, KickSlot::BothPlayers}});
    kickPanel(s, root, "onePlayer_twoButtonsMode",
              {{"oneplayerRed_twobuttonsmode1KickButton", &P::oneplayerRed_twobuttonsmode1KickHold,
                &P::oneplayerRed_twobuttonsmode1KickRelease, right, 0, KickSlot::Striker},
               {"oneplayerRed_twobuttonsmode2KickButton", &P::oneplayerRed_twobuttonsmode2KickHold,
                &P::oneplayerRed_twobuttonsmode2KickRelease, left, 0, KickSlot::Keeper}});
    kickPanel(s, root, "twoPlayers_TwoButtonsMode",
              {{"twoplayersBlue_twobuttonsmode1KickButton", &P::twoplayersBlue_twobuttonsmode1KickHold,
                &P::twoplayersBlue_twobuttonsmode1KickRelease, left2, 0, KickSlot::Striker},
               {"twoplayersBlue_twobuttonsmode2KickButton", &P::twoplayersBlue_twobuttonsmode2KickHold,
                &P::twoplayersBlue_twobuttonsmode2KickRelease, left, 0, KickSlot::Keeper},
               {"twoplayersRed_twobuttonsmode1KickButton", &P::twoplayersRed_twobuttonsmode1KickHold,
                &P::twoplayersRed_twobuttonsmode1KickRelease, right2, 1, KickSlot::Striker},
               {"twoplayersRed_twobuttonsmode2KickButton", &P::twoplayersRed_twobuttonsmode2KickHold,
                &P::twoplayersRed_twobuttonsmode2KickRelease, right, 1, KickSlot::Keeper}});
    kickPanel(s, root, "penaltyMode_oneButtonMode", {});
    kickPanel(s, root, "multiplayer_RedoneButtonMode",
              {{"multiplayer_onebuttonRedmodeKickButton", &P::multiplayer_onebuttonRedmodeKickHold,
                &P::multiplayer_onebuttonRedmodeKickRelease, right, 0, KickSlot::BothPlayers}});
    kickPanel(s, root, "multiplayer_RedtwoButtonsMode",
              {{"multiplayerRed_twobuttonsmode1KickButton", &P::multiplayerRed_twobuttonsmode1KickHold,
                &P::multiplayerRed_twobuttonsmode1KickRelease, right, 0, KickSlot::Striker},
               {"multiplayerRed_twobuttonsmode2KickButton", &P::multiplayerRed_twobuttonsmode2KickHold,
                &P::multiplayerRed_twobuttonsmode2KickRelease, left, 0, KickSlot::Keeper}});
    kickPanel(s, root, "multiplayer_BlueoneButtonMode",
              {{"multiplayer_onebuttonBluemodeKickButton", &P::multiplayer_onebuttonBluemodeKickHold,
                &P::multiplayer_onebuttonBluemodeKickRelease, right, 0, KickSlot::BothPlayers}});
    kickPanel(s, root, "multiplayer_BluetwoButtonsMode",
              {{"multiplayerBlue_twobuttonsmode1KickButton", &P::multiplayerBlue_twobuttonsmode1KickHold,
                &P::multiplayerBlue_twobuttonsmode1KickRelease, right, 0, KickSlot::Striker},
               {"multiplayerBlue_twobuttonsmode2KickButton", &P::multiplayerBlue_twobuttonsmode2KickHold,
                &P::multiplayerBlue_twobuttonsmode2KickRelease, left, 0, KickSlot::Keeper}});
    kickPanel(s, root, "cpuvscpuModeButtons", {});
}

// A wide button with its caption on it.
Object& menuButton(Scene& s, const char* name, Object& parent, glm::vec2 rest, MainOp op, const char* operation,
                   const char* caption) {
    return kit::clickButton(s, name, &parent, rest, {320.f, 84.f}, op ? callMain(s, op) : std::function<void()>{},
                            op ? operation : "", caption, "button", 34);
}

// A round button with an icon (pause, camera).
Object& iconButton(Scene& s, const char* name, Object& parent, glm::vec2 rest, MainOp op, const char* operation,
                   const char* icon) {
    Object& o = kit::clickButton(s, name, &parent, rest, {80.f, 80.f}, callMain(s, op), operation, "", "roundButton");
    kit::sprite(s, std::string(name) + "Icon", &o, {0.f, 0.f}, icon, {44.f, 44.f});
    return o;
}

}  // namespace

void buildMatchUi(Scene& s) {
    Object& ui = kit::panel(s, "UI Root", nullptr, 1.f, true);

    // In-match labels and the pause and camera buttons.
    Object& hud = kit::panel(s, "InGameHUD", &ui, 1.f, true);
    const glm::vec4 blue{0.35f, 0.55f, 1.f, 1.f}, red{1.f, 0.35f, 0.35f, 1.f}, shade{0.f, 0.f, 0.f, 0.6f};
    // The score and names keep to the top edge, pause and camera to the top corners.
    for (Object* o : {&kit::label(s, "blueScoreLabelS", &hud, {-78.f, 308.f}, "0", 56, shade),
                      &kit::label(s, "blueScoreLabel", &hud, {-80.f, 310.f}, "0", 56, blue),
                      &kit::label(s, "redScoreLabelS", &hud, {82.f, 308.f}, "0", 56, shade),
                      &kit::label(s, "redScoreLabel", &hud, {80.f, 310.f}, "0", 56, red),
                      &kit::label(s, "playerinfo_Blue", &hud, {-360.f, 312.f}, "", 30, blue),
                      &kit::label(s, "playerinfo_Red", &hud, {360.f, 312.f}, "", 30, red)})
        o->get<Label>()->anchor = Anchor::Top;
    iconButton(s, "pauseButton", hud, {-590.f, 310.f}, &MainScript::stopFunction, "stopFunction", "pause")
        .get<Button>()->anchor = Anchor::TopLeft;
    iconButton(s, "cameraButton", hud, {590.f, 310.f}, &MainScript::ChangeCam, "ChangeCam", "camera")
        .get<Button>()->anchor = Anchor::TopRight;

    Object& goal = kit::panel(s, "GoalPanel", &ui, 0.f, false);
    kit::sprite(s, "goalSprite", &goal, {0.f, 60.f}, "blueGoal", {520.f, 160.f}).setLocalScale(glm::vec3(0.f));
    Object& aut = kit::panel(s, "AutPanel", &ui, 0.f, false);
    kit::sprite(s, "autSprite", &aut, {0.f, 60.f}, "blueAut", {420.f, 140.f}).setLocalScale(glm::vec3(0.f));

    Object& end = kit::panel(s, "EndGamePanel", &ui, 0.f, false);
    kit::sprite(s, "BlueWins", &end, kWinsSpriteRest, "blueWins", {560.f, 170.f});
    kit::sprite(s, "RedWins", &end, kWinsSpriteRest, "redWins", {560.f, 170.f});
    menuButton(s, "menuButtonEndGame", end, kMenuButtonEndGameRest, &MainScript::whoWins_OutFunction,
               "whoWins_OutFunction", "MENU");
    menuButton(s, "rematchButtonEndGame", end, kRematchButtonEndGameRest, &MainScript::rematchButtonFunction_EndGame,
               "rematchButtonFunction_EndGame", "REMATCH");
    // Sharing a result is not part of this game; the button is there for the layout only.
    menuButton(s, "fbShareButtonEndGame", end, kFbShareButtonEndGameRest, &MainScript::faceShare, "faceShare", "SHARE");

    Object& pause = kit::panel(s, "InGamePanel", &ui, 0.f, false);
    menuButton(s, "resumeButton", pause, kResumeButtonRest, &MainScript::contiuneFunction, "contiuneFunction", "RESUME");
    menuButton(s, "rematchButton", pause, kRematchButtonRest, &MainScript::rematchButtonFunction_InGame,
               "rematchButtonFunction_InGame", "REMATCH");
    menuButton(s, "menuButton", pause, kMenuButtonRest, &MainScript::returnMenuinGame, "returnMenuinGame", "MENU");

    Object& clipcast = kit::panel(s, "ClipcastPanel", &ui, 1.f, false);
    // Recording goal replays is not part of this game: the button only comes and goes.
    menuButton(s, "replayButton", clipcast, kReplayButtonRest, nullptr, "", "REPLAY");

    kickPanels(s, ui);
}

}  // namespace bp
