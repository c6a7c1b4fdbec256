// The retained UI: panels, labels, sprites, buttons and a text field, as components of scene
// objects laid out in a virtual screen (origin at the centre, y up). Drawn by the renderer,
// fully usable headless.
#pragma once
#include "engine/core/component.h"

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace bp {

class Object;

// The virtual screen the layout is authored in; the window scales it to fit without distortion.
inline constexpr float kUiWidth = 1280.f;
inline constexpr float kUiHeight = 720.f;

enum class Align { Left, Center, Right };

// Where a widget sits when the window is not 16:9 (see engine/gfx/screen_fit.h): anchored to a
// corner or edge of the screen it keeps its authored distance to that corner or edge; Center
// stays where it was authored, relative to the centre. Set on any widget of the object (the
// first one not Center counts); the object moves with its children. It acts when the object's
// parent box is the screen: a root object, or one under plain nodes and full-screen panels.
enum class Anchor { Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

// Anything drawn in the UI: a size for hit tests and layout, and its own alpha.
class Widget : public Component {
public:
    glm::vec2 size{100.f, 40.f};
    float alpha = 1.f;
    int depth = 0;  // draw order among siblings: higher on top
    Anchor anchor = Anchor::Center;
};

class Panel : public Cloneable<Panel, Widget> {
public:
    Panel() { size = {kUiWidth, kUiHeight}; }
};

class Label : public Cloneable<Label, Widget> {
public:
    std::string text;
    glm::vec4 color{1.f, 1.f, 1.f, 1.f};
    int fontSize = 28;
    Align align = Align::Center;
    bool shadow = false;
};

class Sprite : public Cloneable<Sprite, Widget> {
public:
    std::string atlas = "ui";
    std::string frame;
    glm::vec4 tint{1.f, 1.f, 1.f, 1.f};
};

class Button : public Cloneable<Button, Widget> {
public:
    bool touchable = true;
    std::function<void()> onPress;
    std::function<void()> onRelease;
    std::string keyHint;  // shown on the button, e.g. the keyboard key bound to it
    // The operation a click runs (e.g. "onePlayerStart"), so journeys and tools can name a
    // button by what it does; empty for buttons that run nothing.
    std::string operation;
    // Look: an atlas frame drawn at the button's size (empty: an invisible hit area), the frame
    // while held (empty: the same frame, darker), and a tint.
    std::string frame = "button";
    std::string pressedFrame;
    glm::vec4 tint{1.f, 1.f, 1.f, 1.f};
    // Bindings the input layer reads: SDL key codes that hold the button as a finger would, the
    // side whose game controller holds it (0 or 1; -1 none) and that controller's SDL button
    // numbers (kPadLeftTrigger / kPadRightTrigger for the two triggers).
    std::vector<int> keys;
    int controllerSide = -1;
    std::vector<int> controllerButtons;
    bool pressed() const { return pressedBy_ != 0; }
    // Input calls these with a pointer id (mouse, finger or key); one pointer holds it at a time.
    void press(int pointer);
    void release(int pointer);
    void cancel();

private:
    int pressedBy_ = 0;
};

// Controller trigger "buttons" for Button::controllerButtons (past SDL's own button numbers).
inline constexpr int kPadLeftTrigger = 100;
inline constexpr int kPadRightTrigger = 101;

class TextInput : public Cloneable<TextInput, Widget> {
public:
    std::string text;
    std::string placeholder;
    std::string frame = "textField";  // look: an atlas frame behind the text
    int fontSize = 28;
    glm::vec4 textColor{0.08f, 0.1f, 0.16f, 1.f};
    size_t maxLength = 16;  // in characters (UTF-8 code points)
    bool focused = false;
    std::function<void()> onChange;
    std::function<void()> onSubmit;
    void insert(std::string_view utf8);
    void backspace();
};

// Alpha as drawn: the object's own (first) widget alpha times every panel and button alpha above
// it; a widget beside a button on one object (its face) fades with that button too, and a
// disabled button hides what it carries.
float inheritedAlpha(const Object& o);
// What an object lets through to its children: its panels' and buttons' alphas.
float passedAlpha(const Object& o);
size_t utf8Length(std::string_view s);

// Fades of whatever widget the object carries (panel, label or sprite), and colour tweens.
uint64_t tweenAlpha(Object& o, float to, double duration);
uint64_t tweenAlpha(Object& o, float to, double duration, bool realTime);
uint64_t tweenColor(Object& o, const glm::vec4& to, double duration);
void setAlpha(Object& o, float a);
float getAlpha(const Object& o);

}  // namespace bp
