/*
 * Builds the game scene in two passes and then hands it over for waking. The build functions
 * create objects with their components, and the wire functions look those objects up by name and
 * store pointers in the components that need them. The name strings are the only link between the
 * passes, so a renamed object has to be renamed in its builder and its wiring alike. Building has
 * to finish before wiring starts, and wireGameScene comes first among the wire functions because
 * the line-up copies values it sets.
 */
#include "scenes/game_scene.h"

#include "extras/camera_framing.h"
#include "extras/effect_controller.h"
#include "extras/effect_controller_ball.h"
#include "extras/fps_display.h"
#include "extras/goal_fade.h"
#include "extras/power_ups.h"
#include "match/ball_start.h"
#include "match/goal_script.h"
#include "match/main_script.h"
#include "match/player_controller2.h"
#include "engine/physics_scene/physics_scene.h"
#include "scenes/tuning.h"

namespace bp {

namespace {

// Null means either that no object has this name or that the object lacks the component, so
// callers need only one test for both.
template <class T>
T* comp(const Scene& s, const char* name) {
    Object* o = s.findAny(name);
    return o ? o->get<T>() : nullptr;
}

// Panels slide in with a little overshoot and leave accelerating.
Curve slideInCurve() { return Curve({{0.f, 0.f, 0.f, 2.6f}, {0.72f, 1.06f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}}); }
// The slope of 2.2 is on the arriving side of the last key and the first key is flat, so the
// motion starts slowly and is fastest as it reaches 1.
Curve slideOutCurve() { return Curve({{0.f, 0.f, 0.f, 0.f}, {1.f, 1.f, 2.2f, 0.f}}); }

}  // namespace

// Creates nothing. A missing object leaves a null field in its user, and a missing component skips
// its whole block, which is what lets a partial scene be wired. Lists are replaced or cleared
// before filling, so a second run does not double them.
void wireGameScene(Scene& s) {
    Object* ball = s.findAny("SoccerBall");
    Object* blue1 = s.findAny("BluePlayer1");
    Object* blue2 = s.findAny("BluePlayer2");
    Object* red1 = s.findAny("RedPlayer1");
    Object* red2 = s.findAny("RedPlayer2");
    Object* sources = s.findAny("soundSources_");

    MainScript* main = comp<MainScript>(s, "MainObj");
    if (MainScript* m = main) {
        m->bigkonfetiObj = s.findAny("BigKonfeti");
        m->_Top = ball;
        m->settingsPanel = s.findAny("SettingsPanel");
        m->endgamePanel = s.findAny("EndGamePanel");
        m->ingamePanel = s.findAny("InGamePanel");
        m->GoalPanelObj = s.findAny("GoalPanel");
        m->AutPanelObj = s.findAny("AutPanel");
        // The camera called "Main Camera" goes into cam2_, not cam1_; the numbers follow the
        // game's camera choice, not the names.
        m->cam1_ = s.findAny("InGameCamera");
        m->cam2_ = s.findAny("Main Camera");
        m->cam3_ = s.findAny("WideCamera");
        m->soundSources_ = sources;
        m->clipcastPanel = s.findAny("ClipcastPanel");
        m->MainMenuButtonsPanel_ = s.findAny("MainMenuButtonsPanel");
        m->rainObj = s.findAny("Rain");
        m->snowObj = s.findAny("Snow");
        m->hitSmokeObj = s.findAny("HitSmoke");
        m->blueScoreStatusLabel = {s.findAny("blueScoreLabel"), s.findAny("blueScoreLabelS")};
        m->redScoreStatusLabel = {s.findAny("redScoreLabel"), s.findAny("redScoreLabelS")};
        // A name that is not found is still pushed, as null, so each panel keeps its index:
        // "penaltyMode_oneButtonMode" is at 4 whatever else is absent.
        m->controlButtons.clear();
        for (const char* n : {"onePlayer_oneButtonMode", "twoPlayers_oneButtonMode", "onePlayer_twoButtonsMode",
                              "twoPlayers_TwoButtonsMode", "penaltyMode_oneButtonMode", "multiplayer_RedoneButtonMode",
                              "multiplayer_RedtwoButtonsMode", "multiplayer_BlueoneButtonMode",
                              "multiplayer_BluetwoButtonsMode", "cpuvscpuModeButtons"})
            m->controlButtons.push_back(s.findAny(n));
        // wireLineup later copies both curves from here into Customization, so they must be set
        // before it runs.
        m->easeCurveIn = slideInCurve();
        m->easeCurveOut = slideOutCurve();
        m->quitPanelObj = s.findAny("quitPanel");
        m->areyousureexitPanelObj = s.findAny("areyousureexit");
        m->backButtons = {s.findAny("pauseButton")};
        m->clipcastOpenButtonMainMenu = s.findAny("clipcastOpenButtonMainMenu");
        m->takenObj = s.findAny("PowerUpTaken");
        m->OnlinePanel = s.findAny("OnlinePanel");
    }

    for (const char* n : {"Main Camera", "InGameCamera", "WideCamera"})
        if (auto* f = comp<FPSDisplay>(s, n)) {
            f->soccerBall = ball;
            f->soundSources_ = sources;
            f->blue1 = blue1;
            f->red1 = red1;
        }
    // Who the cameras frame and the nets must not hide.
    std::vector<Object*> inPlay;
    // Absent objects are dropped here, so the framing and the nets receive only real pointers; a
    // fixture with just the ball gets a list of one.
    for (Object* o : {blue1, blue2, red1, red2, ball})
        if (o) inPlay.push_back(o);
    for (const char* n : {"Main Camera", "InGameCamera", "WideCamera"})
        if (auto* f = comp<CameraFraming>(s, n)) f->subjects = inPlay;
    for (const char* n : {"Kale_Blue", "Kale_Red"})
        if (auto* f = comp<GoalFade>(s, n)) {
            f->watched = inPlay;
            f->cameras = {s.findAny("InGameCamera"), s.findAny("Main Camera"), s.findAny("WideCamera")};
        }
    // main was looked up before the block above, so without a MainScript these components are
    // given null.
    if (auto* fx = comp<effectController>(s, "effectSource")) fx->m = main;
    if (auto* fx = comp<effectControllerBall>(s, "effectSourceBall")) fx->m = main;

    if (ball) {
        if (auto* bs = ball->get<ballStart>()) {
            bs->_ballShadow = s.findAny("ballShadow");
            bs->blue1 = blue1;
            bs->blue2 = blue2;
            bs->red1 = red1;
            bs->red2 = red2;
        }
        if (auto* g = ball->get<goalScript>()) g->konfetiObj = s.findAny("Konfeti");
        if (auto* u = ball->get<powerUps_>()) {
            u->YELLOWpowerupballBiggerObj = s.findAny("YELLOWpowerupballBiggerObj");
            u->YELLOWpowerupballSmallerObj = s.findAny("YELLOWpowerupballSmallerObj");
            u->GREENpowerupPlayerJumpIncrease = s.findAny("GREENpowerupPlayerJumpIncrease");
            u->REDpowerupPlayerJumpDecrease = s.findAny("REDpowerupPlayerJumpDecrease");
            u->REDpowerupPlayerOwnFreeze = s.findAny("REDpowerupPlayerOwnFreeze");
            u->GREENpowerupPlayerOppFreeze = s.findAny("GREENpowerupPlayerOppFreeze");
            u->GREENpowerupBasketOwnDecrease = s.findAny("GREENpowerupBasketOwnDecrease");
            u->REDpowerupBasketOppDecrease = s.findAny("REDpowerupBasketOppDecrease");
            u->GREENpowerupBasketOppIncrease = s.findAny("GREENpowerupBasketOppIncrease");
            u->REDpowerupBasketOwnIncrease = s.findAny("REDpowerupBasketOwnIncrease");
            u->REDpowerupHeadOppIncrease = s.findAny("REDpowerupHeadOppIncrease");
            u->GREENpowerupHeadOwnIncrease = s.findAny("GREENpowerupHeadOwnIncrease");
            u->GREENpowerupHeadOppDecrease = s.findAny("GREENpowerupHeadOppDecrease");
            u->REDpowerupHeadOwnDecrease = s.findAny("REDpowerupHeadOwnDecrease");
        }
    }
    for (Object* p : {blue1, blue2, red1, red2})
        if (p)
            if (auto* pc = p->get<PlayerController2>()) pc->Top_ = ball;
}

// Waking comes after all wiring, so code that runs on awake can already read its references.
void buildGameScene(Scene& s) {
    fillGameScene(s);
    s.awake();
}

void fillGameScene(Scene& s) {
    // The world's settings are part of the tuning: whoever made the physics scene, the game
    // scene plays with the game's solver passes (the scene list builds through here).
    if (s.engine())
        if (auto* ps = PhysicsScene::of(*s.engine())) {
            // Without an engine or a physics scene these two settings are skipped and the objects
            // are still built.
            ps->world().setSolverIterations(tuning::kSolverIterations);
            ps->world().setSolverOrderShuffled(tuning::kShuffleSolverOrder);
        }
    buildPitch(s);
    buildGoals(s);
    buildBall(s);
    buildPlayers(s);
    // Has to follow buildGoals: it looks up "Kale_Blue" and "Kale_Red" to attach their GoalFade,
    // and skips a goal it cannot find.
    buildControllers(s);
    buildMatchUi(s);
    buildFrontEndUi(s);
    // Needs "UI Root" to exist by now, since it dereferences that lookup without a test.
    buildLineupUi(s);
    buildTournamentUi(s);
    buildAdsUi(s);
    buildOnlineUi(s);
    wireGameScene(s);
    // Needs the curves from wireGameScene and the MainMenuScript on "MainMenuButtonsPanel".
    wireLineup(s);
    wireFrontEnd(s);  // after the line-up: the menu reads the line-up's panel and gold labels
    wireTournament(s);
    wireAds(s);
    wireOnline(s);
}

}  // namespace bp
