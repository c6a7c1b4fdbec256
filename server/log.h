// The server's log: one line per event on standard error, with a UTC time stamp and a level.
#pragma once

#include <functional>
#include <string_view>

namespace bp::server {

void logInfo(std::string_view message);
void logWarn(std::string_view message);
void logError(std::string_view message);
void setLogQuiet(bool quiet);  // tests keep info lines out of their output
// Every line, info lines too whether quiet or not, also goes to `sink` (tests read the log this
// way); an empty function stops it.
void setLogSink(std::function<void(std::string_view line)> sink);

}  // namespace bp::server
