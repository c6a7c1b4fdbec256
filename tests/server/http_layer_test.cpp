// The HTTP layer under clients that misbehave: slow senders, idle keep-alive connections and junk
// do not keep anyone else waiting; pipelined requests are all served, in order; connections per
// address are capped; a Range header changes nothing.
#include "raw_http.h"
#include "server_fixture.h"

namespace bp::test {

namespace {

double millisSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

class HttpLayer : public ServerTest {};

TEST_P(HttpLayer, SlowIdleAndJunkClientsLeaveHealthAnsweringAtOnce) {
  auto config = baseConfig();
  config.requestTimeoutSeconds = 2;
  config.threads = 4;
  startServer(config, 5);
  Player me = registerPlayer("Patient");
  const int port = running_->port();

  // 64 clients that began a request and trickle the rest of it: one byte now and then.
  std::vector<RawConnection> slow;
  for (int i = 0; i < 64; ++i) {
    slow.emplace_back(port, "127.0.0.2");
    ASSERT_TRUE(slow.back().send("GET /health HTTP/1.1\r\nHo"));
  }
  // 64 keep-alive clients that asked once and now sit idle.
  std::vector<RawConnection> idle;
  for (int i = 0; i < 64; ++i) {
    idle.emplace_back(port, "127.0.0.3");
    ASSERT_TRUE(idle.back().send(RawConnection::get("/health")));
    ASSERT_TRUE(idle.back().read());
  }
  // And a TLS hello sent to the plain-text port.
  RawConnection tls(port, "127.0.0.4");
  ASSERT_TRUE(tls.send(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + std::string(300, 'x')));
  for (auto& s : slow) ASSERT_TRUE(s.send("s"));

  for (int i = 0; i < 5; ++i) {
    auto t = std::chrono::steady_clock::now();
    auto health = rawGet("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_LT(millisSince(t), 500) << "health took too long while slow clients were held";
    EXPECT_EQ(myInfo(me)["status"], 1);
  }

  // The junk gets a refusal and the door at once; the slow ones run out of time.
  auto refused = tls.read(1000);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
  EXPECT_TRUE(tls.closedWithin(1000));
  auto t = std::chrono::steady_clock::now();
  for (auto& s : slow) EXPECT_TRUE(s.closedWithin(4000));
  EXPECT_LT(millisSince(t), 4000);
  EXPECT_GE(running_->server().http().counts().timedOut, 64u);
  // The idle ones are still there, within their idle time, and still served.
  for (auto& c : idle) {
    ASSERT_TRUE(c.send(RawConnection::get("/health")));
    auto again = c.read();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
  }
}

// A connection's idle time counts from its last reply, however often it was reset before: kept
// busy past its idle time it stays open, and once quiet it closes one idle time after that reply.
TEST_P(HttpLayer, AnIdleConnectionClosesOneIdleTimeAfterItsLastReply) {
  auto config = baseConfig();
  config.idleTimeoutSeconds = 1;
  config.requestTimeoutSeconds = 3;
  startServer(config, 2);
  RawConnection c(running_->port());
  auto last = std::chrono::steady_clock::now();
  for (int i = 0; i < 8; ++i) {  // busy for about twice the idle time
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_TRUE(c.send(RawConnection::get("/health")));
    auto reply = c.read();
    ASSERT_TRUE(reply) << "closed while in use, after request " << i;
    EXPECT_EQ(reply->status, 200);
    last = std::chrono::steady_clock::now();
  }
  EXPECT_TRUE(c.closedWithin(2500));
  const double quiet = millisSince(last);
  EXPECT_GE(quiet, 900);
  EXPECT_LT(quiet, 2500);
}

TEST_P(HttpLayer, PipelinedRequestsAreAllServedInOrder) {
  startServer(5);
  Player me = registerPlayer("Piper");
  const std::string g(wire::kGamePath), id = std::to_string(me.id), auth = "&phone_id=" + me.phone + "&hash=" + me.hash();
  // One write: a match started, its result, the profile that shows it, and a few health checks.
  std::vector<std::string> targets = {
      g + "startGame&user_id=" + id + "&other_user=2" + auth,
      g + "gameData&user_ids=" + id + ",2&baskets=3,1" + auth,
      g + "getMyInfo&user_id=" + id + auth,
      "/health",
      g + "gameData&user_ids=" + id + ",2&baskets=3,1" + auth,  // the resend, acknowledged only
      g + "getMyInfo&user_id=" + id + auth,
  };
  for (int i = 0; i < 20; ++i) targets.push_back("/health");
  std::string batch;
  for (const auto& target : targets) batch += RawConnection::get(target);
  batch += RawConnection::get("/health", "Connection: close\r\n");

  RawConnection c(running_->port());
  ASSERT_TRUE(c.send(batch));
  std::vector<json> replies;
  for (std::size_t i = 0; i <= targets.size(); ++i) {
    auto r = c.read();
    ASSERT_TRUE(r) << "reply " << i << " missing";
    EXPECT_EQ(r->status, 200);
    replies.push_back(json::parse(r->body));
    EXPECT_EQ(r->closes(), i == targets.size());
  }
  EXPECT_TRUE(c.closedWithin(1000));
  EXPECT_EQ(replies[0]["status"], 1);
  EXPECT_EQ(replies[1]["counted"], 1);
  EXPECT_EQ(replies[2]["win"], 1);
  EXPECT_EQ(replies[2]["score"], 1025);
  EXPECT_EQ(replies[3]["players"], 6);
  EXPECT_EQ(replies[4]["counted"], 0);
  EXPECT_EQ(replies[5]["win"], 1);
  for (std::size_t i = 6; i < replies.size(); ++i) EXPECT_EQ(replies[i]["store"], GetParam()) << i;
}

TEST_P(HttpLayer, ConnectionsPerAddressAreCapped) {
  auto config = baseConfig();
  config.maxConnectionsPerAddress = 4;
  startServer(config);
  auto served = [&](RawConnection& c) {
    if (!c.send(RawConnection::get("/health"))) return false;
    auto r = c.read(2000);
    return r && r->status == 200;
  };
  std::vector<RawConnection> four;
  for (int i = 0; i < 4; ++i) {
    four.emplace_back(running_->port(), "127.0.0.2");
    ASSERT_TRUE(served(four.back()));
  }
  RawConnection fifth(running_->port(), "127.0.0.2");
  EXPECT_FALSE(served(fifth));
  RawConnection elsewhere(running_->port(), "127.0.0.3");
  EXPECT_TRUE(served(elsewhere));
  four.pop_back();  // one leaves, and its place is free again
  bool admitted = false;
  for (int i = 0; i < 50 && !admitted; ++i) {
    RawConnection again(running_->port(), "127.0.0.2");
    admitted = served(again);
    if (!admitted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(admitted);
  EXPECT_GE(running_->server().http().counts().refused, 1u);
}

TEST_P(HttpLayer, RangeIsIgnoredAndOversizedHeadersAreRefused) {
  startServer(5);
  Player me = registerPlayer("Ranger");
  const std::string target = std::string(wire::kGamePath) + "getMyInfo&user_id=" + std::to_string(me.id) +
                             "&phone_id=" + me.phone + "&hash=" + me.hash();
  RawConnection c(running_->port());
  ASSERT_TRUE(c.send(RawConnection::get(target)));
  auto plain = c.read();
  ASSERT_TRUE(plain);
  for (const char* range : {"bytes=0-1", "bytes=5-", "bytes=-3", "bytes=999999-"}) {
    ASSERT_TRUE(c.send(RawConnection::get(target, std::string("Range: ") + range + "\r\n")));
    auto r = c.read();
    ASSERT_TRUE(r) << range;
    EXPECT_EQ(r->status, 200) << range;
    EXPECT_EQ(r->body, plain->body) << range;
  }
  EXPECT_EQ(plain->head.find("Content-Type: application/json; charset=utf-8") != std::string::npos, true);

  RawConnection big(running_->port());
  ASSERT_TRUE(big.send(RawConnection::get("/health", "X-Pad: " + std::string(20000, 'a') + "\r\n")));
  auto tooBig = big.read();
  ASSERT_TRUE(tooBig);
  EXPECT_EQ(tooBig->status, 431);
  EXPECT_EQ(json::parse(tooBig->body)["code"], "too_large");
  EXPECT_TRUE(big.closedWithin(2000));

  // A form body announced with Expect: 100-continue is asked for, then read.
  RawConnection form(running_->port());
  std::string body = "team=TR&score=1-0&sess_id=" + std::string(32, '0');
  ASSERT_TRUE(form.send("POST /import.php?send_score HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                        "Expect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"));
  auto cont = form.read(2000);
  ASSERT_TRUE(cont);
  EXPECT_EQ(cont->status, 100);
  ASSERT_TRUE(form.send(body));
  auto answer = form.read(2000);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 400);  // no such league session, but the body was read and judged
}

// Clients read these heads as earlier servers wrote them: the status line in the request's own
// version, a Connection line only where that version's default is not what happens, and the
// length; a keep-alive connection then answers its next request.
TEST_P(HttpLayer, ReplyHeadsFollowTheRequestsVersionAndConnection) {
  startServer(1);
  const std::string json = "Content-Type: application/json; charset=utf-8\r\n";
  struct Case {
    const char* request;
    std::string head;
    bool staysOpen;
  } cases[] = {
      {"GET /health HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK\r\n" + json, true},
      {"GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 200 OK\r\n" + json + "Connection: close\r\n", false},
      {"GET /health HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK\r\n" + json, false},
      {"GET /health HTTP/1.0\r\nConnection: keep-alive\r\n\r\n",
       "HTTP/1.0 200 OK\r\n" + json + "Connection: keep-alive\r\n", true},
      {"GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found\r\n" + json, true},
      {"POST /games/Brawl_Pitch_2K/import/getBoard HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 405 Method Not Allowed\r\n" + json, true},
  };
  for (const Case& c : cases) {
    RawConnection conn(running_->port());
    ASSERT_TRUE(conn.send(c.request)) << c.request;
    auto r = conn.read();
    ASSERT_TRUE(r) << c.request;
    EXPECT_EQ(r->head, c.head + "Content-Length: " + std::to_string(r->body.size()) + "\r\n") << c.request;
    EXPECT_EQ(json::parse(r->body).contains("status"), true) << c.request;
    if (c.staysOpen) {
      ASSERT_TRUE(conn.send(c.request));
      auto again = conn.read();
      ASSERT_TRUE(again) << c.request;
      EXPECT_EQ(again->body, r->body) << c.request;
    } else {
      EXPECT_TRUE(conn.closedWithin(2000)) << c.request;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, HttpLayer, BP_STORES);

}  // namespace bp::test
