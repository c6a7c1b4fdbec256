// The line-up: the first start's locks and gold, browsing, buying with gold, tabs, back and
// ready, the match settings arrows, the random red kits and the outfits, through the real game
// scene with taps going through the input layer.
#include "frontend_fixture.h"

#include "engine/gfx/renderable.h"
#include "engine/gfx/texture_library.h"

#include <set>

using namespace bp;
using namespace bp::testing;

namespace {

// Drives the line-up by tapping buttons by name, then checks three things that must agree: the
// stored keys, the lock tables in Customization and what the scene draws. The helpers turn an
// object's name into the texture, text or frame it shows, and openSingle or openTwo brings the
// line-up up before the taps. For each role one key holds the kit being browsed and another the
// kit committed, so many checks compare sira_bluepivot2 with sira_bluepivot. Scenes prepared with
// launchedBefore start with 150 gold and only kit 0 owned, and expected balances follow from that.
const std::string& kitOn(Object* figure) { return figure->findChild("Base_mesh")->get<MeshRenderer>()->texture; }
const std::string& kitOn(GameScene& g, const char* figure) { return kitOn(g.findAny(figure)); }
std::string text(GameScene& g, const std::string& label) { return g.findAny(label)->get<Label>()->text; }
// Reads the renderer on the named object itself, whereas kitOn goes through the figure's Base_mesh
// child.
const std::string& meshTexture(GameScene& g, const std::string& name) {
    return g.findAny(name)->get<MeshRenderer>()->texture;
}
const std::string& spriteFrame(GameScene& g, const std::string& name) { return g.findAny(name)->get<Sprite>()->frame; }

// Calls the menu's operation directly instead of tapping it, then runs 0.2 s of scene time before
// the caller's first tap.
void openSingle(GameScene& g) {
    menu(g)->onePlayerStart();
    g.seconds(0.2);
}
void openTwo(GameScene& g) {
    menu(g)->twoPlayerStart();
    g.seconds(0.2);
}
// A failed ASSERT returns from this helper only, not from the calling test, which goes on to its
// own checks. The macro also needs the helper to return void.
void tapTimes(GameScene& g, const std::string& button, int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(tap(g, button)) << button;
}
// Every role owns kit `k` (as if bought earlier).
auto owning(int k) {
    // The lambda runs after owning has returned, so k is captured by value. launchedBefore has to
    // come first because it locks every kit except 0 and would undo the unlocking.
    return [k](SettingsStore& s) {
        launchedBefore(s);
        for (auto role : keys::kitRoles) s.setInt(keys::formalarLockStatus(role, k), 0);
    };
}

// The order here is paired by index with keys::kitRoles in the tests, so both must change
// together. An entry is true while the kit is locked and false once it is owned, matching the
// stored 1 and 0.
std::array<bool, 40>* table(Customization& c, int role) {
    std::array<bool, 40>* t[4] = {&c.formalarLockStatusBluePivot, &c.formalarLockStatusBlueGuard,
                                  &c.formalarLockStatusRedPivot, &c.formalarLockStatusRedGuard};
    return t[role];
}

TEST(Lineup, TheFirstStartGivesKitZeroAndOneHundredAndFiftyGold) {
    const auto dir = GameScene::freshDir();
    {
        // The empty setup writes nothing to the store, so the gold, the login mark and the locks
        // checked below must come from the scene's own start.
        GameScene g(dir, {});
        SettingsStore& st = g.store();
        EXPECT_EQ(st.getInt(keys::currentGold_), 150);
        EXPECT_EQ(st.getInt(keys::FirstLogin), 1);
        Customization& c = *lineup(g);
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < keys::kitCount; ++i) {
                // Stored locks and the tables in memory are checked side by side: kit 0 reads 0
                // and false, kits 1 to 39 read 1 and true.
                EXPECT_EQ(st.getInt(keys::formalarLockStatus(keys::kitRoles[size_t(r)], i)), i == 0 ? 0 : 1);
                EXPECT_EQ((*table(c, r))[size_t(i)], i != 0) << r << " " << i;
            }
        EXPECT_EQ(text(g, "lineupGoldLabel"), "150");
        EXPECT_EQ(kitOn(g, "BluePlayer1"), kitTextureName(0));
        EXPECT_EQ(kitOn(g, "RedPlayer2"), kRedDefaultKit);
        // 40 differs from the starting 150, so a second launch that granted the gold again would
        // show up below.
        st.setInt(keys::currentGold_, 40);
    }
    {
        GameScene again(dir, {});  // the next launch keeps the wallet
        EXPECT_EQ(again.store().getInt(keys::currentGold_), 40);
        EXPECT_EQ(text(again, "lineupGoldLabel"), "40");
    }
    // Both scenes have gone out of scope by now, so neither still uses the folder when it is
    // removed.
    std::filesystem::remove_all(dir);
}

