// Reading the game server's replies the way the handlers must: a member that is missing or of
// the wrong type ends the handler quietly, numbers stay within what the screens can show, and
// any text the server sends is shown as plain text, never as colour markup or control codes.
#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bp::online {

using Json = nlohmann::json;

// A member that must be a JSON integer ("status", "user_status", "days_left", "is_me").
std::optional<int64_t> integerMember(const Json& reply, std::string_view member);
// A member that may be an integer or the text of one ("score", "position", "page_count").
std::optional<int64_t> wholeMember(const Json& reply, std::string_view member);
std::optional<int64_t> wholeValue(const Json& v);
// Any JSON value as the text a label shows: strings as they are, numbers in decimal, true and
// false as words, null as nothing; missing: nullopt.
std::optional<std::string> textMember(const Json& reply, std::string_view member);
std::string textOf(const Json& v);
// Text from the server made safe for a label: no colour markup can start in it (a "[" is kept
// but can no longer open a tag), no control characters, at most `maxChars` characters.
std::string shown(std::string_view text, size_t maxChars = 24);
// The entry at `index` of an array member, or null when there is none.
const Json* entry(const Json& reply, std::string_view member, size_t index);

// A whole number kept within [lo, hi].
int64_t clampTo(int64_t v, int64_t lo, int64_t hi);

}  // namespace bp::online
