// Entering the tournament: the cups' locks and fees, the country chooser and the opponents it
// draws, the fixture's first showing, and a tournament taken up again after a restart.
#include "frontend_fixture.h"

#include "engine/gfx/flags.h"
#include "frontend/tournament_levels.h"

#include <set>

using namespace bp;
using namespace bp::testing;

namespace {

// Builds the settings step for a new scene. It captures by value because the returned lambda runs
// after this function's parameters are gone.
auto withGold(int gold, bool level1Won = false, bool level2Won = false) {
    return [=](SettingsStore& s) {
        launchedBefore(s);
        s.setInt(keys::currentGold_, gold);
        if (level1Won) s.setInt(keys::tournament_1completed_1time, 1);
        if (level2Won) s.setInt(keys::tournament_2completed_1time, 1);
    };
}

// Opens the cup screen from the main menu. As a void helper with an ASSERT, it stops only itself
// when the tap fails.
void openCups(GameScene& g) {
    ASSERT_TRUE(tap(g, "tournamentButton"));
    g.seconds(0.2);
}

// A marker is switched on, whether or not the cups it sits on are on screen.
bool marked(GameScene& g, int i) { return g.findAny("inProgressTournament" + std::to_string(i))->activeSelf(); }

// For the flag sprites the frame name is the country's code, so it can be compared with
// countriesIOC.
std::string frameOf(GameScene& g, const std::string& name) { return g.findAny(name)->get<Sprite>()->frame; }

TEST(TournamentEntry, EachLevelIsLockedUntilThePreviousIsWonAndCostsItsFee) {
    struct Case {
        int level, gold;
        bool level1Won, level2Won;
        bool enters;
        const char* refusal;  // the open flag's panel when refused
    };
    // Each fee is tried one coin short and then exact: 99 and 100, 299 and 300, 799 and 800. The
    // two rows with 5000 show that plenty of gold does not open a level whose predecessor is
    // unwon.
    const Case cases[] = {
        {1, 99, false, false, false, "insuffPanel"},
        {1, 100, false, false, true, ""},
        {2, 5000, false, false, false, "needAmateurPanel"},
        {2, 299, true, false, false, "insuffPanel"},
        {2, 300, true, false, true, ""},
        {3, 5000, true, false, false, "needSeniorPanel"},
        {3, 799, true, true, false, "insuffPanel"},
        {3, 800, true, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " with " + std::to_string(c.gold));
        GameScene g(withGold(c.gold, c.level1Won, c.level2Won));
        openCups(g);
        ASSERT_TRUE(tap(g, "cup" + std::to_string(c.level)));
        g.seconds(0.4);
        SettingsStore& st = g.store();
        if (c.enters) {
            // The fee is read from the level table, so the row with exactly 100 for level 1 must
            // end at 0.
            EXPECT_EQ(st.getInt(keys::currentGold_), c.gold - tournament::level(c.level)->fee);
            EXPECT_EQ(st.getInt(keys::is_in_tournament), 1);
            EXPECT_EQ(st.getInt(keys::whichTournament), c.level);
            EXPECT_TRUE(g.m->inSelectCountryOpenFlag);
            EXPECT_TRUE(canTap(g, "TUR"));
            EXPECT_FALSE(g.active("tournamentPanel"));
            EXPECT_EQ(g.findAny("goldBarLabel")->get<Label>()->text, std::to_string(c.gold - tournament::level(c.level)->fee));
            // Markers 0 to 2 belong to one level each, and marker 3 is on whichever level is
            // running.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(marked(g, i), i == c.level - 1) << i;
            EXPECT_TRUE(marked(g, 3));
        } else {
            // A refusal must leave the store as it was: no gold taken and no tournament begun.
            EXPECT_EQ(st.getInt(keys::currentGold_), c.gold);
            EXPECT_EQ(st.getInt(keys::is_in_tournament), 0);
            EXPECT_FALSE(g.m->inSelectCountryOpenFlag);
            EXPECT_FLOAT_EQ(g.alphaOf(c.refusal), 1.f);
            // The back key closes the refusal and leaves the cups up.
            back(g);
            g.seconds(0.4);
            EXPECT_FALSE(g.active(c.refusal));
            EXPECT_TRUE(canTap(g, "cup1"));
        }
    }
}

TEST(TournamentEntry, ALevelsCupWhileItRunsGoesBackToWhereItWasWithoutASecondFee) {
    GameScene g(withGold(150));
    openCups(g);
    ASSERT_TRUE(tap(g, "cup1"));
    g.seconds(0.4);
    back(g);  // entered, but no country yet
    EXPECT_TRUE(g.logged("chooseCountryClose"));
    g.seconds(0.4);
    EXPECT_FALSE(g.active("countrypickPanel"));
    openCups(g);
    EXPECT_FALSE(canTap(g, "cup2"));
    EXPECT_FALSE(canTap(g, "cup3"));
    // The same cup leads to different places: the chooser while no country is picked, the fixture
    // once one is.
    ASSERT_TRUE(tap(g, "cup1"));
    g.seconds(0.4);
    EXPECT_TRUE(g.m->inSelectCountryOpenFlag);
    // 150 less the fee of 100, taken at the first entry only.
    EXPECT_EQ(g.store().getInt(keys::currentGold_), 50);
    ASSERT_TRUE(tap(g, "BRA"));
    g.seconds(0.4);
    EXPECT_TRUE(g.logged("ilk girdin fikstur acildi"));
    EXPECT_TRUE(g.m->inFixtureOpenFlag);
    // Back to the cups and in again: the fixture, the same draw.
    const int opp1 = g.store().getInt(keys::oppCountry_id1);
    ASSERT_TRUE(tap(g, "fixturBack"));
    g.seconds(0.4);
    EXPECT_TRUE(g.m->tournamentOpenFlag);
    ASSERT_TRUE(tap(g, "cup1"));
    g.seconds(0.4);
    // The log line differs from the one at the first showing, which tells a resumed fixture from a
    // new one.
    EXPECT_TRUE(g.logged("sonradan girdin fikstur acildi"));
    EXPECT_TRUE(g.m->inFixtureOpenFlag);
    EXPECT_EQ(g.store().getInt(keys::oppCountry_id1), opp1);
    EXPECT_EQ(g.store().getInt(keys::currentGold_), 50);
    EXPECT_EQ(frameOf(g, "cflag_row0"), "BRA");
}

TEST(TournamentEntry, ThreeDistinctOpponentsNeverThePlayersOwnCountry) {
    GameScene g(withGold(150));
    MainScript& m = *g.m;
    ASSERT_EQ(m.countriesIOC.size(), 16u);
    SettingsStore& st = g.store();
    // Written straight to the store, so the chooser can be opened again and again without passing
    // the cups or paying.
    st.setInt(keys::is_in_tournament, 1);
    st.setInt(keys::whichTournament, 1);
    std::set<int> seen;
    // 12 rounds of 16 countries with three opponents each give 576 draws, enough to expect every
    // index in the set by the end.
    for (int round = 0; round < 12; ++round)
        for (int own = 0; own < 16; ++own) {
            m.chooseCountryOpen();
            // The pick goes by the button's name, and its place in countriesIOC becomes the stored
            // id.
            m.pickCountry(g.findAny(m.countriesIOC[size_t(own)]));
            ASSERT_EQ(st.getInt(keys::currentCountry_id), own);
            ASSERT_EQ(st.getString(keys::currentCountry), m.countriesIOC[size_t(own)]);
            const int a = st.getInt(keys::oppCountry_id1), b = st.getInt(keys::oppCountry_id2),
                      c = st.getInt(keys::oppCountry_id3);
            for (int id : {a, b, c}) {
                EXPECT_GE(id, 0);
                EXPECT_LT(id, 16);
                EXPECT_NE(id, own);
                seen.insert(id);
            }
            EXPECT_NE(a, b);
            EXPECT_NE(a, c);
            EXPECT_NE(b, c);
        }
    EXPECT_EQ(seen.size(), 16u);  // every country gets drawn as an opponent
    // A button whose name is no country keeps the last index for the draw.
    m.chooseCountryOpen();
    m.pickCountry(g.findAny("cup1"));
    // 15 is the last country picked by the loops above, so it is the index that must stay.
    EXPECT_EQ(st.getInt(keys::currentCountry_id), 15);
    for (auto key : {keys::oppCountry_id1, keys::oppCountry_id2, keys::oppCountry_id3})
        EXPECT_NE(st.getInt(key), 15);
}

TEST(TournamentEntry, TheBracketShowsEveryFlagAndTheSemiFinalStartsAfterASecond) {
    GameScene g(withGold(100));
    openCups(g);
    ASSERT_TRUE(tap(g, "cup1"));
    g.seconds(0.4);
    ASSERT_TRUE(tap(g, "COL"));
    MainScript& m = *g.m;
    SettingsStore& st = g.store();
    // Checked with no wait after the tap: picking a country fills the bracket at once. Row 0 is
    // the player, rows 1 to 3 the opponents in the order drawn.
    EXPECT_EQ(frameOf(g, "cflag_row0"), "COL");
    EXPECT_EQ(frameOf(g, "cflag_row1"), m.countriesIOC[size_t(st.getInt(keys::oppCountry_id1))]);
    EXPECT_EQ(frameOf(g, "cflag_row3"), m.countriesIOC[size_t(st.getInt(keys::oppCountry_id3))]);
    EXPECT_EQ(g.findAny("champLabel")->get<Label>()->text, "250");
    EXPECT_EQ(g.findAny("runnerupLabel")->get<Label>()->text, "100");
    EXPECT_NEAR(g.findAny("fixCupSprite")->get<Sprite>()->tint.g, 125.f / 255.f, 1e-6);
    // Tried at 0.8 s and again at 1.2 s, on either side of the one-second delay.
    g.seconds(0.8);
    EXPECT_FALSE(canTap(g, "fiksturstartmatch1"));
    g.seconds(0.4);
    EXPECT_TRUE(canTap(g, "fiksturstartmatch1"));
    g.seconds(1.0);
    // The player's flag and the opponent's have risen to their semi-final; the others wait.
    EXPECT_NEAR(g.findAny("cflag_row0")->localPosition().y, tournament::kSemiY, 1e-3);
    EXPECT_NEAR(g.findAny("cflag_row1")->localPosition().y, tournament::kSemiY, 1e-3);
    EXPECT_NEAR(g.findAny("cflag_row2")->localPosition().y, 1.f, 1e-3);
}

// Each country's flag is drawn by hand, and no two are near enough alike to be mistaken at a
// glance: a band or an emblem of their own, at least an eighth of the picture, differs plainly.
TEST(TournamentEntry, TheSixteenFlagsAreDrawnAndTellApart) {
    GameScene g(launchedBefore);
    const std::vector<std::string>& codes = g.m->countriesIOC;
    ASSERT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), 16u);
    std::vector<Image> flags(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_TRUE(isKnownFlag(codes[i])) << codes[i];
        ASSERT_TRUE(makeFlag(codes[i], flags[i])) << codes[i];
        EXPECT_EQ(g.findAny(codes[i] + "Flag")->get<Sprite>()->frame, codes[i]);
    }
    // Starting b after a compares each pair once, 120 pairs for 16 flags.
    for (size_t a = 0; a < flags.size(); ++a)
        for (size_t b = a + 1; b < flags.size(); ++b) {
            int differ = 0;
            for (int y = 0; y < kFlagHeight; ++y)
                for (int x = 0; x < kFlagWidth; ++x) {
                    const uint8_t* p = flags[a].at(x, y);
                    const uint8_t* q = flags[b].at(x, y);
                    // Adds 1 when the three channel differences sum to more than 90. White against
                    // (225, 225, 225) gives exactly 90 and does not count. The bytes are widened
                    // to int before subtracting, so a negative difference does not wrap.
                    differ += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 90;
                }
            EXPECT_GT(differ, kFlagWidth * kFlagHeight / 8) << codes[a] << " and " << codes[b];
        }
}

