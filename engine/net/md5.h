// MD5 (RFC 1321) as 32 lowercase hexadecimal characters, two per byte in byte order: what the
// request token is cut from.
#pragma once
#include <string>
#include <string_view>

namespace bp::net {

std::string md5Hex(std::string_view bytes);

}  // namespace bp::net
