// What the game client and its server must agree on: the request token window, the paths and the
// score rules. Dependency-free on purpose, so the client can include it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bp::wire {

// The token is a 32-character window of md5(identity) + md5(reversed identity), 64 hex characters.
inline constexpr std::size_t kDigestHexLength = 32;
inline constexpr std::size_t kTokenLength = 32;
inline constexpr std::size_t kDefaultTokenOffset = 16;
inline constexpr std::size_t kMaxTokenOffset = 2 * kDigestHexLength - kTokenLength;

// Cuts the token out of the two digests; an offset past the end gives an empty token.
inline std::string tokenFromDigests(std::string_view digestOfIdentity, std::string_view digestOfReversed,
                                    std::size_t offset = kDefaultTokenOffset) {
  std::string joined;
  joined.reserve(digestOfIdentity.size() + digestOfReversed.size());
  joined.append(digestOfIdentity).append(digestOfReversed);
  if (offset + kTokenLength > joined.size()) return {};
  return joined.substr(offset, kTokenLength);
}

// Game requests are "<base><kGamePath><operation>&name=value&...": the operation and its first
// parameter are joined by '&', there is no '?'.
inline constexpr std::string_view kGamePath = "/games/Brawl_Pitch_2K/import/";
inline constexpr std::string_view kLeagueExportPath = "/export.php";
inline constexpr std::string_view kLeagueImportPath = "/import.php";
inline constexpr std::string_view kHealthPath = "/health";

// A registered identity is "<user id>_<device number>"; a device number has six digits.
inline constexpr char kIdentitySeparator = '_';
inline constexpr int kDeviceNumberMin = 100000;
inline constexpr int kDeviceNumberMax = 999998;

// Optional on gameData: the "match_id" startGame answered with, echoed so that the result lands on
// that match or nowhere. A result without it goes to the pair's newest match.
inline constexpr std::string_view kMatchIdParam = "match_id";

// Beside startGame's "match_id": the seed the match is to be played from (a whole number below
// 2^53, so every JSON reader keeps it exact). A replay of that match must carry it; a client that
// does not know the member plays from a seed of its own, and its replay counts for nothing more
// than a plain result.
inline constexpr std::string_view kSeedMember = "seed";
inline constexpr std::int64_t kMaxSeed = (std::int64_t(1) << 53) - 1;

// The match's replay goes to gameReplay, which takes gameData's parameters, as a form POST with one
// field, "replay", holding the replay file's bytes in unpadded base64url (which percent-encoding
// leaves alone). The server re-plays it and counts the result only if the replay ends with that
// score. A larger body than any other request's, hence a bound of its own.
inline constexpr std::string_view kReplayOperation = "gameReplay";
inline constexpr std::string_view kReplayField = "replay";
inline constexpr std::size_t kMaxReplayBodyBytes = std::size_t(1) << 20;

inline std::string base64Url(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16 |
                 unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8 | static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  if (std::size_t left = bytes.size() - i) {
    unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
    if (left == 2) v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    if (left == 2) out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

// The bytes of unpadded base64url text; false for any other character, for a length no encoding
// gives, or for stray bits in the last character (so each text has one reading).
inline bool fromBase64Url(std::string_view text, std::string& out) {
  out.clear();
  if (text.size() % 4 == 1) return false;
  out.reserve(text.size() / 4 * 3 + 2);
  unsigned v = 0;
  int bits = 0;
  for (char c : text) {
    int d = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
          : c == '-' ? 62 : c == '_' ? 63 : -1;
    if (d < 0) return false;
    v = (v << 6 | unsigned(d)) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xff);
    }
  }
  return (v & ((1u << bits) - 1)) == 0;
}

inline constexpr int kBoardPageSize = 10;
inline constexpr int kScoreStep = 25;         // a win adds it, a loss or a leaver penalty takes it
inline constexpr int kForfeitOwnGoals = 0;    // a quit match is reported as 0 to 5
inline constexpr int kForfeitOtherGoals = 5;
inline constexpr int kNicknameMaxChars = 16;  // counted in characters after percent-decoding
inline constexpr int kRooms = 3;
inline constexpr int kLeagueTeams = 48;

}  // namespace bp::wire
