/*
 * Runs the league panel through coroutines that send a request, wait for it and copy the checked
 * JSON reply into member lists and labels. Country, cup membership and session id are kept in the
 * settings store, and they link the steps: chooseCountry writes the country, joinToCup needs it,
 * getStartMatch writes the session and sendScore posts both. At the start the stored membership
 * decides which buttons work and whether the player's match data is fetched at once. No request
 * routine waits for another, so the replies may arrive in any order.
 */
#include "online/global_world_cup.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/net/network.h"
#include "engine/net/transfer_wait.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "foundation/settings_keys.h"
#include "match/main_script.h"
#include "match/main_script_ui.h"
#include "online/reply.h"
#include "server/wire.h"

#include <nlohmann/json.hpp>

namespace bp {

namespace {

using Json = nlohmann::json;

SettingsStore& store() { return *engine().store; }

// The countries and league replies must each hold at least this many usable entries; a shorter one
// ends its routine before the lists are shown.
constexpr size_t kTeams = size_t(wire::kLeagueTeams);
constexpr size_t kFixtures = 7;

// The widget fields start as null, so a panel that lacks one of them simply skips its fade.
void fade(Object* o, float alpha, double seconds) {
    if (o) tweenAlpha(*o, alpha, seconds);
}

// A team code names a flag sprite and a button: two or three capital letters, nothing else.
bool isTeamCode(const std::string& s) {
    if (s.size() < 2 || s.size() > 3) return false;
    for (char ch : s)
        if (ch < 'A' || ch > 'Z') return false;
    return true;
}

// Entry `i` of an array reply as an array of at least `n` values, or null.
const Json* row(const Json& reply, size_t i, size_t n) {
    // The result points into the reply, so the reply must outlive it. An entry with more than n
    // values is accepted and the extra ones are ignored. A discarded reply is no array, so it
    // gives null here as well.
    if (!reply.is_array() || i >= reply.size()) return nullptr;
    const Json& e = reply[i];
    return e.is_array() && e.size() >= n ? &e : nullptr;
}

// The parsed body of a finished transfer, or a discarded value when there is none.
Json bodyOf(const net::Transfer& t) {
    if (t.failed() || t.body().empty()) return Json(Json::value_t::discarded);
    // The false turns exceptions off: a malformed body comes back as a discarded value, which the
    // callers' is_array checks turn away, instead of throwing inside a coroutine.
    return Json::parse(t.body(), nullptr, false);
}

}  // namespace

// Returns an empty string when there is no network object or no base URL. The request routines
// test for that first and end before requestsSent goes up, so the counter covers only requests
// that are really started.
std::string globalWorldCup::url(const std::string& pathAndQuery) const {
    net::Network* n = net::Network::of(engine());
    return n && !n->baseUrl().empty() ? n->baseUrl() + pathAndQuery : std::string();
}

// ---- Start ----------------------------------------------------------------------------------------

void globalWorldCup::start() {
    startRoutine("getCountries", getCountries());
    startRoutine("getLeague", getLeague());
    startRoutine("widgetsInTurn", widgetsInTurn());
    if (store().getInt(keys::isInTheCup) == 1) {
        setButton(joinToCupButton, false, 0.2f, 0.25);
        fade(currentMatchMenuWidget, 1.f, 0.5);
        getAllData();
        log::line("welcome again bro");
        endlessOffAndLocked(true);
        setButton(yourCountryButton, false, 0.2f, 0.25);
    } else {
        setButton(leaveToCupButton, false, 0.2f, 0.25);
        setButton(refreshButton, false, 0.2f, 0.25);
        fade(currentMatchMenuWidget, 0.f, 0.25);
        endlessOffAndLocked(false);
    }
}

// Alpha and touch are set together, so a button that looks dim also ignores taps. An object
// without a Button component still fades.
void globalWorldCup::setButton(Object* b, bool enabled, float alpha, double seconds) {
    if (!b) return;
    fade(b, alpha, seconds);
    if (auto* button = b->get<Button>()) button->touchable = enabled;
}

// A league match is a normal-length match: the endless switch goes off (as a press would turn it,
// so everything that listens hears it) and stays locked while the player is in the cup.
void globalWorldCup::endlessOffAndLocked(bool locked) {
    // The stored switch, not the match's flag: at the scene's start the flag is only read from the
    // store a moment later.
    if (locked && store().getInt(keys::endlessToggleStatus) != 0)
        if (Object* mainObj = scene().findAny("MainObj"))
            if (auto* m = mainObj->get<MainScript>()) m->endlessToggleFunction();
    // Unlocking gives back only the button's touch and tint. The endless switch that locking
    // turned off is not turned on again here.
    if (menuEndessToggleButton)
        if (auto* b = menuEndessToggleButton->get<Button>()) {
            b->touchable = !locked;
            b->tint.a = locked ? 0.4f : 1.f;
        }
}

// Never finishes by itself: it swaps the two widgets every five seconds. The first fade comes
// after a full wait, so until then both keep the alpha the scene or other code gave them.
Routine globalWorldCup::widgetsInTurn() {
    for (;;) {
        co_await WaitForSeconds(5.0);
        fade(featuresWidget, 0.f, 0.3);
        fade(fullFixtureWidget, 1.f, 0.3);
        co_await WaitForSeconds(5.0);
        fade(featuresWidget, 1.f, 0.3);
        fade(fullFixtureWidget, 0.f, 0.3);
    }
}

// ---- Requests and their replies -----------------------------------------------------------------

Routine globalWorldCup::getCountries() {
    const std::string u = url(std::string(wire::kLeagueExportPath) + "?countries");
    if (u.empty()) co_return;
    ++requestsSent;
    net::Transfer t = net::Network::of(engine())->http().get(u);
    co_await net::untilFinished(t);
    const Json reply = bodyOf(t);
    // The old codes go before the reply is checked. A bad entry ends the routine with countriesIOC
    // holding just the codes read before it, while the buttons keep their earlier labels, because
    // they are filled only after the whole list has passed.
    countriesIOC.clear();
    for (size_t i = 0; i < kTeams; ++i) {
        const Json* e = row(reply, i, 2);
        if (!e || !(*e)[1].is_string() || !isTeamCode((*e)[1].get<std::string>())) co_return;
        countriesIOC.push_back((*e)[1].get<std::string>());
    }
    for (size_t r = 0; r < countryButtons.size(); ++r)
        for (size_t b = 0; b < countryButtons[r].size(); ++b) {
            Object* button = countryButtons[r][b];
            if (!button) continue;
            // Buttons take the codes row by row, eight to a row: row 2, button 3 gets entry 2 * 8
            // + 3 = 19. The last index is 5 * 8 + 7 = 47, so changing the grid's size means
            // checking kTeams and the 8 here.
            const std::string& code = countriesIOC[r * 8 + b];
            ms::setText(button->findChild("CountryName"), code);
            if (Object* flag = button->findChild("Sprite"))
                if (auto* sp = flag->get<Sprite>()) sp->frame = code;
            button->setName(code);
        }
}

Routine globalWorldCup::getLeague() {
    const std::string u = url(std::string(wire::kLeagueExportPath) + "?league");
    if (u.empty()) co_return;
    ++requestsSent;
    net::Transfer t = net::Network::of(engine())->http().get(u);
    co_await net::untilFinished(t);
    const Json reply = bodyOf(t);
    scoreBoardCountryNames.clear();
    scoreBoardCountryScores.clear();
    Object* table = fullFixtureWidget ? fullFixtureWidget->findChild("Table") : nullptr;
    Object* points = fullFixtureWidget ? fullFixtureWidget->findChild("Points") : nullptr;
    // The labels are emptied before the rows are checked, so a failed or short reply leaves them
    // blank rather than showing old standings.
    ms::setText(top10List, "");
    ms::setText(table, "");
    ms::setText(points, "");
    for (size_t i = 0; i < kTeams; ++i) {
        const Json* e = row(reply, i, 2);
        if (!e) co_return;
        scoreBoardCountryNames.push_back(online::shown(online::textOf((*e)[0]), 16));
        scoreBoardCountryScores.push_back(online::shown(online::textOf((*e)[1]), 6));
    }
    std::string top, tableText, pointsText;
    for (size_t k = 1; k <= 10; ++k) top += std::to_string(k) + ". " + scoreBoardCountryNames[k - 1] + "\n";
    // Names and points go into two labels whose lines must match, so both strings get the same
    // line ends and the eleventh line gets none. A third entry of "BRA" and "7" puts "3. BRA" in
    // one and "7" on the third line of the other. The rank is the entry's place in the reply;
    // nothing is sorted here.
    for (size_t k = 1; k <= 11; ++k) {
        const char* end = k < 11 ? "\n" : "";
        tableText += std::to_string(k) + ". " + scoreBoardCountryNames[k - 1] + end;
        pointsText += scoreBoardCountryScores[k - 1] + end;
    }
    ms::setText(top10List, top);
    ms::setText(table, tableText);
    ms::setText(points, pointsText);
}

Routine globalWorldCup::getStartMatch() {
    const std::string u = url(std::string(wire::kLeagueExportPath) + "?start_match");
    if (u.empty()) co_return;
    ++requestsSent;
    net::Transfer t = net::Network::of(engine())->http().get(u);
    co_await net::untilFinished(t);
    const Json reply = bodyOf(t);
    // Without a string in first place the routine ends here, and the session id already in the
    // store stays in use.
    if (!reply.is_array() || reply.empty() || !reply[0].is_string()) co_return;
    const std::string session = online::shown(reply[0].get<std::string>(), 64);
    store().setString(keys::sessionID, session);
    log::line("sessionID " + session);
}

// The team is taken by value so that it lives in the coroutine's frame. A reference to the local
// string in getAllData or joinLeague would dangle once that method returned, while this routine
// still waits for its reply.
Routine globalWorldCup::getCurrentMatch(std::string team) {
    const std::string u = url(std::string(wire::kLeagueExportPath) + "?now_playing&team=" + net::percentEncode(team));
    if (u.empty()) co_return;
    ++requestsSent;
    net::Transfer t = net::Network::of(engine())->http().get(u);
    co_await net::untilFinished(t);
    const Json reply = bodyOf(t);
    // The fourth value must be a JSON integer; a string such as "0" is refused. Ending here, or at
    // the code check below, leaves the previous match on screen and in currentMatchInfo.
    if (!reply.is_array() || reply.size() < 4 || !reply[3].is_number_integer()) co_return;
    const std::string opponent = online::textOf(reply[0]);
    if (!isTeamCode(opponent) || !isTeamCode(team)) co_return;
    const std::string own = online::shown(online::textOf(reply[1]), 8);
    const std::string time = online::shown(online::textOf(reply[2]), 24);
    // 0 shows the match with its time, and 1 shows the wording for a match tomorrow. With other
    // values the routine returns before it changes a label or flag.
    const int64_t when = reply[3].get<int64_t>();
    if (when == 0) {
        currentMatchInfo = {opponent, own, time};
        ms::setText(yourStatusBar, team + " Vs. " + opponent + "\n" + time);
        ms::setText(currentMatchTimeonMenu, time);
    } else if (when == 1) {
        currentMatchInfo = {"You're next match is tomorrow Vs. " + opponent, own,
                            "You have not more match today. Your next match is : " + time};
        ms::setText(yourStatusBar, currentMatchInfo[0]);
        ms::setText(currentMatchTimeonMenu, currentMatchInfo[2]);
    } else {
        co_return;
    }
    ms::setText(currentCountryName, team);
    ms::setText(opponentCountryName, opponent);
    for (auto [flag, code] : {std::pair{currentCountryFlag, team}, std::pair{opponentCountryFlag, opponent}})
        if (flag)
            if (auto* sp = flag->get<Sprite>()) sp->frame = code;
}

Routine globalWorldCup::getFixtures(std::string team) {
    const std::string u = url(std::string(wire::kLeagueExportPath) + "?my_matches&team=" + net::percentEncode(team));
    if (u.empty()) co_return;
    ++requestsSent;
    net::Transfer t = net::Network::of(engine())->http().get(u);
    co_await net::untilFinished(t);
    const Json reply = bodyOf(t);
    // The three lists are cleared and filled together, so one index means the same match in each.
    // If the fifth row is missing or has fewer than three values, each list keeps the four entries
    // before it.
    todayFixtureMyOpponents.clear();
    todayFixtureMyTeam.clear();
    todayFixtureMyMatchTimes.clear();
    for (size_t i = 0; i < kFixtures; ++i) {
        const Json* e = row(reply, i, 3);
        if (!e) co_return;
        todayFixtureMyOpponents.push_back(online::shown(online::textOf((*e)[0]), 8));
        todayFixtureMyTeam.push_back(online::shown(online::textOf((*e)[1]), 8));
        todayFixtureMyMatchTimes.push_back(online::shown(online::textOf((*e)[2]), 24));
    }
}

Routine globalWorldCup::postScore(std::string team, std::string score, std::string session) {
    const std::string u = url(std::string(wire::kLeagueImportPath) + "?send_score");
    if (u.empty()) co_return;
    ++requestsSent;
    net::Transfer t =
        net::Network::of(engine())->http().postForm(u, {{"team", team}, {"score", score}, {"sess_id", session}});
    co_await net::untilFinished(t);
    const Json reply = bodyOf(t);
    // The server's answer goes only to the log. A failed or empty reply changes nothing in the
    // store or on the panel.
    if (!reply.is_array() || reply.empty()) co_return;
    log::line(online::shown(online::textOf(reply[0]), 80));
}

void globalWorldCup::getAllData() {
    // The team is read once, so the match and fixture requests ask about the same country even if
    // the stored choice changes while they wait.
    const std::string team = store().getString(keys::currentCountryIOC);
    startRoutine("getStartMatch", getStartMatch());
    startRoutine("getCurrentMatch", getCurrentMatch(team));
    startRoutine("getFixtures", getFixtures(team));
    startRoutine("getLeague", getLeague());
}

// The CPU's goals come first: sendScore(2, 3) posts "2-3". Country and session are read from the
// store at the call, so a session id that arrives later does not alter this post.
void globalWorldCup::sendScore(int cpuScore, int yourScore) {
    SettingsStore& st = store();
    startRoutine("postScore", postScore(st.getString(keys::currentCountryIOC),
                                        std::to_string(cpuScore) + "-" + std::to_string(yourScore),
                                        st.getString(keys::sessionID)));
}

// ---- Panels and buttons -------------------------------------------------------------------------

void globalWorldCup::openWorldCupPanel() {
    fade(worldCupMainPanel, 1.f, 0.15);
    if (store().getInt(keys::firstTimeChoose) == 0) {
        fade(chooseCountryPanel, 1.f, 0.2);
        // The flag is set when the choice is first shown, not when a country is picked. Closing
        // the panel without choosing still counts, and joinToCup opens it again if no valid code
        // is stored.
        store().setInt(keys::firstTimeChoose, 1);
    }
}

void globalWorldCup::closeWorldCupPanel() { fade(worldCupMainPanel, 0.f, 0.15); }
void globalWorldCup::chooseCountryPanelOpen() { fade(chooseCountryPanel, 1.f, 0.2); }
void globalWorldCup::chooseCountryPanelClose() { fade(chooseCountryPanel, 0.f, 0.2); }

// Only saves the choice and sends no request; joinToCup later reads the code back from the store
// through getAllData.
void globalWorldCup::chooseCountry(std::string koko) {
    if (!isTeamCode(koko)) return;  // a button the countries reply never named
    store().setString(keys::currentCountryIOC, koko);
    log::line(koko);
    fade(chooseCountryPanel, 0.f, 0.2);
}

// Sends the same four requests as getAllData, but for the given country, which is stored first.
// The membership flag and the buttons are left to joinToCup.
void globalWorldCup::joinLeague(std::string countryIOC) {
    if (!isTeamCode(countryIOC)) return;
    store().setString(keys::currentCountryIOC, countryIOC);
    const std::string team = countryIOC;
    startRoutine("getStartMatch", getStartMatch());
    startRoutine("getCurrentMatch", getCurrentMatch(team));
    startRoutine("getFixtures", getFixtures(team));
    startRoutine("getLeague", getLeague());
}

void globalWorldCup::joinToCup() {
    SettingsStore& st = store();
    if (st.getInt(keys::isInTheCup) != 0) return;
    // A team is needed to play for: without one the choice comes first.
    if (!isTeamCode(st.getString(keys::currentCountryIOC))) {
        chooseCountryPanelOpen();
        return;
    }
    log::line("u r in bro");
    // The country check above has to come before this call, because getAllData takes the team from
    // the store without testing it.
    getAllData();
    st.setInt(keys::isInTheCup, 1);
    setButton(joinToCupButton, false, 0.2f, 0.25);
    setButton(leaveToCupButton, true, 1.f, 0.25);
    setButton(refreshButton, true, 1.f, 0.25);
    setButton(yourCountryButton, false, 0.2f, 0.25);
    fade(currentMatchMenuWidget, 1.f, 0.5);
    endlessOffAndLocked(true);
}

// Leaving sends no request. The country code stays in the store, so a later joinToCup passes its
// team check without opening the choice again.
void globalWorldCup::leaveToCup() {
    store().setInt(keys::isInTheCup, 0);
    ms::setText(yourStatusBar, "Choose Your Team !");
    setButton(leaveToCupButton, false, 0.2f, 0.25);
    setButton(joinToCupButton, true, 1.f, 0.25);
    setButton(yourCountryButton, true, 1.f, 0.25);
    fade(currentMatchMenuWidget, 0.f, 0.25);
    endlessOffAndLocked(false);
}

void globalWorldCup::refreshAllLists() {
    if (!refreshClick) return;
    setButton(refreshButton, false, 0.2f, 0.25);
    // The untouchable button stops taps, while this flag also stops direct calls, so a second call
    // during the wait does not start another refreshBack.
    refreshClick = false;
    startRoutine("refreshBack", refreshBack());
}

Routine globalWorldCup::refreshBack() {
    // The flag and the button come back together after ten seconds, which ends the pause begun in
    // refreshAllLists.
    co_await WaitForSeconds(10.0);
    setButton(refreshButton, true, 1.f, 0.25);
    refreshClick = true;
}

}  // namespace bp
