#include "server/db_pool.h"

#include <algorithm>

namespace bp::server {

DbPool::DbPool(const DbOptions& options, int size) : options_(options), size_(std::max(1, size)) {
  free_.push_back(openDb(options));
  opened_ = 1;
  dialect_ = free_.front()->dialect();
  if (dialect_ == Dialect::Sqlite) writes_ = std::make_unique<WriteQueue>(options);
}

void DbPool::write(Db& mine, const std::function<void(Db&)>& body) {
  if (writes_)
    writes_->run(body);
  else
    inTransaction(mine, true, [&] { body(mine); });
}

DbPool::Lease DbPool::borrow() {
  std::unique_lock lock(mutex_);
  if (free_.empty() && opened_ < size_) {
    // A connection more, opened outside the lock: a PostgreSQL connection takes a round trip or
    // several, and those borrowing a free one meanwhile need not wait for it.
    ++opened_;
    lock.unlock();
    try {
      return Lease(*this, openDb(options_));
    } catch (...) {
      lock.lock();
      --opened_;
      available_.notify_one();
      throw;
    }
  }
  available_.wait(lock, [&] { return !free_.empty(); });
  auto db = std::move(free_.back());
  free_.pop_back();
  return Lease(*this, std::move(db));
}

void DbPool::giveBack(std::unique_ptr<Db> db) {
  {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(db));
  }
  available_.notify_one();
}

}  // namespace bp::server
