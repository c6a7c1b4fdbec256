// The match controller's online share: the three error panels, the register screen's root, the
// online menu, the rooms, the search panel and the full leaderboard opened and closed, and the end
// of an online match with its next match, its way back, the quit, the rematch panel and the
// network-problem panel.
#include "match/main_script.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "extras/effect_controller.h"
#include "foundation/settings_keys.h"
#include "engine/random/random.h"
#include "match/main_script_ui.h"
#include "match/player_button_controls.h"
#include "online/api_class.h"
#include "online/figure_stage.h"
#include "online/reply.h"

namespace bp {

namespace {

SettingsStore& store() { return *engine().store; }
bool netVerified() { return store().getString(keys::netStatus_) == "NetVerified"; }

ApiClass_* api(Scene& s) {
    Object* o = s.findAny("Online Root");
    return o ? o->get<ApiClass_>() : nullptr;
}

void activate(Object* o) {
    if (o) o->setActive(true);
}

// The online screens stand on one backdrop that takes the taps meant for the main menu; the main
// menu itself fades away while they are up, so only the pitch shows through.
void showOnlineArea(MainScript& m) {
    if (ApiClass_* a = api(m.scene()))
        if (Object* root = a->OnlineRootPanel) {
            m.stopRoutine("onlineAreaOff");
            root->setActive(true);
            tweenAlpha(*root, 1.f, 0.2);
        }
    if (Object* menu = m.MainMenuButtonsPanel_) tweenAlpha(*menu, 0.f, 0.2);
}

Routine onlineAreaOff(ObjectRef root) {
    co_await WaitForSeconds(0.3);
    if (Object* r = root.get()) r->setActive(false);
}

void hideOnlineArea(MainScript& m) {
    if (ApiClass_* a = api(m.scene()))
        if (Object* root = a->OnlineRootPanel) {
            tweenAlpha(*root, 0.f, 0.2);
            m.stopRoutine("onlineAreaOff");
            m.startRoutine("onlineAreaOff", onlineAreaOff(root));
        }
    // Back to the main menu, unless a match is taking the screen.
    if (Object* menu = m.MainMenuButtonsPanel_)
        if (!m._1player && !m._2players) tweenAlpha(*menu, 1.f, 0.2);
}

// The search leaves the pitch in view, where its figures stand.
void dimBackdrop(Scene& s, float alpha) {
    if (Object* shade = s.findAny("OnlineRootShade")) tweenAlpha(*shade, alpha, 0.3);
}

void fadeNamed(MainScript& m, std::string_view name, float alpha, double seconds, bool realTime = false) {
    ms::fade(ms::named(m.scene(), name), alpha, seconds, realTime);
}

void laterOff(MainScript& m, Object* panel) { m.startRoutine("panelDeaktif", m.panelDeaktif(panel)); }

void setPair(Scene& s, const std::string& name, const std::string& text) {
    ms::setText(ms::named(s, name), text);
    ms::setText(ms::named(s, name + "S"), text);
}

void showFigures(MainScript& m, bool on) {
    for (Object* d : m.dummiesForMPEnd)
        if (d) d->setActive(on);
}

struct RoomPrize {
    const char* id;
    int prize;
    int neededNext;
};
constexpr RoomPrize kPrizes[3] = {{"1", 200, 100}, {"2", 600, 300}, {"3", 2000, 1000}};

const RoomPrize* prizeOf(const std::string& id) {
    for (const auto& p : kPrizes)
        if (id == p.id) return &p;
    return nullptr;
}

}  // namespace

// ---- Error panels -------------------------------------------------------------------------------

void MainScript::connectionErrorFirstIn() {
    activate(networkErrorPanelObj);
    connectionErrorOpenFlag = true;
    fadeNamed(*this, "networkErrorPanel", 1.f, 0.3);
}

void MainScript::connectionErrorFirstOut() {
    connectionErrorOpenFlag = false;
    // A fresh scene, with the client carrying its state over (see ApiClass_).
    engine().reloadScene();
}

void MainScript::firstconnectionErrorFirstIn() {
    activate(firstnetworkErrorPanelObj);
    firstconnectionErrorOpenFlag = true;
    fadeNamed(*this, "firstnetworkErrorPanel", 1.f, 0.3);
}

void MainScript::firstconnectionErrorFirstOut() {
    firstconnectionErrorOpenFlag = false;
    ms::fade(scene().find("firstnetworkErrorPanel"), 0.f, 0.3);
    laterOff(*this, firstnetworkErrorPanelObj);
}

void MainScript::serverErrorOccurredFirstIn() {
    activate(ServerErrorOccurredObj);
    serverErrorOccurred = true;
    fadeNamed(*this, "ServerErrorOccurred", 1.f, 0.3);
}

void MainScript::serverErrorOccurredFirstOut() {
    serverErrorOccurred = false;
    ms::fade(scene().find("ServerErrorOccurred"), 0.f, 0.3);
    laterOff(*this, ServerErrorOccurredObj);
    // A refused login leaves the connecting screen up with nothing more to come: the way out of
    // the error is the way out of the online area, unless another online screen is open.
    if (!multiplayerOpenFlag && !joinRoomFlag && !inMultiOppSearching && !leaderBoardFullFlag &&
        !firstRegistertoMultiplayer && !_1player) {
        if (ApiClass_* a = api(scene())) a->stopRoutine("connectLabelChanger");
        hideOnlineArea(*this);
        escCanClickable = true;
    }
}

// ---- Register screen ----------------------------------------------------------------------------

void MainScript::firstRegisterOpen() {
    firstRegistertoMultiplayer = true;
    showOnlineArea(*this);
    activate(firstRegisterScreenPanel);
    if (firstRegisterScreenPanel) tweenAlpha(*firstRegisterScreenPanel, 1.f, 0.3);
}

void MainScript::firstRegisterClose() {
    laterOff(*this, firstRegisterScreenPanel);
    firstRegistertoMultiplayer = false;
    escCanClickable = true;
    if (firstRegisterScreenPanel) tweenAlpha(*firstRegisterScreenPanel, 0.f, 0.3);
    // Nothing else of the online area is open behind the register screen: back to the menu.
    hideOnlineArea(*this);
}

// ---- Online menu and its ways out ---------------------------------------------------------------

void MainScript::MuliplayerMenuIn() {
    showOnlineArea(*this);
    activate(MuliplayerMenuPanel);
    multiplayerOpenFlag = true;
    fadeNamed(*this, "MultiplayerPanel", 1.f, 0.3);
}

namespace {
void closeOnlineMenu(MainScript& m) {
    m.multiplayerOpenFlag = false;
    ms::fade(m.scene().find("MultiplayerPanel"), 0.f, 0.3);
    laterOff(m, m.MuliplayerMenuPanel);
}
}  // namespace

void MainScript::MuliplayerMenuOut() {
    closeOnlineMenu(*this);
    // Closed on its own (the back key), the online menu leads back to the main menu.
    hideOnlineArea(*this);
    escCanClickable = true;
}

void MainScript::onlineBackToMainMenu() {
    if (auto* fx = ms::effects(scene())) fx->PlayClick();
    MuliplayerMenuOut();
}

// ---- Rooms --------------------------------------------------------------------------------------

void MainScript::openRoomsButtonIn() {
    if (!netVerified()) {
        connectionErrorFirstIn();
        return;
    }
    showOnlineArea(*this);
    activate(joinRoomPanelObj);
    closeOnlineMenu(*this);
    joinRoomFlag = true;
    fadeNamed(*this, "joinRoomPanel", 1.f, 0.3);
    if (ApiClass_* a = api(scene())) a->getHourlyOnlineCount();
}

void MainScript::openRoomsButtonOut() {
    MuliplayerMenuIn();
    activate(joinRoomPanelObj);
    joinRoomFlag = false;
    ms::fade(scene().find("joinRoomPanel"), 0.f, 0.3);
    laterOff(*this, joinRoomPanelObj);
}

void MainScript::openRoomsButtonOutMulti() {
    activate(joinRoomPanelObj);
    joinRoomFlag = false;
    ms::fade(scene().find("joinRoomPanel"), 0.f, 0.3);
    laterOff(*this, joinRoomPanelObj);
}

// ---- Search panel -------------------------------------------------------------------------------

void MainScript::openStartMatchButtonIn() {
    if (!netVerified()) {
        connectionErrorFirstIn();
        return;
    }
    showOnlineArea(*this);
    activate(startingMultiplayerMatchObj);
    inMultiOppSearching = true;
    fadeNamed(*this, "startingMultiplayerMatch", 1.f, 0.3);
    Scene& s = scene();
    if (Object* b = s.findAny("searchBackButton")) b->setActive(false);
    if (Object* l = s.findAny("searchFailLabel")) l->setActive(false);
    // The figures stand in front of whatever camera shows the menu.
    if (Object* stage = s.findAny("mpSearchStage")) online::standBeforeCamera(s, *stage);
    dimBackdrop(s, 0.3f);
}

void MainScript::openStartMatchButtonOut() {
    inMultiOppSearching = false;
    dimBackdrop(scene(), 1.f);
    ms::fade(scene().find("startingMultiplayerMatch"), 0.f, 0.3);
    laterOff(*this, startingMultiplayerMatchObj);
}

void MainScript::openBigLeaderBoardButtonIn() {
    if (!netVerified()) {
        connectionErrorFirstIn();
        return;
    }
    activate(startingMultiplayerMatchObj);
    inBigLeaderBoardFlag = true;
    fadeNamed(*this, "startingMultiplayerMatch", 1.f, 0.3);
}

void MainScript::openBigLeaderBoardButtonOut() {
    inBigLeaderBoardFlag = false;
    ms::fade(scene().find("startingMultiplayerMatch"), 0.f, 0.3);
    laterOff(*this, startingMultiplayerMatchObj);
}

void MainScript::findMatchRoom1() {
    if (!netVerified()) connectionErrorFirstIn();
}

// ---- Full leaderboard ---------------------------------------------------------------------------

void MainScript::leaderBoardFullMenuIn() {
    activate(leaderBoardFullPanel);
    leaderBoardFullFlag = true;
    fadeNamed(*this, "LeaderBoardFull", 1.f, 0.2);
    if (ApiClass_* a = api(scene())) a->LeaderBoardFullStart();
}

void MainScript::leaderBoardFullMenuOut() {
    leaderBoardFullFlag = false;
    ms::fade(scene().find("LeaderBoardFull"), 0.f, 0.2);
    laterOff(*this, leaderBoardFullPanel);
}

// ---- The end of an online match -----------------------------------------------------------------

void MainScript::MultiEnds_InFunction(int winnerTeam) {
    Scene& s = scene();
    ApiClass_* a = api(s);
    if (a) a->endGameFunction(0);
    if (winnerTeam != 0 && winnerTeam != 1) return;
    activate(MultiEndGamePanel);
    showFigures(*this, true);
    if (Object* stage = s.findAny("mpEndStage")) online::standBeforeCamera(s, *stage);
    fadeNamed(*this, "MultiEndGamePanel", 1.f, 0.7);
    backButtonOutFunction();
    // The match is over: its kick buttons leave with it, as they do after a local match.
    allControlPanelsOut();

    SettingsStore& st = store();
    const int side = st.getInt(keys::currentSide);
    if (side != 0 && side != 1) return;
    const bool won = (winnerTeam == 1 && side == 1) || (winnerTeam == 0 && side == 0);
    Object* status = ms::named(s, "MpEndStatusText_");
    Object* background = ms::named(s, "EndMultiplayerMatchBackground_");
    if (won) {
        if (const RoomPrize* p = prizeOf(st.getString(keys::lastJoinedRoomId)))
            startRoutine("gainGoldAnimMultiEnds", gainGoldAnimMultiEnds(p->prize));
        setPair(s, "MpEndStatusText_", "VICTORY");
        if (status)
            if (auto* l = status->get<Label>()) l->color = {0.f, 1.f, 0.f, 1.f};
        if (background)
            if (auto* sp = background->get<Sprite>()) sp->tint = {0.15294118f, 0.9254902f, 0.09019608f, 1.f};
    } else {
        setPair(s, "MpEndStatusText_", "DEFEAT");
        if (status)
            if (auto* l = status->get<Label>()) l->color = {1.f, 0.f, 0.f, 1.f};
        if (background)
            if (auto* sp = background->get<Sprite>()) sp->tint = {0.9137255f, 0.08627451f, 0.08627451f, 1.f};
    }
    ms::setText(ms::named(s, "LeftLastStatusEndMatch"), std::to_string(blueTeamScore));
    ms::setText(ms::named(s, "RightLastStatusEndMatch"), std::to_string(redTeamScore));
    // The score change is only shown: the server keeps the scores.
    const std::string up = "[00ff00] + 25[-]", down = "[ff0000] - 25[-]";
    const std::string mine = side == 1 ? "Left" : "Right", theirs = side == 1 ? "Right" : "Left";
    const std::string nick = st.getString(keys::myUserNickName);
    setPair(s, "EndMulti" + mine + "NickSearchingPlayer_mp", online::shown(nick));
    setPair(s, "EndMulti" + mine + "Rank_mp", std::to_string(a ? a->myCurrentlyScore : 0) + (won ? up : down));
    if (a) {
        const size_t sel = size_t(std::clamp(a->selectedOpponentHomeArrayId, 0, int(a->opponentName.size()) - 1));
        setPair(s, "EndMulti" + theirs + "NickSearchingPlayer_mp", a->opponentName[sel]);
        setPair(s, "EndMulti" + theirs + "Rank_mp", a->opponentScores[sel] + (won ? down : up));
    }
}

void MainScript::MultiGoNextMatch() {
    activate(OnlinePanel);
    SettingsStore& st = store();
    const std::string roomId = st.getString(keys::lastJoinedRoomId);
    const RoomPrize* p = prizeOf(roomId);
    if (p && st.getInt(keys::currentGold_) < p->neededNext) {
        inGoldPanelOpen();
        return;
    }
    if (!p) return;
    showFigures(*this, false);
    returnMenuinGame();
    // The pause button stays with the match: in the menu it would pause nothing.
    ApiClass_* a = api(scene());
    if (a) a->updateLastInfoStatus();
    ms::fade(scene().find("MultiEndGamePanel"), 0.f, 0.3);
    laterOff(*this, MultiEndGamePanel);
    if (!a) return;
    if (roomId == "1") a->mpRoom_1();
    else if (roomId == "2") a->mpRoom_2();
    else a->mpRoom_3();
}

void MainScript::MultiEnds_OutFunction() {
    showFigures(*this, false);
    escCanClickable = true;
    returnMenuinGame();
    ms::fade(scene().find("MultiEndGamePanel"), 0.f, 0.3);
    if (ApiClass_* a = api(scene())) a->startFake();
    laterOff(*this, MultiEndGamePanel);
}

void MainScript::quitInMultiplayerGame() {
    if (!canGoal) return;
    if (ApiClass_* a = api(scene())) a->endGameFunction(1);
    returnMenuinGame();
    areyousureexitButtonOut();
    if (auto* fx = ms::effects(scene())) fx->PlayClick();
}

// ---- Rematch request ----------------------------------------------------------------------------

void MainScript::RematchRequestMenuIn() {
    if (!multiRematchSpamFlag) return;
    activate(MultiRematchRequestPanel);
    multiRematchRequestFlag = true;
    fadeNamed(*this, "RematchRequestPanel", 1.f, 0.2);
    if (ApiClass_* a = api(scene())) a->MultiRematchRequestIncoming();
    showFigures(*this, false);
    multiRematchSpamFlag = false;
}

void MainScript::RematchRequestMenuOut() {
    laterOff(*this, MultiRematchRequestPanel);
    multiRematchRequestFlag = false;
    ms::fade(scene().find("RematchRequestPanel"), 0.f, 0.2);
}

// ---- Network problem ----------------------------------------------------------------------------

void MainScript::netProblemMenuIn() {
    activate(netProblemDetectedPanel);
    netProblemDetectFlag = true;
    // The match is frozen behind it (time scale 0): the fade runs in real time.
    fadeNamed(*this, "netProblemDetected", 1.f, 0.2, true);
}

void MainScript::netProblemMenuOut() {
    netProblemDetectFlag = false;
    ms::fade(scene().find("netProblemDetected"), 0.f, 0.2, true);
    laterOff(*this, netProblemDetectedPanel);
}

void MainScript::netProblemBackToMenu() {
    Scene& s = scene();
    if (ApiClass_* a = api(s)) {
        a->stopRoutine("netProblemDetectedNumMine");
        a->stopnetworkControl();
        // The match cannot be finished: it counts as given up, and the server hears so once it
        // answers again, rather than finding a match left open at the next login.
        if (store().getInt(keys::isMultiplayer_) == 1) a->endGameFunction(1);
    }
    netProblemDetectFlag = false;
    ms::fade(s.find("netProblemDetected"), 0.f, 0.2, true);
    if (netProblemDetectedPanel) netProblemDetectedPanel->setActive(false);
    engine().clock().setTimeScale(_timeScale);
    returnMenuinGame();
}

// ---- Kick nudge outside online matches ----------------------------------------------------------

void MainScript::fakeBotJumperAfterSingle() {
    if (store().getInt(keys::isMultiplayer_) == 0)
        startRoutine("fakeBotJumperAfterSingleNum", fakeBotJumperAfterSingleNum());
}

Routine MainScript::fakeBotJumperAfterSingleNum() {
    co_await WaitForSeconds(rng().range(0.3f, 1.5f));
    PlayerButtonControls* b = ms::buttons(scene());
    if (!b) co_return;
    using Op = void (PlayerButtonControls::*)();
    auto press = [&](Op hold, Op release) -> Routine {
        (b->*hold)();
        co_await WaitForSeconds(rng().range(0.f, 0.32f));
        if ((b = ms::buttons(scene()))) (b->*release)();
    };
    if (_cpuvscpumode) {
        const bool redFirst = rng().below(2) == 0;
        const Op redHold = &PlayerButtonControls::twoplayersRed_onebuttonmodeKickHold,
                 redRelease = &PlayerButtonControls::twoplayersRed_onebuttonmodeKickRelease,
                 blueHold = &PlayerButtonControls::twoplayersBlue_onebuttonmodeKickHold,
                 blueRelease = &PlayerButtonControls::twoplayersBlue_onebuttonmodeKickRelease;
        co_await press(redFirst ? redHold : blueHold, redFirst ? redRelease : blueRelease);
        co_await WaitForSeconds(rng().range(0.1f, 0.42f));
        if (!(b = ms::buttons(scene()))) co_return;
        co_await press(redFirst ? blueHold : redHold, redFirst ? blueRelease : redRelease);
    } else {
        const int family = store().getInt(keys::sira_customizePanel);
        if ((family == 0 || family == 1) && !store().getString(keys::myUserNickName).empty())
            co_await press(&PlayerButtonControls::twoplayersBlue_onebuttonmodeKickHold,
                           &PlayerButtonControls::twoplayersBlue_onebuttonmodeKickRelease);
    }
    co_await WaitForSeconds(0.5);
}

}  // namespace bp
