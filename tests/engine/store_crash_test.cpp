// A game killed in the middle of a burst of frames must come back with exactly the last frame it
// committed (or the one it was committing), whole, for every key.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/store/settings_store.h"

namespace bp {
namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 50;

std::string textFor(int64_t frame, int key) {
  return "kare " + std::to_string(frame) + " anahtar " + std::to_string(key) + " ğüşıöç";
}

void writeFrame(SettingsStore& store, int64_t frame) {
  for (int k = 0; k < kKeys; ++k) {
    store.setInt("int" + std::to_string(k), static_cast<int32_t>(frame));
    store.setString("str" + std::to_string(k), textFor(frame, k));
  }
  store.setFloat("half", static_cast<float>(frame) * 0.5f);
}

// Child side: endless frames, reporting -f before committing frame f and f once it is committed.
[[noreturn]] void runFrames(const fs::path& file, int64_t first, int fd) {
  auto store = SettingsStore::open(file);
  if (!store) _exit(2);
  for (int64_t f = first;; ++f) {
    writeFrame(*store, f);
    const int64_t begun = -f;
    if (write(fd, &begun, sizeof begun) != sizeof begun) _exit(3);
    store->commitFrame();
    if (write(fd, &f, sizeof f) != sizeof f) _exit(3);
  }
}

TEST(StoreCrash, SigkillMidBurstKeepsTheLastCommittedFrameWhole) {
  std::string tmpl = (fs::temp_directory_path() / "bp-crash-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  const fs::path file = dir / "settings.db";
  struct Cleanup {
    fs::path dir;
    ~Cleanup() { fs::remove_all(dir); }
  } cleanup{dir};

  int64_t next = 1;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      runFrames(file, next, fds[1]);
    }
    close(fds[1]);

    const int killAfter = 20 + 13 * round;
    int64_t committed = 0, begun = 0, msg = 0;
    int commits = 0;
    bool killed = false;
    while (read(fds[0], &msg, sizeof msg) == static_cast<ssize_t>(sizeof msg)) {
      if (msg < 0) {
        begun = -msg;
      } else {
        committed = msg;
        if (++commits == killAfter && !killed) {
          kill(pid, SIGKILL);
          killed = true;
        }
      }
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself, status " << status;
    ASSERT_GE(committed, next + killAfter - 1);

    auto store = SettingsStore::open(file);
    ASSERT_TRUE(store);
    const int64_t frame = store->getInt("int0");
    // A commit under way when the signal landed is either wholly in or wholly out.
    if (begun > committed) {
      EXPECT_TRUE(frame == committed || frame == begun) << frame;
    } else {
      EXPECT_EQ(frame, committed);
    }
    for (int k = 0; k < kKeys; ++k) {
      ASSERT_EQ(store->getInt("int" + std::to_string(k)), frame) << k;
      ASSERT_EQ(store->getString("str" + std::to_string(k)), textFor(frame, k)) << k;
    }
    EXPECT_EQ(store->getFloat("half"), static_cast<float>(frame) * 0.5f);
    next = frame + 1;
  }
}

}  // namespace
}  // namespace bp
