// The whole reference server: store, rank index, game and league endpoints behind one HTTP listener.
// start() binds and prepares; run() serves until stop(), which may come from any thread.
#pragma once

#include <memory>

#include "server/config.h"

namespace bp::server {

class HttpServer;
struct HttpRequest;
struct HttpReply;

class DbPool;
class RankIndex;
class RankFeed;
class GameService;
class LeagueService;

class GameServer {
 public:
  explicit GameServer(ServerConfig config);
  ~GameServer();

  // Opens the store (creating tables, seeding demo players on a fresh one) and binds the port;
  // returns the bound port.
  int start(std::int64_t seedPlayers = 0);
  void run();
  // Stops accepting; requests in progress finish and their writes are committed.
  void stop();

  const ServerConfig& config() const { return config_; }
  int port() const { return config_.port; }
  RankIndex& ranks() { return *ranks_; }
  HttpServer& http() { return *http_; }

 private:
  void loadRanks();
  HttpReply serve(const HttpRequest& req);

  ServerConfig config_;
  std::unique_ptr<DbPool> pool_;
  std::unique_ptr<RankIndex> ranks_;
  std::unique_ptr<RankFeed> feed_;
  std::unique_ptr<GameService> game_;
  std::unique_ptr<LeagueService> league_;
  std::unique_ptr<HttpServer> http_;
};

}  // namespace bp::server