TEST(Lineup, BrowsingWrapsBothWaysAndTheCounterReadsFromOne) {
    GameScene g(launchedBefore);
    openSingle(g);
    EXPECT_EQ(text(g, "bluepivot_Counterform"), "1 / 40");
    ASSERT_TRUE(tap(g, "bluepivotLeft"));
    // One step left of index 0 wraps to 39. The counter shows the index plus one, hence 40 / 40,
    // and a step right brings back 0 and 1 / 40.
    EXPECT_EQ(g.store().getInt(keys::sira_bluepivot2), 39);
    EXPECT_EQ(text(g, "bluepivot_Counterform"), "40 / 40");
    // The large preview figure and the player on the pitch both follow the browsed kit, even
    // though it is locked and not committed.
    EXPECT_EQ(kitOn(g, "dummybluepivot_"), kitTextureName(39));
    EXPECT_EQ(kitOn(g, "BluePlayer1"), kitTextureName(39));
    ASSERT_TRUE(tap(g, "bluepivotRight"));
    EXPECT_EQ(g.store().getInt(keys::sira_bluepivot2), 0);
    EXPECT_EQ(text(g, "bluepivot_Counterform"), "1 / 40");
    EXPECT_EQ(g.store().getInt(keys::sira_bluepivot), 0);  // browsing alone commits nothing
}

TEST(Lineup, ALockedKitShowsItsRolesBuyControlAndPriceInsteadOfReady) {
    struct Role {
        const char *tab, *right, *left, *buy, *price;
    };
    const Role roles[4] = {
        {"bluepivotTab", "bluepivotRight", "bluepivotLeft", "BUYCURRENTFORMbluepivot", "priceBUYCURRENTFORMbluepivot"},
        {"blueguardTab", "blueguardRight", "blueguardLeft", "BUYCURRENTFORMblueguard", "priceBUYCURRENTFORMblueguard"},
        {"redpivotTab", "redpivotRight", "redpivotLeft", "BUYCURRENTFORMredpivot", "priceBUYCURRENTFORMredpivot"},
        {"redguardTab", "redguardRight", "redguardLeft", "BUYCURRENTFORMredguard", "priceBUYCURRENTFORMredguard"},
    };
    GameScene g(launchedBefore);
    openTwo(g);
    for (const Role& r : roles) {
        SCOPED_TRACE(r.tab);
        ASSERT_TRUE(tap(g, r.tab));
        // Each tab opens on kit 0, which is owned, so the start button is available until the
        // browsing reaches a locked kit.
        EXPECT_TRUE(canTap(g, "_2playersStartButton"));
        ASSERT_TRUE(tap(g, r.left));  // kit 39, the dearest tier
        // Exactly one of the four buy controls may be active, the one of the open tab.
        for (const Role& other : roles) EXPECT_EQ(g.active(other.buy), other.buy == r.buy) << other.buy;
        EXPECT_EQ(text(g, r.price), "500");
        // This line-up was opened for two players, so the one-player start button stays off
        // whether the kit is locked or owned.
        EXPECT_FALSE(g.active("_1playerStartButton"));
        EXPECT_FALSE(canTap(g, "readyToGoMatchSettingsScreen"));
        EXPECT_TRUE(canTap(g, r.buy));
        ASSERT_TRUE(tap(g, r.right));  // back on kit 0, which is owned
        EXPECT_FALSE(g.active(r.buy));
        EXPECT_TRUE(canTap(g, "_2playersStartButton"));
        EXPECT_FALSE(g.active("_1playerStartButton"));
    }
}

