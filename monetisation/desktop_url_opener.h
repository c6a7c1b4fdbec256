// Opens a link (the promoted game's store page) with the desktop's own handler, xdg-open, run
// directly rather than through a shell, the link as its one argument. The opener is not waited
// for; reapDesktopUrlOpeners(), called once a frame, collects the finished ones and logs a
// handler that could not open the link.
#pragma once
#include <cstddef>
#include <string>

namespace bp {

void openUrlOnDesktop(const std::string& url);
void reapDesktopUrlOpeners();
size_t desktopUrlOpenersRunning();  // started and not yet collected

}  // namespace bp
