// Keeps this process's rank index in step with other server processes sharing one PostgreSQL
// database: every committed score change is announced on a channel, and this listens to it.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "server/rank_index.h"

namespace bp::server {

class RankFeed {
 public:
  // `reload` rebuilds the whole index; it runs once listening has begun and after every reconnect,
  // so nothing announced in between is missed.
  RankFeed(std::string url, RankIndex& ranks, std::function<void()> reload);
  ~RankFeed();
  RankFeed(const RankFeed&) = delete;
  RankFeed& operator=(const RankFeed&) = delete;

  static constexpr const char* kChannel = "bp_rank";

 private:
  void run();

  std::string url_;
  RankIndex& ranks_;
  std::function<void()> reload_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ready_{false};
  int wakeFd_ = -1;
  std::thread thread_;
};

}  // namespace bp::server
