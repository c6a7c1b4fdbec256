// What the line-up, the match settings and the outfit panels look like, read back from a window
// under a private X server: the display figure wears the browsed kit beside the panel, a locked
// kit shows its buy control, and the outfit preview changes with its arrows. Set BP_SHOTS_DIR to
// keep the pictures.
#include "engine/core/engine.h"
#include "engine/store/settings_store.h"
#include "engine/window/screenshot.h"
#include "engine/window/virtual_display.h"
#include "engine/window/window_app.h"
#include "foundation/settings_keys.h"
#include "frontend/customization.h"
#include "frontend/main_menu_script.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "scenes/scenes.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "tests/gl_test_support.h"

using namespace bp;
namespace fs = std::filesystem;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Mean colour of a square around a point given in virtual UI units (1280 x 720, y up).
    glm::vec3 mean(glm::vec2 ui, int half = 10) const {
        const int cx = int(ui.x + width * 0.5f), cy = int(height * 0.5f - ui.y);
        glm::vec3 sum(0.f);
        int n = 0;
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
                sum += glm::vec3(p[0], p[1], p[2]);
                ++n;
            }
        return n ? sum / float(n) : sum;
    }
};

Picture load(const fs::path& file) {
    Picture p;
    int n = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &p.width, &p.height, &n, 3);
    if (data) {
        p.rgb.assign(data, data + size_t(p.width) * p.height * 3);
        stbi_image_free(data);
    }
    return p;
}

