/*
 * Loads a whole key-value table from SQLite into memory, serves reads from there, and writes
 * changed keys back in one transaction per commit. open() inspects the file first, feeding its
 * rows into the new store's map as part of the check, then keeps the file, renames it and begins
 * again, or refuses. Setters change the map and note the key in dirty_, while deleteAll() raises
 * clearPending_; commitFrame() turns these into a DELETE followed by upserts. Both are reset only
 * after COMMIT succeeds, so a failed write is repeated whole.
 */
#include "engine/store/settings_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/log/log.h"

namespace bp {
namespace {

namespace fs = std::filesystem;

// Marks a file as ours, so a stray database of someone else's is never read as settings.
constexpr int32_t kApplicationId = 0x4250324B;  // "BP2K"
// Stored as user_version. A file with another number is set aside as notOurs, so raising this
// without adding a migration makes players start with empty settings.
constexpr int32_t kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 100;  // a commit that cannot get the lock is retried next frame

// These numbers go into the type column and must equal the index of the alternative in Value,
// because commitFrame() binds v.index(): a float has index 1, is stored as 1 and is read back
// through kFloat.
enum ValueType : int { kInt = 0, kFloat = 1, kString = 2 };

// ours and fresh go on to setup, notOurs and damaged get the file renamed, and error refuses while
// leaving the file where it is.
enum class Verdict { ours, fresh, notOurs, damaged, error };

struct Inspection {
  Verdict verdict = Verdict::error;
  std::string reason;
};

// Extended codes carry the primary code in their low byte, so SQLITE_CORRUPT_INDEX, 779, masks to
// 11, which is SQLITE_CORRUPT. open() switches extended codes on, so a plain comparison would miss
// such cases.
bool isDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

Inspection fromError(sqlite3* db, int rc) {
  return {isDamageCode(rc) ? Verdict::damaged : Verdict::error, sqlite3_errmsg(db)};
}

// Runs a statement that yields one integer (or none); damage and other failures are reported.
bool queryInt(sqlite3* db, const char* sql, int64_t& out, Inspection& failure) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      out = sqlite3_column_int64(st, 0);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      // A statement without a row counts as 0, not as a failure.
      out = 0;
      rc = SQLITE_OK;
    }
  }
  if (rc != SQLITE_OK) failure = fromError(db, rc);
  // Finalizing null does nothing, so a failed prepare can take this path too.
  sqlite3_finalize(st);
  return rc == SQLITE_OK;
}

// Runs a script of one or more statements and stops at the first that fails, which can leave a
// transaction open for the caller to roll back. SQLite allocates msg, so it has to be freed here.
bool exec(sqlite3* db, const char* sql, std::string* error) {
  char* msg = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK && error) *error = msg ? msg : sqlite3_errstr(rc);
  sqlite3_free(msg);
  return rc == SQLITE_OK;
}

// Decides whether the file is a healthy store of ours, an empty file to start in, or something to
// set aside. Reading the rows is part of the check: a page can be damaged past the header.
template <typename Load>
Inspection inspect(sqlite3* db, Load&& load) {
  // Rows reach load before the verdict is known, so the caller must discard what it collected
  // unless the result is ours.
  Inspection failure;
  int64_t appId = 0;
  if (!queryInt(db, "PRAGMA application_id", appId, failure)) return failure;
  // Zero is SQLite's default marker, which a newly created file has as well. Only a file without
  // any schema object counts as fresh; one holding three tables belongs to something else.
  if (appId == 0) {
    int64_t objects = 0;
    if (!queryInt(db, "SELECT count(*) FROM sqlite_schema", objects, failure)) return failure;
    if (objects == 0) return {Verdict::fresh, {}};
    return {Verdict::notOurs, "a database without the settings marker"};
  }
  if (appId != kApplicationId) return {Verdict::notOurs, "a database of another application"};
  int64_t version = 0;
  if (!queryInt(db, "PRAGMA user_version", version, failure)) return failure;
  if (version != kSchemaVersion) {
    return {Verdict::notOurs, "settings format " + std::to_string(version) + ", this game reads " +
                                  std::to_string(kSchemaVersion)};
  }

  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
  std::string problems;
  if (rc == SQLITE_OK) {
    // A healthy file yields the single row "ok"; otherwise each row names one problem, and they
    // are joined with "; ".
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      const std::string row = text ? text : "";
      if (row != "ok") problems += problems.empty() ? row : "; " + row;
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return fromError(db, rc);
  if (!problems.empty()) return {Verdict::damaged, problems};

  rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    // The pages passed the check by now, so another failure here, such as a missing table or
    // column, is also reported as damaged: the file is then moved aside instead of blocking every
    // start.
    if (isDamageCode(rc)) return fromError(db, rc);
    return {Verdict::damaged, std::string("the settings table is unreadable: ") + sqlite3_errmsg(db)};
  }
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) load(st);
  sqlite3_finalize(st);
  // Leaving the loop with anything but SQLITE_DONE means the rows are incomplete, even if many
  // were loaded.
  if (rc != SQLITE_DONE) return fromError(db, rc);
  return {Verdict::ours, {}};
}

