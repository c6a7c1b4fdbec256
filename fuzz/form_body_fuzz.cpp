// URL-encoded form bodies the game server reads (the world-cup league's score report, a result's
// replay in base64url): bounded, never a crash, and the same fields whichever way they were escaped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "server/request_target.h"
#include "server/wire.h"

using namespace bp::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  // The replay field's base64url: read strictly, so it reads back to the very text it came from.
  std::string bytes;
  if (bp::wire::fromBase64Url(body, bytes)) {
    FUZZ_CHECK(bytes.size() <= body.size());
    FUZZ_CHECK(bp::wire::base64Url(bytes) == body);
  }
  FUZZ_CHECK(bp::wire::fromBase64Url(bp::wire::base64Url(body), bytes) && bytes == body);
  auto form = parseFormBody(body);
  if (!form) return 0;
  FUZZ_CHECK(form->operation.empty());
  std::size_t total = 0;
  for (const auto& [name, value] : form->params) {
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(form->find(name) == &value);
    total += name.size() + value.size();
  }
  FUZZ_CHECK(total <= body.size());
  // A body of one field is that field: the text before the first '=' names it, the rest is its value.
  if (form->params.size() == 1 && body.find('&') == std::string_view::npos) {
    auto eq = body.find('=');
    FUZZ_CHECK(percentDecode(body.substr(0, eq)) == form->params[0].first);
  }
  return 0;
}
