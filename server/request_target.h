// Splits a raw request target of the form "<operation>&name=value&..." into the operation and its
// percent-decoded parameters, the way the game client builds them (the first '&' stands for '?').
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bp::server {

// RFC 3986 percent-decoding; '+' is a plain plus. Nothing when a '%' is not followed by two hex digits.
std::optional<std::string> percentDecode(std::string_view text);

struct RequestTarget {
  std::string operation;
  std::vector<std::pair<std::string, std::string>> params;  // decoded, in request order

  const std::string* find(std::string_view name) const;
};

// Nothing when the text is malformed: bad escapes, an empty or repeated name, an empty operation.
std::optional<RequestTarget> parseRequestTarget(std::string_view text);

// A URL-encoded form body, "name=value&name=value", read by the same rules as a target's
// parameters (the operation is left empty). Nothing when a target's parameters would be refused.
std::optional<RequestTarget> parseFormBody(std::string_view body);

// The target as the request log may show it: the values of every parameter whose name, once
// percent-decoded and in any letter case, is a token or a device number (hash, phone_id, sess_id)
// become "***"; so does any piece whose name cannot be decoded. The device number is as secret as
// the token, which the wire format derives from it.
std::string maskSecrets(std::string_view target);

// Strict decimal: digits only, at most `maxDigits` of them.
std::optional<std::int64_t> parseDecimal(std::string_view text, int maxDigits = 18);

}  // namespace bp::server
