#pragma once
// The persistent key-value store every part of the game keeps its state in: 32-bit ints, floats
// and strings by case-sensitive key, served from memory and committed to SQLite once per frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace bp {

class SettingsStore {
 public:
  // Opens the store in `file`, creating it and its folder when missing. A file that is damaged
  // or is not a store of ours is renamed to "<name>.damaged-<timestamp>" (logged) and a fresh
  // store starts. Returns nullptr, with the reason in `error` and the log, when the location
  // cannot be read or written; nothing on disk is touched in that case.
  static std::unique_ptr<SettingsStore> open(const std::filesystem::path& file,
                                             std::string* error = nullptr);

  // $XDG_DATA_HOME/brawlpitch2k, else ~/.local/share/brawlpitch2k.
  static std::filesystem::path defaultDataDir();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // A missing key, or one holding another type, reads as 0, 0.0f or "".
  int32_t getInt(std::string_view key) const;
  float getFloat(std::string_view key) const;
  std::string getString(std::string_view key) const;
  bool hasKey(std::string_view key) const;

  // Visible to every read at once; on disk after the next commitFrame(). Writing a key with a
  // new type replaces its old value.
  void setInt(std::string_view key, int32_t value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  void deleteAll();

  // Writes every change made since the last call in one transaction. Called at the end of each
  // frame; nearly free when nothing changed. A failed commit keeps the changes for the next try.
  void commitFrame();

  const std::filesystem::path& file() const { return file_; }

  // Where open() moved a damaged or foreign file before starting this store afresh; empty when
  // nothing was set aside. The player must hear of it: their old settings are in that file.
  const std::filesystem::path& setAsideFile() const { return setAside_; }

  using Value = std::variant<int32_t, float, std::string>;
  // Every stored key with its value, in no particular order (backups and support dumps).
  void forEachValue(const std::function<void(std::string_view key, const Value& value)>& fn) const;
  // Changes not on disk yet: true after a commitFrame() that failed.
  bool hasUnwrittenChanges() const { return clearPending_ || !dirty_.empty(); }

 private:

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

  SettingsStore(std::filesystem::path file, sqlite3* db);
  bool prepare(std::string* error);
  void set(std::string_view key, Value value);
  const Value* find(std::string_view key) const;

  std::filesystem::path file_;
  std::filesystem::path setAside_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  Map values_;
  std::unordered_set<std::string, KeyHash, std::equal_to<>> dirty_;
  bool clearPending_ = false;
  bool commitFailing_ = false;  // so a full disk logs once, not every frame
};

}  // namespace bp
