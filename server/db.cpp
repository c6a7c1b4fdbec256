/*
 * Opens the store that the URL's scheme selects and holds the logic both stores share. Rows carry
 * their columns as optional text, so numbers are parsed on reading and a null column reads as 0 or
 * an empty string. Transactions run the caller's body between begin and commit, rolling back on an
 * exception and starting over when the error is marked retryable.
 */
#include "server/db.h"

#include <charconv>
#include <chrono>
#include <thread>

namespace bp::server {

std::unique_ptr<Db> openSqlite(const DbOptions& options);
std::unique_ptr<Db> openPostgres(const DbOptions& options);

const std::string& Row::text(std::size_t i) const {
  static const std::string empty;
  const auto& c = cols.at(i);
  return c ? *c : empty;
}

std::int64_t storedInteger(std::string_view text) {
  if (text.empty()) return 0;
  // Stored numbers are plain decimals; the general parse stays for anything else.
  std::int64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Both checks matter: "12.5" parses as 12 but stops at the point, so it goes on to stoll, which
  // throws if no number starts the text.
  if (ec == std::errc() && end == text.data() + text.size()) return n;
  return std::stoll(std::string(text));
}

std::int64_t Row::integer(std::size_t i) const {
  const auto& c = cols.at(i);
  return c ? storedInteger(*c) : 0;
}

void Db::each(std::string_view sql, const std::vector<SqlValue>& params, const std::function<void(const RowView&)>& visit) {
  struct View final : RowView {
    const Row* row = nullptr;
    bool isNull(int i) const override { return row->isNull(static_cast<std::size_t>(i)); }
    std::int64_t integer(int i) const override { return row->integer(static_cast<std::size_t>(i)); }
    std::string_view text(int i) const override { return row->text(static_cast<std::size_t>(i)); }
  } view;
  for (const Row& row : query(sql, params)) {
    view.row = &row;
    visit(view);
  }
}

bool isPostgresUrl(std::string_view url) {
  return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

std::unique_ptr<Db> openDb(const DbOptions& options) {
  return isPostgresUrl(options.url) ? openPostgres(options) : openSqlite(options);
}

void inTransaction(Db& db, bool write, const std::function<void()>& body) {
  for (int attempt = 0;; ++attempt) {
    db.begin(write);
    try {
      body();
      db.commit();
      return;
    } catch (const DbError& e) {
      try { db.rollback(); } catch (...) {}
      // The body runs at most five times, with pauses of 1, 2, 4 and 8 ms between runs.
      if (!e.retryable || attempt >= 4) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(1 << attempt));
    } catch (...) {
      try { db.rollback(); } catch (...) {}
      throw;
    }
  }
}

}  // namespace bp::server
