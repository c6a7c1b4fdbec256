// Simple flags drawn from a country code (the tournament's and the world cup's codes are also
// their sprite names): a table of the usual football nations, and a stable made-up flag for any
// other code so that no country ever shows an empty frame.
#pragma once
#include "engine/gfx/image.h"

#include <string_view>

namespace bp {

inline constexpr int kFlagWidth = 96, kFlagHeight = 64;

// True when `code` looks like a country code (two or three letters); draws it into `out`.
bool makeFlag(std::string_view code, Image& out);
// Whether the code is one of the drawn-by-hand entries rather than a made-up flag.
bool isKnownFlag(std::string_view code);

}  // namespace bp
