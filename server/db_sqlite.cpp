// SQLite store: WAL journal, one connection per worker thread, prepared statements cached per text.
#include <sqlite3.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/db.h"

namespace bp::server {

namespace {

// One writer at a time per database file, queued here rather than in SQLite's busy handler, whose
// sleeps of up to 100 ms would put long stalls into busy moments.
std::shared_ptr<std::mutex> writerLockFor(const std::string& path) {
  static std::mutex registryMutex;
  static std::map<std::string, std::weak_ptr<std::mutex>> registry;
  std::lock_guard lock(registryMutex);
  auto& slot = registry[path];
  auto m = slot.lock();
  if (!m) slot = m = std::make_shared<std::mutex>();
  return m;
}

class SqliteDb final : public Db {
 public:
  explicit SqliteDb(const DbOptions& options) : writer_(writerLockFor(options.url)) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(options.url.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw DbError("cannot open SQLite database " + options.url + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 10000);
    script("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
    script(options.sqliteFullSync ? "PRAGMA synchronous=FULL;" : "PRAGMA synchronous=NORMAL;");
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
        if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
          row.cols.emplace_back(std::nullopt);
        } else {
          auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
          row.cols.emplace_back(std::string(text, sqlite3_column_bytes(stmt, i)));
        }
      }
      rows.push_back(std::move(row));
    }
    finish(stmt, rc);
    return rows;
  }

  std::int64_t exec(std::string_view sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* stmt = prepare(sql, params);
    std::unique_lock<std::mutex> lone;
    if (!inWrite_ && !sqlite3_stmt_readonly(stmt) && sqlite3_get_autocommit(db_)) lone = std::unique_lock(*writer_);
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
      writer_->lock();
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
      writer_->unlock();
    }
  }

  sqlite3_stmt* prepare(std::string_view sql, const std::vector<SqlValue>& params) {
    std::string key(sql);
    sqlite3_stmt* stmt;
    auto it = cache_.find(key);
    if (it != cache_.end()) {
      stmt = it->second;
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
    } else {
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
  std::shared_ptr<std::mutex> writer_;
  bool inWrite_ = false;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

}  // namespace

std::unique_ptr<Db> openSqlite(const DbOptions& options) { return std::make_unique<SqliteDb>(options); }

}  // namespace bp::server
