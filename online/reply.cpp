/*
 * Turns parsed JSON replies into integers, plain text or array entries. Lookups by name share one
 * helper that gives null for a non-object or an absent name, so a malformed reply reaches the
 * caller as nullopt or null. Two converters work on a bare value, and their by-name versions only
 * add that lookup. The label filter and the clamp work on values already read.
 */
#include "online/reply.h"

#include <algorithm>
#include <charconv>

namespace bp::online {

namespace {
const Json* member(const Json& reply, std::string_view name) {
    if (!reply.is_object()) return nullptr;
    auto it = reply.find(name);
    return it == reply.end() ? nullptr : &*it;
}

// Bytes of one UTF-8 character starting with `lead` (1 for anything that is not a lead byte).
size_t charBytes(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
}  // namespace

std::optional<int64_t> integerMember(const Json& reply, std::string_view name) {
    const Json* v = member(reply, name);
    if (!v || !v->is_number_integer()) return std::nullopt;
    if (v->is_number_unsigned()) {
        const auto u = v->get<uint64_t>();
        // The library keeps parsed non-negative numbers as unsigned, so 9223372036854775808 would
        // turn negative in the cast; it is refused instead.
        if (u > uint64_t(INT64_MAX)) return std::nullopt;
        return int64_t(u);
    }
    return v->get<int64_t>();
}

std::optional<int64_t> wholeValue(const Json& v) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
        return v.get<int64_t>();
    }
    if (!v.is_string()) return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    int64_t n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // The whole string must be one number in range: "42" gives 42, while "42 ", "4.5", "+4" and ""
    // give nullopt.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return n;
}

std::optional<int64_t> wholeMember(const Json& reply, std::string_view name) {
    const Json* v = member(reply, name);
    return v ? wholeValue(*v) : std::nullopt;
}

std::string textOf(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_null()) return "";
    return v.dump();  // numbers in decimal; arrays and objects as written
}

std::optional<std::string> textMember(const Json& reply, std::string_view name) {
    const Json* v = member(reply, name);
    if (!v) return std::nullopt;
    return textOf(*v);
}

std::string shown(std::string_view text, size_t maxChars) {
    // A word joiner after every "[" keeps the bracket on screen but stops it opening a tag.
    static constexpr std::string_view kJoiner = "\u2060";
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Cut to the bytes left, so a character broken off at the end cannot carry i past the
        // text.
        size_t n = std::min(charBytes(c), text.size() - i);
        if (c < 0x20 || c == 0x7F) {
            ++i;  // newlines, tabs and other controls would break a row apart
            continue;
        }
        // Tested only when another printable character turns up, so a text of exactly maxChars
        // gets no ellipsis; at the default 24, the 25th brings it. Dropped controls and added
        // joiners are not counted.
        if (chars == maxChars) {
            out += "\u2026";
            break;
        }
        out.append(text.substr(i, n));
        if (c == '[') out += kJoiner;
        ++chars;
        i += n;
    }
    return out;
}

const Json* entry(const Json& reply, std::string_view name, size_t index) {
    const Json* v = member(reply, name);
    if (!v || !v->is_array() || index >= v->size()) return nullptr;
    return &(*v)[index];
}

int64_t clampTo(int64_t v, int64_t lo, int64_t hi) { return std::max(lo, std::min(hi, v)); }

}  // namespace bp::online
