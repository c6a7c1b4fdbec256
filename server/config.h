// Settings of one server process, filled from the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "server/db.h"
#include "server/wire.h"

namespace bp::server {

struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0 picks a free port
  DbOptions db{"brawlpitch.db"};
  int threads = 16;
  std::size_t tokenOffset = wire::kDefaultTokenOffset;
  std::int64_t startScore = 1000;
  std::int64_t seasonStartDay = 20089;  // 2025-01-01, in days since 1970-01-01 (UTC)
  int seasonDays = 30;
  std::int64_t leagueStartDay = 20089;
  double ratePerSecond = 10;  // per identity; 0 turns the limit off
  double rateBurst = 100;
  std::size_t maxTargetLength = 1024;
  std::size_t maxBodyLength = 4096;
  int maxOpenMatches = 32;
  bool logRequests = false;
  std::function<std::int64_t()> clock;  // Unix seconds; the system clock when empty
};

}  // namespace bp::server
