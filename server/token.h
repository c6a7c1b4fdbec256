// Request tokens: derives the token an identity must carry, and compares tokens without leaking timing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bp::server {

std::string md5Hex(std::string_view bytes);
std::string deriveToken(std::string_view identity, std::size_t offset);
bool tokensEqual(std::string_view a, std::string_view b);

}  // namespace bp::server
