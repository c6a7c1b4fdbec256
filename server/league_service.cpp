/*
 * Runs a league whose fixtures are computed from the day number rather than stored: the database
 * holds only results and sessions. Reads go through exportQuery, which lists teams, standings and
 * fixtures and hands out session ids; importQuery takes a score and spends one of those ids on it.
 * Both count against the same limiter key for a remote, and both take the day from today(), so the
 * fixture shown and the fixture scored come from the same calculation in opponentOn.
 */
#include "server/league_service.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "server/league_teams.h"
#include "server/log.h"
#include "server/request_target.h"

namespace bp::server {

namespace {

constexpr int kRounds = wire::kLeagueTeams - 1;  // one full round robin, one round a day
constexpr int kFixturesListed = 7;
constexpr std::int64_t kSessionLifetime = 86400;
constexpr int kMaxLeagueGoals = 99;

LeagueService::Reply refused(std::string_view why) { return {400, nlohmann::json::array({std::string(why)})}; }

// Returns two hex digits per byte, so 16 bytes give 32 characters and 0xa3 becomes "a3". The
// buffer allows at most 32 bytes. A failed generator throws, so no id is ever built from an
// unfilled buffer.
std::string randomHex(int bytes) {
  unsigned char buf[32];
  if (RAND_bytes(buf, bytes) != 1) throw std::runtime_error("no random bytes");
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < bytes; ++i) {
    out += hex[buf[i] >> 4];
    out += hex[buf[i] & 15];
  }
  return out;
}

}  // namespace

LeagueService::LeagueService(DbPool& pool, const ServerConfig& config)
    : pool_(pool), config_(config), limiter_(config.ratePerSecond, config.rateBurst) {}

std::int64_t LeagueService::now() const {
  if (config_.clock) return config_.clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Days since the league began, changing at midnight UTC: with a start day of 19990, any time on
// epoch day 20000 gives 10. Before the start it stays at 0, which keeps the remainders in
// opponentOn from going negative.
std::int64_t LeagueService::today() const { return std::max<std::int64_t>(0, now() / 86400 - config_.leagueStartDay); }

// Needs a valid team index and an even number of teams; then each team is in exactly one pair a
// day. Callers index the team table with the result unchecked, so -1 must not reach them.
int LeagueService::opponentOn(int team, std::int64_t day, bool* listedFirst) {
  // Circle method: the last team stays put, the others turn one place a round.
  const int n = wire::kLeagueTeams, r = static_cast<int>(day % kRounds);
  // With 4 teams, day 1 pairs 1 with 3 and 2 with 0. Day 4 is the same round one cycle later, so
  // the pairs come out swapped: 3 with 1 and 0 with 2.
  auto pairOf = [&](int k) {
    if (k == 0) return std::pair{r, n - 1};
    // Adding n - 1 before the remainder keeps the left side from going negative when k is larger
    // than r.
    return std::pair{(r + k) % (n - 1), (r - k + (n - 1)) % (n - 1)};
  };
  for (int k = 0; k < n / 2; ++k) {
    auto [a, b] = pairOf(k);
    if ((day / kRounds) % 2) std::swap(a, b);  // home and away change every round robin
    if (a == team || b == team) {
      if (listedFirst) *listedFirst = a == team;
      return a == team ? b : a;
    }
  }
  return -1;
}

std::string LeagueService::timeText(std::int64_t day) const {
  std::time_t t = static_cast<std::time_t>((config_.leagueStartDay + day) * 86400 + 20 * 3600);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d 20:00", &tm);
  return buf;
}

// A result is looked up by day and home team, so the home side is worked out first; a report by
// either team then marks the fixture as played for both.
bool LeagueService::playedOn(Db& db, int team, std::int64_t day) {
  bool first = false;
  int other = opponentOn(team, day, &first);
  std::string_view home = kLeagueTeams[first ? team : other].code;
  return !db.query("SELECT 1 FROM league_results WHERE day = ? AND home = ?", {day, std::string(home)}).empty();
}

// The opponent always comes first and the asking team second, whichever of them is at home.
nlohmann::json LeagueService::fixture(int team, std::int64_t day) {
  int other = opponentOn(team, day);
  return nlohmann::json::array({std::string(kLeagueTeams[other].code), std::string(kLeagueTeams[team].code), timeText(day)});
}

LeagueService::Reply LeagueService::exportQuery(std::string_view query, std::string_view remote) {
  auto target = parseRequestTarget(query);
  if (!target) return refused("bad request");
  // Counted only after the target has parsed, so a malformed one uses up no allowance.
  if (!limiter_.allow("league:" + std::string(remote))) return {429, nlohmann::json::array({"too many requests"})};
  const std::string& op = target->operation;
  auto teamParam = [&]() -> int {
    const std::string* code = target->find("team");
    return code ? leagueTeamIndex(*code) : -1;
  };

  if (op == "countries") {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& t : kLeagueTeams) out.push_back({std::string(t.name), std::string(t.code)});
    return {200, out};
  }
  auto db = pool_.borrow();
  if (op == "league") {
    // The table starts afresh with each round robin: with 4 teams, day 7 counts results from day 6
    // on.
    std::int64_t d = today(), cycleStart = d - d % kRounds;
    std::vector<std::int64_t> points(wire::kLeagueTeams, 0);
    for (const Row& row : db->query("SELECT home, away, home_goals, away_goals FROM league_results WHERE day >= ?",
                                    {cycleStart})) {
      int h = leagueTeamIndex(row.text(0)), a = leagueTeamIndex(row.text(1));
      // A stored code that is not in the team table has no slot in points, so its row is skipped.
      if (h < 0 || a < 0) continue;
      std::int64_t hg = row.integer(2), ag = row.integer(3);
      points[h] += hg > ag ? 3 : hg == ag ? 1 : 0;
      points[a] += ag > hg ? 3 : hg == ag ? 1 : 0;
    }
    std::vector<int> order(wire::kLeagueTeams);
    for (int i = 0; i < wire::kLeagueTeams; ++i) order[i] = i;
    // Being stable, the sort leaves teams level on points in team table order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return points[a] > points[b]; });
    nlohmann::json out = nlohmann::json::array();
    for (int i : order) out.push_back({std::string(kLeagueTeams[i].name), points[i]});
    return {200, out};
  }
  if (op == "start_match") {
    std::int64_t t = now();
    std::string id = randomHex(16);
    pool_.write(*db, [&](Db& w) {
      // Sessions are removed only after two lifetimes, while importQuery accepts them for one, so
      // this never deletes one that could still be used.
      w.exec("DELETE FROM league_sessions WHERE created < ?", {t - 2 * kSessionLifetime});
      w.exec("INSERT INTO league_sessions(id, created, used) VALUES (?, ?, 0)", {id, t});
    });
    return {200, nlohmann::json::array({id})};
  }
  if (op == "now_playing" || op == "my_matches") {
    int team = teamParam();
    if (team < 0) return refused("unknown team");
    std::int64_t d = today();
    bool doneToday = playedOn(*db, team, d);
    if (op == "now_playing") {
      // Once today's result is in, tomorrow's fixture is shown and the trailing 1 says so.
      auto f = fixture(team, doneToday ? d + 1 : d);
      f.push_back(doneToday ? 1 : 0);
      return {200, f};
    }
    nlohmann::json out = nlohmann::json::array();
    for (int i = 0; i < kFixturesListed; ++i) out.push_back(fixture(team, d + (doneToday ? 1 : 0) + i));
    return {200, out};
  }
  return refused("unknown operation");
}

