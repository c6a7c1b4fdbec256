/*
 * Fills an empty users table with made-up players whose win and loss records come from random
 * draws and whose scores follow from those records. One generator feeds all the draws in turn, so
 * adding, removing or reordering a draw changes the players a given seed produces. Rows gather in
 * memory and go to the store in batches, inside a single transaction.
 */
#include "server/seeder.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "server/wire.h"

namespace bp::server {

namespace {

// Short words so that word + word + a seven-digit number still fits the nickname limit.
constexpr const char* kFirst[] = {"Ace", "Bold", "Cool", "Dark", "Epic", "Fast", "Gold", "Hot",  "Iron", "Jet",
                                  "King", "Lazy", "Mad",  "Neo",  "Odd",  "Pro",  "Red",  "Sly",  "Top",  "Wild",
                                  "Zen",  "Big",  "Blue", "Lucky"};
constexpr const char* kSecond[] = {"Fox",  "Wolf", "Kick", "Goal", "Star", "Hawk", "Bull",  "Ninja", "Tiger", "Shark",
                                   "Cube", "Boot", "Net",  "Pitch", "Bear", "Lion", "Eagle", "Rock",  "Storm", "Volt"};

}  // namespace

std::int64_t seedDemoPlayers(Db& db, std::int64_t count, std::int64_t startScore, std::uint64_t seed, std::int64_t now) {
  if (count <= 0) return 0;
  std::int64_t added = 0;
  inTransaction(db, true, [&] {
    added = 0;
    // One row of any kind is enough to stop the seeding, and the caller then gets 0.
    if (!db.query("SELECT 1 FROM users LIMIT 1").empty()) return;
    std::mt19937_64 rng(seed);
    std::exponential_distribution<double> gamesPlayed(1.0 / 60.0);
    std::normal_distribution<double> skill(0.5, 0.12);
    std::vector<std::vector<SqlValue>> rows;
    const std::int64_t batch = 50000;
    for (std::int64_t i = 1; i <= count; ++i) {
      // A player's record follows from games played and a hidden skill; the score from the record.
      std::int64_t games = std::min<std::int64_t>(2000, static_cast<std::int64_t>(gamesPlayed(rng)));
      double p = std::clamp(skill(rng), 0.05, 0.95);
      std::int64_t wins = std::binomial_distribution<std::int64_t>(games, p)(rng), losses = games - wins;
      // With a start of 1000, 10 wins and 60 losses, this is 1000 + 25 * -50 = -250, which is
      // raised to 0.
      std::int64_t score = std::max<std::int64_t>(0, startScore + wire::kScoreStep * (wins - losses));
      std::string nick = std::string(kFirst[rng() % std::size(kFirst)]);
      std::string second = kSecond[rng() % std::size(kSecond)];
      std::string number = std::to_string(i);
      // "LuckyNinja" with 1000000 would take 17 characters against a limit of 16, so it becomes
      // "Lucky1000000". The words hold no digits, so the number alone keeps the nicknames
      // distinct.
      if (nick.size() + second.size() + number.size() > static_cast<std::size_t>(wire::kNicknameMaxChars))
        second.clear();
      nick += second + number;
      rows.push_back({nick, std::string(), score, wins, losses, std::int64_t{1}, std::int64_t{1}, now});
      // The second condition writes the last, shorter batch: 120000 players go out as 50000, 50000
      // and 20000.
      if (static_cast<std::int64_t>(rows.size()) >= batch || i == count) {
        db.bulkInsert("users", {"nick", "phone", "score", "win", "loss", "ver", "demo", "created"}, rows);
        rows.clear();
      }
    }
    added = count;
  });
  return added;
}

}  // namespace bp::server
