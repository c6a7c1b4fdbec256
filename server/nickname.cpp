/*
 * Checks a nickname by decoding it one code point at a time. The decoder moves the index forward
 * only on success, and the first bad sequence or control character ends the check.
 */
#include "server/nickname.h"

#include <cstdint>

#include "server/wire.h"

namespace bp::server {

namespace {

// Decodes one UTF-8 sequence at `i`; -1 for anything malformed, overlong or a surrogate.
std::int32_t nextCodePoint(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  // The lead byte's high bits give the length; 0 marks a stray continuation byte or an impossible
  // lead.
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return -1;
  std::int32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1f) : len == 3 ? (b0 & 0x0f) : (b0 & 0x07);
  for (int k = 1; k < len; ++k) {
    unsigned char b = byte(i + k);
    if ((b >> 6) != 2) return -1;
    cp = (cp << 6) | (b & 0x3f);
  }
  // The smallest value each length may carry. The bytes C0 80 decode to 0, below 0x80, so this
  // overlong form is refused.
  static constexpr std::int32_t minForLen[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < minForLen[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return -1;
  i += len;
  return cp;
}

}  // namespace

bool validNickname(std::string_view name) {
  int chars = 0;
  for (std::size_t i = 0; i < name.size();) {
    std::int32_t cp = nextCodePoint(name, i);
    if (cp < 0 || cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0)) return false;
    // Counts code points, not bytes, so a three-byte character uses one place and a combining mark
    // uses one of its own.
    if (++chars > wire::kNicknameMaxChars) return false;
  }
  return chars >= 1;
}

}  // namespace bp::server