LeagueService::Reply LeagueService::importQuery(std::string_view query, std::string_view body, std::string_view remote) {
  if (query != "send_score") return refused("unknown operation");
  if (!limiter_.allow("league:" + std::string(remote))) return {429, nlohmann::json::array({"too many requests"})};
  auto form = parseFormBody(body);
  if (!form) return refused("bad form");
  const std::string *team = form->find("team"), *score = form->find("score"), *session = form->find("sess_id");
  if (!team || !score || !session) return refused("missing field");
  int t = leagueTeamIndex(*team);
  auto dash = score->find('-');
  if (t < 0 || dash == std::string::npos) return refused("bad field");
  // The score reads "<CPU goals>-<player goals>"; the CPU played the fixture's opponent.
  auto cpu = parseDecimal(std::string_view(*score).substr(0, dash), 2);
  auto mine = parseDecimal(std::string_view(*score).substr(dash + 1), 2);
  if (!cpu || !mine || *cpu > kMaxLeagueGoals || *mine > kMaxLeagueGoals) return refused("bad field");
  auto db = pool_.borrow();
  std::string verdict;
  // The day is that of the report, not of start_match: a match begun before midnight UTC and
  // reported after it counts for the new day's fixture.
  std::int64_t tnow = now(), day = today();
  try {
    pool_.write(*db, [&](Db& w) {
      bool first = false;
      int other = opponentOn(t, day, &first);
      std::string home(kLeagueTeams[first ? t : other].code), away(kLeagueTeams[first ? other : t].code);
      // Checked before the session is touched, so a report for a fixture already played does not
      // use up its session.
      if (!w.query("SELECT 1 FROM league_results WHERE day = ? AND home = ?", {day, home}).empty()) {
        verdict = "already played today";
        return;
      }
      // One statement both tests and marks the session, so two reports cannot both spend it. A
      // count other than 1 covers an unknown, used or expired id alike.
      if (w.exec("UPDATE league_sessions SET used = 1 WHERE id = ? AND used = 0 AND created >= ?",
                 {*session, tnow - kSessionLifetime}) != 1) {
        verdict = "unknown or used session";
        return;
      }
      // Goals are turned from CPU and player into home and away: "2-3" is stored as 3 and 2 when
      // the player's team is at home, as 2 and 3 when it is away.
      w.exec("INSERT INTO league_results(day, home, away, home_goals, away_goals, reported) VALUES (?, ?, ?, ?, ?, ?)",
             {day, home, away, first ? *mine : *cpu, first ? *cpu : *mine, tnow});
      verdict = "ok";
    });
  } catch (const DbError& e) {
    // Another report of the same fixture can be stored after the check above; the clash then gets
    // the same answer as that check, and other database errors go on to the caller.
    if (!e.uniqueViolation) throw;
    verdict = "already played today";
  }
  if (verdict != "ok") return refused(verdict);
  logInfo("league result " + *team + " " + *score);
  return {200, nlohmann::json::array({"ok"})};
}

}  // namespace bp::server
