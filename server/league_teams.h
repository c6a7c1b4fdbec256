// The 48 national teams of the world-cup league: display name and three-letter code (the client's
// flag sprites are named by the code).
#pragma once

#include <array>
#include <string_view>

#include "server/wire.h"

namespace bp::server {

struct LeagueTeam {
  std::string_view name;
  std::string_view code;
};

extern const std::array<LeagueTeam, wire::kLeagueTeams> kLeagueTeams;

// Index of a team code, or -1.
int leagueTeamIndex(std::string_view code);

}  // namespace bp::server
