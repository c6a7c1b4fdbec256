// A damaged settings file is set aside, never silently lost: the player hears where it went.
#pragma once
#include <iosfwd>
#include <string>

namespace bp {

class SettingsStore;

// When opening `store` set an old file aside: says so on `err`, with both paths, and returns the
// one line the game shows the player once (naming the kept file); else returns "".
std::string tellOfSetAsideStore(const SettingsStore& store, std::ostream& err);

}  // namespace bp
