// The game server's request target: every game request's operation and parameters come through
// parseRequestTarget, and every logged target through maskSecrets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "server/request_target.h"

using namespace bp::server;

namespace {

std::string encode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  auto parsed = parseRequestTarget(text);
  if (parsed) {
    FUZZ_CHECK(!parsed->operation.empty());
    // What was read, written again the way a careful client writes it, reads back the same.
    std::string again = encode(parsed->operation);
    for (const auto& [name, value] : parsed->params) {
      FUZZ_CHECK(!name.empty());
      FUZZ_CHECK(parsed->find(name) == &value);  // names are never repeated
      again += "&" + encode(name) + "=" + encode(value);
    }
    auto reread = parseRequestTarget(again);
    FUZZ_CHECK(reread);
    FUZZ_CHECK(reread->operation == parsed->operation);
    FUZZ_CHECK(reread->params == parsed->params);
  }

  // The log never shows a token: a plainly written hash parameter's value is masked. (Only a
  // parameter follows a '&'; the operation before the first one is shown as it came.)
  std::string masked = maskSecrets(text);
  FUZZ_CHECK(masked.size() <= text.size() + 4 * (text.size() + 1));
  if (parsed)
    for (const auto& [name, value] : parsed->params)
      if (name == "hash" && value.size() >= 8 && value.find('*') == std::string::npos &&
          text.find("&hash=" + value) != std::string_view::npos)
        FUZZ_CHECK(masked.find("&hash=" + value) == std::string::npos);

  if (auto n = parseDecimal(text)) {
    FUZZ_CHECK(*n >= 0);
    FUZZ_CHECK(std::to_string(*n).size() <= text.size());
  }
  if (auto decoded = percentDecode(text)) FUZZ_CHECK(decoded->size() <= text.size());
  return 0;
}
