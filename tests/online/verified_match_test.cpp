// An online match from the lobby, played in the scene built afresh for it from the seed the
// server issued, its result sent with its replay to the real game server on loopback, which plays
// the replay again with the game's own program before it counts the result; the same replay sent
// with a forged score in the same moment is refused and counts nothing.
#include "tests/online/online_fixture.h"

#include "match/fresh_match.h"
#include "match/replay_file.h"
#include "match/replay_recorder.h"
#include "tests/run_game.h"

#include <cstdio>

namespace bp::testing {
namespace {

const std::string kGame = std::string(BP_BINARY_DIR) + "/app/brawlpitch";

// What the game program says it is: a replay names its build, and the server's worker plays only
// its own build's replays.
std::string gameBuild() {
    FILE* p = popen((kGame + " --version 2>/dev/null").c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The game server in this process, re-playing results with the game program beside this test.
class ReplayingServer {
public:
    ReplayingServer() {
        dir_ = GameScene::freshDir();
        std::filesystem::create_directories(dir_);
        server_ = server::EmbeddedServer::start({.database = dir_ / "server.db", .seedPlayers = 60, .replayGame = kGame});
    }
    ~ReplayingServer() {
        server_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string url() const { return server_ ? server_->baseUrl() : std::string(); }

private:
    std::filesystem::path dir_;
    std::unique_ptr<server::EmbeddedServer> server_;
};

// A blocking form POST, as a client that forges would send it.
nlohmann::json post(const std::string& url, const std::string& field, const std::string& value) {
    net::HttpClient c;
    net::Transfer t = c.postForm(url, {{field, value}});
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!t.finished() && std::chrono::steady_clock::now() < end) {
        c.poll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return nlohmann::json::parse(t.body(), nullptr, false);
}

MainScript* controller(OnlineGame& o) {
    Object* m = o.g().e().scene().find("MainObj");
    return m ? m->get<MainScript>() : nullptr;
}

TEST(VerifiedOnlineMatch, AnHonestResultIsReplayedAndCountedWhileTheSameReplayWithAForgedScoreIsRefused) {
    // A sanitized game re-plays a whole match slower than a request waits for its answer.
    if (kSanitizedBuild) GTEST_SKIP() << "too slow under the sanitizers; the plain build plays it";
    if (!std::filesystem::exists(kGame)) GTEST_SKIP() << kGame << " is not built";
    ReplayingServer server;
    ASSERT_FALSE(server.url().empty());
    const std::string build = gameBuild();
    ASSERT_FALSE(build.empty());
    setReplayBuild(build);

    nlohmann::json forged;
    std::string sentScore, sentReplay;
    auto o = std::make_unique<OnlineGame>(server.url(), [](SettingsStore& st) {
        launchedBefore(st);
        st.setInt(keys::currentGold_, 500);
    });
    Engine& e = o->g().e();
    FreshMatches fresh(e, {});
    ASSERT_TRUE(o->registerAs("Replayed"));
    ASSERT_TRUE(o->tapWhenReady("openRoomsButton"));
    ASSERT_TRUE(o->until([&] { return o->logCount("Room Online Root 3 sayısı başarılı şekilde geldi.") >= 1; }, 10));
    ASSERT_TRUE(o->tap("room1Button"));
    // The match is launched in a scene of its own, from the seed that came with the match.
    ASSERT_TRUE(o->until([&] { return fresh.matchSeed() != 0; }, 30));
    ASSERT_TRUE(o->until([&] {
        MainScript* m = controller(*o);
        return m && m->_1player && (m->blueAttacking || m->redttacking);
    }, 5));
    o->g().m = controller(*o);
    EXPECT_EQ(o->store().getInt(keys::isMultiplayer_), 1);

    // In the frame the match ends, before the game's own request leaves: the same replay, the
    // score swapped.
    e.endOfFrame.insert(e.endOfFrame.begin(), [&] {
        if (!sentScore.empty()) return;
        auto r = nlohmann::json::parse(o->store().getString(keys::pendingOnlineResult_), nullptr, false);
        if (!r.is_object() || !r.contains("replay")) return;
        const int own = r["baskets"][0], theirs = r["baskets"][1];
        sentScore = std::to_string(own) + "," + std::to_string(theirs);
        SettingsStore& st = o->store();
        const std::string target = server.url() + std::string(wire::kGamePath) + std::string(wire::kReplayOperation) +
                                   "&user_ids=" + r["user_ids"][0].get<std::string>() + "," +
                                   r["user_ids"][1].get<std::string>() + "&baskets=" + std::to_string(theirs) + "," +
                                   std::to_string(own) + "&phone_id=" + st.getString(keys::phone_id) +
                                   "&hash=" + st.getString(keys::currentHash) +
                                   "&match_id=" + std::to_string(r["match_id"].get<int64_t>());
        sentReplay = r["replay"].get<std::string>();
        forged = post(target, std::string(wire::kReplayField), sentReplay);
    });
    // Nobody presses: the CPU stands in for the opponent and wins the match on its own.
    ASSERT_TRUE(o->until([&] { return o->m()->gameEndFlag; }, 600));
    ASSERT_TRUE(o->until([&] { return o->logCount("oyun basarili sekilde bitti") == 1; }, 60));
    EXPECT_TRUE(o->store().getString(keys::pendingOnlineResult_).empty());

    ASSERT_FALSE(sentScore.empty());
    EXPECT_EQ(forged["status"], 0) << forged.dump();
    EXPECT_EQ(forged["code"], "replay_mismatch") << forged.dump();

    // The replay the result went with is the match's own, from the issued seed.
    ReplayFile replay;
    std::string bytes, why;
    ASSERT_TRUE(wire::fromBase64Url(sentReplay, bytes));
    ASSERT_TRUE(decodeReplay(bytes, replay, why)) << why;
    EXPECT_EQ(replay.seed, fresh.matchSeed());
    EXPECT_EQ(replay.launch, "menu");

    // Counted once, from the true score, and counted as re-played.
    const bool won = sentScore[0] > sentScore[2];
    auto info = serverInfo(*o, server.url());
    EXPECT_EQ(info["win"], won ? 1 : 0) << sentScore;
    EXPECT_EQ(info["loss"], won ? 0 : 1) << sentScore;
    EXPECT_EQ(info["score"], won ? 1025 : 975);
    EXPECT_EQ(info["user_status"], 0);
    const int page = (info["position"].get<int>() + 9) / 10;
    SettingsStore& st = o->store();
    auto board = httpGet(server.url() + std::string(wire::kGamePath) + "getBoard&user_id=" + st.getString(keys::myUserID) +
                         "&page=" + std::to_string(page) + "&hash=" + st.getString(keys::currentHash));
    bool found = false;
    for (const auto& row : board["users"])
        if (row["is_me"] == 1) {
            found = true;
            EXPECT_EQ(row["verified"], 1);
        }
    EXPECT_TRUE(found) << board.dump();
    e.endOfFrame.erase(e.endOfFrame.begin());
}

}  // namespace
}  // namespace bp::testing
