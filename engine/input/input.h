// Turns the window's events into the game's input: presses and releases of the UI's buttons
// (mouse, every finger on its own, keys and game controllers bound on the buttons), the back
// key, the developer keys, and typing into the focused text field.
//
// A button takes a pointer when it is live, touchable and visible (drawn alpha at least
// kMinTouchAlpha), and the top-most such button under the pointer wins; a button hidden by
// fading its panel (or the button it sits on) to 0 takes nothing. Buttons are hit where they are
// drawn on this window's shape (engine/gfx/screen_fit.h). Whatever holds a button releases it,
// wherever the pointer has moved since, so a kick is always let go.
//
// Menus work without a pointer too: the arrow keys, Tab / Shift+Tab, a controller's d-pad and
// left stick move a focus among the menu buttons that take a tap now (buttons that run something
// and have no key or controller binding of their own, not full-screen blockers; and text
// fields), to the nearest one the way pressed; Enter,
// keypad Enter, Space and the controller's A click the focused button (press, then release with
// the key) or start typing in the focused field. A key or controller button bound to a kick
// button that takes input goes to that button first, so Space and Enter still kick in a match;
// the controller's B is the back key where no kick button takes it. When the focused button goes
// (hidden, faded, covered, gone), the focus goes with it and the next arrow starts from the
// button nearest the screen's centre. The mouse or a finger hides the highlight; the next arrow
// shows it again where it was.
#pragma once
#include "engine/gfx/screen_fit.h"

#include <functional>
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
    // The left stick of a side's controller (SDL axis and value); the triggers hold buttons bound
    // to kPadLeftTrigger / kPadRightTrigger.
    static void controllerAxis(int side, int axis, int value);
    // The mouse moved over the window: the focus highlight hides until the next arrow.
    static void mouseMoved();
    // The object of the focused button or text field while its highlight shows, else null.
    static Object* focusHighlight();
    // The focused button or text field's object, shown or not (null when there is none).
    static Object* focusedObject();
    // Lets go of every held button (focus lost, scene change) and forgets all state.
    static void releaseAll();
    static void reset();
    // Parts of the UI that take nothing now, however they look to the game (a menu the picture
    // leaves out): while set, no button or text field on an object `closed` names, or under one,
    // takes a pointer, a key, a controller or the focus; with `back`, the back key reaches nothing
    // either. Kept through reset(); null opens them all.
    static void setClosed(std::function<bool(const Object&)> closed, bool back = false);
};

// The alpha a widget is drawn with: its own times every panel and button above it.
float drawnAlpha(const Object& o, float ownAlpha);

}  // namespace bp
