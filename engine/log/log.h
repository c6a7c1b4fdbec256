#pragma once
// The game's diagnostic log: plain text lines kept byte for byte (many are Turkish), written to a
// file in the data directory and, when verbose, echoed to standard error.
#include <filesystem>
#include <functional>
#include <string_view>

namespace bp::log {

// Starts writing to `file` (appended, parent folders created). Lines logged before this call are
// written to the file first. Returns false, with a line on standard error, when the file cannot be
// opened; logging then carries on as if open() had never been called.
bool open(const std::filesystem::path& file, bool verbose);
void close();

// Echo every line to standard error (set by open() as well; usable before it).
void setVerbose(bool verbose);

// Records one line as given. Safe to call from any thread.
void line(std::string_view text);

// Every line is also handed to the tap, without the timestamp; an empty function removes it.
void setTap(std::function<void(std::string_view)> tap);

}  // namespace bp::log
