#include "engine/log/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>

namespace bp::log {
namespace {

// Lines written before the log file is known are held so the file still tells the whole story;
// the cap only matters if open() is never called.
constexpr std::size_t kMaxEarlyLines = 10000;

struct State {
  std::mutex mutex;
  std::ofstream file;
  bool verbose = false;
  std::deque<std::string> early;  // stamped lines waiting for open()
  std::function<void(std::string_view)> tap;
};

State& state() {
  static State s;
  return s;
}

std::string stamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&secs, &tm);
  char buf[40];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  std::snprintf(buf + n, sizeof buf - n, ".%03d ", static_cast<int>(millis));
  return buf;
}

}  // namespace

bool open(const std::filesystem::path& file, bool verbose) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.verbose = verbose;
  if (s.file.is_open()) s.file.close();
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  s.file.open(file, std::ios::out | std::ios::app | std::ios::binary);
  if (!s.file.is_open()) {
    std::cerr << "cannot open the log file " << file.string() << "\n";
    return false;
  }
  for (const std::string& l : s.early) s.file << l << '\n';
  s.early.clear();
  s.file.flush();
  return true;
}

void close() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file.is_open()) s.file.close();
}

void setVerbose(bool verbose) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.verbose = verbose;
}

void line(std::string_view text) {
  State& s = state();
  std::function<void(std::string_view)> tap;
  {
    std::lock_guard lock(s.mutex);
    std::string stamped = stamp();
    stamped.append(text);
    if (s.file.is_open()) {
      // Flushed per line: the lines that matter most are the ones just before a crash.
      s.file << stamped << '\n';
      s.file.flush();
    } else {
      if (s.early.size() == kMaxEarlyLines) s.early.pop_front();
      s.early.push_back(stamped);
    }
    if (s.verbose) {
      std::cerr.write(text.data(), static_cast<std::streamsize>(text.size()));
      std::cerr.put('\n');
    }
    tap = s.tap;
  }
  // Outside the lock, so a tap may log or take its time.
  if (tap) tap(text);
}

void setTap(std::function<void(std::string_view)> tap) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.tap = std::move(tap);
}

}  // namespace bp::log