std::string timestampForName() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Renames the file (and any journal SQLite keeps beside it, so a stale journal can never be played
// into the fresh store) to "<name>.damaged-<timestamp>".
bool setAside(const fs::path& file, fs::path& aside, std::string& error) {
  const std::string base = file.string() + ".damaged-" + timestampForName();
  aside = base;
  std::error_code ec;
  // Tries "-2", "-3" and so on while the name or its "-wal" is taken, since a rename would
  // silently replace an earlier file.
  for (int n = 2; fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec); ++n) {
    aside = base + "-" + std::to_string(n);
  }
  // The main file goes first: if this fails, nothing has been moved yet.
  fs::rename(file, aside, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const fs::path side = file.string() + suffix;
    if (!fs::exists(side, ec)) continue;
    // Each side file keeps its suffix after the new name, because SQLite finds a journal by the
    // database's name; the set-aside copy stays openable with its last commits.
    fs::rename(side, aside.string() + suffix, ec);
    if (ec) {
      error = "moved the store aside to " + aside.string() + " but not its " + suffix +
              " file: " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace

std::filesystem::path SettingsStore::defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are to be ignored, by the base-directory rules.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "brawlpitch2k";
  // An unset or empty HOME falls back to the user's password entry, and failing that to a path
  // relative to the working directory. Nothing is created here.
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home || !*home) return fs::path(".local/share/brawlpitch2k");
  return fs::path(home) / ".local/share/brawlpitch2k";
}

std::unique_ptr<SettingsStore> SettingsStore::open(const std::filesystem::path& file,
                                                   std::string* error) {
  auto refuse = [&](const std::string& why) -> std::unique_ptr<SettingsStore> {
    const std::string message = "cannot open the settings store " + file.string() + ": " + why;
    log::line(message);
    if (error) *error = message;
    return nullptr;
  };

  std::error_code ec;
  // A bare file name has no parent path, which stands for the current folder.
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) return refuse("cannot create the folder " + dir.string() + ": " + ec.message());
  } else if (!fs::is_directory(dir, ec)) {
    return refuse(dir.string() + " is not a folder");
  }
  if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) {
    return refuse("it is not a regular file");
  }

  // At most one set-aside: the second pass always finds no file and starts fresh.
  fs::path setAsideTo;
  for (int pass = 0; pass < 2; ++pass) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      // A failed open usually still hands back a connection that must be closed; it is null only
      // when memory ran out. The message is copied first because it belongs to that connection.
      const std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      sqlite3_close(db);
      return refuse(why);
    }
    // SQLite quietly falls back to read-only on a write-protected file; the game would then lose
    // every change, so that is a refusal too.
    if (sqlite3_db_readonly(db, "main") == 1) {
      sqlite3_close(db);
      return refuse("the file is read-only");
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);

    // From here the store owns db, so error paths reset the store instead of closing the
    // connection. Its upsert_ is still null, which keeps the destructor from committing.
    std::unique_ptr<SettingsStore> store(new SettingsStore(file, db));
    std::string unreadable;
    const Inspection found = inspect(db, [&](sqlite3_stmt* st) {
      const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      // The text is fetched before its byte count, as fetching may convert the value and change
      // its size. Passing the length keeps keys with embedded zero bytes whole.
      std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
      switch (sqlite3_column_int(st, 1)) {
        case kInt:
          store->values_.insert_or_assign(std::move(key),
                                          static_cast<int32_t>(sqlite3_column_int64(st, 2)));
          break;
        case kFloat:
          // NaN is kept as NULL, the only way SQLite stores it.
          store->values_.insert_or_assign(
              std::move(key), sqlite3_column_type(st, 2) == SQLITE_NULL
                                  ? std::numeric_limits<float>::quiet_NaN()
                                  : static_cast<float>(sqlite3_column_double(st, 2)));
          break;
        case kString: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
          store->values_.insert_or_assign(
              std::move(key),
              std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 2))));
          break;
        }
        default:
          if (!unreadable.empty()) unreadable += ", ";
          unreadable += key;
      }
    });
    // An error may be passing, such as a lock held by another process, so the file is not renamed
    // for it.
    if (found.verdict == Verdict::error) {
      store.reset();
      return refuse(found.reason);
    }
    if (found.verdict == Verdict::damaged || found.verdict == Verdict::notOurs) {
      store.reset();  // closes the file before it is renamed
      fs::path aside;
      std::string why;
      if (!setAside(file, aside, why)) {
        return refuse((found.verdict == Verdict::damaged ? "it is damaged (" : "it is not ours (") +
                      found.reason + ") and could not be moved aside: " + why);
      }
      log::line("settings store " + file.string() +
                (found.verdict == Verdict::damaged ? " is damaged (" : " is not a settings store (") +
                found.reason + "); moved it aside to " + aside.string() +
                " and started a fresh store");
      setAsideTo = aside;
      continue;
    }
    if (!unreadable.empty()) {
      // Left in the file untouched; only a later write of the same key replaces them.
      log::line("settings store " + file.string() + ": ignored values of unknown type under " +
                unreadable);
    }

    // WAL commits are atomic and survive the process dying; synchronous=FULL also carries them
    // through a power cut. Where WAL is unavailable the rollback journal gives the same promise.
    std::string why;
    // Both settings must come before BEGIN, since SQLite does not change them inside a
    // transaction.
    exec(db, "PRAGMA journal_mode=WAL", nullptr);
    exec(db, "PRAGMA synchronous=FULL", nullptr);
    // The write also proves the folder takes the journal: better refused now than lost later.
    const std::string init =
        std::string("BEGIN IMMEDIATE;") +
        "CREATE TABLE IF NOT EXISTS settings("
        "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;" +
        "PRAGMA application_id=" + std::to_string(kApplicationId) + ";" +
        "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
    // On a store of ours this rewrites the same marker and version. On a fresh file the table,
    // marker and version land together, so a crash midway leaves it empty and it is seen as fresh
    // again.
    if (!exec(db, init.c_str(), &why)) {
      // Needed when the script stopped after BEGIN; if BEGIN itself failed, this fails too and is
      // ignored.
      exec(db, "ROLLBACK", nullptr);
      store.reset();
      return refuse("cannot write to it: " + why);
    }
    // Comes after the script because preparing the upsert needs the table to exist.
    if (!store->prepare(&why)) {
      store.reset();
      return refuse(why);
    }
    store->setAside_ = setAsideTo;
    return store;
  }
  return refuse("a fresh store could not be started");
}

