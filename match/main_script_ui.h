// Small helpers the match controller's files share: named look-ups that report a missing scene
// object instead of crashing, slides along the controller's easing curves, and the sound players.
#pragma once
#include "engine/core/scene.h"
#include "engine/tween/tween.h"

#include <string_view>

namespace bp {

class MainScript;
class effectController;
class effectControllerBall;
class crowdControl;
class Player_AI;
class PlayerButtonControls;
class adsManager;
class MainMenuScript;

namespace ms {

// The active object of that name; a missing one is a scene error, logged once per name.
Object* named(Scene& s, std::string_view name);
// Fades a panel, label or sprite; does nothing for a missing object.
void fade(Object* o, float alpha, double seconds, bool realTime = false);
// Moves an object's local x and y (UI units), keeping its z, along an easing curve.
void slide(Object* o, float x, float y, double seconds, const Curve& curve, bool realTime = false);
void setText(Object* o, const std::string& text);

effectController* effects(Scene& s);          // on the object tagged "effectSource"
effectControllerBall* ballEffects(Scene& s);  // on the object tagged "effectSourceBall"
crowdControl* crowd(Scene& s);                // on "PluginDeposu"
Player_AI* cpu(Scene& s);                     // on "PluginDeposu"
adsManager* ads(Scene& s);                    // on "PluginDeposu"
PlayerButtonControls* buttons(Scene& s);      // on "ControlButtonsPanel"
MainMenuScript* mainMenu(Scene& s);           // on "MainMenuButtonsPanel"

}  // namespace ms
}  // namespace bp
