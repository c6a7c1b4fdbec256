// The settings store: value rules, persistence, and what happens to files it cannot use.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "engine/log/log.h"
#include "engine/store/settings_store.h"
#include "foundation/settings_keys.h"

namespace bp {
namespace {

namespace fs = std::filesystem;

// Exercises the settings store against real files: each test gets its own temporary folder, and a
// log tap gathers the logged lines into `logged`. Tests write through one store, then look at the
// disk through a second store or by closing and reopening, since uncommitted writes show only in
// the store that made them. Failures are produced for real, with a lock held by another SQLite
// connection, overwritten pages or removed permissions. Files the store has moved out of its way
// are found again by their name prefix.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "bp-store-XXXXXX").string();
    // mkdtemp fills in the six X's in place, so it needs a writable buffer, and `tmpl` holds the
    // real folder name only after this call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    file = dir / "settings.db";
    log::setTap([this](std::string_view l) { logged.emplace_back(l); });
  }
  void TearDown() override {
    // The tap captures `this`, so it has to go before the fixture does.
    log::setTap({});
    // A test may have taken write access from the folder, and without it remove_all could not
    // delete the entries inside.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }

  std::unique_ptr<SettingsStore> open() {
    std::string error;
    auto s = SettingsStore::open(file, &error);
    // The ASSERT macros work only in functions that return void, so a failed open is recorded here
    // and the null pointer still goes back to the caller.
    EXPECT_TRUE(s) << error;
    return s;
  }
  // Closes first: the old store commits what it holds as it goes.
  void reopen(std::unique_ptr<SettingsStore>& s) {
    // A plain `s = open()` would open the new store first, and it would read the file before the
    // old store's last writes got there.
    s.reset();
    s = open();
  }

  static std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }

  std::vector<fs::path> asideFiles() const {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir)) {
      // With a start position of 0, rfind can match only at the beginning, which makes this a
      // prefix test.
      if (e.path().filename().string().rfind("settings.db.damaged-", 0) == 0) {
        found.push_back(e.path());
      }
    }
    return found;
  }

  fs::path dir, file;
  std::vector<std::string> logged;
};

TEST_F(StoreTest, EachTypeReadsItsOwnValueAndOtherTypesReadTheirDefault) {
  struct Case {
    const char* key;
    int32_t i;
    float f;
    const char* s;
    bool has;
  };
  const Case cases[] = {
      {"anInt", -7, 0.0f, "", true},
      {"aFloat", 0, 2.5f, "", true},
      {"aString", 0, 0.0f, "yedi", true},
      {"neverWritten", 0, 0.0f, "", false},
  };
  auto store = open();
  store->setInt("anInt", -7);
  store->setFloat("aFloat", 2.5f);
  store->setString("aString", "yedi");
  // Pass 0 reads values not yet committed; the reopen at its end makes pass 1 read the same table
  // of expectations from the file.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "in memory" : "after reopening");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      EXPECT_EQ(store->getInt(c.key), c.i);
      EXPECT_EQ(store->getFloat(c.key), c.f);
      EXPECT_EQ(store->getString(c.key), c.s);
      EXPECT_EQ(store->hasKey(c.key), c.has);
    }
    reopen(store);  // no commitFrame: closing must still keep the writes
  }
}

TEST_F(StoreTest, WritingANewTypeReplacesTheOldValue) {
  auto store = open();
  store->setInt("k", 5);
  store->commitFrame();
  // The int is already in the file by now, so the string has to hide it in memory at once and
  // replace it on disk at the commit.
  store->setString("k", "beş");
  EXPECT_EQ(store->getInt("k"), 0);
  store->commitFrame();
  reopen(store);
  EXPECT_EQ(store->getInt("k"), 0);
  EXPECT_EQ(store->getString("k"), "beş");
  store->setFloat("k", 1.5f);
  reopen(store);
  EXPECT_EQ(store->getString("k"), "");
  EXPECT_EQ(store->getFloat("k"), 1.5f);
}

TEST_F(StoreTest, KeysAreCaseSensitive) {
  auto store = open();
  store->setInt("currentGold_", 1);
  store->setInt("CurrentGold_", 2);
  store->setInt("CURRENTGOLD_", 3);
  reopen(store);
  EXPECT_EQ(store->getInt("currentGold_"), 1);
  EXPECT_EQ(store->getInt("CurrentGold_"), 2);
  EXPECT_EQ(store->getInt("CURRENTGOLD_"), 3);
  // This fourth spelling was never written, so a lookup that ignored case would find one of the
  // other three.
  EXPECT_FALSE(store->hasKey("currentgold_"));
}