SettingsStore::SettingsStore(std::filesystem::path file, sqlite3* db)
    : file_(std::move(file)), db_(db) {}

// One statement both inserts and updates, so commitFrame() need not know whether a row exists. It
// is kept for the life of the store.
bool SettingsStore::prepare(std::string* error) {
  const char* sql =
      "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
      "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK) {
    if (error) *error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

SettingsStore::~SettingsStore() {
  // A null upsert_ means open() gave up early and there is nothing to write. The statement is
  // finalized before closing, or sqlite3_close_v2 would put off the real close.
  if (upsert_) commitFrame();
  sqlite3_finalize(upsert_);
  sqlite3_close_v2(db_);
}

// The map's transparent hash lets a string_view be looked up without building a string. The
// pointer is good until the entry is erased, as deleteAll() does.
const SettingsStore::Value* SettingsStore::find(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

// Types are not converted: an int 3 read through getFloat() gives 0.0f.
int32_t SettingsStore::getInt(std::string_view key) const {
  const Value* v = find(key);
  const auto* i = v ? std::get_if<int32_t>(v) : nullptr;
  return i ? *i : 0;
}

float SettingsStore::getFloat(std::string_view key) const {
  const Value* v = find(key);
  const auto* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : 0.0f;
}

std::string SettingsStore::getString(std::string_view key) const {
  const Value* v = find(key);
  const auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string();
}

bool SettingsStore::hasKey(std::string_view key) const { return find(key) != nullptr; }

void SettingsStore::forEachValue(
    const std::function<void(std::string_view key, const Value& value)>& fn) const {
  // fn must not add keys or call deleteAll(), which would invalidate this iteration.
  for (const auto& [key, value] : values_) fn(key, value);
}

void SettingsStore::setInt(std::string_view key, int32_t value) { set(key, value); }
void SettingsStore::setFloat(std::string_view key, float value) { set(key, value); }
void SettingsStore::setString(std::string_view key, std::string_view value) {
  set(key, std::string(value));
}

void SettingsStore::set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    // A missing key is stored even when the value is 0 or empty, so hasKey() is true afterwards.
    values_.emplace(std::string(key), std::move(value));
  } else {
    // Screens rewrite the same values on every launch; those need no disk write. Floats compare
    // by bits so NaN and -0 still count as what they are.
    const bool same =
        it->second.index() == value.index() &&
        (std::holds_alternative<float>(value)
             ? std::bit_cast<uint32_t>(std::get<float>(it->second)) ==
                   std::bit_cast<uint32_t>(std::get<float>(value))
             : it->second == value);
    if (same) return;
    it->second = std::move(value);
  }
  // A key is noted once however often it changes, and the commit writes its latest value.
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

void SettingsStore::deleteAll() {
  values_.clear();
  // Waiting writes are dropped along with their values. Keys set after this are noted anew and
  // inserted after the DELETE in the same transaction.
  dirty_.clear();
  clearPending_ = true;
}

void SettingsStore::commitFrame() {
  if (!clearPending_ && dirty_.empty()) return;

  std::string why;
  // Takes the write lock at once, so a busy database shows up here and not halfway through the
  // rows.
  bool ok = exec(db_, "BEGIN IMMEDIATE", &why);
  if (ok && clearPending_) ok = exec(db_, "DELETE FROM settings", &why);
  for (auto k = dirty_.begin(); ok && k != dirty_.end(); ++k) {
    // The lookup cannot miss: set() stores a value before noting its key, and deleteAll() empties
    // both containers.
    const Value& v = values_.find(*k)->second;
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so dirty_ and values_ must stay
    // unchanged until the bindings are cleared below.
    sqlite3_bind_text(upsert_, 1, k->data(), static_cast<int>(k->size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(v.index()));
    if (const auto* i = std::get_if<int32_t>(&v)) {
      sqlite3_bind_int(upsert_, 3, *i);
    } else if (const auto* f = std::get_if<float>(&v)) {
      if (std::isnan(*f)) sqlite3_bind_null(upsert_, 3);
      else sqlite3_bind_double(upsert_, 3, *f);
    } else {
      const std::string& s = std::get<std::string>(v);
      sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    const int rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE) {
      ok = false;
      why = sqlite3_errmsg(db_);
    }
    // Reset after failures too, since binding to a statement that is still active is an error.
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
  }
  if (ok) ok = exec(db_, "COMMIT", &why);
  if (!ok) {
    // Some failures make SQLite roll back by itself. If the transaction is still open it has to
    // end here, or the next BEGIN would fail.
    if (sqlite3_get_autocommit(db_) == 0) exec(db_, "ROLLBACK", nullptr);
    if (!commitFailing_) {
      log::line("cannot write the settings store " + file_.string() + ": " + why +
                "; the changes are kept and written again next frame");
    }
    commitFailing_ = true;
    return;
  }
  if (commitFailing_) log::line("settings store " + file_.string() + " is written again");
  commitFailing_ = false;
  dirty_.clear();
  clearPending_ = false;
}

}  // namespace bp
