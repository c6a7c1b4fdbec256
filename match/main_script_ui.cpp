/*
 * Finds scene objects by name or tag, hands out the components on them and starts the tweens that
 * move and fade them. A failed look-up is logged once and gives null, which fade, slide and
 * setText accept, so callers can nest the calls without checks. Component getters can return null
 * too, and their callers must test for it.
 */
#include "match/main_script_ui.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/ui/widgets.h"
#include "extras/crowd_control.h"
#include "extras/effect_controller.h"
#include "extras/effect_controller_ball.h"
#include "extras/player_ai.h"
#include "frontend/main_menu_script.h"
#include "match/player_button_controls.h"
#include "monetisation/ads_manager.h"

#include <set>
#include <string>

namespace bp::ms {

namespace {
// The set lives as long as the program, so a look-up repeated many times logs a single line, even
// across scenes.
void missing(std::string_view what) {
    static std::set<std::string, std::less<>> told;
    if (told.count(what)) return;
    told.emplace(what);
    log::line("Scene error: no active object " + std::string(what));
}

template <class T>
T* onNamed(Scene& s, std::string_view name) {
    Object* o = named(s, name);
    return o ? o->get<T>() : nullptr;
}

template <class T>
T* onTagged(Scene& s, std::string_view tag) {
    Object* o = s.findWithTag(tag);
    if (!o) {
        missing(std::string("tagged ") + std::string(tag));
        return nullptr;
    }
    // Null without a log line when the object exists but lacks the component; only a missing
    // object is reported.
    return o->get<T>();
}
}  // namespace

Object* named(Scene& s, std::string_view name) {
    Object* o = s.find(name);
    if (!o) missing(name);
    return o;
}

void fade(Object* o, float alpha, double seconds, bool realTime) {
    if (o) tweenAlpha(*o, alpha, seconds, realTime);
}

void slide(Object* o, float x, float y, double seconds, const Curve& curve, bool realTime) {
    if (!o) return;
    TweenOptions opt;
    // An empty curve leaves the tween's default easing in place.
    if (!curve.empty()) {
        opt.ease = Ease::Curve;
        opt.curve = curve;
    }
    opt.realTime = realTime;
    // The target is a local position, not an offset, so repeating a slide doesn't move the object
    // further.
    o->scene().engine()->tweens().moveLocal(*o, glm::vec3(x, y, o->localPosition().z), seconds, opt);
}

void setText(Object* o, const std::string& text) {
    if (!o) return;
    // An object without a Label is left unchanged.
    if (auto* l = o->get<Label>()) l->text = text;
}

effectController* effects(Scene& s) { return onTagged<effectController>(s, "effectSource"); }
effectControllerBall* ballEffects(Scene& s) { return onTagged<effectControllerBall>(s, "effectSourceBall"); }
crowdControl* crowd(Scene& s) { return onNamed<crowdControl>(s, "PluginDeposu"); }
Player_AI* cpu(Scene& s) { return onNamed<Player_AI>(s, "PluginDeposu"); }
adsManager* ads(Scene& s) { return onNamed<adsManager>(s, "PluginDeposu"); }
PlayerButtonControls* buttons(Scene& s) { return onNamed<PlayerButtonControls>(s, "ControlButtonsPanel"); }
MainMenuScript* mainMenu(Scene& s) { return onNamed<MainMenuScript>(s, "MainMenuButtonsPanel"); }

}  // namespace bp::ms
