// The world-cup league: 48 teams, a round-robin fixture list with one match per team per day, a
// points table, and league match reports. Replies are plain JSON arrays read by position.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "server/config.h"
#include "server/db_pool.h"
#include "server/rate_limiter.h"

namespace bp::server {

class LeagueService {
 public:
  struct Reply {
    int httpStatus = 200;
    nlohmann::json body;
  };

  LeagueService(DbPool& pool, const ServerConfig& config);

  // GET "/export.php?<query>"
  Reply exportQuery(std::string_view query, std::string_view remote);
  // POST "/import.php?<query>" with a form body
  Reply importQuery(std::string_view query, std::string_view body, std::string_view remote);

  // Fixture of team `team` on league day `day`: the opponent's index and whether `team` is listed first.
  static int opponentOn(int team, std::int64_t day, bool* listedFirst = nullptr);

 private:
  std::int64_t now() const;
  std::int64_t today() const;  // days since the league began
  bool playedOn(Db& db, int team, std::int64_t day);
  nlohmann::json fixture(int team, std::int64_t day);
  std::string timeText(std::int64_t day) const;

  DbPool& pool_;
  const ServerConfig& config_;
  RateLimiter limiter_;
};

}  // namespace bp::server