TEST_F(StoreTest, AnEmptyStoreReadsLikeAFirstStart) {
  auto store = open();
  for (const keys::KeyInfo& k : keys::allKeys()) {
    EXPECT_FALSE(store->hasKey(k.name)) << k.name;
    EXPECT_EQ(store->getInt(k.name), 0) << k.name;
    EXPECT_EQ(store->getString(k.name), "") << k.name;
  }
}

TEST_F(StoreTest, ValuesComeBackBitForBit) {
  const std::string turkish = "ğüşıöçĞÜŞİÖÇ";
  // The explicit length keeps the NUL and the "b"; without it the string would end at the NUL and
  // hold just "a".
  const std::string withNul("a\0b", 3);
  const std::string big(100000, 'x');
  const float floats[] = {0.1f, -0.0f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max()};
  {
    auto store = open();
    store->setInt("min", std::numeric_limits<int32_t>::min());
    store->setInt("max", std::numeric_limits<int32_t>::max());
    for (std::size_t i = 0; i < std::size(floats); ++i) {
      store->setFloat("f" + std::to_string(i), floats[i]);
    }
    // NaN stays out of the array because only its being a NaN is checked, not its exact bits.
    store->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store->setString(turkish, turkish);
    store->setString("nul", withNul);
    store->setString("big", big);
    store->setString("empty", "");
    store->commitFrame();
  }
  auto store = open();
  EXPECT_EQ(store->getInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(store->getInt("max"), std::numeric_limits<int32_t>::max());
  for (std::size_t i = 0; i < std::size(floats); ++i) {
    const float f = store->getFloat("f" + std::to_string(i));
    // Comparing bytes catches a lost sign: -0.0f == 0.0f is true, so EXPECT_EQ would accept either
    // zero.
    EXPECT_EQ(std::memcmp(&f, &floats[i], sizeof f), 0) << i;
  }
  EXPECT_TRUE(std::isnan(store->getFloat("nan")));
  EXPECT_EQ(store->getString(turkish), turkish);
  EXPECT_EQ(store->getString("nul"), withNul);
  EXPECT_EQ(store->getString("big"), big);
  // getString gives "" for a missing key as well, so hasKey alone shows that the empty string was
  // stored.
  EXPECT_TRUE(store->hasKey("empty"));
  EXPECT_EQ(store->getString("empty"), "");
}

TEST_F(StoreTest, WritesReachTheFileOnlyWhenTheFrameIsCommitted) {
  auto store = open();
  store->setInt("a", 1);
  store->setString("b", "iki");
  EXPECT_EQ(store->getInt("a"), 1);  // visible at once in memory
  // The second store is a temporary and closes at the end of the statement, before the commit
  // below.
  EXPECT_FALSE(open()->hasKey("a"));
  store->commitFrame();
  auto other = open();
  EXPECT_EQ(other->getInt("a"), 1);
  EXPECT_EQ(other->getString("b"), "iki");
}

TEST_F(StoreTest, DeleteAllClearsEverythingWrittenBeforeIt) {
  auto store = open();
  store->setInt("old", 1);
  store->setInt("both", 1);
  store->commitFrame();
  // Three situations meet in deleteAll: "old" is in the file, "sameFrame" is still pending, and
  // "both" is written again afterwards. The first two must vanish, while the later write must
  // survive the same commit.
  store->setInt("sameFrame", 1);
  store->deleteAll();
  store->setInt("both", 2);
  EXPECT_FALSE(store->hasKey("old"));
  store->commitFrame();
  reopen(store);
  EXPECT_FALSE(store->hasKey("old"));
  EXPECT_FALSE(store->hasKey("sameFrame"));
  EXPECT_EQ(store->getInt("both"), 2);
}

TEST_F(StoreTest, AFrameThatCannotBeWrittenIsKeptAndWrittenLater) {
  auto store = open();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once without changing any data, so the store's
  // commit fails while this transaction is open.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->setInt("currentGold_", 200);
  store->commitFrame();  // the file is locked by someone else
  ASSERT_EQ(logged.size(), 1u);
  store->commitFrame();
  EXPECT_EQ(logged.size(), 1u);  // said once, not every frame
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_FALSE(open()->hasKey("currentGold_"));
  // Nothing was set since the failed commits, so the 200 read back below can only come from the
  // frame the store kept.
  store->commitFrame();
  EXPECT_EQ(open()->getInt("currentGold_"), 200);
}

// Builds a healthy SQLite file with someone else's table, so it is the contents, not a read error,
// that mark it as foreign.
void makeForeignDatabase(const fs::path& p) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INT);"
                             "INSERT INTO scores VALUES('ayşe', 3);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

