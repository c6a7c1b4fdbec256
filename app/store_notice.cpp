/*
 * Words one event for two readers: the error stream gets both full paths, the player's line only
 * the kept file's name. An empty set-aside path means nothing happened and prints nothing.
 */
#include "app/store_notice.h"

#include "engine/store/settings_store.h"

#include <ostream>

namespace bp {

std::string tellOfSetAsideStore(const SettingsStore& store, std::ostream& err) {
    const auto& aside = store.setAsideFile();
    if (aside.empty()) return "";
    err << "brawlpitch: the stored settings in " << store.file().string()
        << " could not be read (damaged, or not a settings file of this game); the old file is kept as "
        << aside.string() << " and a fresh store was started.\n";
    return "Your saved settings could not be read; the old file is kept as " + aside.filename().string() +
           " and the game started afresh.";
}

}  // namespace bp
