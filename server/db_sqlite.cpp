// SQLite store: WAL journal, one connection per worker thread, prepared statements cached per text,
// checkpoints on a thread of their own.
#include <sqlite3.h>

#include <charconv>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "server/db.h"
#include "server/log.h"

namespace bp::server {

namespace {

constexpr int kCheckpointPages = 1000;  // SQLite's own default threshold

// Reads come straight from a shared map of the file: without it every page a lookup touches is a
// pread copied into each connection's own small cache, about five system calls a board page at a
// million players. The map only serves reads; writes still go through the journal as before.
constexpr long long kMapBytes = 1ll << 30;
// Each connection's own cache then mostly holds what the writer changes and the log's pages.
constexpr int kCacheKib = 8192;

// Copies the write-ahead log back into the database file on a thread of its own. SQLite's default
// does it inside the commit that crosses the threshold, and that commit's writes and syncs would
// hold up every write queued behind it.
class Checkpointer {
 public:
  explicit Checkpointer(std::string path) : path_(std::move(path)), thread_([this] { loop(); }) {}
  ~Checkpointer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void nudge() {
    {
      std::lock_guard lock(mutex_);
      pending_ = true;
    }
    wake_.notify_one();
  }

 private:
  void loop() {
    sqlite3* db = nullptr;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || pending_; });
      if (stopping_) break;
      pending_ = false;
      lock.unlock();
      if (!db && sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        logError("SQLite checkpoints: cannot open " + path_ + ": " + sqlite3_errmsg(db));
        sqlite3_close(db);
        db = nullptr;
      }
      // Passive: never waits for readers or the writer; what it cannot copy now waits for the next nudge.
      if (db) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lock.lock();
    }
    sqlite3_close(db);
  }

  std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool pending_ = false, stopping_ = false;
  std::thread thread_;
};

// What the connections to one database file share. One writer at a time, queued here rather than in
// SQLite's busy handler, whose sleeps of up to 100 ms would put long stalls into busy moments.
struct SharedFile {
  explicit SharedFile(const std::string& path) : checkpointer(path) {}
  std::mutex writer;
  Checkpointer checkpointer;
};

std::shared_ptr<SharedFile> sharedFileFor(const std::string& path) {
  static std::mutex registryMutex;
  static std::map<std::string, std::weak_ptr<SharedFile>> registry;
  std::lock_guard lock(registryMutex);
  auto& slot = registry[path];
  auto f = slot.lock();
  if (!f) slot = f = std::make_shared<SharedFile>(path);
  return f;
}

// The log starts again from its beginning only at a write that finds it all copied back, which a
// checkpoint beside a steady stream of writes never achieves; so past a bound the committing
// connection copies the last frames itself. That pause costs about the same whatever the bound
// (the thread has done the bulk), so a high bound makes it rare; the log stays near 64 MB.
int walHook(void* file, sqlite3* db, const char* name, int pages) {
  if (pages >= kCheckpointPages * 16)
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  else if (pages >= kCheckpointPages)
    static_cast<SharedFile*>(file)->checkpointer.nudge();
  return SQLITE_OK;
}

