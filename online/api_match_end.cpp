// The online side of a match and its end: the connection watch and its real-time countdown, the
// result report (kept in the store until the server has it), the always-declined rematch request
// and the leaver penalty.
#include "online/api_class.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/net/http_client.h"
#include "engine/net/network.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "foundation/settings_keys.h"
#include "match/main_script.h"
#include "match/main_script_ui.h"
#include "match/fresh_match.h"
#include "match/replay_recorder.h"
#include "server/wire.h"
#include "online/online_keys.h"
#include "online/reply.h"

#include <nlohmann/json.hpp>

namespace bp {

namespace {

SettingsStore& store() { return *engine().store; }
bool netVerified() { return store().getString(keys::netStatus_) == "NetVerified"; }

void show(Object* o, bool on) {
    if (o) o->setActive(on);
}

void touchable(Object* o, bool on, float alpha) {
    if (!o) return;
    if (auto* b = o->get<Button>()) {
        b->touchable = on;
        b->tint = {1.f, 1.f, 1.f, alpha};
    }
}

// Refusals that a resend can never turn into a count: the result is dropped rather than sent for
// ever. Anything else (a busy or broken server) keeps it for later.
bool finalRefusal(const std::string& code) {
    return code != "rate_limited" && code != "internal_error" && code != "unexpected_parameter" && code != "busy";
}

// A server that knows no replays, has no game to play them with, or did not get the reported
// score from this one: the result goes again without its replay, and the server counts it as a
// result it has not re-played (or refuses it, if it takes only re-played ones). Sending the plain
// result is what any client could do anyway, so nothing is given away; an honest result is not
// lost to a replay this build could not play back.
bool replayNotTaken(const std::string& code) {
    return code == "unknown_operation" || code == "method_not_allowed" || code == "bad_replay" ||
           code.rfind("replay_", 0) == 0;
}

}  // namespace

// ---- The connection watch -----------------------------------------------------------------------

void ApiClass_::startnetworkControl() {
    // An engine with no network at all (a bare test of the match) has no connection to watch,
    // unless a replay tells it how the server was heard.
    if (!net::Network::of(engine()) && !replayedNetStatus(engine())) return;
    stopRoutine("networkControl");
    startRoutine("networkControl", networkControl());
}

void ApiClass_::stopnetworkControl() { stopRoutine("networkControl"); }

Routine ApiClass_::networkControl() {
    co_await WaitForSeconds(0.05);
    if (netVerified()) startRoutine("networkControl", networkControl());
    else netproblemDetected(float(engine().clock().timeScale()), true);
}

void ApiClass_::netproblemDetected(float lastTimeScale, bool isMine) {
    if (store().getInt(keys::isMultiplayer_) == 1 && isMine) {
        stopRoutine("netProblemDetectedNumMine");
        startRoutine("netProblemDetectedNumMine", netProblemDetectedNumMine(lastTimeScale));
    }
}

Routine ApiClass_::netProblemDetectedNumMine(float lastTimeScale) {
    if (store().getInt(keys::isMultiplayer_) != 1) co_return;
    MainScript* m = mainScript();
    if (m) m->netProblemMenuIn();
    engine().clock().setTimeScale(0);
    show(netProblemDetectedLabel, true);
    show(netProblemDetectedCounter, true);
    show(netProblemDetectedBackButton, false);
    show(netProblemResultLabel, false);
    ms::setText(netProblemDetectedLabel, "Network problem detected. Trying reconnecting to server.");
    ms::setText(netProblemDetectedCounter, "10.");
    int counter = 10;
    for (int check = 0; check < 11; ++check) {
        co_await WaitForSecondsRealtime(1.0);
        counter = std::max(0, counter - 1);
        ms::setText(netProblemDetectedCounter, std::to_string(counter) + ".");
        if (netVerified()) {
            if ((m = mainScript())) m->netProblemMenuOut();
            co_await WaitForSecondsRealtime(0.2);
            engine().clock().setTimeScale(lastTimeScale);
            co_return;
        }
    }
    show(netProblemDetectedLabel, false);
    show(netProblemDetectedCounter, false);
    show(netProblemResultLabel, true);
    ms::setText(netProblemResultLabel, "You have been disconnected from server.");
    show(netProblemDetectedBackButton, true);
}

// ---- The result report --------------------------------------------------------------------------

void ApiClass_::endGameFunction(int isnormal) {
    SettingsStore& st = store();
    MainScript* m = mainScript();
    if (!m) return;
    const int side = st.getInt(keys::currentSide);
    int own, other;
    if (side == 0) {
        own = m->redTeamScore;
        other = m->blueTeamScore;
    } else if (side == 1) {
        own = m->blueTeamScore;
        other = m->redTeamScore;
    } else {
        return;
    }
    if (isnormal != 0) {
        own = 0;
        other = 5;
    }
    const size_t sel = size_t(std::clamp(selectedOpponentHomeArrayId, 0, int(opponentId.size()) - 1));
    Json r;
    r["user_ids"] = Json::array({st.getString(keys::myUserID), opponentId[sel]});
    r["baskets"] = Json::array({own, other});
    r["match_id"] = currentMatchId;
    // The match's replay goes with a result that was played out, so the server can play it again
    // before it counts it; a quit match ends nowhere a replay could show.
    if (isnormal == 0) {
        // The final goal came in this very frame: the recording ends with it.
        const std::string replay = finishFreshMatchNow(engine());
        if (!replay.empty()) r["replay"] = wire::base64Url(replay);
    }
    clearFinishedMatchReplay(engine());
    // Kept until the server acknowledges it: a server that is down at the final whistle gets the
    // result once it answers again, and a crash on the way does not lose it either.
    st.setString(keys::pendingOnlineResult_, r.dump());
    currentMatchId = 0;
    deliveringResult_ = false;
    deliverPendingResult();
}

// A server that keeps failing is asked less and less often, so a broken one never floods the
// player with its error panel: 5 s, then 10, 20 ... up to five minutes.
void ApiClass_::deliveryFailed() {
    nextDeliveryTry_ = engine().clock().unscaledTime() + deliveryWait_;
    deliveryWait_ = std::min(300.0, deliveryWait_ * 2);
}

bool ApiClass_::resultPending() const { return !store().getString(keys::pendingOnlineResult_).empty(); }

void ApiClass_::deliverPendingResult() {
    SettingsStore& st = store();
    Json r = Json::parse(st.getString(keys::pendingOnlineResult_), nullptr, false);
    const Json* ids = online::entry(r, "user_ids", 1);
    const Json* goals = online::entry(r, "baskets", 1);
    if (!ids || !goals || !r["user_ids"][0].is_string() || !ids->is_string() || !r["baskets"][0].is_number_integer() ||
        !goals->is_number_integer()) {
        st.setString(keys::pendingOnlineResult_, "");  // not a result this game wrote
        return;
    }
    const std::string replay = r.value("replay", std::string());
    std::string url = gameUrl(replay.empty() ? "gameData" : wire::kReplayOperation, {});
    if (url.empty()) return;
    // The comma between the pair is a literal piece of the request, the values around it encoded.
    url += "&user_ids=" + net::percentEncode(r["user_ids"][0].get<std::string>()) + "," +
           net::percentEncode(ids->get<std::string>());
    url += "&baskets=" + std::to_string(r["baskets"][0].get<int>()) + "," + std::to_string(goals->get<int>());
    url += "&phone_id=" + net::percentEncode(st.getString(keys::phone_id));
    url += "&hash=" + net::percentEncode(st.getString(keys::currentHash));
    const int64_t matchId = r.value("match_id", int64_t(0));
    deliveringResult_ = true;
    if (matchId > 0) url += "&match_id=" + std::to_string(matchId);
    if (replay.empty()) send(url, "endGameApi");
    else startRoutine("getRequest", getRequest(url, 0.f, false, "endGameApi", 0, replay));
}

Routine ApiClass_::endGameApi(Json reply) {
    deliveringResult_ = false;
    SettingsStore& st = store();
    auto afterDelivery = [this] {
        if (!loginAfterResult_) return;
        loginAfterResult_ = false;
        requestBoardPage(1, "leaderBoard");
        requestProfile("getMyInfo");
    };
    auto status = online::integerMember(reply, "status");
    if (!status) {
        deliveryFailed();
        afterDelivery();
        co_return;
    }
    if (*status == 1) {
        log::line("oyun basarili sekilde bitti");
        deliveryWait_ = 5.0;
        stopnetworkControl();
        st.setString(keys::pendingOnlineResult_, "");
        afterDelivery();
        co_return;
    }
    const std::string code = online::textMember(reply, "code").value_or("");
    log::line("oyun biterken sorun olustu. Error = " + online::shown(code, 40));
    if (replayNotTaken(code)) {
        Json r = Json::parse(st.getString(keys::pendingOnlineResult_), nullptr, false);
        if (r.is_object() && r.contains("replay")) {
            r.erase("replay");
            st.setString(keys::pendingOnlineResult_, r.dump());
            deliverPendingResult();
            co_return;
        }
    }
    if (code == "unexpected_parameter") {
        // A server that knows nothing of match ids: the result goes again in the plain form.
        Json r = Json::parse(st.getString(keys::pendingOnlineResult_), nullptr, false);
        if (r.is_object() && r.value("match_id", int64_t(0)) > 0) {
            r["match_id"] = 0;
            st.setString(keys::pendingOnlineResult_, r.dump());
            deliverPendingResult();
            co_return;
        }
    }
    if (finalRefusal(code)) st.setString(keys::pendingOnlineResult_, "");
    else deliveryFailed();
    afterDelivery();
}

// ---- The rematch request ------------------------------------------------------------------------

void ApiClass_::MultiRematchRequestIncoming() {
    stopRoutine("MultiRematchRequestIncomingNum");
    startRoutine("MultiRematchRequestIncomingNum", MultiRematchRequestIncomingNum());
}

Routine ApiClass_::MultiRematchRequestIncomingNum() {
    const int n = rng().range(3, 10);
    show(RematchRequestLabel, true);
    ms::setText(RematchRequestLabel, "Your rematch request pending.");
    show(RematchRequestCounter, true);
    ms::setText(RematchRequestCounter, "10.");
    show(RematchRequestBackButton, false);
    show(RematchResultLabel, false);
    touchable(RematchRequestButton, true, 1.f);
    int counter = 10;
    for (int i = 0; i < n; ++i) {
        co_await WaitForSeconds(1.0);
        --counter;
        ms::setText(RematchRequestCounter, std::to_string(counter) + ".");
    }
    // The opponent was the CPU: nobody is there to accept.
    (void)rng().value01();
    show(RematchRequestLabel, false);
    show(RematchRequestCounter, false);
    show(RematchResultLabel, true);
    ms::setText(RematchResultLabel, "The opponent has declined your rematch request.");
    show(RematchRequestBackButton, true);
    touchable(RematchRequestButton, false, 0.5f);
}

void ApiClass_::RematchRequestCanceledButton() {
    MainScript* m = mainScript();
    if (m) m->RematchRequestMenuOut();
    touchable(RematchRequestButton, false, 0.5f);
    if (m)
        for (Object* d : m->dummiesForMPEnd) show(d, true);
}

// ---- The leaver penalty -------------------------------------------------------------------------

Routine ApiClass_::givePenaltyForLeavers(Json reply) {
    auto status = online::integerMember(reply, "status");
    if (!status) co_return;
    if (*status != 1) {
        log::line("ceza verilirken sorun oluştu.");
        co_return;
    }
    log::line("ceza başarıyla verildi.");
    co_await NextFrame{};
    requestProfile("getMyInfo_2");
    requestBoardPage(1, "leaderBoard_2");
}

}  // namespace bp