TEST(Lineup, AKitIsBoughtWithExactlyItsPriceAndNotWithOneGoldLess) {
    struct Case {
        int kit, gold;
        bool bought;
    };
    // Kits 1, 12 and 30 stand for the 100, 200 and 500 tiers, each with exactly enough gold. 99
    // and 499 are one short of the price and must be refused.
    const Case cases[] = {{1, 100, true}, {1, 99, false}, {12, 200, true}, {30, 500, true}, {30, 499, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.kit) + " with " + std::to_string(k.gold));
        GameScene g([&](SettingsStore& s) {
            launchedBefore(s);
            // Set after launchedBefore, which writes 150 and would otherwise replace the case's
            // amount.
            s.setInt(keys::currentGold_, k.gold);
        });
        openSingle(g);
        // Browsing starts at index 0, so kit n is reached with n taps to the right.
        tapTimes(g, "bluepivotRight", k.kit);
        ASSERT_TRUE(tap(g, "BuyFormbluepivot"));
        SettingsStore& st = g.store();
        // Prices go by tens: kit 12 lies between 10 and 19 and costs 200, so a wallet of 200 ends
        // at 0. From kit 30 on the price is 500.
        const int price = k.kit < 10 ? 100 : k.kit < 20 ? 200 : k.kit < 30 ? 300 : 500;
        EXPECT_EQ(st.getInt(keys::currentGold_), k.bought ? k.gold - price : k.gold);
        // A purchase also commits the kit as the worn one, without a press of ready. A refused
        // purchase leaves the committed kit at 0.
        EXPECT_EQ(st.getInt(keys::sira_bluepivot), k.bought ? k.kit : 0);
        // Buying through the blue pivot's control changes the lock of all four roles, and a
        // refusal changes none.
        for (auto role : keys::kitRoles) EXPECT_EQ(st.getInt(keys::formalarLockStatus(role, k.kit)), k.bought ? 0 : 1);
        EXPECT_EQ(g.m->insufficientGoldFormOpenFlag, !k.bought);
        EXPECT_EQ(g.logged("buy with gold"), k.bought);
        EXPECT_EQ(g.logged("no money"), !k.bought);
        EXPECT_EQ(g.rec.playCount("coin_spend") > 0, k.bought);
        EXPECT_EQ(g.active("BUYCURRENTFORMbluepivot"), !k.bought);
        EXPECT_EQ(g.active("_1playerStartButton"), k.bought);
        // The wallet key changes at once but the label catches up later, so the label is read only
        // after 1.5 s.
        g.seconds(1.5);
        EXPECT_EQ(text(g, "lineupGoldLabel"), std::to_string(st.getInt(keys::currentGold_)));
    }
}

TEST(Lineup, AKitBoughtForOneRoleIsOwnedByAllFourAndNeverPaidTwice) {
    GameScene g(launchedBefore);
    openTwo(g);
    ASSERT_TRUE(tap(g, "blueguardTab"));
    tapTimes(g, "blueguardRight", 7);
    ASSERT_TRUE(tap(g, "BuyFormblueguard"));
    // Kit 7 is in the 100 tier, so 150 becomes 50.
    EXPECT_EQ(g.store().getInt(keys::currentGold_), 50);
    Customization& c = *lineup(g);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(g.store().getInt(keys::formalarLockStatus(keys::kitRoles[size_t(r)], 7)), 0);
        EXPECT_FALSE((*table(c, r))[7]);
        // The next kit must stay locked, which shows that the purchase opened one entry and not a
        // range.
        EXPECT_TRUE((*table(c, r))[8]);
    }
    ASSERT_TRUE(tap(g, "redpivotTab"));
    tapTimes(g, "redpivotRight", 7);
    EXPECT_FALSE(g.active("BUYCURRENTFORMredpivot"));
    EXPECT_TRUE(canTap(g, "_2playersStartButton"));
    // Buying what is owned (a script calling the buy control's operation) takes no gold.
    c.BuyFormredpivot();
    EXPECT_EQ(g.store().getInt(keys::currentGold_), 50);
    // Calling the operation on an owned kit still commits it, which is how RedPlayer1 comes to
    // wear kit 7 without a second payment.
    EXPECT_EQ(g.store().getInt(keys::sira_redpivot), 7);
    EXPECT_EQ(kitOn(g, "RedPlayer1"), kitTextureName(7));
}

