// Registration, login, the profile, the season and the leaderboards through the real client
// against the real game server on loopback, a fresh store each.
#include "tests/online/online_fixture.h"

namespace bp::testing {
namespace {

// Plays sign-up, login and the leaderboards by tapping widgets, then reads labels, store keys and
// log lines for the outcome. A test starts its server first and builds the game on that server's
// url, so the game is torn down before the server it talks to. Whole journeys run against
// TestServer; RogueServer sends canned replies, or none, where the shape or timing of an answer is
// the point. Replies arrive some frames later, so an expectation that rests on one comes after an
// until that waits for its visible effect.
TEST(Registration, AnOddNicknameRoundTripsAndTheRegisteredIdentityIsStored) {
    TestServer server;
    OnlineGame o(server.url());
    // The accented letters, the spaces and the percent sign need escaping in a URL, and the quotes
    // in JSON, so an escape missed or applied twice would change the name on its way.
    const std::string nick = "Çağ \"rı\" 50%";
    ASSERT_TRUE(o.registerAs(nick));
    SettingsStore& st = o.store();
    EXPECT_EQ(st.getInt(keys::alreadyRegisteredAsUser), 1);
    EXPECT_EQ(st.getString(keys::myUserNickName), nick);
    const std::string phone = st.getString(keys::phone_id);
    // The long id joins the short one and the phone id with an underscore: 5 and abc would give
    // 5_abc. The stored hash is the token for this joined id, not for the short one.
    EXPECT_EQ(st.getString(keys::myRUserID), st.getString(keys::myUserID) + "_" + phone);
    EXPECT_EQ(st.getString(keys::currentHash), ApiClass_::tokenFor(st.getString(keys::myRUserID)));
    EXPECT_EQ(o.logCount("kayit onaylandi ve id = " + st.getString(keys::myUserID)), 1);
    // The server has the name exactly as typed.
    auto info = serverInfo(o, server.url());
    EXPECT_EQ(info["status"], 1);
    EXPECT_EQ(info["username"], nick);
    // The profile of the online menu.
    ASSERT_TRUE(o.until([&] { return o.text("myinfoPoint") == "POINT: [ffcc00]1000[-]"; }, 10));
    EXPECT_EQ(o.text("myWinCount"), "WIN: [ffcc00]0[-]");
    EXPECT_EQ(o.text("myLossCount"), "LOSS: [ffcc00]0[-]");
    EXPECT_EQ(st.getString(keys::myCurrentMultiplayerScore), "1000");
    // The rank is no fixed number here; the label and the field must both agree with the position
    // the server gave to serverInfo.
    EXPECT_EQ(o.text("myinfoRanking"), "RANK: [ffcc00]" + std::to_string(info["position"].get<int>()) + "[-]");
    EXPECT_EQ(o.api()->myCurrentlyRank, info["position"].get<int>());
    // rfind from position 0 can match only at the very start, so this is a prefix test that leaves
    // the season's number open.
    ASSERT_TRUE(o.until([&] { return o.text("whichSeason").rfind("SEASON [ffcc00]", 0) == 0; }, 10));
    EXPECT_EQ(o.text("nick_1").empty(), false);
}

TEST(Registration, ATakenNicknameIsRefusedAndTheButtonWorksAgain) {
    TestServer server;
    {
        // This game ends with its block while the server lives on, so the name is still taken when
        // the second game asks for it.
        OnlineGame first(server.url());
        ASSERT_TRUE(first.registerAs("Striker"));
    }
    OnlineGame o(server.url());
    ASSERT_TRUE(o.verified() && o.tap("onlineButton"));
    ASSERT_TRUE(o.until([&] { return o.g().alphaOf("RegisterScreen") > 0.99f; }, 20));
    EXPECT_FALSE(o.canTap("okButtonGreen")) << "an empty field";
    o.type("nicknameField", "Striker");
    ASSERT_TRUE(o.tapWhenReady("okButtonGreen", 2));
    // The flag is down while the request is out. It must come up again after a refusal, or the
    // second nickname below could not be sent.
    EXPECT_FALSE(o.api()->permissionFlag);
    ASSERT_TRUE(o.until([&] { return o.text("statusregLabel_") == "An error occurred. Please try again."; }, 10));
    EXPECT_EQ(o.text("validLabel"), "ERROR");
    EXPECT_EQ(o.logCount("kayıt olurken sorun oldu"), 1);
    EXPECT_TRUE(o.api()->permissionFlag);
    EXPECT_EQ(o.store().getInt(keys::alreadyRegisteredAsUser), 0);
    o.type("nicknameField", "Striker2");
    o.seconds(1);
    ASSERT_TRUE(o.tapWhenReady("okButtonGreen", 2));
    ASSERT_TRUE(o.until([&] { return o.m()->multiplayerOpenFlag; }, 20));
    EXPECT_EQ(o.store().getString(keys::myUserNickName), "Striker2");
}

TEST(Registration, TheNicknameRuleAndTheButtonsGuards) {
    // The limit counts characters, not bytes: sixteen Ç take 32 bytes in UTF-8 and pass, seventeen
    // fail. The field's own prompt text is refused just like an empty one.
    struct Case {
        std::string text;
        bool allowed;
    } cases[] = {{"", false}, {"Enter a Nickname", false}, {"a", true}, {std::string(16, 'x'), true},
                 {std::string(17, 'x'), false}, {"ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ", true}, {"ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ", false}};
    for (auto& c : cases) EXPECT_EQ(ApiClass_::nicknameAllowed(c.text), c.allowed) << c.text;

    RogueServer server;
    server.on("openGame", RogueServer::json(R"({"status":1})"));
    // openGame is answered so that the game gets as far as the register screen; saveName is left
    // hanging, which keeps the registration pending while further presses are tried.
    server.on("saveName", RogueServer::stall());
    OnlineGame o(server.url(), launchedBefore, false);
    ASSERT_TRUE(o.verified() && o.tap("onlineButton"));
    ASSERT_TRUE(o.until([&] { return o.g().alphaOf("RegisterScreen") > 0.99f; }, 20));
    o.type("nicknameField", std::string(17, 'x'));
    o.g().frames(2);
    EXPECT_FALSE(o.canTap("okButtonGreen"));
    o.type("nicknameField", std::string(16, 'x'));
    o.g().frames(2);
    // Health probes add to this number too, so it can only show that at least one request more
    // went out. The exact count is taken from the server.
    const size_t before = o.net().http().started();
    ASSERT_TRUE(o.tap("okButtonGreen"));
    const double pressed = o.g().time();
    // Calling the method directly goes past the button, so it is the guard inside the api that has
    // to drop the press.
    o.api()->tryRegisterUsername();  // a second press at once
    o.seconds(0.5);
    o.api()->tryRegisterUsername();  // and within 0.75 s
    // The request leaves 2 to 5 s after the press, once (the health probes aside).
    ASSERT_TRUE(o.until([&] { return o.logCount("Timeout. - userNickNameRegistration") == 0 &&
                                     o.api()->isRoutineRunning("getRequest"); }, 6));
    // Game time from the press until the request routine is seen running. The upper bound has 0.05
    // s to spare because time is sampled in steps.
    const double sent = o.g().time() - pressed;
    EXPECT_GE(sent, 2.0);
    EXPECT_LE(sent, 5.05);
    EXPECT_GE(o.net().http().started(), before + 1);
    ASSERT_TRUE(o.untilReal([&] { return server.count("saveName") == 1; }, 10));
    // Gives a request from the extra presses time to reach the server before the count is read
    // again.
    o.seconds(3);
    EXPECT_EQ(server.count("saveName"), 1);
    int named = 0;
    // A match adds 1. Searching for the name together with the parameter after it means a
    // shortened or lengthened nickname would not be counted.
    for (auto& t : server.targets()) named += t.find("saveName&username=xxxxxxxxxxxxxxxx&hash=") != std::string::npos;
    EXPECT_EQ(named, 1);
    // No usable reply after three attempts: the player may press again.
    ASSERT_TRUE(o.until([&] { return o.api()->permissionFlag; }, 120));
    EXPECT_EQ(o.text("statusregLabel_"), "An error occurred. Please try again.");
}

TEST(Login, TheSecondStartLogsInThroughTheLoginScreen) {
    TestServer server;
    // Both games get this folder, so the second one finds the identity that the first one stored.
    auto dir = GameScene::freshDir();
    std::string nick = "Returner";
    {
        OnlineGame first(dir, server.url(), launchedBefore);
        ASSERT_TRUE(first.registerAs(nick));
    }
    OnlineGame o(dir, server.url(), {});
    ASSERT_TRUE(o.verified() && o.tap("onlineButton"));
    // Waits for the first trace of the screen, not for its full alpha, because the duration
    // checked below is measured from here.
    ASSERT_TRUE(o.until([&] { return o.g().alphaOf("LoggingScreen") > 0.f; }, 10));
    EXPECT_EQ(o.text("ldslds").rfind("LOGGING IN", 0), 0u);
    EXPECT_FALSE(o.m()->firstRegistertoMultiplayer);
    const double shown = o.g().time();
    ASSERT_TRUE(o.until([&] { return o.m()->multiplayerOpenFlag; }, 20));
    // The three parts add up to 4.5 s, with a tenth of a second allowed either way.
    EXPECT_NEAR(o.g().time() - shown, 3.2 + 0.65 + 0.65, 0.1);
    EXPECT_EQ(o.text("ldslds"), " SUCCEDD!   ");
    EXPECT_EQ(o.logCount("login done"), 1);
    ASSERT_TRUE(o.until([&] { return o.text("myNick") == nick; }, 5));
    EXPECT_TRUE(o.m()->escCanClickable);
    std::filesystem::remove_all(dir);
}

TEST(Login, ASecondVisitAfterBackingOutShowsTheOnlineScreensAgain) {
    TestServer server;
    OnlineGame o(server.url());
    ASSERT_TRUE(o.registerAs("Twice"));
    ASSERT_TRUE(o.tap("onlineBackToMainMenu"));
    o.seconds(1);
    EXPECT_FALSE(o.g().active("OnlineRootPanel"));
    EXPECT_FLOAT_EQ(o.g().alphaOf("MainMenuButtonsPanel"), 1.f);
    EXPECT_TRUE(o.m()->escCanClickable);
    ASSERT_TRUE(o.tapWhenReady("onlineButton"));
    o.seconds(0.5);
    // Being active is not enough: a panel whose alpha had stayed at 0 from the way out would be
    // there but invisible.
    EXPECT_FLOAT_EQ(o.g().alphaOf("OnlineRootPanel"), 1.f);
    EXPECT_FLOAT_EQ(o.g().alphaOf("ConnectingToserver"), 1.f);
    EXPECT_FLOAT_EQ(o.g().alphaOf("MainMenuButtonsPanel"), 0.f);
    ASSERT_TRUE(o.until([&] { return o.g().alphaOf("LoggingScreen") > 0.99f; }, 10));
    // The flag does not tell whether the panel has faded in, so both are awaited before the back
    // key is pressed.
    ASSERT_TRUE(o.until([&] { return o.m()->multiplayerOpenFlag && o.g().alphaOf("MultiplayerPanel") > 0.99f; }, 10));
    // The back key on the online menu leads out as well.
    back(o.g());
    o.seconds(1);
    EXPECT_FALSE(o.g().active("OnlineRootPanel"));
    EXPECT_TRUE(o.canTap("onlineButton"));
}

// ---- Leaderboards -------------------------------------------------------------------------------

TEST(Leaderboard, TheFullBoardOpensOnThePlayersOwnPageWithTheOwnRowInGreen) {
    TestServer server(200);
    OnlineGame o(server.url());
    ASSERT_TRUE(o.registerAs("Middle"));
    // The expected page is worked out from the rank, and both values stay at 0 until the server's
    // replies have been handled.
    ASSERT_TRUE(o.until([&] { return o.api()->myCurrentlyRank > 0 && o.api()->lastPage > 0; }, 10));
    const int rank = o.api()->myCurrentlyRank;
    // Division rounded up, ten rows to a page: rank 10 gives 19 / 10 = 1, rank 11 gives 20 / 10 =
    // 2.
    const int page = (rank + 9) / 10;
    ASSERT_TRUE(o.tapWhenReady("leaderBoardFullButton"));
    ASSERT_TRUE(o.until([&] { return o.logCount("Full Leaderboard geldi") == 1; }, 10));
    EXPECT_EQ(o.api()->currentPage, page);
    EXPECT_EQ(o.text("LPage"), "PAGE [FBC000FF]" + std::to_string(page) + ".[-]");
    // Rows count from 1: rank 11 is row 1 of its page and rank 20 is row 10.
    const int row = (rank - 1) % 10 + 1;
    EXPECT_EQ(o.text("LRank_" + std::to_string(row)), "[00ff00]" + std::to_string(rank) + ".[-]");
    EXPECT_EQ(o.text("LNick_" + std::to_string(row)), "[00ff00]Middle[-]");
    for (int r = 1; r <= 10; ++r)
        if (r != row) EXPECT_EQ(o.text("LRank_" + std::to_string(r)), "[ffffff]" + std::to_string((page - 1) * 10 + r) + ".[-]");
    // Paging: previous and next, and nothing past either end.
    ASSERT_TRUE(o.tap("LeaderBoardNextButton"));
    ASSERT_TRUE(o.until([&] { return o.logCount("Full Leaderboard geldi") == 2; }, 10));
    EXPECT_EQ(o.api()->currentPage, page + 1);
    // Setting the page by hand puts the board at either end without loading it. Neither call may
    // fetch anything, so the log count stays at 2.
    o.api()->currentPage = 1;
    o.api()->LeaderBoardFullStartPrev();
    o.api()->currentPage = o.api()->lastPage;
    o.api()->LeaderBoardFullStartNext();
    o.seconds(2);
    EXPECT_EQ(o.logCount("Full Leaderboard geldi"), 2);
    // The back key closes it.
    back(o.g());
    EXPECT_FALSE(o.m()->leaderBoardFullFlag);
}

TEST(Leaderboard, RepliesOfTheWrongShapeNeverColourARowOrBreakTheLabels) {
    RogueServer server;
    OnlineGame o(server.url(), [](SettingsStore& st) {
        launchedBefore(st);
        st.setString(keys::myUserID, "5");
        // The colour tag inside the stored nickname is there for the profile check further down.
        st.setString(keys::myUserNickName, "me[00ff00]");
    });
    ASSERT_TRUE(o.verified());
    ApiClass_& a = *o.api();
    using Handler = Routine (ApiClass_::*)(ApiClass_::Json);
    // Hands a parsed body straight to the named handler as a routine, with no network between; a
    // name not listed goes to getSeasonInfo. The two frames let the routine run before labels are
    // read.
    auto reply = [&](std::string_view name, const std::string& body) {
        Handler h = name == "FullleaderBoard" ? &ApiClass_::FullleaderBoard
                    : name == "leaderBoard"   ? &ApiClass_::leaderBoard
                    : name == "getMyInfo_2"   ? &ApiClass_::getMyInfo_2
                                              : &ApiClass_::getSeasonInfo;
        a.startRoutine(std::string(name), (a.*h)(nlohmann::json::parse(body)));
        o.g().frames(2);
    };
    // Makes the first row's rank (2 - 1) * 10 + 1 = 11.
    a.currentPage = 2;
    reply("FullleaderBoard", R"({"status":1,"users":[
        {"username":"[ff0000]EVIL[-]","score":"9","win":1,"loss":2,"is_me":0},
        {"username":"tab\there\nnew","score":-5,"win":[1],"loss":null,"is_me":1}]})");
    // An invisible word joiner after each bracket keeps the label from reading a player's text as
    // a colour tag.
    EXPECT_EQ(o.text("LNick_1"), "[\u2060ff0000]EVIL[\u2060-]");
    EXPECT_EQ(o.text("LRank_1"), "[ffffff]11.[-]");
    EXPECT_EQ(o.text("LNick_2"), "[00ff00]tabherenew[-]");
    EXPECT_EQ(o.text("LWin_2"), "[00ff00][\u20601][-]");
    EXPECT_FALSE(o.g().findAny("LNick_3")->activeSelf());
    // More than ten: the first ten are shown.
    std::string many = R"({"status":1,"users":[)";
    for (int i = 0; i < 40; ++i) many += std::string(i ? "," : "") + R"({"username":"p)" + std::to_string(i) +
                                         R"(","score":1,"win":0,"loss":0,"is_me":0})";
    reply("FullleaderBoard", many + "]}");
    EXPECT_EQ(o.text("LNick_10"), "p9");
    EXPECT_TRUE(o.g().findAny("LNick_10")->activeSelf());
    // An "is_me" that is not an integer stops at that row.
    reply("FullleaderBoard", R"({"status":1,"users":[{"username":"a","score":1,"win":0,"loss":0,"is_me":"1"}]})");
    // The row was p0 a moment ago, so it is reset before filling, and the bad value stops the
    // reply before the nickname is written.
    EXPECT_EQ(o.text("LNick_1"), "Loading...");
    // The small board: a huge page count is held, a short list fills what it has.
    reply("leaderBoard", R"({"status":1,"users":[{"username":"only","score":"7"}],"page_count":99999999999999})");
    EXPECT_EQ(o.text("nick_1"), "only");
    EXPECT_EQ(a.lastPage, 0) << "a short list leaves the page count alone";
    reply("leaderBoard", R"({"status":1,"users":[{"username":"a","score":1},{"username":"b","score":1},{"username":"c","score":1},{"username":"d","score":1},{"username":"e","score":1},{"username":"f","score":1},{"username":"g","score":1}],"page_count":"99999999999"})");
    // With seven entries the page count is taken, even as a string, and held at its upper limit.
    EXPECT_EQ(a.lastPage, 100000000);
    // The profile: the own nickname is plain text too, and numbers stay within reason.
    reply("getMyInfo_2", R"({"status":1,"win":"3","loss":4,"score":-70,"position":"99999999999999"})");
    EXPECT_EQ(o.text("myNick"), "me[\u206000ff00]");
    // A score of -70 is shown as 0.
    EXPECT_EQ(o.text("myinfoPoint"), "POINT: [ffcc00]0[-]");
    EXPECT_EQ(a.myCurrentlyRank, 1000000000);
    reply("getMyInfo_2", R"({"status":1,"win":"3","loss":4,"score":"12.5","position":3})");
    EXPECT_EQ(a.myCurrentlyRank, 1000000000) << "a score that is not a whole number ends the reply there";
    reply("getSeasonInfo", R"({"status":1,"season":"[ff0000]2","days_left":0})");
    EXPECT_EQ(o.text("whichSeason"), "SEASON [ffcc00][\u2060ff0000]2[-]");
    // Zero days left is shown as 1.
    EXPECT_EQ(o.text("howManyDaysLeft"), "[ffcc00]1[-]");
    reply("getSeasonInfo", R"({"status":1,"season":3,"days_left":"4"})");
    EXPECT_EQ(o.text("howManyDaysLeft"), "[ffcc00]1[-]") << "days_left must be an integer";
}

}  // namespace
}  // namespace bp::testing
