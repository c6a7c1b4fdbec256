// The server's log: one line per event on standard error, with a UTC time stamp and a level.
#pragma once

#include <string_view>

namespace bp::server {

void logInfo(std::string_view message);
void logWarn(std::string_view message);
void logError(std::string_view message);
void setLogQuiet(bool quiet);  // tests keep info lines out of their output

}  // namespace bp::server
