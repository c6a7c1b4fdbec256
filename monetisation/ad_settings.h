// The identifiers the ads need: the ad network's game identifiers (one per platform) and the
// store identifier of the game the cross-promotion panel advertises. They are settings, not
// scene data: the defaults below are what a plain start uses, and the app may replace them from
// its command line before the game scene is built.
#pragma once
#include <string>
#include <string_view>

namespace bp {

struct AdSettings {
    // The ad network's identifiers of this game. Desktops and editors use the Android one, as
    // the ad network's start-up does on anything that is not iOS.
    std::string androidGameId = "4906317";
    std::string iosGameId = "4906316";
    bool testMode = false;
    // The advertised game's store package (a reversed domain name).
    std::string promotedStoreId = "com.brawlpitch.hoops";
};

AdSettings& adSettings();

// What may be used as a store package or game identifier: 1 to 100 letters, digits, dots,
// underscores and hyphens, so a link built from it is always one plain URL.
bool validAdIdentifier(std::string_view id);

// "market://details?id=" followed by the package.
std::string storeLinkOf(std::string_view storeId);

}  // namespace bp
