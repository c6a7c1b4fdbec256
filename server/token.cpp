/*
 * Turns an identity into its request token by hashing it forwards and backwards with MD5 and
 * cutting a window from the joined hex digits, and compares tokens byte by byte.
 */
#include "server/token.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "server/wire.h"

namespace bp::server {

std::string md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("md5 failed");
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 15]);
  }
  return out;
}

std::string deriveToken(std::string_view identity, std::size_t offset) {
  std::string reversed(identity.rbegin(), identity.rend());
  return wire::tokenFromDigests(md5Hex(identity), md5Hex(reversed), offset);
}

// Only a length mismatch returns early. Otherwise the differing bits of every byte are gathered
// first, so the loop runs equally long wherever the tokens differ.
bool tokensEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace bp::server
