// Refusals: wrong tokens, malformed or unexpected input, oversized requests, floods. Each gets
// status 0 with a code and changes nothing.
#include "server_fixture.h"

namespace bp::test {

class Trust : public ServerTest {};

// Sends a table of requests, each with something wrong in it, between a known starting state and a
// final look at that state, so a refusal that still wrote something would show up.
TEST_P(Trust, BadRequestsAreRefusedAndChangeNothing) {
  startServer(3);
  Player me = registerPlayer("Honest");
  Player other = registerPlayer("Other");
  // With this match open, a 3,0 result for the pair would count if its token were accepted, so
  // those rows can really move the scores. ASSERT stops here because the final user_status check
  // depends on it.
  ASSERT_EQ(startGame(me, other.id)["status"], 1);
  // `wrong` is the genuine token of another registered player, not random text, so only tying the
  // token to the sender's own identity gets it refused.
  const std::string id = std::to_string(me.id), good = me.hash(), wrong = other.hash();
  const std::string phone = "&phone_id=" + me.phone;

  struct Case {
    std::string request, code;
  };
  // The fixture hands out phones 100000 + 123456 = 223456 and then 223457, so 654321, 123456 and
  // 999000 belong to neither player. Some codes also pin the order of checks: `good` sent with
  // user_id=999999 must give unknown_user, and with the five-digit phone 12345 bad_parameter, not
  // bad_token.
  const Case cases[] = {
      // a token that belongs to someone else, or to no one
      {"getMyInfo&user_id=" + id + phone + "&hash=" + wrong, "bad_token"},
      {"getBoard&user_id=" + id + "&page=1&hash=" + wrong, "bad_token"},
      {"gameData&user_ids=" + id + "," + std::to_string(other.id) + "&baskets=3,0" + phone + "&hash=" + wrong, "bad_token"},
      {"penalty&user_id=" + id + phone + "&hash=" + wrong, "bad_token"},
      {"startGame&user_id=" + id + "&other_user=1" + phone + "&hash=" + wrong, "bad_token"},
      {"getOnlineCount&room_id=1" + phone + "&hash=" + wrong, "bad_token"},
      {"getUsers2&user_id=" + id + "&score_limit=200&hash=" + wrong, "bad_token"},
      {"getMyInfo&user_id=" + id + "&phone_id=" + other.phone + "&hash=" + good, "bad_token"},  // not my device
      {"openGame&phone_id=654321&hash=" + tokenFor("123456"), "bad_token"},
      {"openGame&phone_id=" + me.identity() + "&hash=" + tokenFor(me.phone), "bad_token"},
      {"saveName&username=Newbie&hash=" + tokenFor("999000"), "bad_token"},  // a device never opened
      {"getMyInfo&user_id=1&phone_id=" + me.phone + "&hash=" + tokenFor("1_" + me.phone), "bad_token"},  // demo player
      {"getMyInfo&user_id=" + id + phone + "&hash=" + std::string(32, 'X'), "bad_token"},
      // malformed or missing pieces
      {"getMyInfo&user_id=" + id + phone, "missing_parameter"},
      {"getMyInfo&user_id=" + id + phone + "&hash=" + good + "&admin=1", "unexpected_parameter"},
      {"getMyInfo&user_id=" + id + phone + "&hash=" + good + "&hash=" + good, "bad_request"},
      {"getMyInfo&user_id=-" + id + phone + "&hash=" + good, "bad_parameter"},
      {"getMyInfo&user_id=" + id + "&phone_id=12345&hash=" + good, "bad_parameter"},
      {"getBoard&user_id=" + id + "&page=0&hash=" + good, "bad_parameter"},
      {"getBoard&user_id=" + id + "&page=1e3&hash=" + good, "bad_parameter"},
      {"gameData&user_ids=" + id + "&baskets=3,0" + phone + "&hash=" + good, "bad_parameter"},
      {"gameData&user_ids=" + id + "," + std::to_string(other.id) + "&baskets=3;0" + phone + "&hash=" + good, "bad_parameter"},
      {"gameData&user_ids=" + id + "," + id + "&baskets=3,0" + phone + "&hash=" + good, "bad_parameter"},
      {"startGame&user_id=" + id + "&other_user=" + id + phone + "&hash=" + good, "bad_parameter"},
      {"startGame&user_id=" + id + "&other_user=999999" + phone + "&hash=" + good, "unknown_opponent"},
      {"getMyInfo&user_id=999999" + phone + "&hash=" + good, "unknown_user"},
      {"getMyInfo&user_id=" + id + phone + "&hash=%zz", "bad_request"},
      {"dropTables&user_id=" + id + phone + "&hash=" + good, "unknown_operation"},
      {"getMyInfo?user_id=" + id + phone + "&hash=" + good, "unknown_operation"},
      // a result for a match never started
      {"gameData&user_ids=" + id + ",1&baskets=3,0" + phone + "&hash=" + good, "no_open_match"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the request text
  // tells which row it was.
  for (const auto& c : cases) {
    auto reply = game(c.request);
    EXPECT_EQ(reply["status"], 0) << c.request;
    EXPECT_EQ(reply.value("code", ""), c.code) << c.request;
  }
  // Still exactly as before: the open match is there, the scores untouched.
  auto info = myInfo(me);
  // These reads use the same good token as the refused rows, which shows the token itself was
  // valid.
  EXPECT_EQ(info["user_status"], 1);
  EXPECT_EQ(info["score"], 1000);
  EXPECT_EQ(myInfo(other)["score"], 1000);
}

TEST_P(Trust, OversizedRequestsAreRefused) {
  startServer();
  Player me = registerPlayer("Big");
  // The token is right, so size is what gets this refused. `pad` is also an unknown parameter, yet
  // the answer must be too_large, not unexpected_parameter.
  auto res = rawGet(std::string(wire::kGamePath) + "getMyInfo&user_id=" + std::to_string(me.id) + "&phone_id=" +
                    me.phone + "&hash=" + me.hash() + "&pad=" + std::string(2000, 'a'));
  // An empty result must stop the test here, since the next lines dereference it.
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 414);
  EXPECT_EQ(json::parse(res->body)["code"], "too_large");
  auto post = running_->client().Post("/import.php?send_score", std::string(100000, 'a'), "application/x-www-form-urlencoded");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 413);
  EXPECT_EQ(json::parse(post->body)["status"], 0);
  EXPECT_EQ(myInfo(me)["status"], 1);  // the server is still fine
}

TEST_P(Trust, OneIdentityCannotFlood) {
  auto config = baseConfig();
  config.ratePerSecond = 0.5;
  config.rateBurst = 10;
  startServer(config);
  Player me = registerPlayer("Flooder");
  Player calm = registerPlayer("Calm");
  int refused = 0;
  for (int i = 0; i < 20; ++i)
    if (myInfo(me).value("code", "") == "rate_limited") ++refused;
  // A burst of 10 leaves 10 of the 20 calls refused. At 0.5 per second a further call is allowed
  // every two seconds, so a bound of 8 tolerates about four seconds of slow running.
  EXPECT_GE(refused, 8);
  EXPECT_EQ(myInfo(calm)["status"], 1);  // others are not held back
}

TEST_P(Trust, OtherTokenWindowsAreRefusedAndTheWindowIsASetting) {
  // The client and the server must agree on the window; a server set to another one refuses the default.
  auto config = baseConfig();
  // tokenFor takes 32 characters from position 16 of the 64 joined hex digits, so its tokens no
  // longer match here, and registerPlayer, which relies on it, can't be used in this test.
  config.tokenOffset = 0;
  startServer(config);
  auto reply = game("openGame&phone_id=123456&hash=" + tokenFor("123456"));
  EXPECT_EQ(reply["code"], "bad_token");
  // The second half hashes the identity reversed, 123456 becoming 654321. From offset 0 the window
  // is exactly the first digest.
  std::string joined = server::md5Hex("123456") + server::md5Hex("654321");
  // The same device is now let in, so the earlier refusal came from the window alone.
  EXPECT_EQ(game("openGame&phone_id=123456&hash=" + joined.substr(0, 32))["status"], 1);
}

// Runs each test once per store; the fixture's SetUp skips the PostgreSQL round when
// BP_TEST_PG_URL is unset.
INSTANTIATE_TEST_SUITE_P(Stores, Trust, BP_STORES);

}  // namespace bp::test
