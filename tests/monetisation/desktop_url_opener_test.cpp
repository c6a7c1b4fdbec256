// The desktop's link opener: the handler gets the link as its one argument, with no shell in
// between to read anything into it, and a handler that fails or is missing is told in the log.
#include "monetisation/desktop_url_opener.h"

#include "engine/log/log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class DesktopUrlOpener : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bp_url_opener_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        bp::log::setTap([this](std::string_view l) { lines.emplace_back(l); });
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        bp::log::setTap({});
        fs::remove_all(dir);
    }
    // A stand-in for the desktop's handler: writes how many arguments it got and the first.
    void handler(int exitCode) {
        const fs::path h = dir / "xdg-open";
        std::ofstream(h) << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$#\" \"$1\" > \"" << (dir / "got").string()
                         << "\"\nexit " << exitCode << "\n";
        fs::permissions(h, fs::perms::owner_all);
        setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    }
    // Collects the handlers started (waiting at most five seconds for them).
    void settle() {
        for (int i = 0; i < 500 && bp::desktopUrlOpenersRunning() > 0; ++i) {
            bp::reapDesktopUrlOpeners();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(bp::desktopUrlOpenersRunning(), 0u);
    }
    std::string got() {
        std::ifstream f(dir / "got");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    bool logged(std::string_view part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    fs::path dir;
    std::string oldPath;
    std::vector<std::string> lines;
};

TEST_F(DesktopUrlOpener, TheLinkIsOneArgumentAndNothingReadsIntoIt) {
    handler(0);
    const std::string link = "market://details?id=a;b $(touch " + (dir / "x").string() + ") `y` 'z' & c";
    bp::openUrlOnDesktop(link);
    settle();
    EXPECT_EQ(got(), "1\n" + link + "\n");
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_FALSE(logged("could not open"));
}

TEST_F(DesktopUrlOpener, AHandlerThatFailsOrIsMissingIsLogged) {
    handler(4);
    bp::openUrlOnDesktop("market://details?id=com.brawlpitch.hoops");
    settle();
    EXPECT_TRUE(logged("the desktop could not open market://details?id=com.brawlpitch.hoops (xdg-open exit 4)"));
    setenv("PATH", dir.string().c_str(), 1);
    fs::remove(dir / "xdg-open");
    bp::openUrlOnDesktop("market://details?id=x");
    EXPECT_TRUE(logged("cannot open market://details?id=x: xdg-open did not start"));
    EXPECT_EQ(bp::desktopUrlOpenersRunning(), 0u);
}

}  // namespace
