// The request layer: the device identity and its token, getRequest with its three attempts and
// its log texts, the reply handlers by name, the online entry, and the client's state kept
// across a reload of the game scene.
#include "online/api_class.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/net/md5.h"
#include "engine/net/network.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "foundation/settings_keys.h"
#include "frontend/customization.h"
#include "match/main_script.h"
#include "match/main_script_ui.h"
#include "online/online_keys.h"
#include "online/reply.h"
#include "server/wire.h"

#include <SDL2/SDL_keycode.h>

#include <map>

namespace bp {

namespace {

SettingsStore& store() { return *engine().store; }

// How long an attempt waits, in scaled seconds, and how many attempts a request gets.
constexpr float kAttemptSeconds = 30.f;
constexpr int kLastAttempt = 2;

// What survives a reload of the game scene: the client's own state, not its scene objects.
struct Kept {
    int oppCount = 0, selected = 0;
    std::vector<std::string> names, ids, scores;
    int counts[3] = {0, 0, 0};
    int lastPage = 0, rank = 0, score = 0, currentPage = 0;
    bool spamFlag = true, permissionFlag = true, doesRegisterRequired = false;
    int64_t matchId = 0;
    int kits[2] = {0, 0};
};
constexpr const char* kKeptName = "Online Root";

}  // namespace

// ---- Life ---------------------------------------------------------------------------------------

void ApiClass_::created() {
    if (Object* mainObj = object()->scene().findAny("MainObj")) c = mainObj->get<Customization>();
    // The client lives on across scene loads: a reloaded scene's client carries on with the state
    // the old one had.
    net::Network* net = net::Network::of(engine());
    if (!net) return;
    auto it = net->keep.find(kKeptName);
    if (it == net->keep.end()) return;
    auto k = std::static_pointer_cast<Kept>(it->second);
    net->keep.erase(it);
    oppCount = k->oppCount;
    selectedOpponentHomeArrayId = k->selected;
    opponentName = k->names;
    opponentId = k->ids;
    opponentScores = k->scores;
    ONLINECOUNT_1int = k->counts[0];
    ONLINECOUNT_2int = k->counts[1];
    ONLINECOUNT_3int = k->counts[2];
    lastPage = k->lastPage;
    myCurrentlyRank = k->rank;
    myCurrentlyScore = k->score;
    currentPage = k->currentPage;
    spamFlag = k->spamFlag;
    permissionFlag = k->permissionFlag;
    doesRegisterRequired = k->doesRegisterRequired;
    currentMatchId = k->matchId;
    launchKits[0] = k->kits[0];
    launchKits[1] = k->kits[1];
}

void ApiClass_::keepAcrossSceneLoads() {
    Engine* e = Engine::current();
    net::Network* net = e ? net::Network::of(*e) : nullptr;
    if (!net) return;
    auto k = std::make_shared<Kept>();
    k->oppCount = oppCount;
    k->selected = selectedOpponentHomeArrayId;
    k->names = opponentName;
    k->ids = opponentId;
    k->scores = opponentScores;
    k->counts[0] = ONLINECOUNT_1int;
    k->counts[1] = ONLINECOUNT_2int;
    k->counts[2] = ONLINECOUNT_3int;
    k->lastPage = lastPage;
    k->rank = myCurrentlyRank;
    k->score = myCurrentlyScore;
    k->currentPage = currentPage;
    k->spamFlag = spamFlag;
    k->permissionFlag = permissionFlag;
    k->doesRegisterRequired = doesRegisterRequired;
    k->matchId = currentMatchId;
    k->kits[0] = launchKits[0];
    k->kits[1] = launchKits[1];
    net->keep[kKeptName] = k;
}

ApiClass_::~ApiClass_() { keepAcrossSceneLoads(); }

void ApiClass_::start() {
    // A fee taken for a search whose match never started (the game stopped in between) is paid
    // back: the player never played for it.
    SettingsStore& st = store();
    if (int held = st.getInt(keys::heldRoomFee_); held > 0) {
        st.setInt(keys::currentGold_, st.getInt(keys::currentGold_) + held);
        st.setInt(keys::heldRoomFee_, 0);
        log::line("online fee paid back: " + std::to_string(held));
        if (MainScript* m = mainScript()) m->refreshGoldLabels();
    }
}

void ApiClass_::update() {
    // The register button follows the nickname rule while its screen is up.
    if (nicknameField && nicknameField->activeInHierarchy()) {
        auto* f = nicknameField->get<TextInput>();
        if (f && nicknameAllowed(f->text)) regButtonEnabled();
        else regButtonDisabled();
    }
    // A test key: the connection countdown at once (it ends at once outside an online match).
    if (Input::keyDown(SDLK_k))
        startRoutine("netProblemDetectedNumMine", netProblemDetectedNumMine(float(engine().clock().timeScale())));
    // A result the server has not acknowledged goes again once the server answers.
    if (resultPending() && !deliveringResult_ && store().getString(keys::netStatus_) == "NetVerified" &&
        engine().clock().unscaledTime() >= nextDeliveryTry_)
        deliverPendingResult();
}

MainScript* ApiClass_::mainScript() const {
    Object* o = object()->scene().findAny("MainObj");
    return o ? o->get<MainScript>() : nullptr;
}

// ---- Identity and token -------------------------------------------------------------------------

std::string ApiClass_::ComputeHash(const std::string& s) { return net::md5Hex(s); }

std::string ApiClass_::tokenFor(const std::string& identity) {
    const std::string reversed(identity.rbegin(), identity.rend());
    return wire::tokenFromDigests(ComputeHash(identity), ComputeHash(reversed), wire::kDefaultTokenOffset);
}

void ApiClass_::createDeviceIdentity() {
    SettingsStore& st = store();
    const std::string device = std::to_string(rng().range(wire::kDeviceNumberMin, wire::kDeviceNumberMax + 1));
    st.setString(keys::phone_id, device);
    st.setString(keys::currentHash, tokenFor(device));
    send(gameUrl("openGame", {{"phone_id", device}, {"hash", st.getString(keys::currentHash)}}),
         "firstRegistrationForRegister");
    st.setInt(keys::firstTimeOpen, 1);
}

// ---- Requests -----------------------------------------------------------------------------------

std::string ApiClass_::gameUrl(std::string_view operation,
                               std::initializer_list<std::pair<std::string_view, std::string>> params) const {
    net::Network* net = net::Network::of(engine());
    if (!net || net->baseUrl().empty()) return {};
    std::string url = net->baseUrl();
    url += wire::kGamePath;
    url += operation;
    for (const auto& [name, value] : params) {
        url += '&';
        url += name;
        url += '=';
        url += net::percentEncode(value);
    }
    return url;
}

void ApiClass_::send(std::string url, std::string handler) {
    startRoutine("getRequest", getRequest(std::move(url), 0.f, false, std::move(handler), 0));
}

ApiClass_::Handler ApiClass_::handlerNamed(std::string_view name) {
    static const std::map<std::string_view, Handler> handlers = {
        {"firstRegistrationForRegister", &ApiClass_::firstRegistrationForRegister},
        {"firstRegistrationForLogin", &ApiClass_::firstRegistrationForLogin},
        {"userNickNameRegistration", &ApiClass_::userNickNameRegistration},
        {"leaderBoard", &ApiClass_::leaderBoard},
        {"leaderBoard_2", &ApiClass_::leaderBoard_2},
        {"FullleaderBoard", &ApiClass_::FullleaderBoard},
        {"getMyInfo", &ApiClass_::getMyInfo},
        {"getMyInfo_2", &ApiClass_::getMyInfo_2},
        {"getSeasonInfo", &ApiClass_::getSeasonInfo},
        {"givePenaltyForLeavers", &ApiClass_::givePenaltyForLeavers},
        {"getHourlyOnlineCountNum_1", &ApiClass_::getHourlyOnlineCountNum_1},
        {"getHourlyOnlineCountNum_2", &ApiClass_::getHourlyOnlineCountNum_2},
        {"getHourlyOnlineCountNum_3", &ApiClass_::getHourlyOnlineCountNum_3},
        {"getOpponentUsers", &ApiClass_::getOpponentUsers},
        {"startGameApi", &ApiClass_::startGameApi},
        {"endGameApi", &ApiClass_::endGameApi},
    };
    auto it = handlers.find(name);
    return it == handlers.end() ? nullptr : it->second;
}

Routine ApiClass_::getRequest(std::string url, float timer, bool failed, std::string my_func, int sayac,
                              std::string replay) {
    net::Network* net = net::Network::of(engine());
    const bool noServer = !net || url.empty();
    net::Transfer t;
    if (!noServer)
        t = replay.empty() ? net->http().get(url)
                           : net->http().postForm(url, {{std::string(wire::kReplayField), replay}});
    bool timedOut = false;
    while (!noServer && !t.finished()) {
        // Counted in scaled time: a paused game never times a request out.
        if (timer <= kAttemptSeconds) {
            timer += float(engine().clock().deltaTime());
            co_await NextFrame{};
        } else {
            timedOut = true;
            break;
        }
    }
    auto again = [&] { startRoutine("getRequest", getRequest(url, 0.f, false, my_func, sayac + 1, replay)); };
    auto giveUpOrRetry = [&](const char* first, const char* third) {
        if (sayac < kLastAttempt) {
            log::line(first + my_func);
            again();
        } else {
            log::line(third + my_func);
            requestGaveUp(my_func);
        }
    };

    if (timedOut || (t.finished() && failed)) {
        giveUpOrRetry("Timeout. - ", "Timeout 3 times - ");
        t.release();
        co_return;
    }
    if (noServer || t.failed()) {
        const std::string why = noServer ? std::string("no game server") : t.error();
        if (sayac < kLastAttempt) {
            log::line("Yüklendi ama hata var  - " + my_func + " = " + why);
            again();
        } else {
            log::line("Yüklendi ama hata var 3 times - " + my_func);
            requestGaveUp(my_func);
        }
        t.release();
        co_return;
    }
    if (!t.body().empty()) {
        log::line("Sayfa yüklendi. - " + my_func);
        Json reply = Json::parse(t.body(), nullptr, false);
        t.release();
        if (!reply.is_discarded()) {
            if (Handler h = handlerNamed(my_func)) startRoutine(my_func, (this->*h)(std::move(reply)));
            co_await EndOfFrame{};
            co_return;
        }
        if (sayac < kLastAttempt) {
            log::line("JSON Bozuk - " + my_func);
            again();
        } else {
            requestGaveUp(my_func);
        }
        if (MainScript* m = mainScript()) m->serverErrorOccurredFirstIn();
        co_await EndOfFrame{};
        co_return;
    }
    giveUpOrRetry("Sayfa yüklendi. Hata Yok ama Boş sayfa. - ", "Sayfa yüklendi. Hata Yok ama Boş sayfa. 3 times - ");
    t.release();
}

// Three attempts without a usable reply. Most requests are simply dropped; a few would leave the
// player stuck or out of pocket, so they are wound back.
void ApiClass_::requestGaveUp(const std::string& handler) {
    if (handler == "startGameApi") {
        matchStartFailed("no reply");
    } else if (handler == "getOpponentUsers") {
        // Nothing was charged; the room buttons take presses again.
        if (MainScript* m = mainScript()) m->mpRoomEnterSpamFlag = true;
    } else if (handler == "userNickNameRegistration") {
        // The player may try again rather than face a button that does nothing until a restart.
        permissionFlag = true;
        if (Object* l = ms::named(scene(), "statusregLabel_")) {
            if (auto* label = l->get<Label>()) label->color = {1.f, 0.f, 0.f, 1.f};
            ms::setText(l, "An error occurred. Please try again.");
        }
        ms::setText(validLabel, "ERROR");
    } else if (handler == "endGameApi") {
        deliveringResult_ = false;
        deliveryFailed();
    }
}

// ---- The online entry ---------------------------------------------------------------------------

void ApiClass_::openGame(const char* handler) {
    SettingsStore& st = store();
    const std::string identity =
        st.getInt(keys::alreadyRegisteredAsUser) == 1 ? st.getString(keys::myRUserID) : st.getString(keys::phone_id);
    send(gameUrl("openGame", {{"phone_id", identity}, {"hash", st.getString(keys::currentHash)}}), handler);
}

void ApiClass_::startFake() {
    SettingsStore& st = store();
    MainScript* m = mainScript();
    if (st.getString(keys::netStatus_) != "NetVerified") {
        if (m) m->firstconnectionErrorFirstIn();
        return;
    }
    if (m) m->escCanClickable = false;
    if (OnlineRootPanel) {
        // A visit after an earlier one left the backdrop faded out (and about to go).
        if (m) m->stopRoutine("onlineAreaOff");
        OnlineRootPanel->setActive(true);
        setAlpha(*OnlineRootPanel, 1.f);
    }
    if (m && m->MainMenuButtonsPanel_) tweenAlpha(*m->MainMenuButtonsPanel_, 0.f, 0.2);
    if (ConnectingToserverPanel) ConnectingToserverPanel->setActive(true);
    ms::fade(ms::named(scene(), "ConnectingToserver"), 1.f, 0.1);
    // A fresh visit shows the connecting label again, not the last visit's "connected".
    if (connectServerLabel) setAlpha(*connectServerLabel, 1.f);
    if (connecttedServerLabel) setAlpha(*connecttedServerLabel, 0.f);
    stopRoutine("connectLabelChanger");
    startRoutine("connectLabelChanger", connectLabelChanger());
    const int first = st.getInt(keys::firstTimeOpen);
    if (first == 0) {
        doesRegisterRequired = true;
        createDeviceIdentity();
    } else if (first == 1) {
        doesRegisterRequired = false;
        openGame("firstRegistrationForRegister");
    }
}

}  // namespace bp
