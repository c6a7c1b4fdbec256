// Starts the real game server on a loopback port with a throwaway store (an SQLite file in a temp
// directory, or a fresh PostgreSQL database when BP_TEST_PG_URL is set) and talks to it over HTTP.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "server/game_server.h"
#include "server/http_server.h"
#include "server/log.h"
#include "server/rank_index.h"
#include "server/token.h"
#include "server/wire.h"

namespace bp::test {

using nlohmann::json;

// The token, worked out here on its own rather than with the server's helper.
inline std::string tokenFor(const std::string& identity) {
  std::string reversed(identity.rbegin(), identity.rend());
  std::string joined = server::md5Hex(identity) + server::md5Hex(reversed);
  return joined.substr(16, 32);
}

inline std::string pgUrl() {
  const char* url = std::getenv("BP_TEST_PG_URL");
  return url ? url : "";
}

// Makes an empty PostgreSQL database and returns its connection string.
inline std::string freshPgDatabase(std::string& nameOut) {
  std::string admin = pgUrl();
  std::mt19937_64 rng(std::random_device{}());
  nameOut = "bp_test_" + std::to_string(rng() % 1000000000000ULL);
  PGconn* c = PQconnectdb(admin.c_str());
  if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c));
  PQclear(PQexec(c, ("CREATE DATABASE " + nameOut + " ENCODING 'UTF8' TEMPLATE template0").c_str()));
  PQfinish(c);
  auto q = admin.find('?');
  std::string base = admin.substr(0, q);
  return base.substr(0, base.rfind('/') + 1) + nameOut + (q == std::string::npos ? "" : admin.substr(q));
}

inline void dropPgDatabase(const std::string& name) {
  PGconn* c = PQconnectdb(pgUrl().c_str());
  PQclear(PQexec(c, ("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str()));
  PQfinish(c);
}

// A throwaway store of one kind ("sqlite" or "postgresql"): an SQLite file in a temp folder of its
// own, or a fresh PostgreSQL database; gone with this.
class ScratchStore {
 public:
  explicit ScratchStore(const std::string& kind) {
    if (kind == "postgresql") {
      url_ = freshPgDatabase(pgName_);
    } else {
      dir_ = std::filesystem::temp_directory_path() /
             ("bp_server_test_" + std::to_string(std::random_device{}()) + std::to_string(::getpid()));
      std::filesystem::create_directories(dir_);
      url_ = (dir_ / "game.db").string();
    }
  }
  ~ScratchStore() {
    if (!pgName_.empty()) dropPgDatabase(pgName_);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  ScratchStore(const ScratchStore&) = delete;
  ScratchStore& operator=(const ScratchStore&) = delete;
  const std::string& url() const { return url_; }

 private:
  std::filesystem::path dir_;
  std::string url_, pgName_;
};

// A request parameter's value, percent-encoded.
inline std::string encode(const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

struct Player {
  std::int64_t id = 0;
  std::string phone, nick;
  std::string identity() const { return std::to_string(id) + "_" + phone; }
  std::string hash() const { return tokenFor(identity()); }
};

class RunningServer {
 public:
  RunningServer(server::ServerConfig config, std::int64_t seed = 0) : server_(config) {
    port_ = server_.start(seed);
    thread_ = std::thread([this] { server_.run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_read_timeout(10, 0);
  }
  ~RunningServer() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }
  httplib::Client& client() { return *client_; }
  server::GameServer& server() { return server_; }

 private:
  server::GameServer server_;
  int port_ = 0;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
};

// Parameter: "sqlite" or "postgresql".
class ServerTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql" && pgUrl().empty()) GTEST_SKIP() << "BP_TEST_PG_URL is not set";
    server::setLogQuiet(true);
  }
  void TearDown() override {
    running_.reset();
    store_.reset();
  }

  server::ServerConfig baseConfig() {
    server::ServerConfig c;
    c.port = 0;
    c.threads = 8;
    // Matches here take no time at all, so the rule that reads a result sent right after a match
    // began as a late resend of the previous one is off unless a test turns it on.
    c.shortestMatchSeconds = 0;
    if (!store_) store_.emplace(GetParam());
    c.db.url = store_->url();
    return c;
  }
  // The next baseConfig() names a new, empty store (no server may still be using this one).
  void freshStore() { store_.reset(); }

  void startServer(std::int64_t seed = 0) { startServer(baseConfig(), seed); }
  void startServer(server::ServerConfig c, std::int64_t seed = 0) {
    running_.reset();
    running_ = std::make_unique<RunningServer>(c, seed);
  }
  void stopServer() { running_.reset(); }

  httplib::Result rawGet(const std::string& target) { return running_->client().Get(target.c_str()); }

  json get(const std::string& target) {
    auto res = rawGet(target);
    if (!res) ADD_FAILURE() << "no reply for " << target;
    if (!res) return json();
    return json::parse(res->body, nullptr, false);
  }

  // A game request: operation and the params joined by '&', with the raw (already encoded) values.
  json game(const std::string& opAndParams) { return get(std::string(wire::kGamePath) + opAndParams); }

  // Opens the game with a new device, registers `nick` and opens again as the registered player.
  Player registerPlayer(const std::string& nick, std::string phone = "") {
    Player p;
    p.phone = phone.empty() ? std::to_string(100000 + (nextPhone_++ % 899999)) : phone;
    p.nick = nick;
    auto open = game("openGame&phone_id=" + p.phone + "&hash=" + tokenFor(p.phone));
    EXPECT_EQ(open["status"], 1) << open.dump();
    auto reg = game("saveName&username=" + encode(nick) + "&hash=" + tokenFor(p.phone));
    EXPECT_EQ(reg["status"], 1) << reg.dump();
    p.id = reg.value("user_id", std::int64_t{0});
    auto again = game("openGame&phone_id=" + p.identity() + "&hash=" + p.hash());
    EXPECT_EQ(again["status"], 1) << again.dump();
    return p;
  }

  json myInfo(const Player& p) {
    return game("getMyInfo&user_id=" + std::to_string(p.id) + "&phone_id=" + p.phone + "&hash=" + p.hash());
  }
  json board(const Player& p, std::int64_t page) {
    return game("getBoard&user_id=" + std::to_string(p.id) + "&page=" + std::to_string(page) + "&hash=" + p.hash());
  }
  json startGame(const Player& p, std::int64_t other) {
    return game("startGame&user_id=" + std::to_string(p.id) + "&other_user=" + std::to_string(other) +
                "&phone_id=" + p.phone + "&hash=" + p.hash());
  }
  json result(const Player& p, std::int64_t other, int own, int theirs) {
    return game("gameData&user_ids=" + std::to_string(p.id) + "," + std::to_string(other) + "&baskets=" +
                std::to_string(own) + "," + std::to_string(theirs) + "&phone_id=" + p.phone + "&hash=" + p.hash());
  }

  std::unique_ptr<RunningServer> running_;
  std::optional<ScratchStore> store_;
  int nextPhone_ = 123456;
};

#define BP_STORES ::testing::Values(std::string("sqlite"), std::string("postgresql"))

}  // namespace bp::test
