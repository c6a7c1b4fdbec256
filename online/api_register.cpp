// Registration and login: the connecting screen, the register screen with its nickname rule and
// checking bar, the fixed-length login screen, and the requests sent once the server knows the
// player.
#include "online/api_class.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "foundation/settings_keys.h"
#include "match/main_script.h"
#include "match/main_script_ui.h"
#include "online/reply.h"
#include "server/wire.h"

namespace bp {

namespace {

SettingsStore& store() { return *engine().store; }
bool netVerified() { return store().getString(keys::netStatus_) == "NetVerified"; }

const glm::vec4 kGreen{0.f, 1.f, 0.f, 1.f};
const glm::vec4 kRed{1.f, 0.f, 0.f, 1.f};
const glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};

// Accepts null, so callers can pass panel and label fields without checking them first.
void fadeObject(Object* o, float alpha, double seconds) {
    if (o) tweenAlpha(*o, alpha, seconds);
}

void colourTo(Object* o, const glm::vec4& c) {
    if (o) tweenColor(*o, c, 0.1);
}

}  // namespace

// ---- Label animations ---------------------------------------------------------------------------

Routine ApiClass_::searchingAnimation(std::string a, std::string b, std::string c3, std::string d, std::string name) {
    // The labels a cycle writes, by the routine's name.
    auto labels = [this, name]() -> std::vector<Object*> {
        // Looked up afresh for each text, so no label pointer is held across the waits. A name not
        // listed here falls through to the two searching labels.
        Scene& s = scene();
        if (name == "connectLabelChanger") return {connectServerLabel};
        if (name == "checkingnum") return {validLabel};
        if (name == "loginScreenChange") return {ms::named(s, "ldslds")};
        return {ms::named(s, "searchingPlayer_mp"), ms::named(s, "searchingPlayer_mpS")};
    };
    // The pointers refer to the coroutine's own by-value parameters, which live in its frame and
    // so outlast the waits. Four texts at 0.65 s each make a cycle of 2.6 s.
    for (const std::string* text : {&a, &b, &c3, &d}) {
        for (Object* l : labels()) ms::setText(l, *text);
        co_await WaitForSeconds(0.65);
    }
    // The cycle starts itself again under the same name and so never ends by itself; stopRoutine
    // with that name ends it. The name passed in must therefore be the one the routine was started
    // under.
    startRoutine(name, searchingAnimation(a, b, c3, d, name));
}

// Not a coroutine itself: it hands back the one searchingAnimation makes. The texts are padded
// with spaces to one length, so only the dots change from step to step.
Routine ApiClass_::connectLabelChanger() {
    return searchingAnimation("CONNECTING TO SERVER.  ", "CONNECTING TO SERVER.. ", "CONNECTING TO SERVER...",
                              "CONNECTING TO SERVER   ", "connectLabelChanger");
}

Routine ApiClass_::checkingnum() {
    return searchingAnimation("CHECKING.  ", "CHECKING.. ", "CHECKING...", "CHECKING   ", "checkingnum");
}

Routine ApiClass_::loginScreenChange() {
    return searchingAnimation("LOGGING IN.  ", "LOGGING IN.. ", "LOGGING IN...", "LOGGING IN   ", "loginScreenChange");
}

// ---- The open-game replies ----------------------------------------------------------------------

void ApiClass_::loginRequests() {
    // A result the server has not had yet goes first: asked before it, the profile would report
    // the match as left and cost the player a leaver's penalty.
    if (resultPending()) {
        // Marks the two requests below as still owed. endGameApi sends them and clears the flag
        // once the result has been accepted, refused for good or put off for a later try.
        loginAfterResult_ = true;
        // A delivery already under way is not started twice; its reply will find the flag just
        // set.
        if (!deliveringResult_) deliverPendingResult();
        return;
    }
    requestBoardPage(1, "leaderBoard");
    requestProfile("getMyInfo");
}

// Handles the open-game reply behind the connecting screen. On success the screen sequence runs
// for registered and new players alike, and connectServerCheck later picks the register or login
// screen; only registered players have their data requested now.
Routine ApiClass_::firstRegistrationForRegister(Json reply) {
    auto status = online::integerMember(reply, "status");
    if (!status) co_return;
    if (*status == 1) {
        log::line("Server oyun açma isteği onaylandi.");
        startRoutine("connectedLabelChanger", connectedLabelChanger());
        if (store().getInt(keys::alreadyRegisteredAsUser) == 1) loginRequests();
        else log::line("Üyelik açılması gerekli.");
    } else {
        log::line("giris yaparken sorun oldu.");
        if (MainScript* m = mainScript()) m->serverErrorOccurredFirstIn();
    }
}

