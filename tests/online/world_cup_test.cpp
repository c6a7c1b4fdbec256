// The world-cup league panel against the real game server: its five reads and the score form,
// the country chosen and the cup joined and left, the widgets taking turns, the refresh lock and
// the endless switch; and replies of the wrong shape that simply stop filling the panel.
#include "tests/online/online_fixture.h"

#include <sstream>

namespace bp::testing {
namespace {

// The tournament names its country buttons by code too: this is the league's own.
Object* leagueButton(globalWorldCup& w, const std::string& code) {
    for (auto& row : w.countryButtons)
        for (Object* b : row)
            if (b && b->name() == code) return b;
    return nullptr;
}

bool tapObject(OnlineGame& o, Object* obj) {
    glm::vec2 at;
    if (!obj || !Input::tapPoint(o.g().scene(), *obj->get<Button>(), at)) return false;
    Input::pointerDown(Input::kMousePointer, at);
    Input::pointerUp(Input::kMousePointer);
    o.g().frames(1);
    return true;
}

int lines(const std::string& s) {
    if (s.empty()) return 0;
    int n = 1;
    for (char c : s) n += c == '\n';
    return n - (s.back() == '\n');
}

TEST(WorldCup, TheLeaguePanelReadsTheServerJoinsAndSendsAScore) {
    TestServer server;
    OnlineGame o(server.url(), [](SettingsStore& st) {
        launchedBefore(st);
        st.setInt(keys::endlessToggleStatus, 1);
    });
    globalWorldCup& w = *o.cup();
    ASSERT_TRUE(o.verified());
    // The scene's start asks for the countries and the table (the first start had no network yet).
    w.start();
    ASSERT_TRUE(o.until([&] { return w.countriesIOC.size() == 48 && w.scoreBoardCountryNames.size() == 48; }, 10));
    EXPECT_EQ(lines(o.text("top10List")), 10);
    EXPECT_EQ(lines(o.text("Table")), 11);
    EXPECT_EQ(lines(o.text("Points")), 11);
    EXPECT_EQ(o.text("top10List").rfind("1. ", 0), 0u);
    // The country buttons carry the codes: their labels, their flags and their own names.
    Object* tur = leagueButton(w, "TUR");
    ASSERT_NE(tur, nullptr);
    EXPECT_EQ(tur->findChild("CountryName")->get<Label>()->text, "TUR");
    EXPECT_EQ(tur->findChild("Sprite")->get<Sprite>()->frame, "TUR");

    // The first opening offers the country choice; later ones do not.
    ASSERT_TRUE(o.tap("worldCupButton"));
    o.seconds(0.4);
    EXPECT_FLOAT_EQ(o.g().alphaOf("worldCupMainPanel"), 1.f);
    EXPECT_FLOAT_EQ(o.g().alphaOf("chooseCountryPanel"), 1.f);
    EXPECT_EQ(o.store().getInt(keys::firstTimeChoose), 1);
    ASSERT_TRUE(tapObject(o, tur));
    o.seconds(0.4);
    EXPECT_EQ(o.store().getString(keys::currentCountryIOC), "TUR");
    EXPECT_FLOAT_EQ(o.g().alphaOf("chooseCountryPanel"), 0.f);
    ASSERT_TRUE(o.tap("worldCupCloseButton"));
    o.seconds(0.3);
    ASSERT_TRUE(o.tap("worldCupButton"));
    o.seconds(0.4);
    EXPECT_FLOAT_EQ(o.g().alphaOf("chooseCountryPanel"), 0.f);

    // Joining: the start match, the current match, the fixtures and the table.
    const int before = w.requestsSent;
    ASSERT_TRUE(o.tap("joinToCupButton"));
    ASSERT_TRUE(o.until(
        [&] {
            return w.todayFixtureMyOpponents.size() == 7 && !w.currentMatchInfo[0].empty() &&
                   !o.store().getString(keys::sessionID).empty();
        },
        10));
    EXPECT_EQ(w.requestsSent - before, 4);
    EXPECT_EQ(o.store().getInt(keys::isInTheCup), 1);
    EXPECT_EQ(o.store().getString(keys::sessionID).size(), 32u);
    EXPECT_EQ(o.text("currentCountryName"), "TUR");
    EXPECT_NE(o.text("yourStatusBar").find("TUR Vs. "), std::string::npos);
    EXPECT_FALSE(o.canTap("joinToCupButton"));
    EXPECT_FALSE(o.canTap("yourCountryButton"));
    EXPECT_FALSE(o.m()->endlessMode) << "a league match is never endless";
    EXPECT_EQ(o.store().getInt(keys::endlessToggleStatus), 0);
    EXPECT_FALSE(o.g().findAny("endlessToggleButton")->get<Button>()->touchable);
    w.joinToCup();  // a second join does nothing
    o.seconds(0.5);
    EXPECT_EQ(w.requestsSent - before, 4);

    // A score goes as a form; the server answers "ok".
    w.sendScore(1, 3);
    ASSERT_TRUE(o.until([&] { return o.logCount("ok") == 1; }, 10));

    // The widgets take turns every 5 s.
    o.seconds(5.5);
    EXPECT_FLOAT_EQ(o.g().alphaOf("fullFixtureWidget") + o.g().alphaOf("featuresWidget"), 1.f);

    // Refresh is locked for 10 s and asks for nothing.
    const int sent = w.requestsSent;
    ASSERT_TRUE(o.tapWhenReady("refreshButton"));
    o.seconds(0.5);
    EXPECT_FALSE(o.canTap("refreshButton"));
    o.seconds(9.0);
    EXPECT_FALSE(w.refreshClick);
    o.seconds(1.0);
    EXPECT_TRUE(w.refreshClick);
    EXPECT_EQ(w.requestsSent, sent);

    // Leaving gives the join, the team choice and the endless switch back; the server is not told.
    ASSERT_TRUE(o.tapWhenReady("leaveToCupButton"));
    o.seconds(0.5);
    EXPECT_EQ(o.store().getInt(keys::isInTheCup), 0);
    EXPECT_EQ(o.text("yourStatusBar"), "Choose Your Team !");
    EXPECT_TRUE(o.canTap("joinToCupButton"));
    EXPECT_TRUE(o.canTap("yourCountryButton"));
    EXPECT_TRUE(o.g().findAny("endlessToggleButton")->get<Button>()->touchable);
}

TEST(WorldCup, APlayerInTheCupStartsWithTheEndlessSwitchOffAndLocked) {
    RogueServer server;
    OnlineGame o(server.url(), [](SettingsStore& st) {
        launchedBefore(st);
        st.setInt(keys::endlessToggleStatus, 1);
        st.setInt(keys::isInTheCup, 1);
        st.setString(keys::currentCountryIOC, "TUR");
    }, false);
    o.seconds(0.5);
    EXPECT_FALSE(o.m()->endlessMode);
    EXPECT_EQ(o.store().getInt(keys::endlessToggleStatus), 0);
    EXPECT_FALSE(o.g().findAny("endlessToggleButton")->get<Button>()->touchable);
    EXPECT_EQ(o.logCount("welcome again bro"), 1);
}

TEST(WorldCup, ShortOrBrokenRepliesStopFillingThePanelAndNothingElse) {
    RogueServer server;
    server.on("countries", RogueServer::json(R"([["Turkey","TUR"],["Germany","GER"]])"));
    server.on("league", RogueServer::json("not json"));
    server.on("start_match", RogueServer::json(R"([5])"));
    server.on("now_playing", RogueServer::json(R"(["[ff0000]","TUR","today",0])"));
    server.on("my_matches", RogueServer::json(R"([["GER","TUR","t"]])"));
    OnlineGame o(server.url(), [](SettingsStore& st) {
        launchedBefore(st);
        st.setString(keys::currentCountryIOC, "TUR");
    }, false);
    globalWorldCup& w = *o.cup();
    ASSERT_TRUE(o.verified());
    w.start();
    w.getAllData();
    o.seconds(2);
    EXPECT_EQ(w.countriesIOC.size(), 2u) << "a short list stops where it ends";
    EXPECT_NE(o.g().findAny("countryButton_1_0"), nullptr) << "no button is renamed from half a list";
    EXPECT_TRUE(w.scoreBoardCountryNames.empty());
    EXPECT_EQ(o.text("top10List"), "");
    EXPECT_EQ(o.store().getString(keys::sessionID), "") << "a session id must be text";
    EXPECT_EQ(w.currentMatchInfo[0], "") << "an opponent that is not a team code is not shown";
    EXPECT_EQ(w.todayFixtureMyOpponents.size(), 1u);
    // The next match is tomorrow.
    server.on("now_playing", RogueServer::json(R"(["GER","TUR","2025-01-02 20:00",1])"));
    w.getAllData();
    o.seconds(2);
    EXPECT_EQ(o.text("yourStatusBar"), "You're next match is tomorrow Vs. GER");
    EXPECT_EQ(o.text("currentMatchTimeonMenu"),
              "You have not more match today. Your next match is : 2025-01-02 20:00");
}

}  // namespace
}  // namespace bp::testing
