// The stored key table: one entry per name, and the 160 kit locks named as the game reads them.
#include <gtest/gtest.h>

#include <set>

#include "foundation/settings_keys.h"

namespace bp {
namespace {

TEST(SettingsKeys, EveryNameAppearsOnce) {
  std::set<std::string> names;
  for (const keys::KeyInfo& k : keys::allKeys()) {
    // insert reports false in second when the name is already in the set.
    EXPECT_TRUE(names.insert(k.name).second) << "twice: " << k.name;
    EXPECT_EQ(k.name.find_first_of(" \t\n"), std::string::npos) << k.name;
  }
  EXPECT_TRUE(names.count(std::string(keys::isMultiplayer_)));
  EXPECT_TRUE(names.count(std::string(keys::adsShowd)));
}

TEST(SettingsKeys, KitLocksCoverFourRolesAndFortyKitsWithOnlyKitZeroOwned) {
  EXPECT_EQ(keys::formalarLockStatus(keys::roleBlueGuard, 12), "formalarLockStatusBlueGuard12");
  int locks = 0;
  for (const keys::KeyInfo& k : keys::allKeys()) {
    // rfind from position 0 can match only at the start, so this tests for the prefix.
    if (k.name.rfind(keys::formalarLockStatusPrefix, 0) != 0) continue;
    ++locks;
    // Kit 0 ends in a single 0: BlueGuard0 passes, while BlueGuard10 has a digit before the 0 and
    // does not.
    const bool kitZero = k.name.back() == '0' && !std::isdigit(k.name[k.name.size() - 2]);
    EXPECT_EQ(k.firstInt, kitZero ? 0 : 1) << k.name;
  }
  // 4 roles times 40 kits, 0 to 39.
  EXPECT_EQ(locks, 160);
  EXPECT_EQ(keys::formalarLockStatus(keys::roleRedPivot, 39), "formalarLockStatusRedPivot39");
}

}  // namespace
}  // namespace bp