TEST(Lineup, ATabSwitchKeepsAnOwnedKitAndDropsALockedOne) {
    // Kits 0 and 2 are owned and the others locked, so three steps right end on a locked kit and
    // two steps on an owned one.
    GameScene g(owning(2));
    openSingle(g);
    tapTimes(g, "bluepivotRight", 3);  // kit 3: locked
    EXPECT_EQ(kitOn(g, "BluePlayer1"), kitTextureName(3));
    ASSERT_TRUE(tap(g, "blueguardTab"));
    // Leaving the tab puts the browsed index back to the committed one, and the preview and the
    // player on the pitch go back to kit 0 with it.
    EXPECT_EQ(g.store().getInt(keys::sira_bluepivot2), 0);
    EXPECT_EQ(g.store().getInt(keys::sira_bluepivot), 0);
    EXPECT_EQ(kitOn(g, "BluePlayer1"), kitTextureName(0));
    EXPECT_EQ(kitOn(g, "dummybluepivot_"), kitTextureName(0));
    EXPECT_TRUE(g.active("dummyblueguard"));
    EXPECT_FALSE(g.active("dummybluepivot"));
    // The guard tab is titled STRIKER and the pivot tab GOAL KEEPER, so the titles on screen
    // differ from the role names used in the keys.
    EXPECT_EQ(text(g, "customizemainlabel"), "STRIKER");

    tapTimes(g, "blueguardRight", 2);  // kit 2: owned
    ASSERT_TRUE(tap(g, "bluepivotTab"));
    // An owned kit is committed by the tab switch alone, with no press of ready.
    EXPECT_EQ(g.store().getInt(keys::sira_blueguard), 2);
    EXPECT_EQ(kitOn(g, "BluePlayer2"), kitTextureName(2));
    EXPECT_EQ(text(g, "customizemainlabel3"), "GOAL KEEPER");
    EXPECT_TRUE(g.active("BackgroundBlue"));
    EXPECT_FALSE(g.active("BackgroundRed"));
}

TEST(Lineup, BackDropsTheBrowsedKitAndReadyWearsIt) {
    GameScene g(owning(5));
    openSingle(g);
    EXPECT_FLOAT_EQ(g.alphaOf("MainMenuButtonsPanel"), 0.f);  // the menu steps aside
    EXPECT_FALSE(canTap(g, "onePlayerStart"));
    tapTimes(g, "bluepivotRight", 5);
    ASSERT_TRUE(tap(g, "closeCustomize"));
    g.seconds(0.3);
    // Kit 5 is owned, yet back does not commit it. That differs from a tab switch, which keeps an
    // owned kit.
    EXPECT_EQ(g.store().getInt(keys::sira_bluepivot), 0);
    EXPECT_EQ(kitOn(g, "BluePlayer1"), kitTextureName(0));
    EXPECT_FALSE(g.active("blueCustPanel"));
    EXPECT_FALSE(g.m->redCostimizeEnable);
    EXPECT_TRUE(canTap(g, "onePlayerStart"));

    ASSERT_TRUE(tap(g, "onePlayerStart"));
    g.seconds(0.2);
    // The line-up reopens at the committed kit, so the index left at 5 by the first visit must be
    // gone. The five taps below count from 0 again.
    EXPECT_EQ(text(g, "bluepivot_Counterform"), "1 / 40");
    tapTimes(g, "bluepivotRight", 5);
    ASSERT_TRUE(tap(g, "readyToGoMatchSettingsScreen"));
    g.seconds(0.4);
    EXPECT_EQ(g.store().getInt(keys::sira_bluepivot), 5);
    EXPECT_EQ(kitOn(g, "BluePlayer1"), kitTextureName(5));
    EXPECT_FALSE(g.active("blueCustPanel"));
    EXPECT_TRUE(g.m->matchSettingsEnable);
    EXPECT_TRUE(canTap(g, "StartAfterMatchSettings"));
    EXPECT_FALSE(canTap(g, "onePlayerStart"));  // the menu stays out of the way of the settings
}

