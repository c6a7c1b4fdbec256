// A private X server (Xvfb) for screenshots, tests and benchmarks on machines without a display:
// it picks a free display number itself and goes away with this object.
#pragma once
#include <memory>
#include <string>
#include <sys/types.h>

namespace bp {

class VirtualDisplay {
public:
    // Starts Xvfb and points DISPLAY at it; null (with the reason) when Xvfb is missing or fails.
    static std::unique_ptr<VirtualDisplay> start(int width = 1280, int height = 720, std::string* why = nullptr);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; }  // ":N"
    static bool installed();

private:
    VirtualDisplay() = default;
    pid_t pid_ = -1;
    std::string name_;
    std::string previous_;
    bool hadPrevious_ = false;
};

}  // namespace bp
