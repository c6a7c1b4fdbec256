// The request layer through the real client against a server that misbehaves: stalls, cut
// connections, empty and broken bodies, replies of the wrong shape and replies that come too
// late; the attempts, the log texts, the one panel, and nothing else happening. And the token and
// the device identity.
#include "tests/online/online_fixture.h"

#include "engine/net/md5.h"
#include "server/token.h"

namespace bp::testing {
namespace {

// Taps the online button of a running game and reads the outcome from the game's log lines, the
// requests the server counted and the main script's flags. The request tests usually wait for a
// verified server first, then run frames until a log text or flag appears, and often some seconds
// more to show that nothing follows. Those on a Rogue leave pacing off, so half a minute of game
// time passes quickly. The token tests work on the API class and the settings store more directly.
// kOpen is the request name that ends the log texts for openGame.
const char* kOpen = "firstRegistrationForRegister";

// A first online start against a server whose openGame behaves as `reply` does.
struct Rogue {
    // The rule is in place before the game launches. The server's own rule for /health stays, so
    // the game can still verify a server whose openGame misbehaves.
    explicit Rogue(RogueServer::Reply reply, bool pacing = false) {
        server.on("openGame", std::move(reply));
        game = std::make_unique<OnlineGame>(server.url(), launchedBefore, pacing);
    }
    // Declared before the game, so the game is destroyed first and never outlives its server.
    RogueServer server;
    std::unique_ptr<OnlineGame> game;
};

TEST(RequestLayer, AServerThatNeverAnswersGetsThreeAttemptsOfThirtySecondsAndNothingShown) {
    Rogue r(RogueServer::stall());
    OnlineGame& o = *r.game;
    ASSERT_TRUE(o.verified());
    ASSERT_TRUE(o.tap("onlineButton"));
    const double start = o.g().time();
    ASSERT_TRUE(o.until([&] { return o.logCount(std::string("Timeout 3 times - ") + kOpen) == 1; }, 120));
    const double took = o.g().time() - start;
    EXPECT_EQ(r.server.count("openGame"), 3);
    // The third time-out has its own text, so the plain one appears only twice.
    EXPECT_EQ(o.logCount(std::string("Timeout. - ") + kOpen), 2);
    // Three attempts of 30 s make 90 s. The two seconds above that leave room for the frames
    // between attempts.
    EXPECT_GT(took, 90.0);
    EXPECT_LT(took, 92.0);
    EXPECT_FALSE(o.m()->serverErrorOccurred);
    // Longer than one time-out, so a fourth attempt would have shown itself.
    o.seconds(40);
    EXPECT_EQ(r.server.count("openGame"), 3) << "given up for good";
}

TEST(RequestLayer, APausedGameNeverTimesARequestOut) {
    Rogue r(RogueServer::stall());
    OnlineGame& o = *r.game;
    ASSERT_TRUE(o.verified());
    ASSERT_TRUE(o.tap("onlineButton"));
    o.seconds(10);
    o.g().e().clock().setTimeScale(0);
    // Frames are run directly here, because the game-time limit of until cannot pass while the
    // clock stands still.
    for (int i = 0; i < 6000; ++i) o.g().frames(1);  // 100 s of real frames, no game time
    EXPECT_EQ(r.server.count("openGame"), 1);
    EXPECT_EQ(o.logStarting("Timeout"), 0);
    o.g().e().clock().setTimeScale(1);
    // Ten seconds were used up before the pause, so about 20 remain and 25 are enough. Had the
    // pause restarted the 30 s count, this wait would fail.
    ASSERT_TRUE(o.until([&] { return o.logCount(std::string("Timeout. - ") + kOpen) == 1; }, 25));
}

TEST(RequestLayer, ErrorsAndEmptyPagesAreRetriedWithTheirOwnTextsAndNoPanel) {
    struct Case {
        const char* what;
        RogueServer::Reply reply;
        // The first is matched as the start of a line, since the text of a cut connection goes on
        // after the equals sign. The second must match a whole line. The double space is part of
        // the logged text, and the "3 times" line does not begin with the first text, so the
        // expected count is two.
        std::string again, last;
    } cases[] = {
        {"a cut connection", RogueServer::close(), std::string("Yüklendi ama hata var  - ") + kOpen + " = ",
         std::string("Yüklendi ama hata var 3 times - ") + kOpen},
        {"an empty page", RogueServer::json(""), std::string("Sayfa yüklendi. Hata Yok ama Boş sayfa. - ") + kOpen,
         std::string("Sayfa yüklendi. Hata Yok ama Boş sayfa. 3 times - ") + kOpen},
    };
    for (auto& c : cases) {
        Rogue r(c.reply);
        OnlineGame& o = *r.game;
        ASSERT_TRUE(o.verified()) << c.what;
        ASSERT_TRUE(o.tap("onlineButton"));
        ASSERT_TRUE(o.until([&] { return o.logCount(c.last) == 1; }, 20)) << c.what;
        EXPECT_EQ(o.logStarting(c.again), 2) << c.what;
        EXPECT_EQ(r.server.count("openGame"), 3) << c.what;
        EXPECT_FALSE(o.m()->serverErrorOccurred) << c.what;
    }
}

TEST(RequestLayer, BrokenJsonIsTriedThreeTimesAndShowsTheServerErrorPanelEachTime) {
    Rogue r(RogueServer::json("{\"status\": 1,"));
    OnlineGame& o = *r.game;
    ASSERT_TRUE(o.verified());
    int shown = 0;
    // Remembers the flag from the previous check, so a panel that stays open over several frames
    // counts once.
    bool was = false;
    ASSERT_TRUE(o.tap("onlineButton"));
    ASSERT_TRUE(o.until(
        [&] {
            // Closed by the player each time it comes, so every showing is seen.
            if (o.m()->serverErrorOccurred && !was) {
                ++shown;
                o.m()->serverErrorOccurredFirstOut();
            }
            // Read again after the closing, so the next showing is seen as a new rise of the flag.
            was = o.m()->serverErrorOccurred;
            // Both are needed: the server counts the third request before its reply can bring up
            // the third panel.
            return r.server.count("openGame") == 3 && shown == 3;
        },
        20));
    EXPECT_EQ(o.logCount(std::string("JSON Bozuk - ") + kOpen), 2);
    // The page counts as loaded on all three attempts, while the broken JSON line above is
    // expected only for the two that are followed by another.
    EXPECT_EQ(o.logCount(std::string("Sayfa yüklendi. - ") + kOpen), 3);
    o.seconds(5);
    EXPECT_EQ(r.server.count("openGame"), 3);
}

TEST(RequestLayer, AReplyAfterThirtyOneSecondsOfGameTimeIsTooLate) {
    Rogue r(RogueServer::hold(R"({"status":1})"));
    OnlineGame& o = *r.game;
    ASSERT_TRUE(o.verified());
    ASSERT_TRUE(o.tap("onlineButton"));
    const double sent = o.g().time();
    // One second past the 30 s limit, so the first attempt has timed out and its reply is still
    // held.
    ASSERT_TRUE(o.until([&] { return o.g().time() - sent >= 31; }, 40));
    EXPECT_EQ(o.logCount(std::string("Timeout. - ") + kOpen), 1);
    ASSERT_TRUE(o.untilReal([&] { return r.server.count("openGame") == 2; }, 5)) << "the second attempt is out";
    // The wait above is limited in real time only. At a millisecond a frame, 5 s could hold up to
    // 5000 frames, about 83 s of game time, so this makes sure the second attempt has not timed
    // out as well.
    ASSERT_EQ(o.logCount(std::string("Timeout. - ") + kOpen), 1);
    // Both replies leave now: the first, 31 s late, is never handled; the second is in time.
    r.server.release();
    o.seconds(3);
    // Two replies were released but only one page is logged, which shows that the late one was
    // dropped.
    EXPECT_EQ(o.logCount(std::string("Sayfa yüklendi. - ") + kOpen), 1);
    EXPECT_EQ(o.logCount("Server oyun açma isteği onaylandi."), 1);
}

TEST(RequestLayer, ValidJsonOfTheWrongShapeEndsTheHandlerQuietly) {
    // None of these has an integer status. The text "1", the number 1.0 and true are not taken for
    // 1, and none is taken for a refusal either, so neither the approval nor the trouble line is
    // logged. Since the JSON itself parses, no attempt is repeated.
    for (const char* body : {"[]", "5", "\"status\"", R"({"status":"1"})", R"({"status":1.0})", R"({"status":true})",
                             R"({"code":"x"})", R"({"status":null})"}) {
        Rogue r(RogueServer::json(body));
        OnlineGame& o = *r.game;
        ASSERT_TRUE(o.verified());
        ASSERT_TRUE(o.tap("onlineButton"));
        ASSERT_TRUE(o.until([&] { return o.logCount(std::string("Sayfa yüklendi. - ") + kOpen) == 1; }, 10)) << body;
        // Time for a retry or a panel to appear, if one were coming.
        o.seconds(6);
        EXPECT_EQ(r.server.count("openGame"), 1) << body;
        EXPECT_EQ(o.logCount("Server oyun açma isteği onaylandi."), 0) << body;
        EXPECT_EQ(o.logCount("giris yaparken sorun oldu."), 0) << body;
        EXPECT_FALSE(o.m()->serverErrorOccurred) << body;
        EXPECT_FALSE(o.m()->firstRegistertoMultiplayer) << body;
    }
}

TEST(RequestLayer, ARefusedOpenGameShowsTheServerErrorPanelOverTheConnectingScreen) {
    // An integer 0 is a real refusal, unlike the odd shapes in the test before, and so it does
    // reach the panel.
    Rogue r(RogueServer::json(R"({"status":0,"code":"bad_token"})"));
    OnlineGame& o = *r.game;
    ASSERT_TRUE(o.verified());
    ASSERT_TRUE(o.tap("onlineButton"));
    ASSERT_TRUE(o.until([&] { return o.m()->serverErrorOccurred; }, 10));
    EXPECT_EQ(o.logCount("giris yaparken sorun oldu."), 1);
    EXPECT_TRUE(o.g().active("ConnectingToserverPanel"));
    // Its OK leads out of the online area, back to the main menu.
    ASSERT_TRUE(o.tapWhenReady("ServerErrorOccurredButton"));
    o.seconds(1);
    EXPECT_FALSE(o.g().active("OnlineRootPanel"));
    EXPECT_TRUE(o.canTap("onlineButton"));
}

TEST(RequestLayer, WithoutAVerifiedServerTheEntryShowsTheFirstConnectionPanelAndSendsNothing) {
    RogueServer server;
    server.on("/health", RogueServer::json("<html>a hotel's sign-in page</html>"));
    OnlineGame o(server.url(), launchedBefore, false);
    ASSERT_TRUE(o.untilReal([&] { return o.status() == "Mismatch"; }, 10));
    ASSERT_TRUE(o.tap("onlineButton"));
    o.seconds(1);
    EXPECT_TRUE(o.m()->firstconnectionErrorOpenFlag);
    // The game's requests have /games/ in their target and the health probes do not, so zero means
    // that only probes went out.
    EXPECT_EQ(server.count("/games/"), 0);
    // The entry stops before a device number is made, so a failed first try leaves no identity
    // behind.
    EXPECT_EQ(o.store().getString(keys::phone_id), "");
    // The back key closes it.
    back(o.g());
    EXPECT_FALSE(o.m()->firstconnectionErrorOpenFlag);
}

TEST(RequestLayer, TheStatusKeyFollowsTheCheckerFromEmptyAtTheStart) {
    RogueServer server;
    OnlineGame o(server.url(), launchedBefore, false);
    // The fixture's first frames ran before the network was attached: a game with no server.
    EXPECT_EQ(o.status(), "Offline");
    o.g().frames(1);
    EXPECT_EQ(o.status(), "PendingVerification");
    ASSERT_TRUE(o.verified());
    server.on("/health", RogueServer::close());
    // The connection is accepted and then cut, which gives Error and not Offline. The fixture asks
    // for two failures before a verified server is dropped, so this takes more than one probe.
    ASSERT_TRUE(o.untilReal([&] { return o.status() == "Error"; }, 10));
}

TEST(RequestLayer, TheClientsStateOutlivesAReloadOfTheGameScene) {
    RogueServer server;
    OnlineGame o(server.url(), launchedBefore, false);
    ASSERT_TRUE(o.verified());
    o.api()->myCurrentlyRank = 37;
    o.api()->lastPage = 9;
    o.api()->opponentName[3] = "kept";
    // The connection error's way out reloads the game scene.
    o.m()->connectionErrorFirstIn();
    o.m()->connectionErrorFirstOut();
    o.g().frames(2);
    // Looked up again after the reload, as pointers taken from the old scene must not be used any
    // more.
    ApiClass_* fresh = o.g().findAny("Online Root")->get<ApiClass_>();
    EXPECT_EQ(fresh->myCurrentlyRank, 37);
    EXPECT_EQ(fresh->lastPage, 9);
    EXPECT_EQ(fresh->opponentName[3], "kept");
    // Found by name for the same reason, and not through the pointer the scene fixture holds.
    EXPECT_FALSE(o.g().findAny("MainObj")->get<MainScript>()->connectionErrorOpenFlag);
    ASSERT_TRUE(o.untilReal([&] { return o.status() == "NetVerified"; }, 10)) << "the new scene hears the checker";
}

// ---- Token and identity -------------------------------------------------------------------------

TEST(Token, TheClientsTokenIsTheServersForADeviceAndARegisteredIdentity) {
    // Plain six-digit numbers are devices, with the lowest and highest allowed among them. The
    // form with an underscore is a registered identity, the user number and then the device
    // number.
    for (std::string id : {"123456", "100000", "999998", "42_123456", "7_654321"}) {
        const std::string reversed(id.rbegin(), id.rend());
        // Two digests of 32 hex digits give 64, and the token is a window of 32 in them. For
        // 42_123456 the second digest is taken over 654321_24. Building it here as well catches a
        // mistake that client and server might share.
        const std::string joined = net::md5Hex(id) + net::md5Hex(reversed);
        EXPECT_EQ(ApiClass_::tokenFor(id), joined.substr(wire::kDefaultTokenOffset, wire::kTokenLength)) << id;
        EXPECT_EQ(ApiClass_::tokenFor(id), server::deriveToken(id, wire::kDefaultTokenOffset)) << id;
        EXPECT_EQ(ApiClass_::tokenFor(id).size(), 32u);
    }
    EXPECT_EQ(ApiClass_::ComputeHash("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Token, ADeviceNumberHasSixDigitsAndNeverReaches999999) {
    RogueServer server;
    server.on("openGame", RogueServer::json(R"({"status":1})"));
    OnlineGame o(server.url());
    // Each starts at the far end, so the first number drawn replaces both.
    int low = 999999, high = 0;
    for (int i = 0; i < 3000; ++i) {
        o.api()->createDeviceIdentity();
        const std::string d = o.store().getString(keys::phone_id);
        ASSERT_EQ(d.size(), 6u) << d;
        low = std::min(low, std::stoi(d));
        high = std::max(high, std::stoi(d));
        EXPECT_EQ(o.store().getString(keys::currentHash), ApiClass_::tokenFor(d));
        // Stops any routines the call started, so that 3000 rounds do not pile up requests.
        o.api()->stopAllRoutines();
    }
    EXPECT_GE(low, 100000);
    EXPECT_LE(high, 999998);
    EXPECT_EQ(o.store().getInt(keys::firstTimeOpen), 1);
}

TEST(Token, ARegisteredPlayersOpenGameCarriesTheRegisteredIdentity) {
    RogueServer server;
    // A target without a rule gets an empty page, which the request layer retries. These two rules
    // give the requests after openGame a proper answer.
    server.on("openGame", RogueServer::json(R"({"status":1})"));
    server.on("getBoard", RogueServer::json(R"({"status":1,"users":[],"page_count":1})"));
    server.on("getMyInfo", RogueServer::json(R"({"status":0})"));
    OnlineGame o(server.url(), [](SettingsStore& st) {
        launchedBefore(st);
        st.setInt(keys::firstTimeOpen, 1);
        st.setInt(keys::alreadyRegisteredAsUser, 1);
        st.setString(keys::phone_id, "654321");
        st.setString(keys::myUserID, "77");
        st.setString(keys::myRUserID, "77_654321");
        // The token is made from the joined identity, not from the device number alone.
        st.setString(keys::currentHash, ApiClass_::tokenFor("77_654321"));
    });
    ASSERT_TRUE(o.verified());
    ASSERT_TRUE(o.tap("onlineButton"));
    ASSERT_TRUE(o.until([&] { return server.count("openGame") == 1; }, 5));
    const auto targets = server.targets();
    auto open = std::find_if(targets.begin(), targets.end(),
                             [](auto& t) { return t.find("openGame") != std::string::npos; });
    ASSERT_NE(open, targets.end());
    // The parameter named phone_id carries the joined 77_654321, although the store keeps the bare
    // 654321 under its own phone_id key.
    EXPECT_EQ(*open, "/games/Brawl_Pitch_2K/import/openGame&phone_id=77_654321&hash=" + ApiClass_::tokenFor("77_654321"));
}

}  // namespace
}  // namespace bp::testing