void makeDamagedStore(const fs::path& p) {
  {
    // The inner block closes the store, which commits the rows before the file is overwritten. 300
    // values of 200 bytes make 60,000 bytes, far more than one 4096-byte page.
    auto store = SettingsStore::open(p);
    ASSERT_TRUE(store);
    for (int i = 0; i < 300; ++i) store->setString("key" + std::to_string(i), std::string(200, 'v'));
  }
  // Page 2 holds the settings table's root; overwrite it.
  std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
  // SQLite counts pages from 1, so with 4096-byte pages the second starts at byte 4096. Page 1
  // with the file header stays intact, and the damage shows only once the table is read.
  f.seekp(4096);
  const std::string junk(4096, '\x5a');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

TEST_F(StoreTest, AFileThatIsDamagedOrNotOursIsSetAsideAndReported) {
  struct Case {
    const char* name;
    void (*make)(const fs::path&);
  };
  const Case cases[] = {
      {"not a database",
       [](const fs::path& p) { writeBytes(p, std::string("kaydedilmis oyun\n", 17) + std::string(5000, 'z')); }},
      {"another program's database", makeForeignDatabase},
      {"our store with a damaged page", makeDamagedStore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files set aside by the previous case would break the check for exactly one.
    for (const fs::path& p : asideFiles()) fs::remove(p);
    c.make(file);
    // A failed ASSERT inside a helper only returns from that helper; this check stops the test
    // itself.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string original = readBytes(file);
    logged.clear();

    auto store = open();
    ASSERT_TRUE(store);
    // The damaged store did contain "key0", so its absence shows that a new store was started.
    EXPECT_FALSE(store->hasKey("key0"));
    store->setInt("fresh", 1);
    store.reset();

    const auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(aside[0]), original);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(aside[0].string()), std::string::npos) << logged[0];

    logged.clear();
    EXPECT_EQ(open()->getInt("fresh"), 1);
    EXPECT_TRUE(logged.empty()) << logged[0];  // the fresh store is not set aside again
    // The next case must build its file from nothing; otherwise its tables would be added to the
    // store left here.
    fs::remove(file);
  }
}

TEST_F(StoreTest, AnEmptyFileIsStartedInRatherThanSetAside) {
  writeBytes(file, "");
  // The temporary store closes at the end of the statement, and that writes the value without a
  // commitFrame.
  open()->setInt("x", 1);
  EXPECT_TRUE(asideFiles().empty());
  EXPECT_EQ(open()->getInt("x"), 1);
}

TEST_F(StoreTest, AFolderThatCannotBeCreatedIsRefusedClearly) {
  // A plain file where a parent folder is needed stops folder creation even for root, which
  // permissions would not.
  writeBytes(dir / "blocker", "not a folder");
  const fs::path where = dir / "blocker" / "data" / "settings.db";
  std::string error;
  EXPECT_EQ(SettingsStore::open(where, &error), nullptr);
  EXPECT_NE(error.find(where.string()), std::string::npos) << error;
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back(), error);
  EXPECT_EQ(readBytes(dir / "blocker"), "not a folder");
}

// The store is opened by an unprivileged child, since root may write anywhere.
TEST_F(StoreTest, ALocationWithoutWriteAccessIsRefusedAndLosesNothing) {
  {
    auto store = open();
    store->setInt("currentGold_", 150);
  }
  const std::string before = readBytes(file);
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Without write access to the folder, no file in it can be created or renamed, so moving the
  // store aside is ruled out too.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group is dropped before the user, because after setuid the process may no longer change
    // its group. Exit code 10 stays apart from the failure bits, which add up to 3 at most.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    log::setTap({});
    int failures = 0;
    std::string error;
    if (SettingsStore::open(file, &error) != nullptr || error.find(file.string()) == std::string::npos) {
      failures |= 1;
    }
    error.clear();
    const fs::path missing = dir / "new" / "settings.db";
    if (SettingsStore::open(missing, &error) != nullptr || error.find(missing.string()) == std::string::npos) {
      failures |= 2;
    }
    // _exit skips the exit handlers and buffered output the child inherited, which belong to the
    // parent's test run.
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: existing read-only store opened, 2: folder created";
  EXPECT_EQ(readBytes(file), before);
  EXPECT_TRUE(asideFiles().empty());
}

TEST(StoreDataDir, FollowsXdgDataHomeThenHome) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  // The values are copied because setenv may invalidate what getenv returned; later the saved
  // pointers serve only to tell unset from set.
  const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
  setenv("XDG_DATA_HOME", "/srv/xdg", 1);
  EXPECT_EQ(SettingsStore::defaultDataDir(), fs::path("/srv/xdg/brawlpitch2k"));
  // A relative XDG_DATA_HOME does not count, so the expected folder comes from HOME.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/oyuncu", 1);
  EXPECT_EQ(SettingsStore::defaultDataDir(), fs::path("/home/oyuncu/.local/share/brawlpitch2k"));
  if (savedXdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  if (savedHome) setenv("HOME", home.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
}  // namespace bp
