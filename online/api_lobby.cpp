// The lobby: the rooms' online counts, a room's entry for its fee, the candidate list, the search
// animation that flicks through the candidates and their kits, and the launch of the match.
#include "online/api_class.h"

#include "engine/core/engine.h"
#include "engine/gfx/renderable.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "extras/effect_controller.h"
#include "foundation/settings_keys.h"
#include "frontend/customization.h"
#include "frontend/main_menu_script.h"
#include "match/main_script.h"
#include "match/main_script_ui.h"
#include "match/fresh_match.h"
#include "match/replay_recorder.h"
#include "online/online_keys.h"
#include "online/kits.h"
#include "online/reply.h"
#include "server/wire.h"

namespace bp {

namespace {

SettingsStore& store() { return *engine().store; }

// The two amounts are separate because entry is checked in room() and the gold taken later in
// getOpponentUsers(). With 500 gold room 2 lets the player in (500 >= 350) and leaves 200; with
// 320 it refuses, although the fee alone would be covered.
struct Room {
    int needed;  // gold to enter
    int fee;     // gold taken
};
// Room 2 asks for more than it takes, as the rooms always have.
constexpr Room kRooms[3] = {{100, 100}, {350, 300}, {1000, 1000}};
// Upper end of the random draw for a busy room. It must stay within the size of the opponent lists
// (50 by default), which are written by index without a bounds check.
constexpr int kMaxCandidates = 24;

const glm::vec4 kRedBackground{0.8901961f, 0.21960784f, 0.21960784f, 1.f};
const glm::vec4 kBlueBackground{0.20392157f, 0.6431373f, 0.7882353f, 1.f};

// Unknown text, including an empty store value, gives 0. Callers must reject 0 before using the
// room as kRooms[room - 1].
int roomOf(const std::string& id) {
    if (id == "1") return 1;
    if (id == "2") return 2;
    if (id == "3") return 3;
    return 0;
}

// Both twins of a search-panel label.
void setPair(Scene& s, const std::string& name, const std::string& text) {
    ms::setText(ms::named(s, name), text);
    ms::setText(ms::named(s, name + "S"), text);
}

// Builds names such as "mpBluePlayer1Dummy"; n is 1 or 2 for the two figures of a side. Callers
// must allow for null, as dressKit does.
Object* figure(Scene& s, bool blue, int n) {
    return s.findAny(std::string(blue ? "mpBluePlayer" : "mpRedPlayer") + std::to_string(n) + "Dummy");
}

}  // namespace

namespace online {
// `red` picks the kit list, not the side of the figure: the player's own search figures are
// dressed from the red list even when they stand on the blue side. An index outside the list falls
// back to kit 0, so a stored or received number can't read past the end. With an empty list the
// figure keeps its texture.
void dressKit(Customization* c, Object* figure, bool red, int index) {
    if (!c || !figure) return;
    const auto& set = red ? c->Red_formalar : c->Blue_formalar;
    if (set.empty()) return;
    if (index < 0 || size_t(index) >= set.size()) index = 0;
    if (Object* base = figure->findChild("Base_mesh"))
        if (auto* mr = base->get<MeshRenderer>()) mr->texture = set[size_t(index)];
}
}  // namespace online
using online::dressKit;

// ---- Online counts ------------------------------------------------------------------------------

void ApiClass_::getHourlyOnlineCount() {
    // Three independent requests, one per room. The room number becomes the suffix of the
    // handler's name, and that is how a reply is matched to its room, so the names must agree with
    // the three handlers below.
    SettingsStore& st = store();
    for (int room = 1; room <= 3; ++room)
        send(gameUrl("getOnlineCount", {{"room_id", std::to_string(room)},
                                        {"phone_id", st.getString(keys::phone_id)},
                                        {"hash", st.getString(keys::currentHash)}}),
             "getHourlyOnlineCountNum_" + std::to_string(room));
}

namespace {
// Shared body of the three handlers. The reply is taken by value so that it lives in the routine's
// own frame; a reference could dangle once the handler that passed it has returned. A missing or
// failed status leaves the old label and count in place.
Routine onlineCount(ApiClass_& api, ApiClass_::Json reply, int room) {
    auto status = online::integerMember(reply, "status");
    if (!status) co_return;
    if (*status != 1) {
        log::line("Room Online Root sayıları gelirken olustu. Error = " +
                  online::shown(online::textMember(reply, "code").value_or(""), 40));
        co_return;
    }
    log::line("Room Online Root " + std::to_string(room) + " sayısı başarılı şekilde geldi.");
    auto count = online::wholeMember(reply, "online_count");
    if (!count) co_return;
    // Clamped before the narrowing to int, so a huge or negative number can't wrap: -5 shows as "0
    // Online" and 5000000 as "1000000 Online".
    const int n = int(online::clampTo(*count, 0, 1000000));
    Object* label = room == 1 ? api.ONLINECOUNT_1 : room == 2 ? api.ONLINECOUNT_2 : api.ONLINECOUNT_3;
    // The number is kept as well as shown: getOpponentUsers() sizes the candidate list from it, so
    // a room whose count never arrived is treated as having 0 players.
    ms::setText(label, std::to_string(n) + " Online");
    (room == 1 ? api.ONLINECOUNT_1int : room == 2 ? api.ONLINECOUNT_2int : api.ONLINECOUNT_3int) = n;
}
}  // namespace

// Not a coroutine itself: it hands back the routine of onlineCount(), with the reply moved into
// it.
Routine ApiClass_::getHourlyOnlineCountNum_1(Json reply) { return onlineCount(*this, std::move(reply), 1); }
Routine ApiClass_::getHourlyOnlineCountNum_2(Json reply) { return onlineCount(*this, std::move(reply), 2); }
Routine ApiClass_::getHourlyOnlineCountNum_3(Json reply) { return onlineCount(*this, std::move(reply), 3); }

// ---- Room entry and the candidates -------------------------------------------------------------

void ApiClass_::mpRoom_1() { room(1); }
void ApiClass_::mpRoom_2() { room(2); }
void ApiClass_::mpRoom_3() { room(3); }

// `id` must be 1 to 3, as it indexes kRooms. Entry needs a verified connection, no request already
// under way and no online match running. Nothing is charged here; the fee waits until usable
// candidates have arrived.
void ApiClass_::room(int id) {
    SettingsStore& st = store();
    MainScript* m = mainScript();
    if (!m || st.getString(keys::netStatus_) != "NetVerified" || !m->mpRoomEnterSpamFlag ||
        st.getInt(keys::isMultiplayer_) != 0)
        return;
    if (st.getInt(keys::currentGold_) < kRooms[id - 1].needed) {
        m->insuffGoldOpen();
        return;
    }
    // Kept in the store because the candidates' handler receives only the reply; it reads the room
    // back from here to choose the count and the fee.
    st.setString(keys::lastJoinedRoomId, std::to_string(id));
    send(gameUrl("getUsers2",
                 {{"user_id", st.getString(keys::myUserID)}, {"score_limit", "200"}, {"hash", st.getString(keys::currentHash)}}),
         "getOpponentUsers");
    m->mpRoomEnterSpamFlag = false;
}

// Turns the candidate reply into a started search. Everything is validated first, and each early
// exit rearms the room buttons. After the last check there is no early exit and no wait, so the
// start request, the fee and the flags all belong to the same frame.
Routine ApiClass_::getOpponentUsers(Json reply) {
    log::line("mac baslatilmaya calısılıyor");
    MainScript* m = mainScript();
    // Whatever ends this reply early charged nothing; the room buttons take presses again.
    auto rearm = [m] {
        if (m) m->mpRoomEnterSpamFlag = true;
    };
    auto status = online::integerMember(reply, "status");
    if (!status || *status != 1) {
        log::line("rakip oyuncu datalari gelirken sorun oldu");
        rearm();
        co_return;
    }
    auto users = reply.find("users");
    if (users == reply.end() || !users->is_array()) {
        rearm();
        co_return;
    }
    log::line("rakip oyuncu datalari geldi. Count = " + std::to_string(users->size()));
    SettingsStore& st = store();
    const int roomId = roomOf(st.getString(keys::lastJoinedRoomId));
    if (roomId == 0) {
        rearm();
        co_return;
    }
    const int count = roomId == 1 ? ONLINECOUNT_1int : roomId == 2 ? ONLINECOUNT_2int : ONLINECOUNT_3int;
    // A count up to 20 is used as it stands, so 7 online means 7 candidates; above 20 the size is
    // drawn at random from 20 upwards. It counts the names to flick through, not the entries the
    // server sent.
    oppCount = count > 20 ? rng().range(20, kMaxCandidates + 1) : std::max(0, count);
    // Candidate 0 is the one met when nobody else is in the room: it must be a real player too.
    const int copies = std::max(oppCount, 1);
    for (int i = 0; i < copies; ++i) {
        // An index past the end of the reply yields a null value, which fails the array check
        // below. With 7 candidates wanted and 5 users sent, the search is called off at i = 5,
        // before any gold is taken.
        const Json& e = i < int(users->size()) ? (*users)[size_t(i)] : Json();
        if (!e.is_array() || e.size() < 3) {
            rearm();
            co_return;
        }
        // The id must be a positive whole number because the chosen one goes back to the server as
        // `other_user`.
        auto id = online::wholeValue(e[0]);
        if (!id || *id <= 0) {
            rearm();
            co_return;
        }
        opponentId[size_t(i)] = std::to_string(*id);
        opponentName[size_t(i)] = online::shown(online::textOf(e[1]));
        opponentScores[size_t(i)] = online::shown(online::textOf(e[2]), 12);
    }
    // With no candidates counted the choice is entry 0, which the loop above has still filled;
    // this also avoids drawing from an empty range.
    selectedOpponentHomeArrayId = oppCount > 0 ? rng().below(oppCount) : 0;
    if (c) c->foundOppForms(copies);
    // startGameApi() reads this back as the number of candidates to flick through. It may be 0
    // although one opponent was stored.
    st.setInt(keys::WhichOppFound_, oppCount);
    multiMatchStarting(oppCount);

    Scene& s = scene();
    if (auto* fx = ms::effects(s)) fx->coin_spending();
    if (m) {
        m->openRoomsButtonOutMulti();
        m->openStartMatchButtonIn();
    }
    // The fee, and what it was taken for, in one frame: a game stopped before the match starts
    // pays it back at the next start.
    const int fee = kRooms[roomId - 1].fee;
    heldFee_ = fee;
    st.setInt(keys::currentGold_, st.getInt(keys::currentGold_) - fee);
    st.setInt(keys::heldRoomFee_, fee);
    if (m) m->refreshGoldLabels();
    st.setInt(keys::isMultiplayer_, 1);
    // 1 puts the player on blue, 0 on red. It is stored because the start reply and the launch
    // both take the sides from it.
    const int side = rng().below(2);
    st.setInt(keys::currentSide, side);
    matchStartPending_ = true;

    stopRoutine("searchingPlayerText");
    startRoutine("searchingPlayerText", searchingPlayerText());
    for (Object* d : dummiesForMP)
        if (d) d->setActive(true);
    const bool blue = side == 1;
    const std::string nick = online::shown(st.getString(keys::myUserNickName));
    const std::string score = online::shown(st.getString(keys::myCurrentMultiplayerScore), 12);
    setPair(s, blue ? "BlueNickSearchingPlayer_mp" : "RedNickSearchingPlayer_mp", nick);
    ms::setText(ms::named(s, blue ? "playerinfo_Blue" : "playerinfo_Red"), nick);
    setPair(s, blue ? "BlueRank_mp" : "RedRank_mp", score);
    dressKit(c, figure(s, blue, 2), true, st.getInt(keys::sira_blueguard));
    dressKit(c, figure(s, blue, 1), true, st.getInt(keys::sira_bluepivot));
    if (Object* bg = ms::named(s, "startingMultiplayerMatchBackground_"))
        if (auto* sp = bg->get<Sprite>()) sp->tint = side == 0 ? kRedBackground : kBlueBackground;
}

// Needs the opponent lists and the selected index already set. The match id is cleared before
// sending, so a reply without one can't leave the previous match's id in place.
void ApiClass_::multiMatchStarting(int count) {
    (void)count;
    SettingsStore& st = store();
    currentMatchId = 0;
    send(gameUrl("startGame", {{"user_id", st.getString(keys::myUserID)},
                               {"other_user", opponentId[size_t(selectedOpponentHomeArrayId)]},
                               {"phone_id", st.getString(keys::phone_id)},
                               {"hash", st.getString(keys::currentHash)}}),
         "startGameApi");
}

// ---- The search animation and the launch --------------------------------------------------------

Routine ApiClass_::searchingPlayerText() {
    // The four steps are padded to the same 21 characters, so the text keeps its length while the
    // dots change.
    return searchingAnimation("SEARCHING A PLAYER.  ", "SEARCHING A PLAYER.. ", "SEARCHING A PLAYER...",
                              "SEARCHING A PLAYER   ", "searchingPlayerText");
}

Routine ApiClass_::playerFoundText() {
    // Four equal steps hold the text still while using the same animation routine.
    return searchingAnimation("PLAYER FOUND!", "PLAYER FOUND!", "PLAYER FOUND!", "PLAYER FOUND!", "playerFoundText");
}

Routine ApiClass_::matchStartingText() {
    return searchingAnimation("MATCH STARTING.  ", "MATCH STARTING.. ", "MATCH STARTING...", "MATCH STARTING   ",
                              "matchStartingText");
}

// Blanks both sides, not just the opponent's, since the player's side is drawn anew for each
// search; startGameApi() then writes the player's own labels and kits again. The four figures get
// blue kit 1, or kit 0 where the list has only one.
void ApiClass_::resetAllData() {
    Scene& s = scene();
    if (MainScript* m = mainScript()) m->escCanClickable = false;
    for (const char* n : {"BlueNickSearchingPlayer_mp", "BlueRank_mp", "RedNickSearchingPlayer_mp", "RedRank_mp"})
        setPair(s, n, "");
    for (Object* d : {figure(s, true, 1), figure(s, true, 2), figure(s, false, 1), figure(s, false, 2)})
        dressKit(c, d, false, 1);
    if (RematchRequestButton)
        if (auto* b = RematchRequestButton->get<Button>()) {
            b->touchable = true;
            b->tint = {1.f, 1.f, 1.f, 1.f};
        }
}

// Carries an accepted start from the reply to the launch. It sleeps several times, and
// matchStartFailed() does not stop this routine but only lowers matchStartPending_, so the flag
// has to be checked after each wait before the panel or the stored state is touched again.
Routine ApiClass_::startGameApi(Json reply) {
    auto status = online::integerMember(reply, "status");
    if (!status) {
        matchStartFailed("a reply without a status");
        co_return;
    }
    if (*status != 1) {
        const std::string code = online::shown(online::textMember(reply, "code").value_or(""), 40);
        log::line("oyun baslarken sorun olustu + Error = " + code);
        matchStartFailed(code);
        co_return;
    }
    if (!matchStartPending_) co_return;  // a search already wound back
    log::line("Oyun baslatilmak için hazır. Rakip random şekilde seçilmeye çalışılıyor.");
    // Only a positive id is taken; otherwise currentMatchId keeps the 0 set when the request was
    // sent.
    if (auto id = online::wholeMember(reply, "match_id"); id && *id > 0) currentMatchId = *id;
    // A server that issues the match's seed wants the replay of a match played from it.
    std::optional<uint64_t> matchSeed;
    // Zero is a valid seed. A missing or negative one leaves the optional empty, which tells the
    // fresh match that the server issued none.
    if (auto seed = online::wholeMember(reply, wire::kSeedMember); seed && *seed >= 0) matchSeed = uint64_t(*seed);
    // Only a replay that ends after this start can be this match's.
    clearFinishedMatchReplay(engine());
    resetAllData();
    SettingsStore& st = store();
    Scene& s = scene();
    const int side = st.getInt(keys::currentSide);
    const bool playerBlue = side == 1, oppBlue = side == 0;
    const std::string nick = online::shown(st.getString(keys::myUserNickName));
    const std::string score = online::shown(st.getString(keys::myCurrentMultiplayerScore), 12);
    const std::string oppSide = oppBlue ? "Blue" : "Red", mySide = playerBlue ? "Blue" : "Red";
    setPair(s, mySide + "NickSearchingPlayer_mp", nick);
    setPair(s, mySide + "Rank_mp", score);
    dressKit(c, figure(s, playerBlue, 2), true, st.getInt(keys::sira_bluepivot));
    dressKit(c, figure(s, playerBlue, 1), true, st.getInt(keys::sira_blueguard));

    // The stored number is clamped to the list size, since it bounds the indexing of names and
    // scores below.
    const int found = std::clamp(st.getInt(keys::WhichOppFound_), 0, int(opponentName.size()));
    // Gives kit 0 when there is no Customization or no kit recorded for that candidate.
    auto kitOf = [this](const std::vector<int>& forms, int i) {
        return c && i >= 0 && size_t(i) < forms.size() ? forms[size_t(i)] : 0;
    };
    int i = 0;
    // The steps last 0.2 seconds, with 0.25 at the end. Three candidates take 0.2 + 0.2 + 0.2 +
    // 0.25 = 0.85 seconds; with none the loop is skipped after 0.25.
    co_await WaitForSeconds(i < found ? 0.2 : 0.25);
    for (; i < found; ++i) {
        if (!matchStartPending_) co_return;
        setPair(s, oppSide + "NickSearchingPlayer_mp", opponentName[size_t(i)]);
        ms::setText(ms::named(s, "playerinfo_" + oppSide), opponentName[size_t(i)]);
        setPair(s, oppSide + "Rank_mp", opponentScores[size_t(i)]);
        dressKit(c, figure(s, oppBlue, 1), false, c ? kitOf(c->oppFoundedForms1, i) : 0);
        dressKit(c, figure(s, oppBlue, 2), false, c ? kitOf(c->oppFoundedForms2, i) : 0);
        if (auto* fx = ms::effects(s)) fx->playMultiClick();
        co_await WaitForSeconds(i + 1 < found ? 0.2 : 0.25);
    }
    if (!matchStartPending_) co_return;

    // Found.
    if (auto* fx = ms::effects(s)) fx->playMultiClick();
    // The flicking ends on whichever candidate came last, so the chosen opponent's name, score and
    // kits are written over it here. This is the one whose id was sent with the start request.
    const size_t sel = size_t(std::clamp(selectedOpponentHomeArrayId, 0, int(opponentName.size()) - 1));
    setPair(s, oppSide + "NickSearchingPlayer_mp", opponentName[sel]);
    ms::setText(ms::named(s, "playerinfo_" + oppSide), opponentName[sel]);
    setPair(s, oppSide + "Rank_mp", opponentScores[sel]);
    setPair(s, mySide + "NickSearchingPlayer_mp", nick);
    setPair(s, mySide + "Rank_mp", score);
    ms::setText(ms::named(s, "playerinfo_" + mySide), nick);
    const int f1 = c ? kitOf(c->oppFoundedForms1, int(sel)) : 0, f2 = c ? kitOf(c->oppFoundedForms2, int(sel)) : 0;
    dressKit(c, figure(s, oppBlue, 1), !oppBlue, f1);
    dressKit(c, figure(s, oppBlue, 2), !oppBlue, f2);
    stopRoutine("searchingPlayerText");
    startRoutine("playerFoundText", playerFoundText());
    log::line("Rakip bulundu Random.Range(3f, 5f) daha bekle. Son hazirliklar.");
    co_await WaitForSeconds(rng().range(3.0f, 6.0f));
    if (!matchStartPending_) co_return;

    // Launch.
    stopRoutine("playerFoundText");
    startRoutine("matchStartingText", matchStartingText());
    stopRoutine("matchStartingText");
    log::line("Oyun baslatildi!! Rakip id = " + opponentId[sel]);
    for (Object* d : dummiesForMP)
        if (d) d->setActive(false);
    MainScript* m = mainScript();
    if (m) m->openStartMatchButtonOut();
    // The match is on: the fee is spent, not held.
    matchStartPending_ = false;
    // Both records of the fee are cleared along with the flag. A stored fee left behind would be
    // paid back at the next start although the match was played.
    heldFee_ = 0;
    st.setInt(keys::heldRoomFee_, 0);
    if (OnlineRootPanel) {
        ms::fade(OnlineRootPanel, 0.f, 0.3);
        if (m) m->startRoutine("panelDeaktif", m->panelDeaktif(OnlineRootPanel));
    }
    // Kept in members because launchOnlineMatch() takes no arguments and may run later, in the
    // rebuilt scene.
    launchKits[0] = f1;
    launchKits[1] = f2;
    // The match is played in the scene built afresh for it, from the seed the server issued with
    // the match where it issued one, so that its replay is the match the result reports.
    if (!requestFreshMatch(engine(), "single", matchSeed)) launchOnlineMatch();
}

// Takes the side and the player's kits from the store, and the opponent from
// selectedOpponentHomeArrayId and launchKits, so these must still hold the values of the found
// match when it runs.
void ApiClass_::launchOnlineMatch() {
    SettingsStore& st = store();
    Scene& s = scene();
    const bool playerBlue = st.getInt(keys::currentSide) == 1;
    const int f1 = launchKits[0], f2 = launchKits[1];
    const size_t sel = size_t(std::clamp(selectedOpponentHomeArrayId, 0, int(opponentName.size()) - 1));
    const std::string nick = online::shown(st.getString(keys::myUserNickName));
    ms::setText(ms::named(s, std::string("playerinfo_") + (playerBlue ? "Red" : "Blue")), opponentName[sel]);
    ms::setText(ms::named(s, std::string("playerinfo_") + (playerBlue ? "Blue" : "Red")), nick);
    MainMenuScript* mm = ms::mainMenu(s);
    if (mm) mm->onePlayergo();
    const int pivot = st.getInt(keys::sira_bluepivot), guard = st.getInt(keys::sira_blueguard);
    auto player = [&s](const char* n) { return s.findAny(n); };
    // In both branches the first figure of a pair wears the pivot kit or f1 and the second the
    // guard kit or f2. On the pitch the kit list follows the team colour; on the end panel the
    // player's own figures use the red list and the opponent's the blue one, whichever side they
    // are on.
    if (playerBlue) {
        if (mm) mm->arrowActivatorTrig(1);
        dressKit(c, player("BluePlayer1"), false, pivot);
        dressKit(c, player("BluePlayer2"), false, guard);
        dressKit(c, player("RedPlayer1"), true, f1);
        dressKit(c, player("RedPlayer2"), true, f2);
        dressKit(c, endDummyBlue1, true, pivot);
        dressKit(c, endDummyBlue2, true, guard);
        dressKit(c, endDummyRed1, false, f1);
        dressKit(c, endDummyRed2, false, f2);
    } else {
        if (mm) mm->arrowActivatorTrig(0);
        dressKit(c, player("BluePlayer1"), false, f1);
        dressKit(c, player("BluePlayer2"), false, f2);
        dressKit(c, player("RedPlayer1"), true, pivot);
        dressKit(c, player("RedPlayer2"), true, guard);
        dressKit(c, endDummyBlue1, false, f1);
        dressKit(c, endDummyBlue2, false, f2);
        dressKit(c, endDummyRed1, true, pivot);
        dressKit(c, endDummyRed2, true, guard);
    }
    log::line(std::to_string(guard) + "--" + std::to_string(pivot));
}

// ---- A start that failed ------------------------------------------------------------------------

void ApiClass_::matchStartFailed(const std::string& why) {
    // Lets the refund happen once per search: a second failure, or one arriving after the launch,
    // finds the flag down and changes nothing.
    if (!matchStartPending_) return;
    matchStartPending_ = false;
    SettingsStore& st = store();
    // The fee back and the online flag down in one frame, as the fee was taken.
    const int held = st.getInt(keys::heldRoomFee_);
    // Pays back the stored amount rather than the room's listed fee, so it returns what was
    // actually taken: 200 gold left after room 2 becomes 500 again.
    if (held > 0) st.setInt(keys::currentGold_, st.getInt(keys::currentGold_) + held);
    st.setInt(keys::heldRoomFee_, 0);
    heldFee_ = 0;
    // room() refuses entry while this is set, so leaving it up would lock the player out of the
    // rooms.
    st.setInt(keys::isMultiplayer_, 0);
    log::line("online match start failed (" + why + "); fee paid back: " + std::to_string(held));
    MainScript* m = mainScript();
    if (m) m->refreshGoldLabels();
    // The text routines are stopped first, so neither is still running when the failure message is
    // written.
    stopRoutine("searchingPlayerText");
    stopRoutine("playerFoundText");
    Scene& s = scene();
    setPair(s, "searchingPlayer_mp", "THE MATCH COULD NOT START");
    // The panel stays open with its message; the lobby returns only through searchBackToLobby().
    if (Object* b = s.findAny("searchBackButton")) b->setActive(true);
    if (Object* l = s.findAny("searchFailLabel")) {
        ms::setText(l, held > 0 ? "YOUR " + std::to_string(held) + " GOLD IS BACK" : "");
        l->setActive(true);
    }
}

void ApiClass_::searchBackToLobby() {
    Scene& s = scene();
    if (Object* b = s.findAny("searchBackButton")) b->setActive(false);
    if (Object* l = s.findAny("searchFailLabel")) l->setActive(false);
    for (Object* d : dummiesForMP)
        if (d) d->setActive(false);
    MainScript* m = mainScript();
    if (!m) return;
    m->openStartMatchButtonOut();
    // The flag has been down since the room was pressed, and a failed start does not raise it;
    // without this line the rooms would come back but ignore presses.
    m->mpRoomEnterSpamFlag = true;
    m->openRoomsButtonIn();
}

}  // namespace bp
