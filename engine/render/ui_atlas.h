// The game's UI atlas "ui", drawn by the project at start-up: coin frames "gold1" to "gold8"
// (a spin; "gold8" faces the viewer), the banners "blueGoal", "redGoal", "blueAut", "redAut",
// "blueWins", "redWins", buttons ("button", "buttonPressed", "kickButton", "kickButtonPressed",
// "roundButton"), panels ("panel", "panelLight", "textField"), toggles ("toggleOn",
// "toggleOff", "toggleBack"), icons ("pause", "play", "close", "arrowLeft", "arrowRight",
// "camera", "star", "cup", "coin", "padlock"), plain "white" and "circle", the outfit pieces of
// the preview figures ("hair0", "hairOutline0", "shirt0", "shirtOutline0", "shoes0", ...), and a
// flag for any country code.
#pragma once
#include "engine/gfx/atlas.h"

#include <string_view>

namespace bp {

// The atlas by the name a Sprite gives ("ui"); null for an unknown atlas name.
Atlas* findAtlas(std::string_view name);
Atlas& uiAtlas();
// Starts drawing the atlas's frames on threads of their own (call it on the thread that draws
// the UI: text is rasterised there first); the first uiAtlas() then only waits for what is left
// and packs them, in the same order and so to the same places as without.
void prepareUiAtlasInBackground();
// True once uiAtlas() would not wait: built, or every frame of it drawn and packed.
bool uiAtlasReady();

}  // namespace bp
