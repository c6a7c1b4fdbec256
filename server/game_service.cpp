#include "server/game_service.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "server/log.h"
#include "server/nickname.h"
#include "server/token.h"

namespace bp::server {

namespace {

constexpr int kCandidates = 25;          // the lobby flicks through up to 24 and must find them all
constexpr std::int64_t kOnlineWindow = 3600;
constexpr std::int64_t kExactCountUpTo = 100;
constexpr std::int64_t kBigCountRefresh = 10;
constexpr std::int64_t kDuplicateResultWindow = 300;
constexpr int kMaxGoals = 999;

bool isLowerHex32(std::string_view s) {
  return s.size() == wire::kTokenLength &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<std::int64_t> parseDeviceNumber(std::string_view s) {
  if (s.size() != 6) return std::nullopt;
  auto n = parseDecimal(s, 6);
  if (!n || *n < wire::kDeviceNumberMin || *n > wire::kDeviceNumberMax) return std::nullopt;
  return n;
}

std::optional<std::int64_t> parseId(std::string_view s) {
  auto n = parseDecimal(s, 15);
  if (!n || *n <= 0) return std::nullopt;
  return n;
}

// "a,b" with two whole numbers.
std::optional<std::pair<std::int64_t, std::int64_t>> parsePair(std::string_view s, int maxDigits) {
  auto comma = s.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  auto a = parseDecimal(s.substr(0, comma), maxDigits), b = parseDecimal(s.substr(comma + 1), maxDigits);
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

std::string registeredIdentity(std::int64_t id, std::string_view phone) {
  return std::to_string(id) + wire::kIdentitySeparator + std::string(phone);
}

// The parameters an operation takes: all of `names`, any of `optional`, nothing else.
std::optional<std::string> checkParams(const RequestTarget& r, std::initializer_list<std::string_view> names,
                                       std::initializer_list<std::string_view> optional) {
  for (auto n : names)
    if (!r.find(n)) return "missing_parameter";
  for (const auto& [k, _] : r.params)
    if (std::find(names.begin(), names.end(), k) == names.end() &&
        std::find(optional.begin(), optional.end(), k) == optional.end())
      return "unexpected_parameter";
  return std::nullopt;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

Json refusal(std::string_view code) {
  Json j;
  j["status"] = 0;
  j["code"] = code;
  return j;
}

GameService::GameService(DbPool& pool, RankIndex& ranks, const ServerConfig& config)
    : pool_(pool), ranks_(ranks), config_(config), limiter_(config.ratePerSecond, config.rateBurst),
      addressLimiter_(config.addressRatePerSecond, config.addressRateBurst),
      guessLimiter_(config.guessRatePerSecond, config.guessBurst),
      verifier_(std::make_unique<ReplayVerifier>(config.verifier)) {}

// The seed a new match is played from: drawn here, so a player cannot pick one they have already
// won offline. With a stream (config's matchSeedStream) it follows from the stream and how many
// matches the store holds, the same every time.
std::int64_t newMatchSeed(Db& w, std::uint64_t stream) {
  std::uint64_t v = 0;
  if (stream != 0) {
    const auto made = std::uint64_t(w.query("SELECT COUNT(*) FROM matches")[0].integer(0));
    v = stream + 0x9E3779B97F4A7C15ull * (made + 1);
    v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
    v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
    v ^= v >> 31;
  } else if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1) {
    v = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ull;
  }
  return std::int64_t(v % std::uint64_t(wire::kMaxSeed)) + 1;
}

std::string replayDigest(std::string_view replay) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(replay.data(), replay.size(), md, &n, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

std::int64_t GameService::now() const {
  if (config_.clock) return config_.clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string GameService::handle(std::string_view text, std::string_view address, const std::string* body) {
  std::string out;
  Json tree = reply(text, address, body, out);
  if (out.empty()) out = dumpJson(tree);
  return out;
}

Json GameService::reply(std::string_view text, std::string_view address, const std::string* body, std::string& out) {
  if (!address.empty() && !addressLimiter_.allow(address)) return refusal("rate_limited");
  auto parsed = parseRequestTarget(text);
  if (!parsed) return refusal("bad_request");
  const RequestTarget& r = *parsed;
  using Handler = Json (GameService::*)(const RequestTarget&);
  struct Op {
    std::string_view name;
    Handler handler;  // none: the two that answer otherwise (the board, the replay)
    std::initializer_list<std::string_view> params;
    std::initializer_list<std::string_view> optional = {};
  };
  static const Op ops[] = {
      {"openGame", &GameService::openGame, {"phone_id", "hash"}},
      {"saveName", &GameService::saveName, {"username", "hash"}},
      {"getBoard", nullptr, {"user_id", "page", "hash"}},
      {"getMyInfo", &GameService::getMyInfo, {"user_id", "phone_id", "hash"}},
      {"getSeasonInfo", &GameService::getSeasonInfo, {"user_id", "phone_id", "hash"}},
      {"penalty", &GameService::penalty, {"user_id", "phone_id", "hash"}},
      {"getOnlineCount", &GameService::getOnlineCount, {"room_id", "phone_id", "hash"}},
      {"getUsers2", &GameService::getUsers2, {"user_id", "score_limit", "hash"}},
      {"startGame", &GameService::startGame, {"user_id", "other_user", "phone_id", "hash"}},
      {"gameData", &GameService::gameData, {"user_ids", "baskets", "phone_id", "hash"}, {wire::kMatchIdParam}},
      {wire::kReplayOperation, nullptr, {"user_ids", "baskets", "phone_id", "hash"}, {wire::kMatchIdParam}},
  };
  // Only the replay comes with a body, and it cannot come without one.
  if ((body != nullptr) != (r.operation == wire::kReplayOperation)) return refusal("method_not_allowed");
  for (const auto& op : ops) {
    if (op.name != r.operation) continue;
    if (auto bad = checkParams(r, op.params, op.optional)) return refusal(*bad);
    // An address that has had too many tokens refused gets no answer about any token: the refusal
    // itself would tell a guesser which device numbers are wrong.
    if (!address.empty() && !guessLimiter_.peek(address)) {
      std::lock_guard lock(guessLogMutex_);
      ++guessRefusedSinceLog_;
      return refusal("rate_limited");
    }
    Json reply;
    if (!isLowerHex32(*r.find("hash")))
      reply = refusal("bad_token");
    else if (op.handler)
      reply = (this->*op.handler)(r);
    else if (body)
      reply = gameReplay(r, *body);
    else if (auto no = getBoard(r, out))
      reply = std::move(*no);
    else
      return Json();  // the board's text is in `out`
    if (!address.empty() && reply.value("status", 1) == 0 && reply.value("code", "") == "bad_token") noteRefusedToken(address);
    return reply;
  }
  return refusal("unknown_operation");
}

void GameService::noteRefusedToken(std::string_view address) {
  bool exhausted = guessLimiter_.take(address);
  std::lock_guard lock(guessLogMutex_);
  std::int64_t t = now();
  if (exhausted)
    logWarn("address " + std::string(address) + " had " + std::to_string(static_cast<long long>(config_.guessBurst)) +
            " tokens refused in a row: its token checks are refused until it slows down (guessing device numbers?)");
  if (guessRefusedSinceLog_ > 0 && t - guessLastLog_ >= 60) {
    logWarn(std::to_string(guessRefusedSinceLog_) + " requests refused from addresses over the refused-token limit");
    guessRefusedSinceLog_ = 0;
    guessLastLog_ = t;
  }
}

void GameService::lockPlayer(Db& w, std::int64_t id) {
  if (w.dialect() == Dialect::Postgres) w.query("SELECT id FROM users WHERE id = ? FOR UPDATE", {id});
}

std::optional<GameService::User> GameService::loadUser(Db& db, std::int64_t id) {
  auto rows = db.query("SELECT id, nick, phone, score, win, loss, ver FROM users WHERE id = ?", {id});
  if (rows.empty()) return std::nullopt;
  const Row& row = rows[0];
  User u{row.integer(0), row.text(1), row.text(2), row.integer(3), row.integer(4), row.integer(5), row.integer(6)};
  // Every fresh read also heals the rank index, e.g. after a change made by another process.
  ranks_.set(u.id, u.score, u.version);
  return u;
}

GameService::Checked GameService::checkUser(Db& db, std::string_view userId, std::string_view hash,
                                            const std::string* phone) {
  auto id = parseId(userId);
  if (!id) return Refusal{"bad_parameter"};
  if (phone && !parseDeviceNumber(*phone)) return Refusal{"bad_parameter"};
  if (limited("u:" + std::to_string(*id))) return Refusal{"rate_limited"};
  auto user = loadUser(db, *id);
  if (!user) return Refusal{"unknown_user"};
  if (auto no = vouch(*user, hash, phone)) return *no;
  return *user;
}

std::optional<GameService::Refusal> GameService::vouch(const User& user, std::string_view hash,
                                                       const std::string* phone) const {
  // Demo players have no device, so nobody can act as them.
  if (!parseDeviceNumber(user.phone)) return Refusal{"bad_token"};
  if (phone && *phone != user.phone) return Refusal{"bad_token"};
  if (!tokensEqual(deriveToken(registeredIdentity(user.id, user.phone), config_.tokenOffset), hash))
    return Refusal{"bad_token"};
  return std::nullopt;
}

std::string GameService::announcing() const {
  return pool_.dialect() == Dialect::Postgres ? ", pg_notify('bp_rank', id || ':' || score || ':' || ver)" : "";
}

Json GameService::openGame(const RequestTarget& r) {
  const std::string& identity = *r.find("phone_id");
  const std::string& hash = *r.find("hash");
  std::string phone;
  std::optional<std::int64_t> userId;
  if (parseDeviceNumber(identity)) {
    phone = identity;
  } else {
    auto sep = identity.find(wire::kIdentitySeparator);
    if (sep == std::string::npos) return refusal("bad_parameter");
    userId = parseId(std::string_view(identity).substr(0, sep));
    phone = identity.substr(sep + 1);
    if (!userId || !parseDeviceNumber(phone)) return refusal("bad_parameter");
  }
  // A registered identity is limited per player, whatever device number it claims: each guess at a
  // player's device number is a new identity, but it is the same player.
  if (limited(userId ? "u:" + std::to_string(*userId) : "i:" + identity)) return refusal("rate_limited");
  if (!tokensEqual(deriveToken(identity, config_.tokenOffset), hash)) return refusal("bad_token");
  auto db = pool_.borrow();
  if (userId) {
    auto user = loadUser(*db, *userId);
    if (!user) return refusal("unknown_user");
    if (user->phone != phone) return refusal("bad_token");
  }
  // Remember which device a token belongs to: the nickname registration carries the token alone.
  std::int64_t t = now();
  pool_.write(*db, [&](Db& w) {
    w.exec("INSERT INTO devices(token, phone, seen) VALUES (?, ?, ?) ON CONFLICT(token) DO UPDATE SET seen = excluded.seen",
           {hash, phone, t});
  });
  Json j;
  j["status"] = 1;
  if (userId) j["user_id"] = *userId;
  return j;
}

Json GameService::saveName(const RequestTarget& r) {
  const std::string& name = *r.find("username");
  const std::string& hash = *r.find("hash");
  if (limited("t:" + hash)) return refusal("rate_limited");
  if (!validNickname(name)) return refusal("bad_name");
  auto db = pool_.borrow();
  auto device = db->query("SELECT phone FROM devices WHERE token = ?", {hash});
  if (device.empty()) return refusal("bad_token");
  std::string phone = device[0].text(0);
  if (!db->query("SELECT 1 FROM users WHERE nick = ?", {name}).empty()) return refusal("name_taken");
  std::int64_t id = 0;
  try {
    pool_.write(*db, [&](Db& w) {
      auto rows = w.query(
          "INSERT INTO users(nick, phone, score, win, loss, ver, demo, created) VALUES (?, ?, ?, 0, 0, 1, 0, ?) "
          "RETURNING id" + announcing(),
          {name, phone, config_.startScore, now()});
      id = rows.at(0).integer(0);
    });
  } catch (const DbError& e) {
    if (e.uniqueViolation) return refusal("name_taken");
    throw;
  }
  ranks_.set(id, config_.startScore, 1);
  logInfo("registered player " + std::to_string(id));
  Json j;
  j["status"] = 1;
  j["user_id"] = id;
  return j;
}

namespace {

// "... WHERE id IN (?,?,...)" with room for the asking player and a whole page, one text per
// count, made once: the statement cache finds each by its text. The first value is the asking
// player's id, the rest the ids wanted.
const std::string& boardSql(std::size_t ids) {
  static const auto texts = [] {
    std::array<std::string, wire::kBoardPageSize + 2> t;
    for (std::size_t n = 1; n < t.size(); ++n) {
      // Only the asking player's device number is checked; the page's rows need not carry theirs.
      t[n] = "SELECT id, nick, CASE WHEN id = ? THEN phone END, score, win, loss, ver, verified FROM users WHERE id IN (?";
      for (std::size_t i = 1; i < n; ++i) t[n] += ",?";
      t[n] += ")";
    }
    return t;
  }();
  return texts.at(ids);
}

void appendNumber(std::string& out, std::int64_t n) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// A JSON string as the tree's own writer gives it. Plain ASCII is copied; anything it would escape
// or check (quotes, backslashes, control and non-ASCII bytes) goes through that writer itself, so
// the text never differs from what a tree would have given.
void appendJsonString(std::string& out, const std::string& s) {
  const bool plain = std::all_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  });
  if (plain) {
    out += '"';
    out += s;
    out += '"';
  } else {
    out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

}  // namespace

// The page and the asking player come from one statement, a single round trip to the store. The
// reply is written straight into its text: the hottest request need not build a tree of a dozen
// objects first.
std::optional<Json> GameService::getBoard(const RequestTarget& r, std::string& text) {
  auto id = parseId(*r.find("user_id"));
  if (!id) return refusal("bad_parameter");
  if (limited("u:" + std::to_string(*id))) return refusal("rate_limited");
  auto page = parseDecimal(*r.find("page"), 9);
  const bool pageOk = page && *page >= 1;
  const std::int64_t first = pageOk ? (*page - 1) * wire::kBoardPageSize : 0;
  auto entries = pageOk ? ranks_.range(first, wire::kBoardPageSize) : std::vector<RankIndex::Entry>{};

  auto db = pool_.borrow();
  // Each row's numbers are parsed once, into a flat list searched by id: the page is written
  // from these rather than from the rows' texts, looked up and parsed again for every member.
  struct Member {
    std::int64_t id, score, win, loss, verified;
    std::string nick;
  };
  std::array<Member, wire::kBoardPageSize + 1> members;
  std::size_t held = 0;
  std::optional<User> me;
  std::vector<SqlValue> ids;
  ids.reserve(wire::kBoardPageSize + 2);
  auto fetch = [&](const std::vector<RankIndex::Entry>& wanted, bool withMe) {
    ids.clear();
    ids.emplace_back(*id);
    if (withMe) ids.emplace_back(*id);
    for (const auto& e : wanted) ids.emplace_back(e.id);
    db->each(boardSql(ids.size() - 1), ids, [&](const RowView& row) {
      const std::int64_t who = row.integer(0);
      if (who == *id && !me)
        me = User{who, std::string(row.text(1)), std::string(row.text(2)), row.integer(3), row.integer(4), row.integer(5),
                  row.integer(6)};
      if (held < members.size())
        members[held++] = Member{who, row.integer(3), row.integer(4), row.integer(5), row.integer(7), std::string(row.text(1))};
    });
  };
  auto memberOf = [&](std::int64_t who) -> const Member* {
    for (std::size_t i = 0; i < held; ++i)
      if (members[i].id == who) return &members[i];
    return nullptr;
  };
  fetch(entries, true);
  if (!me) return refusal("unknown_user");
  // Every fresh read heals the rank index (a change made by another process, say). When that moved
  // the player, the page is looked up again, and rows it now holds that were not read are read.
  if (ranks_.set(me->id, me->score, me->version) && pageOk) {
    entries = ranks_.range(first, wire::kBoardPageSize);
    std::vector<RankIndex::Entry> missing;
    for (const auto& e : entries)
      if (!memberOf(e.id)) missing.push_back(e);
    if (!missing.empty()) {
      // The rows read first that left the page make room for the ones that joined it.
      std::size_t kept = 0;
      for (std::size_t i = 0; i < held; ++i) {
        bool onPage = members[i].id == me->id ||
                      std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.id == members[i].id; });
        if (onPage) members[kept++] = std::move(members[i]);
      }
      held = kept;
      fetch(missing, false);
    }
  }
  if (auto no = vouch(*me, *r.find("hash"), nullptr)) return refusal(no->code);
  if (!pageOk) return refusal("bad_parameter");

  const std::int64_t total = ranks_.size();
  text.reserve(160 * wire::kBoardPageSize + 64);
  text += R"({"status":1,"users":[)";
  bool any = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Member* m = memberOf(entries[i].id);
    if (!m) continue;
    text += any ? R"(,{"username":)" : R"({"username":)";
    any = true;
    appendJsonString(text, m->nick);
    text += R"(,"score":)";
    appendNumber(text, m->score);
    text += R"(,"win":)";
    appendNumber(text, m->win);
    text += R"(,"loss":)";
    appendNumber(text, m->loss);
    text += entries[i].id == me->id ? R"(,"is_me":1,"position":)" : R"(,"is_me":0,"position":)";
    appendNumber(text, first + static_cast<std::int64_t>(i) + 1);
    text += R"(,"user_id":)";
    appendNumber(text, entries[i].id);
    text += R"(,"verified":)";  // results of theirs the server re-played before counting
    appendNumber(text, m->verified);
    text += '}';
  }
  text += R"(],"page":)";
  appendNumber(text, *page);
  text += R"(,"page_count":)";
  appendNumber(text, (total + wire::kBoardPageSize - 1) / wire::kBoardPageSize);
  text += '}';
  return std::nullopt;
}

Json GameService::getMyInfo(const RequestTarget& r) {
  auto db = pool_.borrow();
  auto checked = checkUser(*db, *r.find("user_id"), *r.find("hash"), r.find("phone_id"));
  if (auto* no = std::get_if<Refusal>(&checked)) return refusal(no->code);
  const User& me = std::get<User>(checked);
  auto open = db->query("SELECT 1 FROM matches WHERE user_id = ? AND open = 1 LIMIT 1", {me.id});
  Json j;
  j["status"] = 1;
  j["user_status"] = open.empty() ? 0 : 1;
  j["username"] = me.nick;
  j["win"] = me.win;
  j["loss"] = me.loss;
  j["score"] = me.score;
  j["position"] = ranks_.position(me.id);
  return j;
}

Json GameService::getSeasonInfo(const RequestTarget& r) {
  {
    auto db = pool_.borrow();
    auto checked = checkUser(*db, *r.find("user_id"), *r.find("hash"), r.find("phone_id"));
    if (auto* no = std::get_if<Refusal>(&checked)) return refusal(no->code);
  }
  std::int64_t day = floorDiv(now(), 86400) - config_.seasonStartDay;
  if (day < 0) day = 0;
  Json j;
  j["status"] = 1;
  j["season"] = day / config_.seasonDays + 1;
  j["days_left"] = config_.seasonDays - 1 - day % config_.seasonDays;
  j["season_days"] = config_.seasonDays;
  return j;
}

Json GameService::penalty(const RequestTarget& r) {
  auto db = pool_.borrow();
  auto checked = checkUser(*db, *r.find("user_id"), *r.find("hash"), r.find("phone_id"));
  if (auto* no = std::get_if<Refusal>(&checked)) return refusal(no->code);
  const User& me = std::get<User>(checked);
  std::int64_t left = 0, score = me.score, version = me.version;
  pool_.write(*db, [&](Db& w) {
    lockPlayer(w, me.id);
    left = w.exec("UPDATE matches SET open = 0, finished = ? WHERE user_id = ? AND open = 1", {now(), me.id});
    score = me.score;
    version = me.version;
    if (left == 0) return;
    auto rows = w.query(
        "UPDATE users SET score = CASE WHEN score - ? < 0 THEN 0 ELSE score - ? END, loss = loss + ?, "
        "ver = ver + 1 WHERE id = ? RETURNING score, ver" + announcing(),
        {left * wire::kScoreStep, left * wire::kScoreStep, left, me.id});
    score = rows.at(0).integer(0);
    version = rows.at(0).integer(1);
  });
  if (left) {
    ranks_.set(me.id, score, version);
    logInfo("player " + std::to_string(me.id) + " penalised for " + std::to_string(left) + " unfinished match(es)");
  }
  Json j;
  j["status"] = 1;
  j["penalised"] = left;
  j["score"] = score;
  return j;
}

Json GameService::getOnlineCount(const RequestTarget& r) {
  auto room = parseDecimal(*r.find("room_id"), 1);
  const std::string& phone = *r.find("phone_id");
  const std::string& hash = *r.find("hash");
  if (!room || *room < 1 || *room > wire::kRooms || !parseDeviceNumber(phone)) return refusal("bad_parameter");
  if (limited("p:" + phone)) return refusal("rate_limited");
  auto db = pool_.borrow();
  // The request names no player: the token tells which of the device's players is asking.
  std::int64_t me = 0;
  for (const Row& row : db->query("SELECT id FROM users WHERE phone = ? ORDER BY id DESC LIMIT 64", {phone})) {
    if (tokensEqual(deriveToken(registeredIdentity(row.integer(0), phone), config_.tokenOffset), hash)) {
      me = row.integer(0);
      break;
    }
  }
  if (!me) return refusal("bad_token");
  std::int64_t t = now();
  std::int64_t count = db->query(
      "SELECT COUNT(*) FROM (SELECT 1 FROM presence WHERE room = ? AND seen >= ? AND user_id <> ? LIMIT ?) AS recent",
      {*room, t - kOnlineWindow, me, kExactCountUpTo + 1})[0].integer(0);
  if (count > kExactCountUpTo) {
    // A busy room: a count a few seconds old is good enough and spares a long index walk.
    std::lock_guard lock(countMutex_);
    if (t - bigCountAt_[*room] >= kBigCountRefresh) {
      bigCount_[*room] =
          db->query("SELECT COUNT(*) FROM presence WHERE room = ? AND seen >= ?", {*room, t - kOnlineWindow})[0].integer(0) - 1;
      bigCountAt_[*room] = t;
    }
    count = std::max(count, bigCount_[*room]);
  }
  pool_.write(*db, [&](Db& w) {
    w.exec("INSERT INTO presence(user_id, room, seen) VALUES (?, ?, ?) ON CONFLICT(user_id, room) DO UPDATE SET seen = excluded.seen",
           {me, *room, t});
  });
  Json j;
  j["status"] = 1;
  j["online_count"] = count;
  return j;
}

Json GameService::getUsers2(const RequestTarget& r) {
  auto db = pool_.borrow();
  auto checked = checkUser(*db, *r.find("user_id"), *r.find("hash"), nullptr);
  if (auto* no = std::get_if<Refusal>(&checked)) return refusal(no->code);
  const User& me = std::get<User>(checked);
  auto limit = parseDecimal(*r.find("score_limit"), 9);
  if (!limit) return refusal("bad_parameter");
  // The nearest players on both sides of the asker in score order, read straight off the index.
  // Each side is two ranges, the asker's own score and the scores beyond it: SQLite bounds an index
  // range on (score, id) by the score alone, so one row-value range would first walk every player
  // with the asker's score (tens of thousands with a million players, most still at the start).
  auto side = [&](const char* sameScore, const char* beyond) {
    auto rows = db->query(sameScore, {me.score, me.id, std::int64_t{kCandidates}});
    if (static_cast<int>(rows.size()) < kCandidates) {
      auto more = db->query(beyond, {me.score, std::int64_t{kCandidates} - static_cast<std::int64_t>(rows.size())});
      rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
  };
  auto above = side("SELECT id, nick, score FROM users WHERE score = ? AND id > ? ORDER BY id LIMIT ?",
                    "SELECT id, nick, score FROM users WHERE score > ? ORDER BY score, id LIMIT ?");
  auto below = side("SELECT id, nick, score FROM users WHERE score = ? AND id < ? ORDER BY id DESC LIMIT ?",
                    "SELECT id, nick, score FROM users WHERE score < ? ORDER BY score DESC, id DESC LIMIT ?");
  std::vector<Row> all;
  all.insert(all.end(), above.begin(), above.end());
  all.insert(all.end(), below.begin(), below.end());
  std::stable_sort(all.begin(), all.end(), [&](const Row& a, const Row& b) {
    return std::llabs(a.integer(2) - me.score) < std::llabs(b.integer(2) - me.score);
  });
  // Everyone within the limit first; when they are too few for the lobby, the nearest beyond it.
  Json users = Json::array();
  for (const Row& row : all) {
    if (static_cast<int>(users.size()) >= kCandidates) break;
    users.push_back(Json::array({row.integer(0), row.text(1), row.integer(2)}));
  }
  Json j;
  j["status"] = 1;
  j["users"] = std::move(users);
  return j;
}

Json GameService::startGame(const RequestTarget& r) {
  auto db = pool_.borrow();
  auto checked = checkUser(*db, *r.find("user_id"), *r.find("hash"), r.find("phone_id"));
  if (auto* no = std::get_if<Refusal>(&checked)) return refusal(no->code);
  const User& me = std::get<User>(checked);
  auto other = parseId(*r.find("other_user"));
  if (!other || *other == me.id) return refusal("bad_parameter");
  if (db->query("SELECT 1 FROM users WHERE id = ?", {*other}).empty()) return refusal("unknown_opponent");
  std::int64_t matchId = 0, seed = 0;
  bool tooMany = false;
  pool_.write(*db, [&](Db& w) {
    matchId = seed = 0;
    tooMany = false;
    lockPlayer(w, me.id);
    std::int64_t t = now();
    // A resend whose first reply was lost gets the match the first one made, rather than a second
    // open match that a resent result could later land on.
    auto newest = w.query("SELECT id, open, started, seed FROM matches WHERE user_id = ? AND other_id = ? ORDER BY id DESC LIMIT 1",
                          {me.id, *other});
    if (!newest.empty() && newest[0].integer(1) == 1 && newest[0].integer(2) >= t - config_.startResendSeconds) {
      matchId = newest[0].integer(0);
      seed = newest[0].isNull(3) ? 0 : newest[0].integer(3);
      return;
    }
    auto open = w.query("SELECT COUNT(*) FROM (SELECT 1 FROM matches WHERE user_id = ? AND open = 1 LIMIT ?) AS o",
                        {me.id, std::int64_t{config_.maxOpenMatches}});
    tooMany = open[0].integer(0) >= config_.maxOpenMatches;
    if (tooMany) return;
    seed = newMatchSeed(w, config_.matchSeedStream);
    matchId = w.query("INSERT INTO matches(user_id, other_id, started, open, seed) VALUES (?, ?, ?, 1, ?) RETURNING id",
                      {me.id, *other, t, seed})[0].integer(0);
  });
  if (tooMany) return refusal("too_many_open_matches");
  Json j;
  j["status"] = 1;
  j["match_id"] = matchId;
  if (seed > 0) j[std::string(wire::kSeedMember)] = seed;
  return j;
}

std::variant<GameService::ResultRequest, std::string> GameService::readResult(const RequestTarget& r) {
  auto ids = parsePair(*r.find("user_ids"), 15);
  auto goals = parsePair(*r.find("baskets"), 3);
  if (!ids || !goals || ids->second <= 0 || ids->first == ids->second) return std::string("bad_parameter");
  if (goals->first > kMaxGoals || goals->second > kMaxGoals) return std::string("bad_parameter");
  ResultRequest q;
  if (const std::string* m = r.find(wire::kMatchIdParam)) {
    q.echoed = parseId(*m);
    if (!q.echoed) return std::string("bad_parameter");
  }
  auto db = pool_.borrow();
  auto checked = checkUser(*db, std::to_string(ids->first), *r.find("hash"), r.find("phone_id"));
  if (auto* no = std::get_if<Refusal>(&checked)) return no->code;
  q.me = std::get<User>(checked);
  q.other = ids->second;
  q.own = goals->first;
  q.theirs = goals->second;
  return q;
}

Json GameService::gameData(const RequestTarget& r) {
  auto read = readResult(r);
  if (auto* no = std::get_if<std::string>(&read)) return refusal(*no);
  // A server that trusts only re-played results refuses a bare win or draw before anything is
  // stored. A loss needs no proof: reporting one gains nobody anything (the opponent's row never
  // moves), and a quit match is reported as one.
  const ResultRequest& q = std::get<ResultRequest>(read);
  if (config_.refuseUnverified && q.own >= q.theirs) return refusal("replay_required");
  return recordResult(q, false, {});
}

Json GameService::gameReplay(const RequestTarget& r, std::string_view body) {
  auto form = parseFormBody(body);
  if (!form) return refusal("bad_request");
  const std::string* field = form->find(wire::kReplayField);
  if (!field || form->params.size() != 1) return refusal(field ? "unexpected_parameter" : "missing_parameter");
  std::string replay;
  if (!wire::fromBase64Url(*field, replay) || replay.empty()) return refusal("bad_replay");
  if (replay.size() > config_.maxReplayBytes) return refusal("too_large");
  auto read = readResult(r);
  if (auto* no = std::get_if<std::string>(&read)) return refusal(*no);
  const ResultRequest& q = std::get<ResultRequest>(read);
  if (!verifier_ || !verifier_->enabled()) {
    if (config_.refuseUnverified) return refusal("replay_unavailable");
    return recordResult(q, false, {});
  }
  const std::string digest = replayDigest(replay);
  std::optional<std::int64_t> issuedSeed;  // the seed startGame gave the match, when it gave one
  {
    // A result that cannot land anywhere, or that is already settled, is answered without paying
    // for a re-play; recordResult checks all of it again inside its transaction.
    auto db = pool_.borrow();
    std::vector<Row> rows;
    if (q.echoed)
      rows = db->query("SELECT open, seed FROM matches WHERE id = ? AND user_id = ? AND other_id = ?",
                       {*q.echoed, q.me.id, q.other});
    else
      rows = db->query("SELECT open, seed FROM matches WHERE user_id = ? AND other_id = ? ORDER BY id DESC LIMIT 1",
                       {q.me.id, q.other});
    if (rows.empty() || rows[0].integer(0) == 0) return recordResult(q, false, {});
    if (!rows[0].isNull(1)) issuedSeed = rows[0].integer(1);
    // One played match is one result: a replay that already counted cannot count for another match.
    if (!db->query("SELECT 1 FROM matches WHERE user_id = ? AND replay = ?", {q.me.id, digest}).empty())
      return refusal("replay_reused");
  }
  Verdict v = verifier_->verify(replay);
  const std::string who = "player " + std::to_string(q.me.id) + " reported " + std::to_string(q.own) + "-" +
                          std::to_string(q.theirs);
  switch (v.kind) {
    case Verdict::Kind::Played: break;
    case Verdict::Kind::Refused:
      logWarn(who + " with a replay the game refused: " + v.detail);
      return refusal("bad_replay");
    case Verdict::Kind::TooLong:
      logWarn(who + " with a replay that " + v.detail);
      return refusal("replay_too_long");
    case Verdict::Kind::Busy: return refusal("busy");
    case Verdict::Kind::Failed:
      logError("cannot re-play results: " + v.detail);
      return refusal("replay_unavailable");
  }
  if (v.playerSide < 0) {
    logWarn(who + " with a replay that does not say which side the player was on");
    return refusal("bad_replay");
  }
  // A match played from a seed of the player's choosing proves nothing: they could have played
  // many and sent the one they won.
  if (issuedSeed && (!v.seed || *v.seed != std::uint64_t(*issuedSeed))) {
    logWarn(who + " with a replay of a match not played from the seed the server gave it");
    return refusal("replay_wrong_seed");
  }
  const int replayedOwn = v.playerSide == 1 ? v.blueGoals : v.redGoals;
  const int replayedTheirs = v.playerSide == 1 ? v.redGoals : v.blueGoals;
  if (replayedOwn != q.own || replayedTheirs != q.theirs) {
    logWarn(who + " but the replay ends " + std::to_string(replayedOwn) + "-" + std::to_string(replayedTheirs) +
            ": not counted");
    return refusal("replay_mismatch");
  }
  return recordResult(q, true, digest);
}

Json GameService::recordResult(const ResultRequest& q, bool verified, const std::string& digest) {
  const User& me = q.me;
  const std::optional<std::int64_t>& echoed = q.echoed;
  const std::int64_t other = q.other, own = q.own, theirs = q.theirs;
  auto db = pool_.borrow();

  enum class Outcome { Counted, Duplicate, NoMatch, Differs, Reused } outcome = Outcome::NoMatch;
  std::optional<std::pair<std::int64_t, std::int64_t>> change;  // the player's new score and version
  std::int64_t myScore = me.score;
  bool storedVerified = false;
  pool_.write(*db, [&](Db& w) {
    change.reset();
    outcome = Outcome::NoMatch;
    myScore = me.score;
    storedVerified = false;
    lockPlayer(w, me.id);
    std::int64_t t = now();
    auto sameResult = [&](const Row& m, std::size_t col) {
      return !m.isNull(col) && m.integer(col) == own && m.integer(col + 1) == theirs;
    };
    std::int64_t target = 0;
    if (echoed) {
      // The game's own client names the match: the result lands on it or nowhere.
      auto m = w.query("SELECT open, own_goals, other_goals, verified FROM matches WHERE id = ? AND user_id = ? AND other_id = ?",
                       {*echoed, me.id, other});
      if (m.empty()) return;
      if (m[0].integer(0) == 0) {
        // Closed: by this very result (a resend), by another result, or by the leaver penalty.
        if (sameResult(m[0], 1)) {
          outcome = Outcome::Duplicate;
          storedVerified = m[0].integer(3) != 0;
        } else if (!m[0].isNull(1)) {
          outcome = Outcome::Differs;
        }
        return;
      }
      target = *echoed;
    } else {
      // Without a match id a result belongs to the pair's newest match. Older open matches were
      // left (they wait for the leaver penalty), and a result can no longer be meant for them.
      auto newest = w.query(
          "SELECT id, open, own_goals, other_goals, started, finished, verified FROM matches WHERE user_id = ? AND other_id = ? "
          "ORDER BY id DESC LIMIT 1",
          {me.id, other});
      if (newest.empty()) return;
      const Row& n = newest[0];
      if (n.integer(1) == 0) {
        // A resend of the result already counted (its reply got lost) is acknowledged, not counted again.
        if (sameResult(n, 2) && n.integer(5) >= t - kDuplicateResultWindow) {
          outcome = Outcome::Duplicate;
          storedVerified = n.integer(6) != 0;
        }
        return;
      }
      if (config_.shortestMatchSeconds > 0 && n.integer(4) > t - config_.shortestMatchSeconds) {
        // No match is played this fast: the same result as the previous match, just after this one
        // began, is that previous result sent again late.
        auto previous = w.query(
            "SELECT own_goals, other_goals, finished, verified FROM matches WHERE user_id = ? AND other_id = ? AND id < ? "
            "AND open = 0 ORDER BY id DESC LIMIT 1",
            {me.id, other, n.integer(0)});
        if (!previous.empty() && sameResult(previous[0], 0) && previous[0].integer(2) >= t - kDuplicateResultWindow) {
          outcome = Outcome::Duplicate;
          storedVerified = previous[0].integer(3) != 0;
          return;
        }
      }
      target = n.integer(0);
    }
    if (!digest.empty() && !w.query("SELECT 1 FROM matches WHERE user_id = ? AND replay = ?", {me.id, digest}).empty()) {
      outcome = Outcome::Reused;  // the same replay sent for two matches at once
      return;
    }
    SqlValue replay = digest.empty() ? SqlValue{} : SqlValue{digest};
    if (w.exec("UPDATE matches SET open = 0, own_goals = ?, other_goals = ?, finished = ?, verified = ?, replay = ? "
               "WHERE id = ? AND open = 1",
               {own, theirs, t, std::int64_t{verified ? 1 : 0}, replay, target}) != 1)
      return;
    outcome = Outcome::Counted;
    storedVerified = verified;
    if (own == theirs) {
      if (verified) w.exec("UPDATE users SET verified = verified + 1 WHERE id = ?", {me.id});
      return;
    }
    // Only the reporting player moves: the opponent shown in the lobby never played this match.
    const bool won = own > theirs;
    const std::int64_t delta = won ? wire::kScoreStep : -wire::kScoreStep;
    auto rows = w.query(
        "UPDATE users SET score = CASE WHEN score + ? < 0 THEN 0 ELSE score + ? END, win = win + ?, "
        "loss = loss + ?, verified = verified + ?, ver = ver + 1 WHERE id = ? RETURNING score, ver" + announcing(),
        {delta, delta, std::int64_t{won ? 1 : 0}, std::int64_t{won ? 0 : 1}, std::int64_t{verified ? 1 : 0}, me.id});
    if (rows.empty()) return;
    change = {rows[0].integer(0), rows[0].integer(1)};
    myScore = rows[0].integer(0);
  });
  if (change) ranks_.set(me.id, change->first, change->second);
  if (outcome == Outcome::NoMatch) return refusal("no_open_match");
  if (outcome == Outcome::Differs) return refusal("match_closed");
  if (outcome == Outcome::Reused) return refusal("replay_reused");
  Json j;
  j["status"] = 1;
  j["counted"] = outcome == Outcome::Counted ? 1 : 0;
  j["score"] = myScore;
  j["verified"] = storedVerified ? 1 : 0;
  return j;
}

}  // namespace bp::server
