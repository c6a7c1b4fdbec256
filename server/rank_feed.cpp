/*
 * Listens on a PostgreSQL channel from its own thread and applies each announced score to the
 * shared RankIndex. Each connection first issues LISTEN, then reloads the index, then waits for
 * notifications; a failure at any step closes it and starts over. Versions let the index ignore
 * announcements that the reload already covered.
 */
#include "server/rank_feed.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "server/log.h"

namespace bp::server {

RankFeed::RankFeed(std::string url, RankIndex& ranks, std::function<void()> reload)
    : url_(std::move(url)), ranks_(ranks), reload_(std::move(reload)) {
  // Created before the thread, which polls it.
  wakeFd_ = eventfd(0, EFD_NONBLOCK);
  thread_ = std::thread([this] { run(); });
  // Serve only once the index has been loaded under an open channel.
  for (int i = 0; i < 600 && !ready_ && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!ready_) logWarn("rank feed not ready yet; ranks may lag until it connects");
}

RankFeed::~RankFeed() {
  // Set before the write, so the thread finds it true once poll wakes.
  stop_ = true;
  std::uint64_t one = 1;
  if (write(wakeFd_, &one, sizeof one) < 0) {}
  thread_.join();
  close(wakeFd_);
}

void RankFeed::run() {
  while (!stop_) {
    PGconn* conn = PQconnectdb(url_.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
      PGresult* r = PQexec(conn, (std::string("LISTEN ") + kChannel).c_str());
      ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
    }
    if (ok) {
      try {
        reload_();
        ready_ = true;
      } catch (const std::exception& e) {
        logError(std::string("rank reload failed: ") + e.what());
        ok = false;
      }
    }
    while (ok && !stop_) {
      pollfd fds[2] = {{PQsocket(conn), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      // The timeout matters: a notification that libpq read along with an earlier reply does not
      // make the socket readable, so it is picked up within about a second.
      if (poll(fds, 2, 1000) < 0) continue;
      if (fds[1].revents) break;
      if (!PQconsumeInput(conn)) {
        ok = false;
        break;
      }
      while (PGnotify* n = PQnotifies(conn)) {
        // Payload "id:score:version".
        char* end = n->extra;
        // "42:1500:7" gives id 42, score 1500, version 7. A payload without a version keeps -1 and
        // is dropped.
        long long id = std::strtoll(end, &end, 10);
        long long score = *end == ':' ? std::strtoll(end + 1, &end, 10) : 0;
        long long version = *end == ':' ? std::strtoll(end + 1, &end, 10) : -1;
        if (version >= 0) ranks_.set(id, score, version);
        PQfreemem(n);
      }
    }
    if (!ok && !stop_) logWarn(std::string("rank feed lost its PostgreSQL connection: ") + PQerrorMessage(conn));
    PQfinish(conn);
    // Pauses about a second before reconnecting, in short steps so that a stop is noticed soon.
    for (int i = 0; i < 10 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace bp::server
