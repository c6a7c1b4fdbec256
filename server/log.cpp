/*
 * Formats log events and hands each to an optional sink and to standard error. The level functions
 * all end in emit, which holds one mutex while it writes, so lines from different threads do not
 * mix. Quiet mode affects info lines only; warnings and errors are still printed.
 */
#include "server/log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace bp::server {

namespace {

std::mutex g_mutex;
std::atomic<bool> g_quiet{false};
// Mirrors whether g_sink is set, so a quiet logInfo can skip emit without taking the mutex.
std::atomic<bool> g_hasSink{false};
std::function<void(std::string_view)> g_sink;  // guarded by g_mutex

void emit(const char* level, std::string_view message, bool toStderr = true) {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  // Only the part below one second is kept, as strftime has no milliseconds: 1700000000123 gives
  // 123.
  int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
  std::lock_guard lock(g_mutex);
  // The sink runs with g_mutex held, so it must not log or call setLogSink itself. It gets level
  // and message without the time stamp.
  if (g_sink) g_sink(std::string(level) + " " + std::string(message));
  if (!toStderr) return;
  // The precision argument is needed because a string_view need not end in a null character.
  std::fprintf(stderr, "%s.%03dZ %s %.*s\n", stamp, ms, level, static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
}

}  // namespace

void logInfo(std::string_view message) {
  if (!g_quiet)
    emit("INFO ", message);
  else if (g_hasSink)
    emit("INFO ", message, false);
}
void logWarn(std::string_view message) { emit("WARN ", message); }
void logError(std::string_view message) { emit("ERROR", message); }
void setLogQuiet(bool quiet) { g_quiet = quiet; }
void setLogSink(std::function<void(std::string_view)> sink) {
  std::lock_guard lock(g_mutex);
  g_hasSink = static_cast<bool>(sink);
  g_sink = std::move(sink);
}

}  // namespace bp::server
