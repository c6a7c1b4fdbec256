/*
 * Cuts raw request text at '&' first and percent-decodes each piece afterwards, so an escaped '&'
 * or '=' inside a value stays data. A form body takes the same path behind a made-up operation
 * name. The log masking cuts its text in the same way, but copies the original bytes of what it
 * shows and hides a name it cannot decode, where the parsers refuse the whole text.
 */
#include "server/request_target.h"

#include <algorithm>

namespace bp::server {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    // Two characters must follow the '%': "%41" passes at i = 0 because 2 < 3 and decodes to 4 *
    // 16 + 1 = 65, 'A', while "%4" stops here.
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

const std::string* RequestTarget::find(std::string_view name) const {
  for (const auto& [k, v] : params)
    if (k == name) return &v;
  return nullptr;
}

std::optional<RequestTarget> parseRequestTarget(std::string_view text) {
  RequestTarget out;
  std::size_t pos = 0;
  bool first = true;
  while (true) {
    std::size_t amp = text.find('&', pos);
    std::string_view piece = text.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
    if (first) {
      auto op = percentDecode(piece);
      if (!op || op->empty()) return std::nullopt;
      out.operation = std::move(*op);
      first = false;
    } else {
      std::size_t eq = piece.find('=');
      auto name = percentDecode(piece.substr(0, eq));
      auto value = eq == std::string_view::npos ? std::optional<std::string>("") : percentDecode(piece.substr(eq + 1));
      // Names are compared after decoding, so "a=1&%61=2" is refused as a repeat of "a". A
      // trailing '&' is refused too, since it leaves an empty piece with an empty name.
      if (!name || !value || name->empty() || out.find(*name)) return std::nullopt;
      out.params.emplace_back(std::move(*name), std::move(*value));
    }
    if (amp == std::string_view::npos) break;
    pos = amp + 1;
  }
  return out;
}

std::optional<RequestTarget> parseFormBody(std::string_view body) {
  // The prefix makes the first field an ordinary parameter instead of the operation. An empty body
  // becomes "form&" and is refused for its empty name.
  auto form = parseRequestTarget("form&" + std::string(body));
  if (form) form->operation.clear();
  return form;
}

std::string maskSecrets(std::string_view target) {
  // Game targets put their first parameter after '&', league targets after '?'.
  std::size_t q = target.find('?'), a = target.find('&');
  // npos is the largest size_t, so min picks whichever separator is present, or npos when there is
  // none.
  std::size_t cut = std::min(q, a);
  if (cut == std::string_view::npos) return std::string(target);
  std::string out(target.substr(0, cut + 1));
  std::size_t pos = cut + 1;
  for (bool first = true;; first = false) {
    std::size_t end = target.find('&', pos);
    std::string_view piece = target.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    std::size_t eq = piece.find('=');
    auto name = percentDecode(piece.substr(0, eq));
    bool secret = !name;
    if (name) {
      std::string lower;
      for (char c : *name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      for (std::string_view s : {"hash", "phone_id", "sess_id"})
        if (lower.find(s) != std::string::npos) secret = true;
    }
    if (!first) out += target[pos - 1];
    if (!secret)
      out += piece;
    else if (name && eq != std::string_view::npos)
      out.append(piece.substr(0, eq)).append("=***");
    else
      out += "***";
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return out;
}

std::optional<std::int64_t> parseDecimal(std::string_view text, int maxDigits) {
  // Up to 18 digits cannot overflow 64 bits; a caller that raises maxDigits to 19 or more loses
  // that guarantee.
  if (text.empty() || static_cast<int>(text.size()) > maxDigits) return std::nullopt;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace bp::server
