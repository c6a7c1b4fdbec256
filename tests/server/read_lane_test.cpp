// Reads are answered by the threads that carry the connections, not queued behind the workers: with
// every worker stuck in a write that waits for a locked store, one network thread still serves a
// board page on each of 64 keep-alive connections, and the writes land once the store is free.
#include <sqlite3.h>

#include "raw_http.h"
#include "server_fixture.h"

namespace bp::test {

namespace {

// Holds the store's write lock from outside the server (another process would do the same), so
// the server's writes wait while its reads do not.
class StoreLock {
 public:
  StoreLock(const std::string& store, const std::string& url) {
    if (store == "postgresql") {
      pg_ = PQconnectdb(url.c_str());
      EXPECT_EQ(PQstatus(pg_), CONNECTION_OK) << PQerrorMessage(pg_);
      // The device table is what opening the game writes; reads of players take no part of it.
      ok_ = run("BEGIN") && run("LOCK TABLE devices IN EXCLUSIVE MODE");
    } else {
      EXPECT_EQ(sqlite3_open(url.c_str(), &lite_), SQLITE_OK);
      ok_ = sqlite3_exec(lite_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
  }
  ~StoreLock() { release(); }
  bool held() const { return ok_; }
  void release() {
    if (pg_) {
      run("ROLLBACK");
      PQfinish(pg_);
      pg_ = nullptr;
    }
    if (lite_) {
      sqlite3_exec(lite_, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(lite_);
      lite_ = nullptr;
    }
  }

 private:
  bool run(const char* sql) {
    PGresult* r = PQexec(pg_, sql);
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
  }
  PGconn* pg_ = nullptr;
  sqlite3* lite_ = nullptr;
  bool ok_ = false;
};

}  // namespace

class ReadLane : public ServerTest {};

TEST_P(ReadLane, ReadsAreServedWhileEveryWorkerWaitsForALockedStore) {
  auto config = baseConfig();
  config.threads = 2;
  config.networkThreads = 1;
  config.maxConnectionsPerAddress = 200;
  config.ratePerSecond = 0;  // one player asks for many pages at once here
  startServer(config, 30);
  Player me = registerPlayer("Reader");
  const int port = running_->port();
  const std::string g(wire::kGamePath);

  StoreLock lock(GetParam(), config.db.url);
  ASSERT_TRUE(lock.held());
  // Three new devices open the game: two writes hold both workers, the third waits for one.
  std::vector<RawConnection> writers;
  for (int i = 0; i < 3; ++i) {
    const std::string phone = std::to_string(200001 + i);
    writers.emplace_back(port);
    ASSERT_TRUE(writers.back().send(RawConnection::get(g + "openGame&phone_id=" + phone + "&hash=" + tokenFor(phone))));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // for the writes to reach the workers

  std::vector<RawConnection> readers;
  for (int i = 0; i < 64; ++i) readers.emplace_back(port);
  const std::string page = g + "getBoard&user_id=" + std::to_string(me.id) + "&page=2&hash=" + me.hash();
  for (int round = 0; round < 2; ++round) {  // the second round on the same kept-alive connections
    for (auto& r : readers) ASSERT_TRUE(r.send(RawConnection::get(page)));
    for (auto& r : readers) {
      auto reply = r.read();
      ASSERT_TRUE(reply) << "a read waited behind the writes";
      auto body = json::parse(reply->body);
      EXPECT_EQ(body["status"], 1) << reply->body;
      EXPECT_EQ(body["users"].size(), 10u);
    }
  }
  EXPECT_EQ(myInfo(me)["status"], 1);
  // The writes really were held all this time ...
  for (auto& w : writers) EXPECT_FALSE(w.read(50)) << "the store was not locked";

  // ... and each lands once the store is free, none lost.
  lock.release();
  for (auto& w : writers) {
    auto reply = w.read(15000);
    ASSERT_TRUE(reply);
    EXPECT_EQ(json::parse(reply->body)["status"], 1) << reply->body;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, ReadLane, BP_STORES);

}  // namespace bp::test
