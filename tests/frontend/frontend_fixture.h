// The real game scene for the front end's tests, with taps and the back key going through the
// input layer the way a player's do.
#pragma once
#include "tests/match/main_script_fixture.h"

#include "engine/input/input.h"
#include "frontend/customization.h"
#include "frontend/main_menu_script.h"

#include <string_view>
#include <vector>

namespace bp::testing {

// The first button (in scene order) named `name`, or whose click runs the operation `name`.
inline Button* buttonNamed(Scene& s, std::string_view name) {
    Button* byOp = nullptr;
    std::vector<Object*> all;
    for (Object* r : s.roots()) Scene::forEachIn(r, all);
    for (Object* o : all)
        if (auto* b = o->get<Button>()) {
            if (o->name() == name) return b;
            if (!byOp && b->operation == name) byOp = b;
        }
    return byOp;
}

// Presses and releases a button where it is drawn; false when a pointer there would not reach it
// (inactive, hidden, faded out or covered).
inline bool tap(GameScene& g, std::string_view name) {
    Button* b = buttonNamed(g.scene(), name);
    glm::vec2 at;
    if (!b || !Input::tapPoint(g.scene(), *b, at)) return false;
    Input::pointerDown(Input::kMousePointer, at);
    Input::pointerUp(Input::kMousePointer);
    g.frames(1);
    return true;
}

inline bool canTap(GameScene& g, std::string_view name) {
    Button* b = buttonNamed(g.scene(), name);
    glm::vec2 at;
    return b && Input::tapPoint(g.scene(), *b, at);
}

// One frame with the back key down.
inline void back(GameScene& g) {
    Input::beginFrame();
    Input::backKey();
    g.frames(1);
    Input::beginFrame();
}

// A store that has been through its first launch, so no daily panel covers the menu, nor the
// cross-promotion that comes at every later start.
inline void launchedBefore(SettingsStore& s) {
    s.setInt(keys::adsShowd, 1);
    s.setInt(keys::firstOpenforDailyRew, 1);
    s.setInt(keys::FirstLogin, 1);
    s.setInt(keys::firstStartStatus, 1);
    s.setInt(keys::twoButtonsToggleStatus, 1);
    s.setInt(keys::currentGold_, 150);
    for (auto role : keys::kitRoles)
        for (int i = 0; i < keys::kitCount; ++i) s.setInt(keys::formalarLockStatus(role, i), i == 0 ? 0 : 1);
}

inline MainMenuScript* menu(GameScene& g) { return g.find("MainMenuButtonsPanel")->get<MainMenuScript>(); }
inline Customization* lineup(GameScene& g) { return g.findAny("MainObj")->get<Customization>(); }

}  // namespace bp::testing
