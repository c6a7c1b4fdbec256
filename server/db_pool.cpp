#include "server/db_pool.h"

namespace bp::server {

DbPool::DbPool(const DbOptions& options, int size) : options_(options) {
  for (int i = 0; i < size; ++i) free_.push_back(openDb(options));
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
