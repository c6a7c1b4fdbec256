// A small SQL connection interface with one implementation per store (SQLite, PostgreSQL), so the
// game logic is written once. SQL uses '?' placeholders; every value is bound, never spliced in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bp::server {

enum class Dialect { Sqlite, Postgres };

using SqlValue = std::variant<std::monostate, std::int64_t, std::string>;

class Row {
 public:
  std::vector<std::optional<std::string>> cols;
  bool isNull(std::size_t i) const { return !cols.at(i).has_value(); }
  const std::string& text(std::size_t i) const;
  std::int64_t integer(std::size_t i) const;
};

// A row read where the store holds it, without copying its columns into strings first; valid only
// while the visit that was handed it runs. Numbers read as Row's do.
class RowView {
 public:
  virtual bool isNull(int i) const = 0;
  virtual std::int64_t integer(int i) const = 0;
  virtual std::string_view text(int i) const = 0;

 protected:
  ~RowView() = default;
};

// A stored number as text: plain decimals, anything else as std::stoll reads it; empty reads 0.
std::int64_t storedInteger(std::string_view text);

class DbError : public std::runtime_error {
 public:
  DbError(const std::string& what, bool retryable = false, bool uniqueViolation = false)
      : std::runtime_error(what), retryable(retryable), uniqueViolation(uniqueViolation) {}
  bool retryable;        // a deadlock or serialisation failure: run the transaction again
  bool uniqueViolation;  // an insert hit a unique key
};

class Db {
 public:
  virtual ~Db() = default;
  virtual Dialect dialect() const = 0;
  virtual std::vector<Row> query(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
  // Like query, each row handed to `visit` in turn; a store that can read them in place does.
  virtual void each(std::string_view sql, const std::vector<SqlValue>& params,
                    const std::function<void(const RowView&)>& visit);
  // Runs a statement; returns the number of rows it changed.
  virtual std::int64_t exec(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
  // Runs several statements without parameters (schema set-up).
  virtual void script(std::string_view sql) = 0;
  virtual void begin(bool write) = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // Fast bulk load of many rows into one table, inside the caller's transaction.
  virtual void bulkInsert(std::string_view table, const std::vector<std::string>& columns,
                          const std::vector<std::vector<SqlValue>>& rows) = 0;
};

struct DbOptions {
  std::string url;          // a file path for SQLite, "postgresql://..." for PostgreSQL
  bool sqliteFullSync = true;
};

bool isPostgresUrl(std::string_view url);
std::unique_ptr<Db> openDb(const DbOptions& options);

// Runs `body` in a transaction, committing when it returns and rolling back when it throws; a
// retryable failure runs it again a few times.
void inTransaction(Db& db, bool write, const std::function<void()>& body);

}  // namespace bp::server
