// The in-match back and pause buttons fading out and in, the leave-match question, and the match
// controller's per-frame step (replay button in the menu, goal threshold, back key).
#include "match/main_script.h"

#include "engine/ui/widgets.h"
#include "match/main_script_ui.h"

namespace bp {

namespace {
// These buttons also fade while the match is paused (time scale 0), so they keep real time.
void backButtonsTo(MainScript& m, bool in) {
    for (Object* b : m.backButtons) {
        if (!b) continue;
        ms::fade(b, in ? 1.f : 0.f, 0.2, true);
        if (auto* button = b->get<Button>()) button->touchable = in;
    }
    m.canClickBack = in;
}
}  // namespace

void MainScript::backButtonOutFunction() { backButtonsTo(*this, false); }
void MainScript::backButtonInFunction() { backButtonsTo(*this, true); }

void MainScript::areyousureexitButtonIn() {
    if (areyousureexitPanelObj) areyousureexitPanelObj->setActive(true);
    areyousureexitPanel = true;
    ms::fade(ms::named(scene(), "areyousureexit"), 1.f, 0.3, true);
}

void MainScript::areyousureexitButtonOut() {
    areyousureexitPanel = false;
    ms::fade(scene().find("areyousureexit"), 0.f, 0.3, true);
    startRoutine("panelDeaktif", panelDeaktif(areyousureexitPanelObj));
}

void MainScript::update() {
    if (escapeButtonStatusEnabled && !netProblemDetectFlag) backKeyDispatch();
    if (!blueAttacking && !redttacking && clipcastOpenButtonMainMenu)
        clipcastOpenButtonMainMenu->setActive(replayMode);
    goalThreshold = endlessMode ? 500 : 3;
}

// To be built with the settings screen: the back key closes the open panel of highest priority,
// pauses or resumes a match, or runs the quit countdown in the menu. Empty for now.
void MainScript::backKeyDispatch() {}

}  // namespace bp

namespace bp {

void MainScript::settingsMenuIn() {}
void MainScript::settingsMenuOut() {}
void MainScript::musicToggleFunction() {}
void MainScript::effectToggleFunction() {}
void MainScript::replaysToggleFunction() {}
void MainScript::twoButtonsToggleFunction() {}
void MainScript::endlessToggleFunction() {}
void MainScript::escapeButtonStatusEnable() {}
void MainScript::escapeButtonStatusDisable() {}
void MainScript::quitBackFunction() {}
Routine MainScript::quitFunction() { co_return; }
void MainScript::faceShare() {}
void MainScript::backButtonforMatchStartPanel() {}

}  // namespace bp