TEST(Lineup, TheReadyShortcutNeverWearsAKitThatIsStillLocked) {
    GameScene g(launchedBefore);
    openSingle(g);
    tapTimes(g, "bluepivotRight", 2);
    // While a locked kit is browsed the ready button cannot be tapped, so the operation is called
    // directly.
    lineup(g)->successcloseCustomize();
    g.seconds(0.3);
    EXPECT_EQ(g.store().getInt(keys::sira_bluepivot), 0);
    // Both the browsed and the committed index must end at 0. A browsed index left at 2 would open
    // the next line-up on a locked kit.
    EXPECT_EQ(g.store().getInt(keys::sira_bluepivot2), 0);
    EXPECT_EQ(kitOn(g, "BluePlayer1"), kitTextureName(0));
    EXPECT_TRUE(canTap(g, "onePlayerStart"));  // nothing followed, so the menu is back
}

TEST(Lineup, TheLaunchFamilyChoosesTheFirstTabAndTheRedTabs) {
    GameScene g(launchedBefore);
    openSingle(g);
    // The flag is set although this launch opens on a blue tab, so it stands for the line-up being
    // open and not for the red side.
    EXPECT_TRUE(g.m->redCostimizeEnable);
    EXPECT_TRUE(g.active("dummybluepivot") && g.active("bluepivotChangeArrows"));
    // With one player the red tabs are hidden. The two-player launch below opens on the red pivot
    // tab and offers both sides.
    EXPECT_FALSE(g.active("redpivotTab") || g.active("redguardTab"));
    EXPECT_TRUE(canTap(g, "blueguardTab"));
    EXPECT_TRUE(canTap(g, "_1playerStartButton"));
    ASSERT_TRUE(tap(g, "closeCustomize"));
    g.seconds(0.3);
    openTwo(g);
    EXPECT_TRUE(g.active("dummyredpivot") && g.active("redpivotChangeArrows"));
    EXPECT_FALSE(g.active("dummybluepivot"));
    EXPECT_TRUE(canTap(g, "redguardTab") && canTap(g, "bluepivotTab"));
    EXPECT_TRUE(g.active("BackgroundRed"));
    EXPECT_TRUE(canTap(g, "_2playersStartButton"));
}

