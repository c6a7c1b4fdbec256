// What the server benchmarks share: a fresh store with a million demo players and the registered
// players the load acts as (each with open matches ready for results), and the server as a child
// process on chosen cores.
#pragma once

#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "server/db.h"
#include "server/schema.h"
#include "server/seeder.h"
#include "server/token.h"
#include "server/wire.h"

namespace bp::bench {

using namespace bp::server;
using Clock = std::chrono::steady_clock;

struct Identity {
  std::int64_t id, opponent;
  std::string phone, hash;
  std::vector<std::int64_t> openMatches;  // ids, oldest first
};

inline double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Connects through the admin URL, drops and recreates the database, then swaps its name into that
// URL. The query part is cut off first, so a slash inside a parameter is not taken for the one
// before the database name: ".../postgres?a=b" with bp_bench becomes ".../bp_bench?a=b". Throws if
// the connection fails.
inline std::string freshPgDatabase(const std::string& admin, const std::string& name) {
  PGconn* c = PQconnectdb(admin.c_str());
  if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c));
  PQclear(PQexec(c, ("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str()));
  PQclear(PQexec(c, ("CREATE DATABASE " + name + " ENCODING 'UTF8' TEMPLATE template0").c_str()));
  PQfinish(c);
  auto q = admin.find('?');
  std::string base = admin.substr(0, q);
  return base.substr(0, base.rfind('/') + 1) + name + (q == std::string::npos ? "" : admin.substr(q));
}

// Recreates the store at `url` (an SQLite file, or a database `pgName` made on the PostgreSQL
// server at `url`) and fills it. Returns the store's own URL through `options`.
inline std::vector<Identity> seedStore(const std::string& url, const std::string& pgName, std::int64_t players,
                                       int identities, int matchesEach, DbOptions& options) {
  options = DbOptions{url};
  // SQLite's write-ahead log and shared-memory files go along with the main file, since leftovers
  // would belong to the old database.
  if (isPostgresUrl(url))
    options.url = freshPgDatabase(url, pgName);
  else
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(url + suffix);
  std::vector<Identity> ids;
  auto t0 = Clock::now();
  auto store = openDb(options);
  createSchema(*store);
  seedDemoPlayers(*store, players, 1000, 7, 0);
  auto t1 = Clock::now();
  std::vector<std::vector<SqlValue>> users, matches;
  for (int i = 0; i < identities; ++i)
    users.push_back({"bench" + std::to_string(i), std::to_string(100000 + i), std::int64_t{1000}, std::int64_t{0},
                     std::int64_t{0}, std::int64_t{1}, std::int64_t{0}, std::int64_t{0}});
  // Users go in first because their ids come from the store: the query reads them back, and both
  // the tokens and the match rows need them.
  inTransaction(*store, true, [&] {
    store->bulkInsert("users", {"nick", "phone", "score", "win", "loss", "ver", "demo", "created"}, users);
    for (const Row& row : store->query("SELECT id, phone FROM users WHERE demo = 0 ORDER BY id")) {
      // Opponents are numbered from 1 and wrap after `players`: with 3 players, identities 0 to 3
      // get 1, 2, 3, 1. `players` must not be zero here.
      Identity id{row.integer(0), 1 + static_cast<std::int64_t>(ids.size()) % players, row.text(1), "", {}};
      id.hash = deriveToken(std::to_string(id.id) + "_" + id.phone, wire::kDefaultTokenOffset);
      for (int m = 0; m < matchesEach; ++m) matches.push_back({id.id, id.opponent, std::int64_t{0}, std::int64_t{1}});
      ids.push_back(id);
    }
    store->bulkInsert("matches", {"user_id", "other_id", "started", "open"}, matches);
  });
  std::size_t at = 0;
  // Both lists ascend by user id, so one forward pass pairs them without a look-up per row. The
  // second sort key puts each identity's matches in id order.
  for (const Row& row : store->query("SELECT user_id, id FROM matches WHERE open = 1 ORDER BY user_id, id")) {
    while (at < ids.size() && ids[at].id < row.integer(0)) ++at;
    if (at < ids.size() && ids[at].id == row.integer(0)) ids[at].openMatches.push_back(row.integer(1));
  }
  // Refreshes the planner's statistics after the bulk load, so queries are not planned on figures
  // for empty tables.
  if (store->dialect() == Dialect::Postgres) store->script("ANALYZE");
  std::printf("seeded %lld players in %.1f s, %d identities and %zu open matches in %.1f s\n",
              static_cast<long long>(players), seconds(t1 - t0), identities, matches.size(), seconds(Clock::now() - t1));
  return ids;
}

// A plain handle with no destructor: its holder must call stop() to end the child. That waits for
// the exit before closing the pipe, so the server can still write while shutting down, and resets
// pid so a second call does nothing.
struct ServerProcess {
  pid_t pid = -1;
  int port = 0;
  FILE* out = nullptr;
  void stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (out) fclose(out);
    pid = -1;
  }
};

// Runs `serverBin` with `args` (after --listen and --db), pinned to `cpus` unless that is empty.
inline ServerProcess launchServer(const std::string& serverBin, const std::string& db, const std::string& cpus,
                                  const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  ServerProcess p;
  p.pid = fork();
  if (p.pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    std::vector<std::string> all;
    // taskset replaces itself with the server, so the forked pid is still the server's own for
    // signals and for reading its usage.
    if (!cpus.empty()) all = {"taskset", "-c", cpus};
    // Port 0 lets the system pick a free port, which the parent then learns from the child's first
    // output line.
    for (std::string a : {serverBin, std::string("--listen"), std::string("127.0.0.1:0"), std::string("--db"), db})
      all.push_back(a);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must stay unchanged until execvp.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only if execvp fails; _exit skips the exit handlers and buffered output copied from
    // the parent.
    _exit(127);
  }
  // With the parent's write end closed, a child that dies early gives end of file instead of a
  // hang, and port stays 0.
  close(out[1]);
  p.out = fdopen(out[0], "r");
  char line[256] = {};
  auto t = Clock::now();
  if (fgets(line, sizeof line, p.out) && std::strrchr(line, ':')) p.port = std::atoi(std::strrchr(line, ':') + 1);
  std::printf("server up on port %d after %.1f s (loads the rank index)\n", p.port, seconds(Clock::now() - t));
  return p;
}

}  // namespace bp::bench
