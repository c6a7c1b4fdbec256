// Which nicknames the server accepts: valid UTF-8, 1 to 16 characters, no control characters.
// Accepted names are kept byte for byte as typed.
#pragma once

#include <string_view>

namespace bp::server {

bool validNickname(std::string_view name);

}  // namespace bp::server
