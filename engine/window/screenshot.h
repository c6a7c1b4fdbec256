// Saves what has been drawn into the current GL context's window as a PNG.
#pragma once
#include <filesystem>

namespace bp {

// Reads the back buffer (call after drawing, before the swap), flips it upright and writes it.
bool writeScreenshot(const std::filesystem::path& file);

}  // namespace bp
