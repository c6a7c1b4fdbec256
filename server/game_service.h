// The game endpoints under the game path: parses each request as the client sends it, checks its
// token against the identity it claims, and answers with the "status" envelope.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <variant>
#include <optional>
#include <string>
#include <string_view>

#include "server/config.h"
#include "server/db_pool.h"
#include "server/rank_index.h"
#include "server/rate_limiter.h"
#include "server/replay_verifier.h"
#include "server/request_target.h"

namespace bp::server {

using Json = nlohmann::ordered_json;

class GameService {
 public:
  GameService(DbPool& pool, RankIndex& ranks, const ServerConfig& config);

  // `operationAndParams` is the raw text after the game path, e.g. "openGame&phone_id=...&hash=...";
  // `address` is the client's address key for the limits per address (none when empty).
  // `body` is a POST's body: only gameReplay takes one (the match's replay), and only by POST.
  // Returns the reply's text.
  std::string handle(std::string_view operationAndParams, std::string_view address = {}, const std::string* body = nullptr);

  std::int64_t now() const;

 private:
  struct User {
    std::int64_t id = 0;
    std::string nick, phone;
    std::int64_t score = 0, win = 0, loss = 0, version = 0;
  };
  struct Refusal {
    std::string code;
  };
  using Checked = std::variant<User, Refusal>;

  // The reply as a tree, or an empty one when its text is already in `out`.
  Json reply(std::string_view text, std::string_view address, const std::string* body, std::string& out);
  Json openGame(const RequestTarget& r);
  Json saveName(const RequestTarget& r);
  // Writes the page's reply into `text`; a refusal instead comes back.
  std::optional<Json> getBoard(const RequestTarget& r, std::string& text);
  Json getMyInfo(const RequestTarget& r);
  Json getSeasonInfo(const RequestTarget& r);
  Json penalty(const RequestTarget& r);
  Json getOnlineCount(const RequestTarget& r);
  Json getUsers2(const RequestTarget& r);
  Json startGame(const RequestTarget& r);
  Json gameData(const RequestTarget& r);
  Json gameReplay(const RequestTarget& r, std::string_view body);

  // What gameData and gameReplay both report: a checked player's result against an opponent.
  struct ResultRequest {
    User me;
    std::int64_t other = 0, own = 0, theirs = 0;
    std::optional<std::int64_t> echoed;  // the match id the client named
  };
  std::variant<ResultRequest, std::string> readResult(const RequestTarget& r);  // or a refusal code
  // Lands the result on its match once (see docs/server.md); `digest` names the replay that showed it.
  Json recordResult(const ResultRequest& q, bool verified, const std::string& digest);

  // The user named by `userId`, when `hash` is the token of "<id>_<device>" and, if given, the device
  // number is the user's own.
  Checked checkUser(Db& db, std::string_view userId, std::string_view hash, const std::string* phone);
  std::optional<User> loadUser(Db& db, std::int64_t id);
  // Whether `hash` may speak for `user` (and, if given, `phone` is the user's device).
  std::optional<Refusal> vouch(const User& user, std::string_view hash, const std::string* phone) const;
  bool limited(std::string_view identity) { return !limiter_.allow(identity); }
  void noteRefusedToken(std::string_view address);
  // On PostgreSQL, locks the player's row for the rest of the transaction, so that one player's
  // match writes run one after another (SQLite's single writer already does that).
  void lockPlayer(Db& w, std::int64_t id);
  // Ends the RETURNING list of a statement that changes a player's score: on PostgreSQL it tells the
  // other server processes on the same store when the transaction commits, in the same round trip.
  std::string announcing() const;

  DbPool& pool_;
  RankIndex& ranks_;
  const ServerConfig& config_;
  RateLimiter limiter_, addressLimiter_, guessLimiter_;
  std::unique_ptr<ReplayVerifier> verifier_;
  std::mutex guessLogMutex_;
  std::int64_t guessRefusedSinceLog_ = 0;
  std::int64_t guessLastLog_ = 0;
  std::mutex countMutex_;
  std::int64_t bigCount_[wire::kRooms + 1] = {};
  std::int64_t bigCountAt_[wire::kRooms + 1] = {};
};

Json refusal(std::string_view code);
// A reply tree's text, as every reply is sent (ordered or not): into a string with room for a
// reply of a few hundred bytes from the start rather than grown through copies, invalid UTF-8
// replaced.
template <class J>
std::string dumpJson(const J& j) {
  std::string out;
  out.reserve(1024);
  nlohmann::detail::serializer<J> s(nlohmann::detail::output_adapter<char>(out), ' ', J::error_handler_t::replace);
  s.dump(j, false, false, 0);
  return out;
}

// SHA-256 of a replay's bytes, in hexadecimal: how the store tells one replay from another.
std::string replayDigest(std::string_view replay);

}  // namespace bp::server
