// What the game client and its server must agree on: the request token window, the paths and the
// score rules. Dependency-free on purpose, so the client can include it too.
#pragma once

#include <cstddef>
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

inline constexpr int kBoardPageSize = 10;
inline constexpr int kScoreStep = 25;         // a win adds it, a loss or a leaver penalty takes it
inline constexpr int kForfeitOwnGoals = 0;    // a quit match is reported as 0 to 5
inline constexpr int kForfeitOtherGoals = 5;
inline constexpr int kNicknameMaxChars = 16;  // counted in characters after percent-decoding
inline constexpr int kRooms = 3;
inline constexpr int kLeagueTeams = 48;

}  // namespace bp::wire