TEST(TournamentEntry, ATournamentInProgressSurvivesARestartAndResumes) {
    const auto dir = GameScene::freshDir();
    // Kept outside both blocks, so the draw outlives the first scene and can be compared with what
    // the second one loads.
    int opp[3];
    {
        GameScene g(dir, withGold(150));
        openCups(g);
        ASSERT_TRUE(tap(g, "cup1"));
        g.seconds(0.4);
        ASSERT_TRUE(tap(g, "ESP"));
        g.seconds(2.0);
        for (int i = 0; i < 3; ++i)
            opp[i] = g.store().getInt(i == 0 ? keys::oppCountry_id1 : i == 1 ? keys::oppCountry_id2 : keys::oppCountry_id3);
        g.frames(1);  // the frame's writes committed
    }
    {
        // The first scene has been destroyed by now. This one opens the same folder with no
        // settings step, so what it shows comes from the saved file; withGold would put the gold
        // back to 150.
        GameScene g(dir, {});
        // The markers say a level-1 tournament is running before the cups are opened.
        EXPECT_TRUE(marked(g, 0));
        EXPECT_FALSE(marked(g, 1));
        EXPECT_TRUE(marked(g, 3));
        EXPECT_EQ(g.store().getInt(keys::currentGold_), 50);
        openCups(g);
        EXPECT_FALSE(canTap(g, "cup2"));
        ASSERT_TRUE(tap(g, "cup1"));
        // Long enough for the fixture to open and its one-second wait before the start button to
        // pass.
        g.seconds(1.2);
        EXPECT_TRUE(g.m->inFixtureOpenFlag);
        EXPECT_EQ(frameOf(g, "cflag_row0"), "ESP");
        EXPECT_EQ(frameOf(g, "cflag_row1"), g.m->countriesIOC[size_t(opp[0])]);
        EXPECT_EQ(frameOf(g, "cflag_row2"), g.m->countriesIOC[size_t(opp[1])]);
        EXPECT_EQ(frameOf(g, "cflag_row3"), g.m->countriesIOC[size_t(opp[2])]);
        EXPECT_TRUE(canTap(g, "fiksturstartmatch1"));
        EXPECT_EQ(g.store().getInt(keys::currentGold_), 50);
        // The back key leaves the fixture for the cups.
        back(g);
        g.seconds(0.4);
        EXPECT_FALSE(g.m->inFixtureOpenFlag);
        EXPECT_TRUE(g.m->tournamentOpenFlag);
    }
    // Done after both scenes are closed, as they keep their settings in this folder.
    std::filesystem::remove_all(dir);
}

}  // namespace
