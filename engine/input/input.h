// Turns the window's events into the game's input: presses and releases of the UI's buttons
// (mouse, every finger on its own, keys and game controllers bound on the buttons), the back
// key, the developer keys, and typing into the focused text field.
//
// A button takes a pointer when it is live, touchable and visible (drawn alpha at least
// kMinTouchAlpha), and the top-most such button under the pointer wins; a button hidden by
// fading its panel to 0 takes nothing. Whatever holds a button releases it, wherever the pointer
// has moved since, so a kick is always let go.
#pragma once
#include "engine/gfx/screen_fit.h"

#include <glm/vec2.hpp>
#include <string_view>

union SDL_Event;

namespace bp {

class Button;
class Object;
class Scene;
class TextInput;

class Input {
public:
    static constexpr int kMousePointer = 1;
    static constexpr float kMinTouchAlpha = 0.02f;

    // Once a frame, before that frame's events: ends what was "this frame" about the last one.
    static void beginFrame();
    // One SDL event; buttons are looked up in the current engine's scene.
    static void handle(const SDL_Event& event);
    // Where the virtual screen sits in the window (window coordinates, as mouse and touch give).
    static void setScreen(const ScreenFit& fit);
    static const ScreenFit& screen();

    // Escape or the Android back key went down this frame (also a controller's Back or Start).
    static bool backPressed();
    // SDL key codes: went down this frame, is held, went up this frame.
    static bool keyDown(int key);
    static bool keyHeld(int key);
    static bool keyUp(int key);
    static TextInput* focusedTextInput();

    // The same mapping without SDL events (virtual-screen coordinates), for the game's tools.
    static void pointerDown(int pointer, glm::vec2 ui);
    static void pointerUp(int pointer);
    static void keyPressed(int key);
    static void keyReleased(int key);
    static void controllerButton(int side, int button, bool down);
    // The back key went down (Escape, a controller's Back, the window's back event).
    static void backKey();
    // The centre of a button in the virtual screen, when a pointer there would press exactly
    // it (live, touchable, drawn, not covered by another button); false otherwise.
    static bool tapPoint(Scene& scene, const Button& button, glm::vec2& ui);
    // The button a pointer at `ui` would press, or null.
    static Button* buttonAt(Scene& scene, glm::vec2 ui);
    // Lets go of every held button (focus lost, scene change) and forgets all state.
    static void releaseAll();
    static void reset();
};

// The alpha a widget is drawn with: its own times every panel above it.
float drawnAlpha(const Object& o, float ownAlpha);

}  // namespace bp
