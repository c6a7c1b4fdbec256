#include "server/embedded_server.h"

#include "server/game_server.h"
#include "server/log.h"

#include <exception>

namespace bp::server {

std::unique_ptr<EmbeddedServer> EmbeddedServer::start(const EmbeddedServerOptions& options, std::string* error) {
  ServerConfig config;
  config.host = "127.0.0.1";
  config.port = options.port;
  config.db = DbOptions{options.database.string()};
  config.threads = options.threads;
  config.networkThreads = 2;  // inside the game: a couple of threads, whatever the machine has
  config.verifier.executable = options.replayGame;
  config.matchSeedStream = options.matchSeedStream;
  // The game's own log says what matters; the server's info lines would only clutter the terminal.
  setLogQuiet(true);
  std::unique_ptr<EmbeddedServer> s(new EmbeddedServer());
  try {
    s->server_ = std::make_unique<GameServer>(config);
    s->port_ = s->server_->start(options.seedPlayers);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
  GameServer* server = s->server_.get();
  s->thread_ = std::thread([server] { server->run(); });
  return s;
}

EmbeddedServer::~EmbeddedServer() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

}  // namespace bp::server