// SQLite counts every allocation it makes under one process-wide mutex unless told not to: the
// one place every worker's reads would meet. Nothing here reads the counts. It only takes effect
// before SQLite's first use in the process (later it is refused, harmlessly).
void configureOnce() {
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

class SqliteDb final : public Db {
 public:
  explicit SqliteDb(const DbOptions& options) : shared_((configureOnce(), sharedFileFor(options.url))) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(options.url.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw DbError("cannot open SQLite database " + options.url + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 10000);
    script("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
    script(options.sqliteFullSync ? "PRAGMA synchronous=FULL;" : "PRAGMA synchronous=NORMAL;");
    script("PRAGMA mmap_size=" + std::to_string(kMapBytes) + "; PRAGMA cache_size=-" + std::to_string(kCacheKib) + ";");
    sqlite3_wal_hook(db_, walHook, shared_.get());  // in place of checkpoints inside commits
  }

  ~SqliteDb() override {
    for (auto& [_, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  Dialect dialect() const override { return Dialect::Sqlite; }

  std::vector<Row> query(std::string_view sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* stmt = prepare(sql, params);
    std::vector<Row> rows;
    int cols = sqlite3_column_count(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      Row row;
      row.cols.reserve(cols);
      for (int i = 0; i < cols; ++i) {
        int type = sqlite3_column_type(stmt, i);
        if (type == SQLITE_NULL) {
          row.cols.emplace_back(std::nullopt);
        } else if (type == SQLITE_INTEGER) {
          // The same digits SQLite would give as text, without its conversion and buffer.
          char digits[24];
          auto end = std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(stmt, i)).ptr;
          row.cols.emplace_back(std::string(digits, end));
        } else {
          auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
          row.cols.emplace_back(std::string(text, sqlite3_column_bytes(stmt, i)));
        }
      }
      // A board page's dozen rows then take two allocations of the list rather than five.
      if (rows.empty()) rows.reserve(8);
      rows.push_back(std::move(row));
    }
    finish(stmt, rc);
    return rows;
  }

  // The columns are read straight from the statement: no strings to make for numbers that would
  // only be parsed back, nor a list of rows to build and free.
  void each(std::string_view sql, const std::vector<SqlValue>& params,
            const std::function<void(const RowView&)>& visit) override {
    struct View final : RowView {
      sqlite3_stmt* stmt;
      explicit View(sqlite3_stmt* s) : stmt(s) {}
      bool isNull(int i) const override { return sqlite3_column_type(stmt, i) == SQLITE_NULL; }
      std::int64_t integer(int i) const override {
        int type = sqlite3_column_type(stmt, i);
        if (type == SQLITE_INTEGER) return sqlite3_column_int64(stmt, i);
        return type == SQLITE_NULL ? 0 : storedInteger(text(i));
      }
      std::string_view text(int i) const override {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return t ? std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))) : std::string_view();
      }
    };
    sqlite3_stmt* stmt = prepare(sql, params);
    View view(stmt);
    int rc;
    try {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) visit(view);
    } catch (...) {
      sqlite3_reset(stmt);
      throw;
    }
    finish(stmt, rc);
  }

  std::int64_t exec(std::string_view sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* stmt = prepare(sql, params);
    std::unique_lock<std::mutex> lone;
    if (!inWrite_ && !sqlite3_stmt_readonly(stmt) && sqlite3_get_autocommit(db_)) lone = std::unique_lock(shared_->writer);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
    finish(stmt, rc);
    return sqlite3_changes(db_);
  }

  void script(std::string_view sql) override {
    std::string text(sql);
    char* err = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : "unknown error";
      sqlite3_free(err);
      throw DbError("SQLite: " + msg);
    }
  }

  // Write transactions take the write lock up front so two writers never deadlock on an upgrade.
  void begin(bool write) override {
    if (write) {
      shared_->writer.lock();
      inWrite_ = true;
    }
    try {
      exec(write ? "BEGIN IMMEDIATE" : "BEGIN", {});
    } catch (...) {
      endWrite();
      throw;
    }
  }
  void commit() override {
    exec("COMMIT", {});
    endWrite();
  }
  void rollback() override {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK", {});
    endWrite();
  }

  void bulkInsert(std::string_view table, const std::vector<std::string>& columns,
                  const std::vector<std::vector<SqlValue>>& rows) override {
    std::string sql = "INSERT INTO " + std::string(table) + "(";
    for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? "," : "") + columns[i];
    sql += ") VALUES (";
    for (std::size_t i = 0; i < columns.size(); ++i) sql += i ? ",?" : "?";
    sql += ")";
    for (const auto& row : rows) exec(sql, row);
  }

 private:
  void endWrite() {
    if (inWrite_) {
      inWrite_ = false;
      shared_->writer.unlock();
    }
  }

  sqlite3_stmt* prepare(std::string_view sql, const std::vector<SqlValue>& params) {
    sqlite3_stmt* stmt;
    auto it = cache_.find(sql);
    if (it != cache_.end()) {
      stmt = it->second;
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
    } else {
      std::string key(sql);
      if (sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                             nullptr) != SQLITE_OK)
        throw DbError(std::string("SQLite prepare: ") + sqlite3_errmsg(db_) + " in: " + key);
      cache_.emplace(std::move(key), stmt);
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
      int idx = static_cast<int>(i + 1), rc;
      if (auto* n = std::get_if<std::int64_t>(&params[i])) {
        rc = sqlite3_bind_int64(stmt, idx, *n);
      } else if (auto* s = std::get_if<std::string>(&params[i])) {
        rc = sqlite3_bind_text(stmt, idx, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      } else {
        rc = sqlite3_bind_null(stmt, idx);
      }
      if (rc != SQLITE_OK) throw DbError(std::string("SQLite bind: ") + sqlite3_errmsg(db_));
    }
    return stmt;
  }

  void finish(sqlite3_stmt* stmt, int rc) {
    if (rc == SQLITE_DONE) {
      sqlite3_reset(stmt);
      return;
    }
    int ext = sqlite3_extended_errcode(db_);
    std::string msg = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    bool busy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    throw DbError("SQLite: " + msg, busy, ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY);
  }

  sqlite3* db_ = nullptr;
  std::shared_ptr<SharedFile> shared_;
  bool inWrite_ = false;
  // Looked up by the caller's text as it is, without copying it first.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> cache_;
};

}  // namespace

std::unique_ptr<Db> openSqlite(const DbOptions& options) { return std::make_unique<SqliteDb>(options); }

}  // namespace bp::server
