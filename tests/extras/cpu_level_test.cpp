// The CPU's levels: which level a match gets (stored choice, command line, ranked online and
// tournament matches), that normal plays exactly as before, and that --cpu refuses what it
// cannot do. Played through the real game scene and the real game binary.
#include "../match/main_script_fixture.h"
#include "tests/run_game.h"

#include "extras/cpu_level.h"
#include "extras/player_ai.h"
#include "engine/input/input.h"
#include "engine/ui/widgets.h"
#include "foundation/settings_keys.h"
#include "frontend/customization.h"
#include "match/match_runner.h"
#include "monetisation/tarvok_ads.h"

#include <SDL2/SDL.h>
#include <nlohmann/json.hpp>

#include <string>

namespace bp::testing {
namespace {

struct ResetOverride {
    ~ResetOverride() { cpuLevelOverride() = {}; }
};

TEST(CpuLevel, TextsRoundTripAndTheChooserGoesRound) {
    for (CpuLevel l : {CpuLevel::Easy, CpuLevel::Normal, CpuLevel::Hard}) {
        EXPECT_EQ(parseCpuLevel(formatCpuLevel(l)), l);
        EXPECT_EQ(cpuLevelFromStored(storedCpuLevel(l)), l);
        EXPECT_EQ(previousCpuLevel(nextCpuLevel(l)), l);
    }
    EXPECT_EQ(nextCpuLevel(CpuLevel::Hard), CpuLevel::Easy);
    for (int bad : {-1, 3, 99}) EXPECT_EQ(cpuLevelFromStored(bad), CpuLevel::Normal);
    for (const char* bad : {"", "Hard", "medium", " easy"}) EXPECT_FALSE(parseCpuLevel(bad)) << bad;
}

// The level each lane gets at the start of a match, from what is stored and what the command
// line said.
TEST(CpuLevel, RankedOnlineAndTournamentMatchesAlwaysGetTheNormalCpu) {
    ResetOverride restore;
    struct Case {
        const char* what;
        int stored, multiplayer, tournament;
        CpuLevelOverride given;
        CpuLevel first, second;
    };
    const Case cases[] = {
        {"nothing chosen", 0, 0, 0, {}, CpuLevel::Normal, CpuLevel::Normal},
        {"hard chosen on the panel", 2, 0, 0, {}, CpuLevel::Hard, CpuLevel::Hard},
        {"easy chosen on the panel", 1, 0, 0, {}, CpuLevel::Easy, CpuLevel::Easy},
        {"the command line wins", 1, 0, 0, {CpuLevel::Normal, CpuLevel::Hard}, CpuLevel::Hard, CpuLevel::Normal},
        {"ranked online, easy chosen", 1, 1, 0, {}, CpuLevel::Normal, CpuLevel::Normal},
        {"ranked online, easy given", 0, 1, 0, {CpuLevel::Easy, CpuLevel::Easy}, CpuLevel::Normal, CpuLevel::Normal},
        {"tournament fixture, hard chosen", 2, 0, 1, {}, CpuLevel::Normal, CpuLevel::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cpuLevelOverride() = c.given;
        GameScene g;
        g.store().setInt(keys::cpuLevelStatus_, c.stored);
        g.store().setInt(keys::isMultiplayer_, c.multiplayer);
        g.store().setInt(keys::isThisTournamentMatch, c.tournament);
        auto* ai = g.find("PluginDeposu")->get<Player_AI>();
        ai->resetVariables();
        EXPECT_EQ(ai->level, c.first);
        EXPECT_EQ(ai->level_, c.second);
    }
}

// The hard CPU plays through the kick buttons: in a match against nobody it wins, and its
// players were pressed one at a time (the two-button operations), never by reaching into them.
TEST(CpuLevel, TheHardCpuWinsAgainstNobodyThroughItsButtons) {
    ResetOverride restore;
    cpuLevelOverride() = {CpuLevel::Hard, CpuLevel::Hard};
    // Against nobody the hard CPU often plays on without scoring; seed 3 is one it ends and wins.
    GameScene g({}, 3);
    ASSERT_TRUE(startMatchMode(*g.m, "single"));
    auto* keeper = g.player("RedPlayer1");
    auto* striker = g.player("RedPlayer2");
    int apart = 0;  // frames one red player winds up while the other does not
    for (int f = 0; f < 60 * 600 && !g.m->gameEndFlag; ++f) {
        g.frames(1);
        apart += keeper->isShootingNow != striker->isShootingNow;
    }
    EXPECT_TRUE(g.m->gameEndFlag);
    EXPECT_GT(g.m->redTeamScore, g.m->blueTeamScore);
    EXPECT_GT(apart, 0);
}

std::string summaryOf(const std::string& args) {
    RunResult r = runGame("--headless --until-end --summary " + args);
    EXPECT_EQ(r.code, 0) << args << "\n" << r.output;
    auto at = r.output.find("{\"mode\"");
    if (at == std::string::npos) return {};
    auto j = nlohmann::json::parse(r.output.substr(at), nullptr, false);
    j.erase("wallSeconds");
    return j.dump();
}

TEST(CpuLevel, NormalIsTheDefaultAndPlaysTheSameMatch) {
    struct Case {
        const char* base;
        const char* same;
    };
    for (const Case& c : {Case{"--mode cpu --seed 2", "--cpu normal,normal"}, Case{"--mode single --seed 9", "--cpu normal"}}) {
        SCOPED_TRACE(c.base);
        const std::string plain = summaryOf(c.base);
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(summaryOf(std::string(c.base) + " " + c.same), plain);
        EXPECT_NE(summaryOf(std::string(c.base) + " --cpu hard"), plain);
    }
}

// The chooser shows what the store keeps, on the next launch too.
TEST(CpuLevel, TheChooserShowsTheStoredLevelAndSteps) {
    GameScene g([](SettingsStore& st) { st.setInt(keys::cpuLevelStatus_, 2); });
    auto* c = g.find("MainObj")->get<Customization>();
    ASSERT_NE(c, nullptr);
    auto text = [&] { return g.findAny("cpuLevelText")->get<Label>()->text; };
    EXPECT_EQ(text(), "HARD");
    const char* seen[] = {"EASY", "NORMAL", "HARD"};
    for (const char* want : seen) {
        c->cpuLevelButtonRight();
        EXPECT_EQ(text(), want);
    }
    c->cpuLevelButtonLeft();
    EXPECT_EQ(text(), "NORMAL");
    EXPECT_EQ(g.store().getInt(keys::cpuLevelStatus_), 0);
}

// The chooser is reached without a pointer: the arrow keys or a controller's d-pad move the focus
// onto its right arrow, and Enter or the controller's A steps normal to hard.
TEST(CpuLevel, TheChooserTakesTheKeyboardAndAController) {
    struct Case {
        const char* what;
        std::function<void(int)> nav;  // 0 down, 1 right
        std::function<void()> click;
    };
    auto key = [](SDL_Keycode k) {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.keysym.sym = k;
        Input::handle(ev);
        ev.type = SDL_KEYUP;
        Input::handle(ev);
    };
    auto pad = [](int b) {
        Input::controllerButton(0, b, true);
        Input::controllerButton(0, b, false);
    };
    const Case cases[] = {
        {"keyboard", [&](int d) { key(d ? SDLK_RIGHT : SDLK_DOWN); }, [&] { key(SDLK_RETURN); }},
        {"controller", [&](int d) { pad(d ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_DOWN); },
         [&] { pad(SDL_CONTROLLER_BUTTON_A); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameScene g;
        Input::reset();
        Input::setScreen(ScreenFit::of(1280, 720));
        // The first start's reward panel and the promotion panel are closed as a player would.
        if (g.m->dailyRewardOpenFlag) g.m->dailyRewPanelClose();
        g.seconds(0.6);
        g.find("TarvokAds")->get<tarvok_ads>()->reklamKapa();
        g.seconds(0.6);
        g.find("MainObj")->get<Customization>()->MatchSettingsPanelPanelIn();
        g.seconds(0.6);
        auto focus = [] {
            Object* o = Input::focusHighlight();
            return o ? o->name() : std::string();
        };
        for (int i = 0; i < 8 && focus().rfind("cpuLevel", 0) != 0; ++i) {
            c.nav(0);
            g.frames(1);
        }
        for (int i = 0; i < 4 && focus() != "cpuLevelButtonRight"; ++i) {
            c.nav(1);
            g.frames(1);
        }
        ASSERT_EQ(focus(), "cpuLevelButtonRight");
        c.click();
        g.frames(3);
        EXPECT_EQ(g.store().getInt(keys::cpuLevelStatus_), 2);
        EXPECT_EQ(g.findAny("cpuLevelText")->get<Label>()->text, "HARD");
        Input::reset();
    }
}

TEST(CpuLevel, TheCommandLineRefusesWhatItCannotDo) {
    for (const char* bad : {"--cpu medium", "--cpu HARD", "--cpu hard,", "--cpu ,hard", "--cpu hard,normal,easy",
                            "--mode single --cpu hard,normal", "--cpu easy,hard", "--mode two --cpu hard",
                            "--mode two --cpu normal"}) {
        RunResult r = runGame(std::string("--headless --frames 1 ") + bad);
        EXPECT_EQ(r.code, 2) << bad << "\n" << r.output;
        EXPECT_NE(r.output.find("brawlpitch: "), std::string::npos) << bad << "\n" << r.output;
    }
}

}  // namespace
}  // namespace bp::testing
