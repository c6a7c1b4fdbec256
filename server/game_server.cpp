#include "server/game_server.h"

#include <httplib.h>

#include <sys/socket.h>
#include <netinet/in.h>

#include <chrono>

#include "server/db_pool.h"
#include "server/game_service.h"
#include "server/league_service.h"
#include "server/log.h"
#include "server/rank_feed.h"
#include "server/rank_index.h"
#include "server/schema.h"
#include "server/seeder.h"

namespace bp::server {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

std::string dump(const nlohmann::ordered_json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }
std::string dump(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// Tokens never reach the log.
std::string redacted(std::string target) {
  for (std::string_view key : {"hash=", "sess_id="}) {
    for (std::size_t p = target.find(key); p != std::string::npos; p = target.find(key, p + 1)) {
      std::size_t start = p + key.size(), end = target.find('&', start);
      target.replace(start, (end == std::string::npos ? target.size() : end) - start, "***");
    }
  }
  return target;
}

// The HTTP library listens with a backlog of 5, which drops connection attempts (and costs the
// client a one-second SYN retry) whenever many players connect at once. listen() again on the
// bound socket only raises the queue length.
void widenListenBacklog(int port) {
  for (int fd = 3; fd < 4096; ++fd) {
    int listening = 0;
    socklen_t len = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening) continue;
    sockaddr_storage addr{};
    socklen_t alen = sizeof addr;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &alen) != 0) continue;
    int p = addr.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port)
            : addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                         : -1;
    if (p == port) listen(fd, SOMAXCONN);
  }
}

}  // namespace

GameServer::GameServer(ServerConfig config) : config_(std::move(config)) {}

GameServer::~GameServer() = default;

void GameServer::loadRanks() {
  auto db = pool_->borrow();
  std::vector<std::pair<RankIndex::Entry, std::int64_t>> entries;
  for (const Row& row : db->query("SELECT id, score, ver FROM users"))
    entries.push_back({{row.integer(0), row.integer(1)}, row.integer(2)});
  ranks_->load(std::move(entries));
}

int GameServer::start(std::int64_t seedPlayers) {
  auto t0 = std::chrono::steady_clock::now();
  pool_ = std::make_unique<DbPool>(config_.db, config_.threads);
  const bool pg = pool_->dialect() == Dialect::Postgres;
  {
    auto db = pool_->borrow();
    createSchema(*db);
    if (seedPlayers > 0) {
      std::int64_t added = seedDemoPlayers(*db, seedPlayers, config_.startScore, 20250101,
                                           std::chrono::duration_cast<std::chrono::seconds>(
                                               std::chrono::system_clock::now().time_since_epoch()).count());
      if (added)
        logInfo("seeded " + std::to_string(added) + " demo players");
      else
        logInfo("store already has players; not seeding");
    }
  }
  ranks_ = std::make_unique<RankIndex>();
  if (pg)
    feed_ = std::make_unique<RankFeed>(config_.db.url, *ranks_, [this] { loadRanks(); });
  else
    loadRanks();
  game_ = std::make_unique<GameService>(*pool_, *ranks_, config_);
  league_ = std::make_unique<LeagueService>(*pool_, config_);

  http_ = std::make_unique<httplib::Server>();
  auto& http = *http_;
  const int threads = config_.threads;
  http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // Small replies must leave at once; Nagle's algorithm would hold each keep-alive reply back.
  http.set_tcp_nodelay(true);
  http.set_keep_alive_max_count(10000);
  http.set_keep_alive_timeout(5);
  http.set_read_timeout(10, 0);
  http.set_write_timeout(10, 0);
  http.set_payload_max_length(config_.maxBodyLength);
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    std::string code = res.status == 413 || res.status == 414 || res.status == 431 ? "too_large"
                       : res.status == 404 ? "not_found"
                       : res.status == 400 ? "bad_request"
                                                                                : "http_" + std::to_string(res.status);
    res.set_content(dump(refusal(code)), kJson);
  });
  auto serve = [this](const httplib::Request& req, httplib::Response& res) {
    auto t = std::chrono::steady_clock::now();
    res.status = 200;
    try {
      const std::string& target = req.target;
      if (target.size() > config_.maxTargetLength || req.body.size() > config_.maxBodyLength) {
        res.status = target.size() > config_.maxTargetLength ? 414 : 413;
        res.set_content(dump(refusal("too_large")), kJson);
      } else if (target.starts_with(wire::kGamePath)) {
        if (req.method != "GET") {
          res.status = 405;
          res.set_content(dump(refusal("method_not_allowed")), kJson);
        } else {
          res.set_content(dump(game_->handle(std::string_view(target).substr(wire::kGamePath.size()))), kJson);
        }
      } else {
        auto q = target.find('?');
        std::string_view path = std::string_view(target).substr(0, q);
        std::string_view query = q == std::string::npos ? std::string_view() : std::string_view(target).substr(q + 1);
        if (path == wire::kHealthPath && req.method == "GET") {
          nlohmann::ordered_json j;
          j["status"] = 1;
          j["players"] = ranks_->size();
          j["store"] = pool_->dialect() == Dialect::Postgres ? "postgresql" : "sqlite";
          res.set_content(dump(j), kJson);
        } else if (path == wire::kLeagueExportPath && req.method == "GET") {
          auto reply = league_->exportQuery(query, req.remote_addr);
          res.status = reply.httpStatus;
          res.set_content(dump(reply.body), kJson);
        } else if (path == wire::kLeagueImportPath && req.method == "POST") {
          auto reply = league_->importQuery(query, req.body, req.remote_addr);
          res.status = reply.httpStatus;
          res.set_content(dump(reply.body), kJson);
        } else {
          res.status = 404;
          res.set_content(dump(refusal("not_found")), kJson);
        }
      }
    } catch (const std::exception& e) {
      logError(std::string("request failed: ") + redacted(req.target) + ": " + e.what());
      res.status = 500;
      res.set_content(dump(refusal("internal_error")), kJson);
    }
    if (config_.logRequests) {
      auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t).count();
      logInfo(req.remote_addr + " " + req.method + " " + redacted(req.target) + " " + std::to_string(res.status) + " " +
              std::to_string(us) + "us");
    }
  };
  // The pre-routing hook sees the raw target but runs before a body is read, so the one form POST
  // takes a route of its own. Matching routes by pattern on decoded paths would be slow and fragile.
  http.set_pre_routing_handler([serve](const httplib::Request& req, httplib::Response& res) {
    if (req.method == "POST" && req.path == wire::kLeagueImportPath) return httplib::Server::HandlerResponse::Unhandled;
    serve(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  http.Post(std::string(wire::kLeagueImportPath), serve);

  int port = config_.port;
  if (port == 0) {
    port = http.bind_to_any_port(config_.host);
    if (port < 0) throw std::runtime_error("cannot bind to " + config_.host);
  } else if (!http.bind_to_port(config_.host, port)) {
    throw std::runtime_error("cannot bind to " + config_.host + ":" + std::to_string(port));
  }
  config_.port = port;
  widenListenBacklog(port);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  logInfo(std::string("store ") + (pg ? "postgresql" : "sqlite") + ", " + std::to_string(ranks_->size()) +
          " players, ready in " + std::to_string(ms) + " ms");
  return port;
}

void GameServer::run() {
  logInfo("listening on http://" + config_.host + ":" + std::to_string(config_.port));
  http_->listen_after_bind();
  logInfo("stopped accepting; in-flight requests finished");
}

void GameServer::stop() {
  if (http_) http_->stop();
}

}  // namespace bp::server
