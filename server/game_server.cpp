#include "server/game_server.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "server/db_pool.h"
#include "server/game_service.h"
#include "server/http_server.h"
#include "server/league_service.h"
#include "server/log.h"
#include "server/rank_feed.h"
#include "server/rank_index.h"
#include "server/request_target.h"
#include "server/schema.h"
#include "server/seeder.h"

namespace bp::server {

namespace {

std::string errorBody(int status) {
  std::string code = status == 413 || status == 414 || status == 431 ? "too_large"
                     : status == 404                                  ? "not_found"
                     : status == 400                                  ? "bad_request"
                     : status == 500                                  ? "internal_error"
                                                                      : "http_" + std::to_string(status);
  return dumpJson(refusal(code));
}

std::chrono::milliseconds secondsSetting(int s) { return std::chrono::milliseconds(std::int64_t{s} * 1000); }

int coresWeMayUse() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The game requests that only read. They never wait for the writer (SQLite's readers see the last
// commit, PostgreSQL's reads take no row locks), so they need not queue behind writes waiting for
// a disk sync or a row lock. With SQLite they want nothing but the CPU, and the network thread that
// read one answers it: no hand-over to a worker and back, two thread wake-ups a request, and no
// more threads wanting the cores than there are cores, which is what let a busy server's tail
// grow. With PostgreSQL they wait for the database's reply, so they go to readers of their own and
// the network threads stay free for the connections.
bool readsOnly(std::string_view operation) {
  return operation == "getBoard" || operation == "getMyInfo" || operation == "getSeasonInfo" ||
         operation == "getUsers2";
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
  const bool pg = isPostgresUrl(config_.db.url);
  if (config_.networkThreads <= 0) config_.networkThreads = coresWeMayUse();
  // PostgreSQL's reads wait for the database's reply most of the time: several threads a core keep
  // the cores busy.
  const int readers = !pg ? 0 : config_.readThreads > 0 ? config_.readThreads : std::min(64, 8 * coresWeMayUse());
  // Each thread that reads may hold a connection beside every worker's, so a read never waits
  // for a connection that writes waiting for the disk hold. They are opened as needed.
  pool_ = std::make_unique<DbPool>(config_.db, config_.threads + (pg ? readers : config_.networkThreads));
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

  HttpLimits limits;
  limits.networkThreads = config_.networkThreads;
  limits.workers = config_.threads;
  limits.readers = readers;
  limits.idleTimeout = secondsSetting(config_.idleTimeoutSeconds);
  limits.requestTimeout = secondsSetting(config_.requestTimeoutSeconds);
  limits.writeTimeout = secondsSetting(config_.writeTimeoutSeconds);
  limits.maxHeaderBytes = config_.maxHeaderBytes;
  limits.maxBodyBytes = config_.maxBodyLength;
  // A replay is larger than any other body; only its own path may send that much.
  limits.largeBodyBytes = std::max(config_.maxBodyLength, (config_.maxReplayBytes + 2) / 3 * 4 + 64);
  limits.bodyLimitFor = [small = config_.maxBodyLength, large = limits.largeBodyBytes](std::string_view method,
                                                                                       std::string_view target) {
    if (method != "POST" || !target.starts_with(wire::kGamePath)) return small;
    target.remove_prefix(wire::kGamePath.size());
    return target.substr(0, target.find('&')) == wire::kReplayOperation ? large : small;
  };
  limits.maxConnections = config_.maxConnections;
  limits.maxConnectionsPerAddress = config_.maxConnectionsPerAddress;
  // The health check touches no store, so it never queues behind the workers: a load balancer's
  // probe says whether the process answers, not how long the store takes. Reads: see readsOnly.
  using Lane = HttpServer::Lane;
  auto quick = [pg](const HttpRequest& req) {
    if (req.method != "GET") return Lane::Workers;
    std::string_view target = req.target;
    if (target.starts_with(wire::kGamePath)) {
      target.remove_prefix(wire::kGamePath.size());
      if (!readsOnly(target.substr(0, target.find('&')))) return Lane::Workers;
      return pg ? Lane::Readers : Lane::Here;
    }
    return target.substr(0, target.find('?')) == wire::kHealthPath ? Lane::Here : Lane::Workers;
  };
  http_ = std::make_unique<HttpServer>(limits, [this](const HttpRequest& req) { return serve(req); }, quick, errorBody);
  int port = http_->bind(config_.host, config_.port);
  config_.port = port;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  logInfo(std::string("store ") + (pg ? "postgresql" : "sqlite") + ", " + std::to_string(ranks_->size()) +
          " players, ready in " + std::to_string(ms) + " ms");
  return port;
}

HttpReply GameServer::serve(const HttpRequest& req) {
  auto t = std::chrono::steady_clock::now();
  HttpReply res;
  try {
    const std::string& target = req.target;
    if (target.size() > config_.maxTargetLength) {
      res = {414, dumpJson(refusal("too_large"))};
    } else if (target.starts_with(wire::kGamePath)) {
      std::string_view rest = std::string_view(target).substr(wire::kGamePath.size());
      // The match's replay is the one game request with a body.
      const bool replay = rest.substr(0, rest.find('&')) == wire::kReplayOperation;
      if (req.method == "GET")
        res.body = game_->handle(rest, req.address);
      else if (req.method == "POST" && replay)
        res.body = game_->handle(rest, req.address, &req.body);
      else
        res = {405, dumpJson(refusal("method_not_allowed"))};
    } else {
      auto q = target.find('?');
      std::string_view path = std::string_view(target).substr(0, q);
      std::string_view query = q == std::string::npos ? std::string_view() : std::string_view(target).substr(q + 1);
      if (path == wire::kHealthPath && req.method == "GET") {
        nlohmann::ordered_json j;
        j["status"] = 1;
        j["players"] = ranks_->size();
        j["store"] = pool_->dialect() == Dialect::Postgres ? "postgresql" : "sqlite";
        res.body = dumpJson(j);
      } else if (path == wire::kLeagueExportPath && req.method == "GET") {
        auto reply = league_->exportQuery(query, req.address);
        res = {reply.httpStatus, dumpJson(reply.body)};
      } else if (path == wire::kLeagueImportPath && req.method == "POST") {
        auto reply = league_->importQuery(query, req.body, req.address);
        res = {reply.httpStatus, dumpJson(reply.body)};
      } else {
        res = {404, dumpJson(refusal("not_found"))};
      }
    }
  } catch (const std::exception& e) {
    logError(std::string("request failed: ") + maskSecrets(req.target) + ": " + e.what());
    res = {500, dumpJson(refusal("internal_error"))};
  }
  if (config_.logRequests) {
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t).count();
    logInfo(req.remote + " " + req.method + " " + maskSecrets(req.target) + " " + std::to_string(res.status) + " " +
            std::to_string(us) + "us");
  }
  return res;
}

void GameServer::run() {
  logInfo("listening on http://" + config_.host + ":" + std::to_string(config_.port));
  http_->run();
  logInfo("stopped accepting; in-flight requests finished");
}

void GameServer::stop() {
  if (http_) http_->stop();
}

}  // namespace bp::server
