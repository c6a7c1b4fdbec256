// The reference server run inside the game's own process, so online play works on a machine with
// no network and no set-up: a loopback port of its own, its store in the game's data folder,
// seeded with demo players the first time. A service with threads of its own, like the audio
// device; the game only ever talks to it over HTTP, as it would to a remote server.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace bp::server {

class GameServer;

struct EmbeddedServerOptions {
  std::filesystem::path database;   // an SQLite file, made when missing
  std::int64_t seedPlayers = 200;   // demo players added to a store that has no players yet
  int threads = 4;
  int port = 0;  // 0: a free one
  // The game program that plays a result's replay again before it counts (the game's own
  // executable); empty: results are taken as they come.
  std::string replayGame;
  std::uint64_t matchSeedStream = 0;  // nonzero: the issued match seeds follow from it (headless runs)
};

class EmbeddedServer {
 public:
  // Starts serving on 127.0.0.1 at a free port; null with the reason in `error` when it cannot.
  static std::unique_ptr<EmbeddedServer> start(const EmbeddedServerOptions& options, std::string* error = nullptr);
  ~EmbeddedServer();  // stops accepting, lets requests in progress finish, closes the store
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  int port() const { return port_; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  EmbeddedServer() = default;
  std::unique_ptr<GameServer> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace bp::server