TEST(MatchSettings, TheArrowsCycleTheWeatherAndTogglePowerUps) {
    GameScene g(launchedBefore);
    openSingle(g);
    ASSERT_TRUE(tap(g, "readyToGoMatchSettingsScreen"));
    g.seconds(0.4);
    EXPECT_EQ(text(g, "weatherText"), "NORMAL");
    const char* right[] = {"RAIN", "SNOW", "NORMAL"};
    const char* left[] = {"SNOW", "RAIN", "NORMAL"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tap(g, "WeatherButtonRight"));
        EXPECT_EQ(text(g, "weatherText"), right[i]);
        EXPECT_EQ(text(g, "weatherTextS"), right[i]);
        // The stored weather is 0 for NORMAL, 1 for RAIN and 2 for SNOW, and the right arrow adds
        // one modulo 3. The third tap therefore goes from 2 back to 0.
        EXPECT_EQ(g.store().getInt(keys::weatherStatus_), (i + 1) % 3);
        EXPECT_EQ(g.active("Rain"), i == 0);  // shown at once behind the panel
        EXPECT_EQ(g.active("Snow"), i == 1);
    }
    // The left arrow walks the same ring backwards, so the first tap goes from 0 to 2, which is
    // SNOW.
    for (const char* w : left) {
        ASSERT_TRUE(tap(g, "WeatherButtonLeft"));
        EXPECT_EQ(text(g, "weatherText"), w);
    }
    ASSERT_TRUE(tap(g, "powerUpButtonRight"));
    EXPECT_EQ(text(g, "powerUpText"), "OFF");
    // The stored value is inverted: 1 means power-ups are off and 0 means on, while MainScript's
    // powerUps is true when they are on.
    EXPECT_EQ(g.store().getInt(keys::powerUpStatus_), 1);
    EXPECT_FALSE(g.m->powerUps);
    // With just two values either arrow toggles, so the left one undoes what the right one did.
    ASSERT_TRUE(tap(g, "powerUpButtonLeft"));
    EXPECT_EQ(text(g, "powerUpTextS"), "ON");
    EXPECT_TRUE(g.m->powerUps);

    // Values no arrow writes leave the labels as they are.
    g.store().setInt(keys::weatherStatus_, 3);
    g.store().setInt(keys::powerUpStatus_, 2);
    ASSERT_TRUE(tap(g, "WeatherButtonRight"));
    ASSERT_TRUE(tap(g, "powerUpButtonRight"));
    // The arrows act only on the values they know. A stored 3 is neither wrapped nor reset, and
    // the labels keep their last valid words.
    EXPECT_EQ(g.store().getInt(keys::weatherStatus_), 3);
    EXPECT_EQ(text(g, "weatherText"), "NORMAL");
    EXPECT_EQ(text(g, "powerUpText"), "ON");

    ASSERT_TRUE(tap(g, "backButtonforMatchStartPanel"));
    g.seconds(0.4);
    EXPECT_FALSE(g.active("MatchSettingsPanel"));
    EXPECT_TRUE(canTap(g, "_1playerStartButton"));  // back on the line-up of the same launch
}

TEST(MatchSettings, StoredChoicesShowWhenTheGameStarts) {
    GameScene g([](SettingsStore& s) {
        launchedBefore(s);
        s.setInt(keys::weatherStatus_, 2);
        s.setInt(keys::powerUpStatus_, 1);
    });
    // The labels are filled in from the store at the start, before the settings panel has been
    // opened.
    EXPECT_EQ(text(g, "weatherTextS"), "SNOW");
    EXPECT_EQ(text(g, "powerUpText"), "OFF");
}

TEST(RandomKits, TheCpuSideWearsOneRandomKitAndATournamentKeepsItsOwn) {
    GameScene g(launchedBefore);
    Customization& c = *lineup(g);
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        c.randomCustFormsNormal();
        const std::string k = kitOn(g, "RedPlayer1");
        // One draw dresses the whole side, so both red players must match after each call.
        EXPECT_EQ(kitOn(g, "RedPlayer2"), k);
        EXPECT_NE(std::find(c.Red_formalar.begin(), c.Red_formalar.end(), k), c.Red_formalar.end()) << k;
        seen.insert(k);
    }
    // Sixty draws may repeat, but they must reach more than 20 different kits, so a picker stuck
    // on a few would fail here.
    EXPECT_GT(seen.size(), 20u);
    EXPECT_EQ(kitOn(g, "dummyredpivot_"), kRedDefaultKit);  // the line-up figure is not the CPU's
    EXPECT_EQ(kitOn(g, "BluePlayer1"), kitTextureName(0));
    const std::string before = kitOn(g, "RedPlayer1");
    // The tournament variant must leave the red side's current kit alone.
    c.randomCustFormsTournament();
    EXPECT_EQ(kitOn(g, "RedPlayer1"), before);

    c.foundOppForms(1000);  // more opponents than places: the places there are
    // The loop follows the list's real length and not the 1000 asked for, so it stays inside the
    // places that exist.
    for (size_t i = 0; i < c.oppFoundedForms1.size(); ++i) {
        EXPECT_GE(c.oppFoundedForms1[i], 0);
        EXPECT_LT(c.oppFoundedForms2[i], 40);
    }
}