// Handles the open-game reply that follows a fresh registration. It starts no screen sequence,
// since successRegisterEnd already leads from the register screen to the menu.
Routine ApiClass_::firstRegistrationForLogin(Json reply) {
    auto status = online::integerMember(reply, "status");
    if (!status) co_return;
    // userNickNameRegistration sets this key before it sends openGame, so after a registration the
    // second condition already holds when the reply comes.
    if (*status == 1 && store().getInt(keys::alreadyRegisteredAsUser) == 1) {
        log::line("Server oyun açma isteği onaylandi.");
        loginRequests();
    } else {
        log::line("giris yaparken sorun oldu.");
        if (MainScript* m = mainScript()) m->serverErrorOccurredFirstIn();
    }
}

Routine ApiClass_::connectedLabelChanger() {
    co_await WaitForSeconds(1.5);
    // The dots animation restarts itself for ever, so it has to be stopped by name before its
    // label is faded out.
    stopRoutine("connectLabelChanger");
    fadeObject(connectServerLabel, 0.f, 0.15);
    // Shorter than the 0.15 s fade, so the two labels cross over for 0.05 s.
    co_await WaitForSeconds(0.1);
    fadeObject(connecttedServerLabel, 1.f, 0.15);
    co_await WaitForSeconds(1.2);
    if (ConnectingToserverPanel) ConnectingToserverPanel->setActive(true);
    ms::fade(ms::named(scene(), "ConnectingToserver"), 0.f, 0.3);
    co_await WaitForSeconds(0.05);
    // The check waits 0.2 s more, so the next screen starts to appear 0.25 s into this one's 0.3 s
    // fade and the two overlap slightly.
    startRoutine("connectServerCheck", connectServerCheck());
}

Routine ApiClass_::connectServerCheck() {
    co_await WaitForSeconds(0.2);
    Scene& s = scene();
    MainScript* m = mainScript();
    // Either sign is enough for the register screen: the flag, or a store without the user id that
    // the later requests carry.
    if (doesRegisterRequired || store().getString(keys::myUserID).empty()) {
        if (ConnectingToserverPanel) ConnectingToserverPanel->setActive(true);
        if (m && m->firstRegisterScreenPanel) {
            m->firstRegisterScreenPanel->setActive(true);
            setAlpha(*m->firstRegisterScreenPanel, 1.f);  // a register screen closed before left it faded
        }
        // Stays set until userNickNameRegistration gets a usable id from the server.
        if (m) m->firstRegistertoMultiplayer = true;
        ms::fade(ms::named(s, "RegisterScreen"), 1.f, 0.3);
        ms::setText(validLabel, "CHECKING.");
        Object* status = ms::named(s, "statusregLabel_");
        colourTo(status, kWhite);
        ms::setText(status, "PLease Enter a Username For Register.");
        // The field shows "Enter a Nickname" until the player types, without the player having
        // to rub the words out first; the nickname rule refuses both.
        if (nicknameField)
            if (auto* f = nicknameField->get<TextInput>()) {
                f->text.clear();
                f->placeholder = "Enter a Nickname";
            }
    } else {
        if (LoggingScreenPanel) LoggingScreenPanel->setActive(true);
        ms::fade(ms::named(s, "LoggingScreen"), 1.f, 0.15);
        // Both are stopped before a new start: a loginScreenChangeDone left from an earlier visit
        // would close this screen before its time.
        stopRoutine("loginScreenChange");
        stopRoutine("loginScreenChangeDone");
        startRoutine("loginScreenChange", loginScreenChange());
        startRoutine("loginScreenChangeDone", loginScreenChangeDone());
    }
}

// Runs on fixed waits, not on the server's replies: 3.2 + 0.65 + 0.65 = 4.5 s until the screen
// fades out.
Routine ApiClass_::loginScreenChangeDone() {
    co_await WaitForSeconds(3.2);
    // Has to come before the text below, or the animation's next step would write "LOGGING IN"
    // over it.
    stopRoutine("loginScreenChange");
    Object* l = ms::named(scene(), "ldslds");
    ms::setText(l, " SUCCEDD!   ");
    co_await WaitForSeconds(0.65);
    ms::setText(ms::named(scene(), "ldslds"), " SUCCEDD!   ");
    co_await WaitForSeconds(0.65);
    if (LoggingScreenPanel) LoggingScreenPanel->setActive(true);
    ms::fade(ms::named(scene(), "LoggingScreen"), 0.f, 0.15);
    log::line("login done");
    // The connection is looked at when the screen ends, not when it began, so the menu does not
    // open if it was lost in between.
    if (netVerified()) {
        if (MainScript* m = mainScript()) {
            m->MuliplayerMenuIn();
            m->escCanClickable = true;
        }
    }
}

// ---- The register screen ------------------------------------------------------------------------

bool ApiClass_::nicknameAllowed(const std::string& text) {
    // The limit is on characters, not bytes: a letter such as "ş" takes two bytes in UTF-8, so
    // text.size() would turn away names that fit.
    return !text.empty() && text != "Enter a Nickname" && utf8Length(text) <= size_t(wire::kNicknameMaxChars);
}

// Green and red are two objects of which one should show. The activeSelf checks switch only what
// has to change, so repeated calls do nothing more.
void ApiClass_::regButtonEnabled() {
    if (okButtonGreen && !okButtonGreen->activeSelf()) okButtonGreen->setActive(true);
    if (okButtonRed && okButtonRed->activeSelf()) okButtonRed->setActive(false);
}

