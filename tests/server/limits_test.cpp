// Limits per client address: guessing a player's device number from one address is cut off after
// a few wrong tokens (and the log says so), a flood from one address is cut off, others go on.
#include "raw_http.h"
#include "server_fixture.h"

#include <mutex>

namespace bp::test {

class Limits : public ServerTest {
 protected:
  void TearDown() override {
    server::setLogSink({});
    ServerTest::TearDown();
  }

  json gameFrom(const std::string& from, const std::string& opAndParams) {
    RawConnection c(running_->port(), from);
    if (!c.send(RawConnection::get(std::string(wire::kGamePath) + opAndParams))) return json();
    auto r = c.read();
    return r ? json::parse(r->body, nullptr, false) : json();
  }

  std::mutex logMutex_;
  std::vector<std::string> log_;
  void captureLog() {
    server::setLogSink([this](std::string_view line) {
      std::lock_guard lock(logMutex_);
      log_.emplace_back(line);
    });
  }
  std::string logText() {
    std::lock_guard lock(logMutex_);
    std::string all;
    for (const auto& l : log_) all += l + "\n";
    return all;
  }
};

TEST_P(Limits, GuessingADeviceNumberFromOneAddressIsCutOff) {
  auto config = baseConfig();
  config.guessBurst = 20;
  config.guessRatePerSecond = 0.05;
  startServer(config, 3);
  captureLog();
  Player victim = registerPlayer("Victim", "424242");
  const std::string id = std::to_string(victim.id);
  // Each guess carries the right token for the identity it claims, as anyone can work out.
  auto guess = [&](int device, const std::string& from) {
    std::string identity = id + "_" + std::to_string(device);
    return gameFrom(from, "openGame&phone_id=" + identity + "&hash=" + tokenFor(identity));
  };
  int refusedTokens = 0, limited = 0;
  for (int device = 100000; device < 100040; ++device) {
    auto reply = guess(device, "127.0.0.2");
    std::string code = reply.value("code", "");
    refusedTokens += code == "bad_token";
    limited += code == "rate_limited";
  }
  EXPECT_EQ(refusedTokens, 20);
  EXPECT_EQ(limited, 20);
  // Found or not, the address learns nothing more: the right number is refused as well, and so
  // is the same guess through any other operation that checks a token.
  EXPECT_EQ(guess(424242, "127.0.0.2").value("code", ""), "rate_limited");
  EXPECT_EQ(gameFrom("127.0.0.2", "getMyInfo&user_id=" + id + "&phone_id=424242&hash=" + victim.hash()).value("code", ""),
            "rate_limited");
  // The victim, elsewhere, is untouched.
  EXPECT_EQ(guess(424242, "127.0.0.1")["status"], 1);
  EXPECT_EQ(myInfo(victim)["status"], 1);
  // The log names the address and keeps the guesses to itself.
  std::string text = logText();
  EXPECT_NE(text.find("address 127.0.0.2 had 20 tokens refused"), std::string::npos) << text;
  EXPECT_EQ(text.find("100001"), std::string::npos);

  // At this rate, all 900,000 device numbers take far longer than a day from one address.
  const double seconds = (900000 - config.guessBurst) / config.guessRatePerSecond;
  EXPECT_GT(seconds, 86400.0);
}

TEST_P(Limits, EveryGameOperationIsLimitedPerAddress) {
  auto config = baseConfig();
  config.addressRatePerSecond = 0.5;
  config.addressRateBurst = 6;
  startServer(config, 3);
  Player me = registerPlayer("Busy");  // three requests from 127.0.0.1
  const std::string id = std::to_string(me.id), auth = "&phone_id=" + me.phone + "&hash=" + me.hash();
  const std::string ops[] = {
      "getMyInfo&user_id=" + id + auth,
      "getBoard&user_id=" + id + "&page=1&hash=" + me.hash(),
      "getSeasonInfo&user_id=" + id + auth,
      "getUsers2&user_id=" + id + "&score_limit=200&hash=" + me.hash(),
      "getOnlineCount&room_id=1" + auth,
      "startGame&user_id=" + id + "&other_user=1" + auth,
      "gameData&user_ids=" + id + ",1&baskets=1,0" + auth,
      "penalty&user_id=" + id + auth,
      "openGame&phone_id=" + me.identity() + "&hash=" + me.hash(),
      "saveName&username=Other&hash=" + tokenFor("777777"),
      "noSuchThing&hash=" + me.hash(),
  };
  for (const auto& op : ops) {
    // A fresh address each time: six go through, the seventh is refused whatever it asks.
    static int next = 10;
    const std::string from = "127.0.0." + std::to_string(next++);
    for (int i = 0; i < 6; ++i) EXPECT_NE(gameFrom(from, op).value("code", ""), "rate_limited") << op;
    EXPECT_EQ(gameFrom(from, op).value("code", ""), "rate_limited") << op;
  }
  // The health check is not a game request and is never limited.
  RawConnection c(running_->port(), "127.0.0.10");
  ASSERT_TRUE(c.send(RawConnection::get("/health")));
  auto health = c.read();
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, Limits, BP_STORES);

}  // namespace bp::test