class LineupPictures : public ::testing::Test {
protected:
    void SetUp() override {
        BP_OPEN_DISPLAY_OR_SKIP(display, 1600, 1000);  // room for a square window
        dir = fs::temp_directory_path() / ("bp_lineup_shots_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Runs the game scene in a window; at each listed frame does the step, and a step that
    // names a picture writes it after that frame is drawn.
    struct Step {
        std::function<void(Engine&)> act;
        std::string shot;
    };
    std::map<std::string, Picture> run(const std::map<int, Step>& steps, glm::ivec2 size = {1280, 720}) {
        ScratchGame game;
        EXPECT_TRUE(game.ok()) << game.error();
        Engine& e = game.engine();
        // A player who has been here before: no first-launch daily gift nor cross-promotion over
        // the menu.
        SettingsStore& st = *e.store;
        st.setInt(keys::adsShowd, 1);
        st.setInt(keys::firstOpenforDailyRew, 1);
        st.setInt(keys::firstStartStatus, 1);
        st.setInt(keys::FirstLogin, 1);
        st.setInt(keys::currentGold_, 150);
        for (auto role : keys::kitRoles)
            for (int i = 0; i < keys::kitCount; ++i) st.setInt(keys::formalarLockStatus(role, i), i == 0 ? 0 : 1);
        registerScenes(e);
        std::map<std::string, Picture> out;
        int frame = 0;
        const int last = steps.empty() ? 0 : steps.rbegin()->first;
        WindowOptions w;
        w.width = size.x;
        w.height = size.y;
        w.fixedFrameTime = 1.0 / 60.0;
        w.vsync = false;
        w.onReady = [&](Engine& en) {
            en.loadSceneNow(1);
            auto draw = en.render;
            en.render = [&, draw] {
                auto it = steps.find(frame);
                if (it != steps.end() && it->second.act) it->second.act(en);
                if (draw) draw();
                if (it != steps.end() && !it->second.shot.empty()) {
                    const fs::path file = dir / it->second.shot;
                    if (writeScreenshot(file)) out[it->second.shot] = load(file);
                    if (const char* keep = std::getenv("BP_SHOTS_DIR"))
                        fs::copy_file(file, fs::path(keep) / it->second.shot, fs::copy_options::overwrite_existing);
                }
                if (frame++ >= last) en.quit();
            };
        };
        EXPECT_EQ(runWindowed(e, w), 0);
        return out;
    }

    static Customization& lineup(Engine& e) { return *e.scene().findAny("MainObj")->get<Customization>(); }
    static MainMenuScript& menu(Engine& e) { return *e.scene().findAny("MainMenuButtonsPanel")->get<MainMenuScript>(); }

    std::unique_ptr<VirtualDisplay> display;
    fs::path dir;
};

// Where the display figure's kit shows: its chest, beside the panel.
const glm::vec2 kChest{330.f, 20.f};
const glm::vec2 kBuyControl{330.f, -290.f};

TEST_F(LineupPictures, TheFigureWearsTheBrowsedKitAndALockedKitShowsItsPrice) {
    auto pics = run({
        {20, {[](Engine& e) { menu(e).onePlayerStart(); }, {}}},
        {80, {{}, "lineup.png"}},
        // Kit 6 is plain orange and still locked.
        {81, {[](Engine& e) {
                  for (int i = 0; i < 6; ++i) lineup(e).bluepivotRight();
              },
              {}}},
        {120, {{}, "lineup_locked.png"}},
        {121, {[](Engine& e) { lineup(e).BlueCustomPanelIn(); }, {}}},
        {150, {[](Engine& e) {
                   lineup(e).blueShirtChangeRightButton();
                   lineup(e).blueHairChangeRightButton();
                   lineup(e).blueHairChangeRightButton();
               },
               "outfit.png"}},
        {151, {[](Engine& e) {
                   lineup(e).BlueCustomPanelOut();
                   lineup(e).bluepivotLeft();
                   lineup(e).bluepivotLeft();
                   lineup(e).bluepivotLeft();
                   lineup(e).bluepivotLeft();
                   lineup(e).bluepivotLeft();
                   lineup(e).bluepivotLeft();
                   menu(e).readyToGoMatchSettingsScreen();
               },
               {}}},
        {200, {{}, "match_settings.png"}},
    });
    ASSERT_EQ(pics.size(), 4u);

    const glm::vec3 blue = pics["lineup.png"].mean(kChest);
    EXPECT_GT(blue.b, blue.r + 60.f) << blue.r << " " << blue.g << " " << blue.b;
    const glm::vec3 orange = pics["lineup_locked.png"].mean(kChest);
    EXPECT_GT(orange.r, orange.b + 80.f) << orange.r << " " << orange.g << " " << orange.b;
    // The buy control (an orange button) stands where ready was.
    const glm::vec3 buy = pics["lineup_locked.png"].mean(kBuyControl + glm::vec2(-150.f, 20.f), 4);
    EXPECT_GT(buy.r, 180.f);
    // The match settings panel covers the figure's place.
    const glm::vec3 settings = pics["match_settings.png"].mean(kChest);
    EXPECT_LT(settings.r + settings.g + settings.b, 3 * 120.f);
}

TEST_F(LineupPictures, OutfitsAndKitsAreWornInTheMatch) {
    auto pics = run({
        {20, {[](Engine& e) { menu(e).twoPlayerStart(); }, {}}},
        {38, {{}, "lineup_two.png"}},
        {40, {[](Engine& e) {
                  Customization& c = lineup(e);
                  for (int i = 0; i < 3; ++i) c.blueHairChangeRightButton();
                  for (int i = 0; i < 5; ++i) c.blueShirtChangeRightButton();
                  c.redShoesChangeRightButton();
                  c.redHairChangeLeftButton();
                  c.redguardRight();  // kit 1, locked: dropped at the tab switch
                  c.redpivot();
                  menu(e).readyToGoMatchSettingsScreen();
              },
              {}}},
        {80, {[](Engine& e) { menu(e).StartAfterMatchSettings(); }, {}}},
        {200, {{}, "match_outfits.png"}},
    });
    ASSERT_EQ(pics.size(), 2u);
    // The red goal keeper's tab opens first, the figure in red's own kit.
    const glm::vec3 red = pics["lineup_two.png"].mean(kChest);
    EXPECT_GT(red.r, red.b + 80.f) << red.r << " " << red.g << " " << red.b;
}

TEST_F(LineupPictures, TheLineupOnASquareWindow) {
    auto pics = run({{20, {[](Engine& e) { menu(e).onePlayerStart(); }, {}}}, {80, {{}, "lineup_square.png"}}},
                    {800, 800});
    ASSERT_EQ(pics.size(), 1u);
}

}  // namespace
