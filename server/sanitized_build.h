// Whether this build carries the address sanitizer. Such a game plays many times slower than a
// player's, and reserves terabytes of shadow memory before main: what waits for it or limits it
// has to know.
#pragma once

namespace bp {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

}  // namespace bp
