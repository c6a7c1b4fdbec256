/*
 * A constant team table and a linear search that turns a three-letter code into a position in it.
 */
#include "server/league_teams.h"

namespace bp::server {

// A team's position here is its index, so inserting or reordering rows changes which team an index
// means. Too many rows fail to compile, but too few would leave blank teams at the end.
const std::array<LeagueTeam, wire::kLeagueTeams> kLeagueTeams = {{
    {"Argentina", "ARG"},   {"Australia", "AUS"},     {"Austria", "AUT"},       {"Belgium", "BEL"},
    {"Brazil", "BRA"},      {"Cameroon", "CMR"},      {"Canada", "CAN"},        {"Chile", "CHI"},
    {"Colombia", "COL"},    {"Costa Rica", "CRC"},    {"Croatia", "CRO"},       {"Czechia", "CZE"},
    {"Denmark", "DEN"},     {"Ecuador", "ECU"},       {"Egypt", "EGY"},         {"England", "ENG"},
    {"France", "FRA"},      {"Germany", "GER"},       {"Ghana", "GHA"},         {"Greece", "GRE"},
    {"Iran", "IRI"},        {"Italy", "ITA"},         {"Ivory Coast", "CIV"},   {"Japan", "JPN"},
    {"Mexico", "MEX"},      {"Morocco", "MAR"},       {"Netherlands", "NED"},   {"Nigeria", "NGA"},
    {"Norway", "NOR"},      {"Paraguay", "PAR"},      {"Peru", "PER"},          {"Poland", "POL"},
    {"Portugal", "POR"},    {"Qatar", "QAT"},         {"Saudi Arabia", "KSA"},  {"Scotland", "SCO"},
    {"Senegal", "SEN"},     {"Serbia", "SRB"},        {"South Korea", "KOR"},   {"Spain", "ESP"},
    {"Sweden", "SWE"},      {"Switzerland", "SUI"},   {"Tunisia", "TUN"},       {"Turkey", "TUR"},
    {"Ukraine", "UKR"},     {"United States", "USA"}, {"Uruguay", "URU"},       {"Wales", "WAL"},
}};

// The match is exact and case-sensitive: "AUS" gives 1, "aus" gives -1. Test for -1 before using
// the result as an index.
int leagueTeamIndex(std::string_view code) {
  for (std::size_t i = 0; i < kLeagueTeams.size(); ++i)
    if (kLeagueTeams[i].code == code) return static_cast<int>(i);
  return -1;
}

}  // namespace bp::server