// ---- Outfits ------------------------------------------------------------------------------------

struct OutfitRow {
    const char *right, *left, *key;
    const char* pieces[4];  // the players' pieces; "Outline" ones take the outline
    const char* preview[2];
    const char *frame, *outline;  // the catalogue's frame names
    // The highest valid index is count minus one, which is where a step left from 0 must land.
    int count;
};
// The rows take hair and shoes on the red side and shirts on the blue side, leaving blue hair and
// red shirts untouched for the checks after the loop. Shoes have no outline, so their second
// preview is the other shoe and uses the same frame name.
const OutfitRow kOutfitRows[] = {
    {"redHairChangeRightButton", "redHairChangeLeftButton", "red1hair",
     {"red1Hair", "red1HairOutline", "red2Hair", "red2HairOutline"}, {"DummyRedHair", "DummyRedHairOutline"}, "hair",
     "hairOutline", kHairCount},
    {"blueShirtChangeRightButton", "blueShirtChangeLeftButton", "blue1shirt",
     {"blue1Shirt", "blue1ShirtOutline", "blue2Shirt", "blue2ShirtOutline"},
     {"BLUECustomizeDummy", "BLUECustomizeDummyShirtOutline"}, "shirt", "shirtOutline", kShirtCount},
    {"redShoesChangeRightButton", "redShoesChangeLeftButton", "red1shoes",
     {"red1Shoes1", "red1Shoes2", "red2Shoes1", "red2Shoes2"}, {"REDCustomizeDummyShoes1", "REDCustomizeDummyShoes2"},
     "shoes", "shoes", kShoeCount},
};

TEST(Outfits, TheArrowsWrapAndDressBothPlayersAndThePreview) {
    GameScene g(launchedBefore);
    openTwo(g);
    for (const OutfitRow& r : kOutfitRows) {
        SCOPED_TRACE(r.key);
        // rfind with position 0 can match only at the very start, so this tests for the prefix
        // "red".
        const bool red = std::string(r.key).rfind("red", 0) == 0;
        ASSERT_TRUE(tap(g, red ? "RedCustomPanelIn" : "BlueCustomPanelIn"));
        g.seconds(0.4);
        // Expected names are the frame name plus the index: at index 1 the hair pieces show hair1
        // and the outline pieces hairOutline1.
        auto expectAll = [&](int i) {
            for (const char* p : r.pieces) {
                const bool outline = std::string(p).find("Outline") != std::string::npos;
                EXPECT_EQ(meshTexture(g, p), (outline ? r.outline : r.frame) + std::to_string(i)) << p;
            }
            EXPECT_EQ(spriteFrame(g, r.preview[0]), r.frame + std::to_string(i));
            EXPECT_EQ(spriteFrame(g, r.preview[1]), r.outline + std::to_string(i));
        };
        ASSERT_TRUE(tap(g, r.left));  // from the first to the last
        EXPECT_EQ(g.store().getInt(r.key), r.count - 1);
        expectAll(r.count - 1);
        ASSERT_TRUE(tap(g, r.right));
        expectAll(0);
        // Each row ends on item 1, which is why the line-up figure is expected to wear hair1 after
        // the loop.
        ASSERT_TRUE(tap(g, r.right));
        EXPECT_EQ(g.store().getInt(r.key), 1);
        expectAll(1);
        ASSERT_TRUE(tap(g, red ? "RedCustomPanelOut" : "BlueCustomPanelOut"));
        g.seconds(0.4);
        EXPECT_FALSE(g.active(red ? "RedCustomizePanelObj" : "BlueCustomizePanelObj"));
    }
    // The other side keeps its first items; the line-up figures show their side's choices.
    EXPECT_EQ(meshTexture(g, "blue1Hair"), "hair0");
    EXPECT_EQ(meshTexture(g, "red2Shirt"), "shirt0");
    Object* hair = nullptr;
    // The hair hangs under the figure's Head among its other children, so it is picked out by
    // name.
    for (Object* o : g.findAny("dummyredguard_")->findChild("Head")->children())
        if (o->name() == "outfitHair") hair = o;
    ASSERT_NE(hair, nullptr);
    EXPECT_EQ(hair->get<MeshRenderer>()->texture, "hair1");
}

