// The lobby and the online match through the real client against the real game server: rooms and
// fees, the opponent search, the match launched on the drawn side, its result counted once on the
// server with the prize paid once, the forfeit, the leaver penalty at the next start, the rematch
// that is always declined, the next match, and a result the server could not take at the end.
#include "tests/online/online_fixture.h"

namespace bp::testing {
namespace {

// Registered, in the online menu, with `gold` in the wallet.
std::unique_ptr<OnlineGame> inTheOnlineMenu(const std::string& url, int gold, const std::string& nick = "Lobby") {
    // The gold is set after launchedBefore has filled the store, so it replaces whatever amount
    // that left.
    auto o = std::make_unique<OnlineGame>(url, [gold](SettingsStore& st) {
        launchedBefore(st);
        st.setInt(keys::currentGold_, gold);
    });
    // ASSERT macros return without a value and so cannot be used in a function that returns one. A
    // failed registration is recorded here and the caller goes on with the game it gets.
    EXPECT_TRUE(o->registerAs(nick));
    return o;
}

bool toTheRooms(OnlineGame& o) {
    // The wait starts only if the button could be tapped. The log line says that the online count
    // of room 3 has arrived.
    return o.tapWhenReady("openRoomsButton") &&
           o.until([&] { return o.logCount("Room Online Root 3 sayısı başarılı şekilde geldi.") >= 1; }, 10);
}

// _1player alone is not enough: one side must be attacking as well before the tests treat the
// match as under way.
bool matchRunning(OnlineGame& o) { return o.m()->_1player && (o.m()->blueAttacking || o.m()->redttacking); }

// Goals for the player's side the way the goal triggers score them, each after the last one's
// celebration, until the match ends.
void playerWins(OnlineGame& o) {
    const bool blue = o.store().getInt(keys::currentSide) == 1;
    o.g().noRealGoals();
    while (!o.m()->gameEndFlag) {
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // to its own checks.
        ASSERT_TRUE(o.until([&] { return o.m()->canGoal && !o.m()->goalWidgetEnable; }, 20));
        // The match may end during the wait above, so the flag is read again before another goal
        // is scored.
        if (o.m()->gameEndFlag) break;
        if (blue) o.g().blueGoal();
        else o.g().redGoal();
        // A little game time lets the goal take effect before the loop reads the flags again.
        // Without it the next pass could see the state from before the goal.
        o.seconds(0.1);
    }
}

TEST(Lobby, RoomsShowTheirCountsAndTakeTheirFeesOnlyWhenTheGoldCovers) {
    TestServer server;
    auto o = inTheOnlineMenu(server.url(), 349);
    ASSERT_TRUE(toTheRooms(*o));
    EXPECT_TRUE(o->m()->joinRoomFlag);
    EXPECT_EQ(o->text("ONLINECOUNT_2"), "0 Online");
    ASSERT_TRUE(o->tap("room2Button"));
    o->seconds(0.5);
    EXPECT_TRUE(o->m()->insufficientGoldOpenFlag) << "349 is short of room 2's 350";
    EXPECT_EQ(o->gold(), 349);
    back(o->g());
    // At exactly 350 the room opens, so the check is for at least that much. What a room asks for
    // and what it takes are two numbers: 350 here, then 300, which leaves 50.
    o->store().setInt(keys::currentGold_, 350);
    ASSERT_TRUE(o->tapWhenReady("room2Button"));
    // The fee and the room id are read after this flag has turned to 1, since the entry is not
    // complete at the moment of the tap.
    ASSERT_TRUE(o->until([&] { return o->store().getInt(keys::isMultiplayer_) == 1; }, 10));
    EXPECT_EQ(o->gold(), 50) << "room 2 takes 300";
    EXPECT_EQ(o->store().getString(keys::lastJoinedRoomId), "2");
    EXPECT_TRUE(o->m()->inMultiOppSearching);
    // A second room entry while the first runs sends nothing.
    o->api()->mpRoom_1();
    o->seconds(0.2);
    EXPECT_EQ(o->logCount("mac baslatilmaya calısılıyor"), 1);
}

TEST(Lobby, ARoomEnteredStartsAMatchOnTheDrawnSideAgainstACandidateOfTheServer) {
    TestServer server(80);
    auto o = inTheOnlineMenu(server.url(), 500);
    ASSERT_TRUE(toTheRooms(*o));
    ASSERT_TRUE(o->tap("room1Button"));
    ASSERT_TRUE(o->until([&] { return o->m()->inMultiOppSearching; }, 10));
    EXPECT_EQ(o->gold(), 400);
    // The side is drawn at room entry, so the test reads it once and picks its widgets by it: 1 is
    // blue and 0 is red.
    const int side = o->store().getInt(keys::currentSide);
    // The search panel in the colour of the player's side, the player's name on it.
    auto* bg = o->g().findAny("startingMultiplayerMatchBackground_")->get<Sprite>();
    // One channel is enough to tell the panels apart: red is about 0.89 in the red one and 0.20 in
    // the blue one.
    EXPECT_NEAR(bg->tint.r, side == 0 ? 0.8901961f : 0.20392157f, 1e-5);
    EXPECT_EQ(o->text(side == 1 ? "BlueNickSearchingPlayer_mp" : "RedNickSearchingPlayer_mp"), "Lobby");
    // The label ending in S repeats the text of the one without it, so the two have to be set
    // together.
    EXPECT_EQ(o->text(side == 1 ? "BlueNickSearchingPlayer_mpS" : "RedNickSearchingPlayer_mpS"), "Lobby");
    ASSERT_TRUE(o->until([&] { return o->text("searchingPlayer_mp") == "PLAYER FOUND!"; }, 10));
    ASSERT_TRUE(o->until([&] { return matchRunning(*o); }, 10));
    o->seconds(1);
    ApiClass_& a = *o->api();
    // One index serves opponentId and opponentName alike, so the id in the log and the name on the
    // panel below must belong to the same candidate.
    const std::string opp = a.opponentId[size_t(a.selectedOpponentHomeArrayId)];
    EXPECT_EQ(o->logCount("Oyun baslatildi!! Rakip id = " + opp), 1);
    EXPECT_FALSE(opp.empty());
    EXPECT_EQ(o->text("searchingPlayer_mp"), "MATCH STARTING.  ");
    EXPECT_EQ(o->text(side == 1 ? "playerinfo_Blue" : "playerinfo_Red"), "Lobby");
    EXPECT_EQ(o->text(side == 1 ? "playerinfo_Red" : "playerinfo_Blue"), a.opponentName[size_t(a.selectedOpponentHomeArrayId)]);
    // The sum accepts either button mode: one widget is opaque and the other hidden, without the
    // test fixing which. The pair belongs to the player's side.
    EXPECT_FLOAT_EQ(o->g().alphaOf(side == 1 ? "multiplayer_BlueoneButtonMode" : "multiplayer_RedoneButtonMode") +
                        o->g().alphaOf(side == 1 ? "multiplayer_BluetwoButtonsMode" : "multiplayer_RedtwoButtonsMode"),
                    1.f);
    EXPECT_FALSE(o->m()->endlessMode);
    EXPECT_FALSE(o->g().active("OnlineRootPanel")) << "the online screens make way for the match";
    // A fee still held here would be paid back at the next start, as
    // AFeeHeldWhenTheGameStoppedIsPaidBackAtTheNextStart shows, and the match would have cost
    // nothing.
    EXPECT_EQ(o->store().getInt(keys::heldRoomFee_), 0) << "the fee is spent once the match is on";
}

TEST(OnlineMatch, AWonMatchIsCountedOnceOnTheServerAndItsPrizePaidOnce) {
    TestServer server(80);
    auto o = inTheOnlineMenu(server.url(), 500, "Winner");
    ASSERT_TRUE(toTheRooms(*o) && o->tap("room1Button"));
    ASSERT_TRUE(o->until([&] { return matchRunning(*o); }, 20));
    playerWins(*o);
    // This line is logged once the server has taken the result. Waiting for it keeps the checks of
    // the server's record below from running too early.
    ASSERT_TRUE(o->until([&] { return o->logCount("oyun basarili sekilde bitti") == 1; }, 10));
    o->seconds(3);
    EXPECT_EQ(o->gold(), 500 - 100 + 200);
    EXPECT_EQ(o->text("MpEndStatusText_"), "VICTORY");
    EXPECT_EQ(o->text("MpEndStatusText_S"), "VICTORY");
    const bool blue = o->store().getInt(keys::currentSide) == 1;
    // The label shows the rating before the match and the change, 1000 and 25. The server's own
    // score further down must agree with their sum, 1025.
    EXPECT_EQ(o->text(blue ? "EndMultiLeftRank_mp" : "EndMultiRightRank_mp"), "1000[00ff00] + 25[-]");
    EXPECT_EQ(o->text(blue ? "LeftLastStatusEndMatch" : "RightLastStatusEndMatch"), "3");
    auto info = serverInfo(*o, server.url());
    EXPECT_EQ(info["win"], 1);
    EXPECT_EQ(info["loss"], 0);
    EXPECT_EQ(info["score"], 1025);
    EXPECT_EQ(info["user_status"], 0);
    EXPECT_TRUE(o->store().getString(keys::pendingOnlineResult_).empty());
    EXPECT_FALSE(o->api()->isRoutineRunning("networkControl")) << "the watch stops once the result is in";
    // Nothing goes twice: more time changes nothing.
    o->seconds(20);
    EXPECT_EQ(serverInfo(*o, server.url())["win"], 1);
    EXPECT_EQ(o->gold(), 600);
    // The rematch request is always declined, and only once a match.
    ASSERT_TRUE(o->tapWhenReady("RematchRequestButton"));
    EXPECT_TRUE(o->m()->multiRematchRequestFlag);
    // The delay is measured on the game's clock. The wait allows 12 seconds, more than the upper
    // bound of 9.1, so an answer that is somewhat late fails on the bound and is reported with its
    // time.
    const double asked = o->g().time();
    ASSERT_TRUE(o->until([&] { return o->g().active("RematchResultLabel"); }, 12));
    const double waited = o->g().time() - asked;
    EXPECT_GE(waited, 3.0);
    EXPECT_LE(waited, 9.1);
    EXPECT_EQ(o->text("RematchResultLabel"), "The opponent has declined your rematch request.");
    ASSERT_TRUE(o->tapWhenReady("RematchRequestBackButton"));
    o->seconds(0.5);
    EXPECT_FALSE(o->m()->multiRematchRequestFlag);
    EXPECT_FALSE(o->canTap("RematchRequestButton"));
    // Calling the method past the disabled button shows that the method itself refuses a second
    // request, not just the button.
    o->m()->RematchRequestMenuIn();
    EXPECT_FALSE(o->m()->multiRematchRequestFlag);
    // The next match in the same room takes the fee again.
    ASSERT_TRUE(o->tapWhenReady("MultiGoNextMatchButton"));
    ASSERT_TRUE(o->until([&] { return matchRunning(*o); }, 20));
    // The wallet held 600 after the prize, and room 1 takes its 100 again.
    EXPECT_EQ(o->gold(), 500);
}

TEST(OnlineMatch, QuittingReportsAForfeitOfNoGoalsToFive) {
    TestServer server(40);
    auto o = inTheOnlineMenu(server.url(), 500, "Quitter");
    ASSERT_TRUE(toTheRooms(*o) && o->tap("room1Button"));
    ASSERT_TRUE(o->until([&] { return matchRunning(*o); }, 20));
    o->seconds(1);
    back(o->g());  // the back key in an online match asks whether to leave
    o->seconds(0.5);
    ASSERT_TRUE(o->m()->areyousureexitPanel);
    ASSERT_TRUE(o->tapWhenReady("areyousureexitLeaveButton"));
    // Leaving ends with the same log line as a match played out, because the forfeit is reported
    // to the server as a result.
    ASSERT_TRUE(o->until([&] { return o->logCount("oyun basarili sekilde bitti") == 1; }, 10));
    auto info = serverInfo(*o, server.url());
    EXPECT_EQ(info["loss"], 1);
    // A loss takes 25 from the starting 1000.
    EXPECT_EQ(info["score"], 975);
    EXPECT_EQ(o->store().getInt(keys::isMultiplayer_), 0);
    EXPECT_FALSE(o->m()->_1player);
    // The fee of 100 is gone and no prize came: 500 - 100.
    EXPECT_EQ(o->gold(), 400);
}

TEST(OnlineMatch, AMatchLeftWithoutAResultCostsTheLeaversPenaltyAtTheNextStart) {
    TestServer server(40);
    // Both games below use this folder, so the second starts from the store that the first one
    // left.
    auto dir = GameScene::freshDir();
    {
        OnlineGame o(dir, server.url(), [](SettingsStore& st) {
            launchedBefore(st);
            st.setInt(keys::currentGold_, 500);
        });
        ASSERT_TRUE(o.registerAs("Leaver"));
        ASSERT_TRUE(toTheRooms(o) && o.tap("room1Button"));
        ASSERT_TRUE(o.until([&] { return matchRunning(o); }, 20));
        // The game stops here, as a crash or a killed app would leave it.
    }
    // The empty setup matters: filling the store again would overwrite what the stopped game left
    // behind.
    OnlineGame o(dir, server.url(), {});
    ASSERT_TRUE(o.login());
    ASSERT_TRUE(o.until([&] { return o.logCount("ceza başarıyla verildi.") == 1; }, 10));
    EXPECT_EQ(o.logCount("daha once macdan kacmis. -25 penalty"), 1);
    // The profile must show the rating after the penalty, 1000 - 25, and not the one from before
    // it.
    ASSERT_TRUE(o.until([&] { return o.text("myinfoPoint") == "POINT: [ffcc00]975[-]"; }, 10));
    EXPECT_EQ(o.text("myLossCount"), "LOSS: [ffcc00]1[-]");
    // The penalty also closes the match on the server. Left open, it would be there to be punished
    // at the start after this one.
    EXPECT_EQ(serverInfo(o, server.url())["user_status"], 0);
    std::filesystem::remove_all(dir);
}

TEST(OnlineMatch, AResultTheServerCouldNotTakeIsKeptAndDeliveredOnceItAnswersAgain) {
    TestServer server(40);
    auto o = inTheOnlineMenu(server.url(), 500, "Patient");
    ASSERT_TRUE(toTheRooms(*o) && o->tap("room1Button"));
    ASSERT_TRUE(o->until([&] { return matchRunning(*o); }, 20));
    // The server goes at the final whistle.
    const bool blue = o->store().getInt(keys::currentSide) == 1;
    // The scores are written straight to the match, 3-1 for the player's side whichever was drawn,
    // and the same side is passed as the winner below.
    o->m()->blueTeamScore = blue ? 3 : 1;
    o->m()->redTeamScore = blue ? 1 : 3;
    // The server has to stop before the match ends, or the first attempt to report the result
    // could get through.
    server.stop();
    o->m()->MultiEnds_InFunction(blue ? 1 : 0);
    // The waits around a stopped server use untilReal, since network failures take real time and
    // the frozen game's clock does not move. The line looked for is the one logged at the third
    // failed attempt.
    ASSERT_TRUE(o->untilReal([&] { return o->logStarting("Yüklendi ama hata var 3 times - endGameApi") == 1; }, 20));
    EXPECT_FALSE(o->store().getString(keys::pendingOnlineResult_).empty());
    // The connection watch has frozen the game meanwhile.
    ASSERT_TRUE(o->untilReal([&] { return o->m()->netProblemDetectFlag; }, 10));
    server.start();
    // The test does nothing but bring the server back: the kept result has to go out without a tap
    // or a new login.
    ASSERT_TRUE(o->untilReal([&] { return o->logCount("oyun basarili sekilde bitti") == 1; }, 20));
    EXPECT_TRUE(o->store().getString(keys::pendingOnlineResult_).empty());
    auto info = serverInfo(*o, server.url());
    EXPECT_EQ(info["win"], 1);
    EXPECT_EQ(info["user_status"], 0);
    o->seconds(10);
    // Ten more seconds give a second delivery time to show. A result sent again and counted again
    // would make this 2.
    EXPECT_EQ(serverInfo(*o, server.url())["win"], 1);
}

TEST(OnlineMatch, AKeptResultGoesBeforeTheProfileAtTheNextLoginSoNoPenaltyFollows) {
    TestServer server(40);
    auto dir = GameScene::freshDir();
    {
        OnlineGame o(dir, server.url(), [](SettingsStore& st) {
            launchedBefore(st);
            st.setInt(keys::currentGold_, 500);
        });
        ASSERT_TRUE(o.registerAs("Later"));
        ASSERT_TRUE(toTheRooms(o) && o.tap("room1Button"));
        ASSERT_TRUE(o.until([&] { return matchRunning(o); }, 20));
        // With the server stopped first, the result cannot be delivered in this run and has to be
        // written to the store.
        server.stop();
        o.m()->redTeamScore = 2;
        o.m()->blueTeamScore = 2;
        o.api()->endGameFunction(0);
        // Two frames are enough for the result to reach the store. The block then ends and takes
        // the game with it, undelivered result included.
        o.g().frames(2);
        EXPECT_FALSE(o.store().getString(keys::pendingOnlineResult_).empty());
    }
    server.start();
    OnlineGame o(dir, server.url(), {});
    ASSERT_TRUE(o.login());
    ASSERT_TRUE(o.until([&] { return o.logCount("getMyInfo geldi") == 1; }, 10));
    // The profile has just arrived and the result is already in. In the other order the profile
    // would still show the match open, and the 25-point penalty would follow.
    EXPECT_EQ(o.logCount("oyun basarili sekilde bitti"), 1);
    EXPECT_EQ(o.logCount("daha once macdan kacmis. -25 penalty"), 0);
    EXPECT_EQ(serverInfo(o, server.url())["score"], 1000) << "a draw, counted, and no penalty";
    std::filesystem::remove_all(dir);
}

TEST(OnlineMatch, TheConnectionCountdownFreezesTheMatchAndRunsInRealTime) {
    TestServer server(40);
    auto o = inTheOnlineMenu(server.url(), 500, "Frozen");
    ASSERT_TRUE(toTheRooms(*o) && o->tap("room1Button"));
    ASSERT_TRUE(o->until([&] { return matchRunning(*o); }, 20));
    server.stop();
    ASSERT_TRUE(o->untilReal([&] { return o->m()->netProblemDetectFlag; }, 10));
    // With the time scale at 0 the game's own clock stands still, so a countdown tied to it would
    // never end.
    EXPECT_EQ(o->g().timeScale(), 0.0);
    EXPECT_EQ(o->text("netProblemDetectedLabel"), "Network problem detected. Trying reconnecting to server.");
    // Real time is the engine's unscaled clock: what the window's frames take, what headless frames count.
    const double lost = o->g().e().clock().unscaledTime();
    std::vector<std::string> counts;
    ASSERT_TRUE(o->untilReal(
        [&] {
            const std::string c = o->text("netProblemDetectedCounter");
            // The predicate runs over and over while waiting, so a text is stored only when it
            // differs from the last one. That leaves the sequence of numbers shown.
            if (counts.empty() || counts.back() != c) counts.push_back(c);
            return o->g().active("netProblemResultLabel");
        },
        16));
    const double took = o->g().e().clock().unscaledTime() - lost;
    // The counter goes from 10 down to 0, which is eleven numbers at one second each, so the
    // result appears after 11 seconds and not 10.
    EXPECT_NEAR(took, 11.0, 0.1);
    EXPECT_EQ(counts.front(), "10.");
    EXPECT_EQ(counts.back(), "0.");
    EXPECT_EQ(o->text("netProblemResultLabel"), "You have been disconnected from server.");
    EXPECT_EQ(o->g().timeScale(), 0.0);
    // The back key does nothing here; the panel's own button gives the match up.
    back(o->g());
    EXPECT_TRUE(o->m()->netProblemDetectFlag);
    ASSERT_TRUE(o->tap("netProblemDetectedBackButton"));
    o->seconds(0.5);
    // Giving the match up has to restore the time scale, or the menu would stay frozen.
    EXPECT_EQ(o->g().timeScale(), 1.0);
    EXPECT_FALSE(o->m()->_1player);
    EXPECT_FALSE(o->store().getString(keys::pendingOnlineResult_).empty()) << "the forfeit waits for the server";
    server.start();
    // The match is long closed on screen, yet its forfeit still goes out when the server returns,
    // and it counts as one loss.
    ASSERT_TRUE(o->untilReal([&] { return o->logCount("oyun basarili sekilde bitti") == 1; }, 20));
    EXPECT_EQ(serverInfo(*o, server.url())["loss"], 1);
}

TEST(OnlineMatch, AConnectionBackWithinTheCountdownClosesItAndTheMatchGoesOn) {
    TestServer server(40);
    auto o = inTheOnlineMenu(server.url(), 500, "Back");
    ASSERT_TRUE(toTheRooms(*o) && o->tap("room1Button"));
    ASSERT_TRUE(o->until([&] { return matchRunning(*o); }, 20));
    server.stop();
    ASSERT_TRUE(o->untilReal([&] { return o->m()->netProblemDetectFlag; }, 10));
    // Two seconds without a server is well inside the 11 seconds that the countdown lasts.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    server.start();
    ASSERT_TRUE(o->untilReal([&] { return !o->m()->netProblemDetectFlag; }, 10));
    EXPECT_EQ(o->g().timeScale(), 0.0) << "time runs again 0.2 s later";
    // The panel's flag clears first and time starts after it, so the two are awaited one after the
    // other.
    ASSERT_TRUE(o->untilReal([&] { return o->g().timeScale() == 1.0; }, 2));
    EXPECT_TRUE(matchRunning(*o));
    EXPECT_FALSE(o->api()->isRoutineRunning("networkControl")) << "the watch does not poll again in this match";
}

TEST(KickNudge, PressesOnlyOutsideOnlineMatches) {
    GameScene g(launchedBefore);
    // With this flag at 1 the call must not even start the routine. Back at 0, in a match against
    // the computer, the same call starts it.
    g.store().setInt(keys::isMultiplayer_, 1);
    g.m->fakeBotJumperAfterSingle();
    EXPECT_FALSE(g.m->isRoutineRunning("fakeBotJumperAfterSingleNum"));
    g.store().setInt(keys::isMultiplayer_, 0);
    startMatchMode(*g.m, "cpu");
    g.m->fakeBotJumperAfterSingle();
    EXPECT_TRUE(g.m->isRoutineRunning("fakeBotJumperAfterSingleNum"));
    // The routine ends by itself within 3.5 seconds of game time.
    g.seconds(3.5);
    EXPECT_FALSE(g.m->isRoutineRunning("fakeBotJumperAfterSingleNum"));
}

// ---- A lobby whose server misbehaves ------------------------------------------------------------

struct RogueLobby {
    RogueLobby() {
        // The replies are set before the game is made, so that a request sent as early as its
        // construction finds its answer.
        server.on("openGame", RogueServer::json(R"({"status":1})"));
        server.on("getBoard", RogueServer::json(R"({"status":1,"users":[],"page_count":1})"));
        server.on("getMyInfo", RogueServer::json(R"({"status":1,"user_status":0,"win":0,"loss":0,"score":1000,"position":4})"));
        server.on("getSeasonInfo", RogueServer::json(R"({"status":1,"season":1,"days_left":3})"));
        server.on("getOnlineCount", RogueServer::json(R"({"status":1,"online_count":57})"));
        // The list has 25 rows of id, name and score, from [100,"cand0",1000] to
        // [124,"cand24",1024]. That covers the largest candidate count the tests accept, 24.
        std::string users = R"({"status":1,"users":[)";
        for (int i = 0; i < 25; ++i)
            users += std::string(i ? "," : "") + "[" + std::to_string(100 + i) + ",\"cand" + std::to_string(i) + "\"," +
                     std::to_string(1000 + i) + "]";
        server.on("getUsers2", RogueServer::json(users + "]}"));
        game = std::make_unique<OnlineGame>(server.url(), [](SettingsStore& st) {
            launchedBefore(st);
            st.setInt(keys::currentGold_, 500);
            st.setInt(keys::firstTimeOpen, 1);
            // The store describes a player who has already registered, so login can go ahead
            // without a registration. The token is made from the same text as myRUserID, and the
            // two have to stay in step.
            st.setInt(keys::alreadyRegisteredAsUser, 1);
            st.setString(keys::phone_id, "123456");
            st.setString(keys::myUserID, "9");
            st.setString(keys::myRUserID, "9_123456");
            st.setString(keys::myUserNickName, "Rogue");
            st.setString(keys::currentHash, ApiClass_::tokenFor("9_123456"));
        }, false);
    }
    // Members are destroyed in reverse order, so the game goes first while the server it talks to
    // still exists.
    RogueServer server;
    std::unique_ptr<OnlineGame> game;
};

TEST(LobbyFaults, ARefusedMatchStartGivesTheFeeBackAndAWayBackToTheRooms) {
    RogueLobby r;
    r.server.on("startGame", RogueServer::json(R"({"status":0,"code":"too_many_open_matches"})"));
    OnlineGame& o = *r.game;
    ASSERT_TRUE(o.login() && toTheRooms(o));
    ASSERT_TRUE(o.tap("room1Button"));
    // The back button can be tapped once the failure has been dealt with, so the wallet and the
    // flags are read after that.
    ASSERT_TRUE(o.until([&] { return o.canTap("searchBackButton"); }, 10));
    EXPECT_EQ(o.logCount("oyun baslarken sorun olustu + Error = too_many_open_matches"), 1);
    EXPECT_EQ(o.gold(), 500);
    EXPECT_EQ(o.store().getInt(keys::isMultiplayer_), 0);
    // The refund has to clear the held fee too. Left at 100, it would be paid out a second time at
    // the next start.
    EXPECT_EQ(o.store().getInt(keys::heldRoomFee_), 0);
    EXPECT_EQ(o.text("searchingPlayer_mp"), "THE MATCH COULD NOT START");
    EXPECT_EQ(o.text("searchFailLabel"), "YOUR 100 GOLD IS BACK");
    const std::string shown = o.text("searchingPlayer_mp");
    o.seconds(3);
    EXPECT_EQ(o.text("searchingPlayer_mp"), shown) << "the search animation has stopped";
    ASSERT_TRUE(o.tap("searchBackButton"));
    o.seconds(0.5);
    EXPECT_TRUE(o.m()->joinRoomFlag);
    EXPECT_FALSE(o.m()->inMultiOppSearching);
    // The rooms work again.
    r.server.on("startGame", RogueServer::json(R"({"status":1})"));
    ASSERT_TRUE(o.tapWhenReady("room1Button"));
    ASSERT_TRUE(o.until([&] { return matchRunning(o); }, 20));
    EXPECT_EQ(o.gold(), 400);
}

TEST(LobbyFaults, TheStartsMatchIdGoesBackWithTheResultUnlessTheServerKnowsNoneSuch) {
    RogueLobby r;
    r.server.on("startGame", RogueServer::json(R"({"status":1,"match_id":7})"));
    r.server.on("gameData", RogueServer::json(R"({"status":1,"counted":1})"));
    // A gameData request that carries the match id fits both this rule and the one above and has
    // to get this refusal. Sent without the id, it gets the counted reply.
    r.server.on("match_id=7", RogueServer::json(R"({"status":0,"code":"unexpected_parameter"})"));
    OnlineGame& o = *r.game;
    ASSERT_TRUE(o.login() && toTheRooms(o) && o.tap("room1Button"));
    ASSERT_TRUE(o.until([&] { return matchRunning(o); }, 20));
    EXPECT_EQ(o.api()->currentMatchId, 7);
    o.m()->blueTeamScore = 3;
    o.m()->redTeamScore = 2;
    o.m()->MultiEnds_InFunction(1);
    ASSERT_TRUE(o.until([&] { return o.logCount("oyun basarili sekilde bitti") == 1; }, 10));
    std::vector<std::string> sent;
    for (auto& t : r.server.targets())
        if (t.find("gameData") != std::string::npos) sent.push_back(t);
    // The refused request and its repeat make two. A third would mean that the result was sent
    // again after it had been counted.
    ASSERT_EQ(sent.size(), 2u);
    // The player's goals come first whichever side was drawn: a 3-2 score for blue goes out as 3,2
    // from a blue player and as 2,3 from a red one. The user ids follow the same order, the player
    // before the opponent.
    const std::string side = o.store().getInt(keys::currentSide) == 1 ? "3,2" : "2,3";
    EXPECT_EQ(sent[0], "/games/Brawl_Pitch_2K/import/gameData&user_ids=9," + o.api()->opponentId[size_t(o.api()->selectedOpponentHomeArrayId)] +
                           "&baskets=" + side + "&phone_id=123456&hash=" + ApiClass_::tokenFor("9_123456") + "&match_id=7");
    // The repeat differs from the first request in nothing but the dropped match id, which is why
    // that parameter has to come last.
    EXPECT_EQ(sent[1], sent[0].substr(0, sent[0].find("&match_id=")));
    EXPECT_TRUE(o.store().getString(keys::pendingOnlineResult_).empty());
}

TEST(LobbyFaults, AMatchStartThatNeverGetsAnAnswerGivesTheFeeBackAfterItsAttempts) {
    RogueLobby r;
    r.server.on("startGame", RogueServer::stall());
    OnlineGame& o = *r.game;
    ASSERT_TRUE(o.login() && toTheRooms(o));
    ASSERT_TRUE(o.tap("room1Button"));
    // The fee leaves the wallet while the start is still unanswered, so it can be given back after
    // the failure and is not simply left uncharged.
    ASSERT_TRUE(o.until([&] { return o.gold() == 400; }, 10));
    // The server never replies, so each attempt has to run out by itself before the next. The
    // limit of 120 seconds leaves room for three of them.
    ASSERT_TRUE(o.until([&] { return o.canTap("searchBackButton"); }, 120));
    EXPECT_EQ(r.server.count("startGame"), 3);
    EXPECT_EQ(o.gold(), 500);
    EXPECT_EQ(o.store().getInt(keys::isMultiplayer_), 0);
}

TEST(LobbyFaults, AFeeHeldWhenTheGameStoppedIsPaidBackAtTheNextStart) {
    auto dir = GameScene::freshDir();
    {
        RogueServer server;
        server.on("startGame", RogueServer::stall());
        OnlineGame o(dir, server.url(), [](SettingsStore& st) {
            launchedBefore(st);
            st.setInt(keys::currentGold_, 500);
            st.setInt(keys::isMultiplayer_, 0);
            st.setInt(keys::heldRoomFee_, 300);  // as a search cut short by a crash leaves it
        }, false);
        // The refund is there as soon as the game has been built, before any login: 500 + 300.
        // Clearing the held fee with it keeps it from being paid twice.
        EXPECT_EQ(o.gold(), 800);
        EXPECT_EQ(o.store().getInt(keys::heldRoomFee_), 0);
        EXPECT_EQ(o.logCount("online fee paid back: 300"), 1);
    }
    std::filesystem::remove_all(dir);
}

TEST(LobbyFaults, CandidateListsOfTheWrongShapeChargeNothingAndLeaveTheRoomsUsable) {
    // In order: a refusal, users that is no list, a row of two fields, an id that is text, a
    // negative id, and a list with nobody in it.
    for (const char* body : {R"({"status":0})", R"({"status":1,"users":5})", R"({"status":1,"users":[[1,"a"]]})",
                             R"({"status":1,"users":[["x","a",1]]})", R"({"status":1,"users":[[-4,"a",1]]})",
                             R"({"status":1,"users":[]})"}) {
        RogueLobby r;
        // Even a room with an online count of 0 needs candidate 0 from the list, so a bad list
        // must stop the entry here as well.
        r.server.on("getOnlineCount", RogueServer::json(R"({"status":1,"online_count":0})"));
        r.server.on("getUsers2", RogueServer::json(body));
        OnlineGame& o = *r.game;
        ASSERT_TRUE(o.login() && toTheRooms(o)) << body;
        ASSERT_TRUE(o.tap("room1Button"));
        // There is no event to wait for when nothing should happen, so a fixed second gives a
        // wrong start the time to show.
        o.seconds(1);
        EXPECT_EQ(r.server.count("startGame"), 0) << body;
        EXPECT_EQ(o.gold(), 500) << body;
        EXPECT_EQ(o.store().getInt(keys::isMultiplayer_), 0) << body;
        // This flag has to be true again, or further room entries would be ignored.
        EXPECT_TRUE(o.m()->mpRoomEnterSpamFlag) << body;
    }
}

TEST(LobbyFaults, TheCandidateCountComesFromTheRoomsOnlineCount) {
    struct Case {
        int online;
        int lo, hi;
    } cases[] = {{0, 0, 0}, {12, 12, 12}, {20, 20, 20}, {57, 20, 24}, {-3, 0, 0}};
    for (auto& c : cases) {
        RogueLobby r;
        r.server.on("getOnlineCount", RogueServer::json(R"({"status":1,"online_count":)" + std::to_string(c.online) + "}"));
        // The unanswered start keeps the game in its search, so the chosen opponent can be read
        // before a match or a refund changes the state.
        r.server.on("startGame", RogueServer::stall());
        OnlineGame& o = *r.game;
        ASSERT_TRUE(o.login() && toTheRooms(o));
        ASSERT_TRUE(o.tap("room1Button"));
        ASSERT_TRUE(o.until([&] { return r.server.count("startGame") == 1; }, 10));
        ApiClass_& a = *o.api();
        EXPECT_GE(a.oppCount, c.lo) << c.online;
        EXPECT_LE(a.oppCount, c.hi) << c.online;
        EXPECT_EQ(o.store().getInt(keys::WhichOppFound_), a.oppCount);
        // With no candidates counted the index still has to be 0, which max(1, 0) allows. With 12
        // it may be 0 to 11.
        EXPECT_LT(a.selectedOpponentHomeArrayId, std::max(1, a.oppCount));
        // Candidate 0 is real even when nobody else is in the room.
        EXPECT_EQ(a.opponentId[0], "100");
        const auto targets = r.server.targets();
        auto start = std::find_if(targets.begin(), targets.end(),
                                  [](auto& t) { return t.find("startGame") != std::string::npos; });
        ASSERT_NE(start, targets.end());
        // The ampersand after the id makes the match cover the whole id and not just the beginning
        // of a longer one.
        EXPECT_NE(start->find("other_user=" + a.opponentId[size_t(a.selectedOpponentHomeArrayId)] + "&"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace bp::testing
