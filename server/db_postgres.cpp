// PostgreSQL store through libpq: '?' placeholders become $n, statements are prepared once per
// connection, values travel as text.
#include <libpq-fe.h>

#include <array>
#include <charconv>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/db.h"

namespace bp::server {

namespace {

std::string toDollarPlaceholders(std::string_view sql) {
  std::string out;
  int n = 0;
  bool inString = false;
  for (char c : sql) {
    // A doubled quote inside a literal flips the flag twice and so leaves it right. For example,
    // "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2".
    if (c == '\'') inString = !inString;
    if (c == '?' && !inString) {
      out += '$';
      out += std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

// Owns one libpq result and clears it on every way out, including a throw from check. Copying is
// off because a second owner would clear it twice.
struct Result {
  PGresult* r;
  explicit Result(PGresult* r) : r(r) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
};

class PostgresDb final : public Db {
 public:
  explicit PostgresDb(const DbOptions& options) {
    conn_ = PQconnectdb(options.url.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
      // The message is copied first because PQfinish frees the connection that holds it. The
      // destructor does not run when a constructor throws, so the connection is closed here.
      std::string msg = PQerrorMessage(conn_);
      PQfinish(conn_);
      throw DbError("cannot connect to PostgreSQL: " + msg);
    }
    script("SET client_encoding = 'UTF8'; SET client_min_messages = warning;");
  }

  ~PostgresDb() override { PQfinish(conn_); }

  Dialect dialect() const override { return Dialect::Postgres; }

  std::vector<Row> query(std::string_view sql, const std::vector<SqlValue>& params) override {
    Result res(run(sql, params));
    std::vector<Row> rows;
    int n = PQntuples(res.r), cols = PQnfields(res.r);
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
      Row row;
      row.cols.reserve(cols);
      for (int c = 0; c < cols; ++c) {
        // PQgetvalue gives an empty string for a null too, so only this test keeps the two apart.
        if (PQgetisnull(res.r, i, c))
          row.cols.emplace_back(std::nullopt);
        else
          row.cols.emplace_back(std::string(PQgetvalue(res.r, i, c), PQgetlength(res.r, i, c)));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::int64_t exec(std::string_view sql, const std::vector<SqlValue>& params) override {
    Result res(run(sql, params));
    // libpq reports the count as text, and as an empty string for commands that have none, which
    // then counts as 0.
    const char* n = PQcmdTuples(res.r);
    return n && *n ? std::stoll(n) : 0;
  }

  void script(std::string_view sql) override {
    reconnectIfBroken();
    // PQexec accepts several statements in one string, which a prepared statement does not.
    Result res(PQexec(conn_, std::string(sql).c_str()));
    check(res.r);
  }

  void begin(bool write) override {
    // Repeatable read gives all the reads of one transaction the same snapshot. Writers use the
    // server's default isolation level.
    script(write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  }
  void commit() override { script("COMMIT"); }
  void rollback() override {
    // A COMMIT the server refused has already ended the transaction, so there is nothing left to
    // roll back.
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) script("ROLLBACK");
  }

  // Streams the rows in COPY's text format: tabs between values, a newline after each row, \N for
  // null. Each row's values must follow the order of `columns`.
  void bulkInsert(std::string_view table, const std::vector<std::string>& columns,
                  const std::vector<std::vector<SqlValue>>& rows) override {
    std::string sql = "COPY " + std::string(table) + "(";
    for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? "," : "") + columns[i];
    sql += ") FROM STDIN";
    {
      Result res(PQexec(conn_, sql.c_str()));
      // Ready for data is the success state here, but check knows only finished commands and would
      // throw on it.
      if (PQresultStatus(res.r) != PGRES_COPY_IN) check(res.r);
    }
    std::string buf;
    auto flush = [&] {
      if (PQputCopyData(conn_, buf.data(), static_cast<int>(buf.size())) != 1)
        throw DbError(std::string("COPY: ") + PQerrorMessage(conn_));
      buf.clear();
    };
    for (const auto& row : rows) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (i) buf += '\t';
        if (auto* n = std::get_if<std::int64_t>(&row[i])) {
          buf += std::to_string(*n);
        } else if (auto* s = std::get_if<std::string>(&row[i])) {
          // Unescaped, these characters would read as separators or escapes. Doubling the
          // backslash also keeps a string holding \N from turning into a null.
          for (char c : *s) {
            switch (c) {
              case '\\': buf += "\\\\"; break;
              case '\t': buf += "\\t"; break;
              case '\n': buf += "\\n"; break;
              case '\r': buf += "\\r"; break;
              default: buf += c;
            }
          }
        } else {
          buf += "\\N";
        }
      }
      buf += '\n';
      // Sending once the buffer passes 1 MiB bounds the memory a large load takes.
      if (buf.size() > (1 << 20)) flush();
    }
    if (!buf.empty()) flush();
    if (PQputCopyEnd(conn_, nullptr) != 1) throw DbError(std::string("COPY end: ") + PQerrorMessage(conn_));
    // Bad values and duplicate keys are reported here, after the data has gone out. Reading until
    // null also frees the connection for its next command.
    while (PGresult* r = PQgetResult(conn_)) {
      Result res(r);
      check(res.r);
    }
  }

 private:
  void reconnectIfBroken() {
    if (PQstatus(conn_) == CONNECTION_OK) return;
    PQreset(conn_);
    // Prepared statements live in the server's session, and the reset started a new one, so the
    // remembered names no longer exist there.
    prepared_.clear();
    if (PQstatus(conn_) != CONNECTION_OK) throw DbError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
  }

  // Prepares the text on its first use, then executes it with the values bound in order. The
  // caller owns the returned result and must clear it.
  PGresult* run(std::string_view sql, const std::vector<SqlValue>& params) {
    reconnectIfBroken();
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
      std::string name = "s" + std::to_string(prepared_.size() + 1);
      Result res(PQprepare(conn_, name.c_str(), toDollarPlaceholders(sql).c_str(), 0, nullptr));
      // A statement is remembered only after this check, so a text that failed to prepare is tried
      // afresh next time.
      check(res.r);
      it = prepared_.emplace(std::string(sql), std::move(name)).first;
    }
    // Whole numbers are written as digits into room kept by the connection, not a string each.
    digits_.resize(params.size());
    // Both lists get their full size before any pointer is taken, since a later resize could move
    // the digits that values_ points at.
    values_.resize(params.size());
    const char** values = values_.data();
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (auto* n = std::get_if<std::int64_t>(&params[i])) {
        // The longest 64-bit value takes 20 characters with its sign, so 24 leave room for the
        // terminating zero.
        auto end = std::to_chars(digits_[i].data(), digits_[i].data() + digits_[i].size() - 1, *n).ptr;
        *end = '\0';
        values[i] = digits_[i].data();
      } else if (auto* s = std::get_if<std::string>(&params[i])) {
        values[i] = s->c_str();
      } else {
        // libpq takes a null pointer as SQL NULL.
        values[i] = nullptr;
      }
    }
    PGresult* r = PQexecPrepared(conn_, it->second.c_str(), static_cast<int>(params.size()), values, nullptr,
                                 nullptr, 0);
    try {
      check(r);
    } catch (...) {
      PQclear(r);
      throw;
    }
    return r;
  }

  // Turns any status but a finished command into a DbError. A null result counts as a failure too,
  // with its message taken from the connection. SQLSTATE 40P01 (deadlock) and 40001 (serialisation
  // failure) are marked retryable, which makes inTransaction run its body again; 23505 marks a
  // unique violation.
  void check(PGresult* r) {
    auto st = PQresultStatus(r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return;
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    std::string code = state ? state : "";
    std::string msg = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
    throw DbError("PostgreSQL: " + msg, code == "40P01" || code == "40001", code == "23505");
  }

  PGconn* conn_ = nullptr;
  // Looked up by the caller's text as it is, without copying it first.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Maps the SQL as the caller wrote it, with its '?' marks, to the statement's name on the
  // server.
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> prepared_;
  std::vector<std::array<char, 24>> digits_;
  // Points into digits_ and the caller's parameters, so its contents hold only during one run.
  std::vector<const char*> values_;
};

}  // namespace

std::unique_ptr<Db> openPostgres(const DbOptions& options) { return std::make_unique<PostgresDb>(options); }

}  // namespace bp::server
