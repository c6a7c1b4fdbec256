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

// Strict decimal: digits only, at most `maxDigits` of them.
std::optional<std::int64_t> parseDecimal(std::string_view text, int maxDigits = 18);

}  // namespace bp::server
