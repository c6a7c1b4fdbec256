// The world-cup league endpoints and the fixture schedule behind them.
#include "server_fixture.h"

#include <set>

#include "server/league_service.h"
#include "server/league_teams.h"

namespace bp::test {

// Pure schedule check, with no server or store. With 48 teams, days 0 to 46 must give each team 47
// different opponents; a repeated opponent would leave the set one short.
TEST(LeagueSchedule, EveryTeamMeetsEveryOtherOncePerRoundRobin) {
  for (int team = 0; team < wire::kLeagueTeams; ++team) {
    std::set<int> met;
    for (int day = 0; day < wire::kLeagueTeams - 1; ++day) {
      bool first = false, otherFirst = false;
      int other = server::LeagueService::opponentOn(team, day, &first);
      ASSERT_GE(other, 0);
      ASSERT_NE(other, team);
      // The pairing has to be mutual: asking for the opponent's opponent on the same day leads
      // back to this team.
      EXPECT_EQ(server::LeagueService::opponentOn(other, day, &otherFirst), team);
      // Exactly one side of a pair is flagged as first, so both teams' views of a fixture agree on
      // its order.
      EXPECT_NE(first, otherFirst);
      met.insert(other);
    }
    EXPECT_EQ(met.size(), static_cast<std::size_t>(wire::kLeagueTeams - 1));
  }
}

class League : public ServerTest {
 protected:
  // Without a reply this returns a null json and leaves `status` as it was; a body that isn't JSON
  // comes back as a discarded value, not an exception.
  json post(const std::string& body, int* status = nullptr) {
    auto res = running_->client().Post("/import.php?send_score", body, "application/x-www-form-urlencoded");
    if (!res) return json();
    if (status) *status = res->status;
    return json::parse(res->body, nullptr, false);
  }
};

TEST_P(League, CountriesTableFixturesAndAScore) {
  startServer();
  auto countries = get("/export.php?countries");
  ASSERT_EQ(countries.size(), 48u);
  std::set<std::string> codes;
  for (const auto& c : countries) codes.insert(c[1].get<std::string>());
  EXPECT_EQ(codes.size(), 48u);

  auto table = get("/export.php?league");
  ASSERT_EQ(table.size(), 48u);
  EXPECT_EQ(table[0][1], 0);

  auto now = get("/export.php?now_playing&team=BRA");
  ASSERT_EQ(now.size(), 4u);
  EXPECT_EQ(now[1], "BRA");
  EXPECT_EQ(now[3], 0);
  std::string opponent = now[0];
  EXPECT_TRUE(codes.count(opponent));
  auto fixtures = get("/export.php?my_matches&team=BRA");
  // Fixtures start with today's, so entry 0 matches now_playing, and entry 1 is who comes up once
  // today's result is in.
  ASSERT_EQ(fixtures.size(), 7u);
  EXPECT_EQ(fixtures[0][0], opponent);

  std::string session = get("/export.php?start_match")[0];
  EXPECT_EQ(session.size(), 32u);
  int status = 0;
  // Brazil's goals are the second number, in the same order as now_playing, which lists the
  // opponent first: 1-3 is a Brazil win.
  EXPECT_EQ(post("team=BRA&score=1-3&sess_id=" + session, &status)[0], "ok");
  EXPECT_EQ(status, 200);

  // Brazil won 3 to 1: three points; today's match is played, so the next one is tomorrow's.
  table = get("/export.php?league");
  EXPECT_EQ(table[0][0], "Brazil");
  EXPECT_EQ(table[0][1], 3);
  now = get("/export.php?now_playing&team=BRA");
  EXPECT_EQ(now[3], 1);
  EXPECT_EQ(now[0], fixtures[1][0]);
  // The opponent posted nothing, yet its day advances too: one report settles the fixture for both
  // teams.
  EXPECT_EQ(get("/export.php?now_playing&team=" + opponent)[3], 1);

  // Refused: the same session again, the same fixture again, made-up sessions and teams, bad scores.
  std::string fresh = get("/export.php?start_match")[0];
  const std::string refusedBodies[] = {
      "team=BRA&score=0-1&sess_id=" + session,
      "team=" + opponent + "&score=0-1&sess_id=" + fresh,
      "team=ARG&score=0-1&sess_id=" + std::string(32, 'a'),
      "team=XXX&score=0-1&sess_id=" + fresh,
      "team=ARG&score=01&sess_id=" + fresh,
      "team=ARG&score=-1-2&sess_id=" + fresh,
      "team=ARG&sess_id=" + fresh,
  };
  for (const auto& body : refusedBodies) {
    EXPECT_NE(post(body, &status)[0], "ok") << body;
    EXPECT_EQ(status, 400) << body;
  }
  // Had the repeated session counted as another Brazil win, this would read 6.
  EXPECT_EQ(get("/export.php?league")[0][1], 3);
  // An unknown team gets a one-element reply instead of the usual four.
  EXPECT_EQ(get("/export.php?now_playing&team=XXX").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, League, BP_STORES);

}  // namespace bp::test
