// The request log never shows a token or a device number (the token follows from it), however the
// parameter name is spelt.
#include "server_fixture.h"

#include <mutex>

#include "server/request_target.h"

namespace bp::test {

TEST(MaskSecrets, HidesTokensAndDeviceNumbersUnderAnySpelling) {
  struct Case {
    std::string target, shown;
  };
  const Case cases[] = {
      {"/g/getMyInfo&user_id=7&phone_id=123456&hash=abc", "/g/getMyInfo&user_id=7&phone_id=***&hash=***"},
      {"/g/getMyInfo&user_id=7&%68ash=abc&%70hone_id=1", "/g/getMyInfo&user_id=7&%68ash=***&%70hone_id=***"},
      {"/g/op&HASH=abc&Phone_ID=1&x%5Fhash=2", "/g/op&HASH=***&Phone_ID=***&x%5Fhash=***"},
      {"/g/op&%zzhash=abc&user_id=3", "/g/op&***&user_id=3"},  // a name that cannot be decoded
      {"/g/op&hash", "/g/op&***"},
      {"/g/op&hash=ab?=c&page=2", "/g/op&hash=***&page=2"},
      {"/export.php?start_match&sess_id=f00&team=TR", "/export.php?start_match&sess_id=***&team=TR"},
      {"/health", "/health"},
  };
  for (const auto& c : cases) EXPECT_EQ(server::maskSecrets(c.target), c.shown) << c.target;
}

class RequestLog : public ServerTest {
 protected:
  void TearDown() override {
    server::setLogSink({});
    ServerTest::TearDown();
  }
};

TEST_P(RequestLog, EncodedNamesAreMaskedToo) {
  auto config = baseConfig();
  config.logRequests = true;
  startServer(config, 3);
  Player me = registerPlayer("Quiet");
  std::mutex m;
  std::string log;
  server::setLogSink([&](std::string_view line) {
    std::lock_guard lock(m);
    log.append(line).append("\n");
  });
  const std::string id = std::to_string(me.id);
  // %68ash is hash and %70hone_id is phone_id to the server: accepted, and masked in the log.
  auto reply = game("getMyInfo&user_id=" + id + "&%70hone_id=" + me.phone + "&%68ash=" + me.hash());
  EXPECT_EQ(reply["status"], 1);
  game("getMyInfo&user_id=" + id + "&phone_id=" + me.phone + "&HASH=" + me.hash());  // refused, still masked
  game("openGame&phone_id=" + me.identity() + "&hash=" + me.hash());
  game("getMyInfo&user_id=" + id + "&phone_id=" + me.phone + "&hash=%zz" + me.hash());  // undecodable
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::lock_guard lock(m);
  EXPECT_NE(log.find("getMyInfo&user_id=" + id + "&%70hone_id=***&%68ash=***"), std::string::npos) << log;
  EXPECT_EQ(log.find(me.hash()), std::string::npos) << log;
  EXPECT_EQ(log.find(me.phone), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Stores, RequestLog, BP_STORES);

}  // namespace bp::test