TEST(Outfits, StoredChoicesAreWornFromTheStart) {
    GameScene g([](SettingsStore& s) {
        launchedBefore(s);
        s.setInt(keys::blue1shirt, 3);
        s.setInt(keys::red1shoes, 5);
        s.setInt(keys::red1hair, 99);  // no such hair: the first one
    });
    EXPECT_EQ(meshTexture(g, "blue1Shirt"), "shirt3");
    EXPECT_EQ(meshTexture(g, "blue2ShirtOutline"), "shirtOutline3");
    EXPECT_EQ(spriteFrame(g, "BLUECustomizeDummy"), "shirt3");  // its panel is still closed
    EXPECT_EQ(meshTexture(g, "red2Shoes2"), "shoes5");
    EXPECT_EQ(meshTexture(g, "red1Hair"), "hair0");
    // The stored 99 counts as past the end, so a step right gives 0, not 1. The first hair is then
    // both worn and stored.
    lineup(g)->redHairChangeRightButton();
    EXPECT_EQ(g.store().getInt(keys::red1hair), 0);
}

TEST(Outfits, ClosingTheRedOutfitOverTheLineupLeavesTheBackKeyOnTheLineup) {
    GameScene g(launchedBefore);
    openSingle(g);
    ASSERT_TRUE(tap(g, "RedCustomPanelIn"));
    g.seconds(0.4);
    EXPECT_FALSE(canTap(g, "bluepivotRight"));  // the outfit panel covers the line-up
    ASSERT_TRUE(tap(g, "RedCustomPanelOut"));
    g.seconds(0.4);
    // Closing the outfit panel must not clear the line-up's own flag, because the line-up is still
    // open under it. The back press that follows then closes the line-up and returns to the menu.
    EXPECT_TRUE(g.m->redCostimizeEnable);
    back(g);
    g.seconds(0.4);
    EXPECT_FALSE(g.active("blueCustPanel"));
    EXPECT_TRUE(canTap(g, "onePlayerStart"));
}

TEST(Lineup, KitLocksAndTheWornKitSurviveARestart) {
    const auto dir = GameScene::freshDir();
    {
        GameScene g(dir, launchedBefore);
        openSingle(g);
        tapTimes(g, "bluepivotRight", 4);
        ASSERT_TRUE(tap(g, "BuyFormbluepivot"));
        ASSERT_TRUE(tap(g, "readyToGoMatchSettingsScreen"));
        g.seconds(0.4);
    }
    {
        // The second scene gets no setup, so everything checked here was saved by the first one.
        GameScene g(dir, {});
        Customization& c = *lineup(g);
        for (int r = 0; r < 4; ++r) {
            EXPECT_FALSE((*table(c, r))[4]);
            // Kit 4 was bought and kit 0 is the default, while kit 5 shows that the neighbouring
            // lock was saved as locked.
            EXPECT_TRUE((*table(c, r))[5]);
            EXPECT_FALSE((*table(c, r))[0]);
        }
        EXPECT_EQ(g.store().getInt(keys::currentGold_), 50);
        EXPECT_EQ(kitOn(g, "BluePlayer1"), kitTextureName(4));
        // Browsing resumes at the worn kit: index 4 reads as 5 / 40.
        EXPECT_EQ(text(g, "bluepivot_Counterform"), "5 / 40");
        openSingle(g);
        ASSERT_TRUE(tap(g, "blueguardTab"));
        tapTimes(g, "blueguardRight", 4);  // owned by the striker too
        EXPECT_FALSE(g.active("BUYCURRENTFORMblueguard"));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