void ApiClass_::regButtonDisabled() {
    if (okButtonGreen && okButtonGreen->activeSelf()) okButtonGreen->setActive(false);
    if (okButtonRed && !okButtonRed->activeSelf()) okButtonRed->setActive(true);
}

void ApiClass_::tryRegisterUsername() {
    // Two locks with different lives: spamFlag opens again after 0.75 s, permissionFlag when the
    // server refuses the name. A press while a check is running therefore does nothing.
    if (!spamFlag || !permissionFlag) return;
    // Closed before the routines start, so a second press straight afterwards already finds them
    // shut.
    spamFlag = permissionFlag = false;
    startRoutine("spamFlagChange", spamFlagChange());
    startRoutine("validUserNameTest", validUserNameTest());
}

Routine ApiClass_::spamFlagChange() {
    co_await WaitForSeconds(0.75);
    spamFlag = true;
}

Routine ApiClass_::validUserNameTest() {
    fadeObject(validBar, 1.f, 0.15);
    stopRoutine("checkingnum");
    startRoutine("checkingnum", checkingnum());
    co_await WaitForSeconds(rng().range(2.0f, 5.0f));
    // The field is read after the random 2 to 5 s wait, so the name sent is the one it holds now,
    // not the one it held when the button was pressed.
    std::string nick;
    if (nicknameField)
        if (auto* f = nicknameField->get<TextInput>()) nick = f->text;
    // Kept because the reply is read only for the id; userNickNameRegistration stores this copy,
    // whatever the player has typed since.
    sentNickname_ = nick;
    send(gameUrl("saveName", {{"username", nick}, {"hash", store().getString(keys::currentHash)}}),
         "userNickNameRegistration");
    co_await WaitForSeconds(0.15);
    fadeObject(validBar, 0.f, 0.15);
}

Routine ApiClass_::userNickNameRegistration(Json reply) {
    auto status = online::integerMember(reply, "status");
    if (!status) co_return;
    SettingsStore& st = store();
    Scene& s = scene();
    // Shared by a failed status and an unusable id. Setting permissionFlag again is what lets the
    // player try another name.
    auto refused = [&] {
        log::line("kayıt olurken sorun oldu");
        ms::setText(validLabel, "ERROR");
        Object* l = ms::named(s, "statusregLabel_");
        colourTo(l, kRed);
        ms::setText(l, "An error occurred. Please try again.");
        permissionFlag = true;
    };
    if (*status != 1) {
        refused();
        co_return;
    }
    // The id becomes part of the identity and of every request: only a positive whole number will do.
    auto id = online::wholeMember(reply, "user_id");
    if (!id || *id <= 0) {
        refused();
        co_return;
    }
    if (MainScript* m = mainScript()) m->firstRegistertoMultiplayer = false;
    const std::string userId = std::to_string(*id);
    log::line("kayit onaylandi ve id = " + userId);
    st.setString(keys::myUserID, userId);
    // Built from the new id and the device's phone_id. It must be stored before tokenFor and
    // openGame below, which both read it back.
    st.setString(keys::myRUserID, userId + std::string(1, wire::kIdentitySeparator) + st.getString(keys::phone_id));
    st.setString(keys::myUserNickName, sentNickname_);
    startRoutine("successRegisterEnd", successRegisterEnd());
    ms::setText(validLabel, "SUCCEEDED!");
    st.setInt(keys::alreadyRegisteredAsUser, 1);
    Object* l = ms::named(s, "statusregLabel_");
    ms::setText(l, "           Registration Succeeded!           ");
    colourTo(l, kGreen);
    // Replaces the hash that saveName was sent with. It has to come before the openGame request,
    // which carries it, as do the later requests that read currentHash.
    st.setString(keys::currentHash, tokenFor(st.getString(keys::myRUserID)));
    send(gameUrl("openGame", {{"phone_id", st.getString(keys::myRUserID)}, {"hash", st.getString(keys::currentHash)}}),
         "firstRegistrationForLogin");
    // No wait lies between the success text and this stop, so the checking animation gets no
    // chance to write over it.
    stopRoutine("checkingnum");
}

Routine ApiClass_::successRegisterEnd() {
    co_await WaitForSeconds(1.0);
    if (RegisterScreenPanel) RegisterScreenPanel->setActive(true);
    ms::fade(ms::named(scene(), "RegisterScreen"), 0.f, 0.15);
    if (netVerified())
        if (MainScript* m = mainScript()) m->MuliplayerMenuIn();
    // Twice the 0.15 s fade, so the screen is fully faded before it is switched off.
    // connectServerCheck sets its alpha back to 1 if it is needed again.
    co_await WaitForSeconds(0.3);
    // Faded out, the screen goes, so its field takes no keys behind the online menu.
    if (RegisterScreenPanel) RegisterScreenPanel->setActive(false);
}

}  // namespace bp
