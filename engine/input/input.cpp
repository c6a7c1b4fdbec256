#include "engine/input/input.h"

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <set>
#include <vector>

namespace bp {

namespace {

// Pointer id ranges: the mouse is 1, fingers count up from 2, keys and controller buttons
// live far above, so no two sources ever share an id.
constexpr int kFirstFinger = 2;
constexpr int kKeyBase = 0x100000;
constexpr int kPadBase = 0x200000;

struct Held {
    int pointer;
    ObjectRef button;
};

struct State {
    ScreenFit fit;
    std::vector<Held> held;
    std::set<int> keysHeld, keysDown, keysUp;
    bool back = false;
    std::map<SDL_FingerID, int> fingers;
    int nextFinger = kFirstFinger;
    std::map<int, int> keyPointers;
    std::map<SDL_JoystickID, int> controllerSide;
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    std::map<std::pair<int, int>, bool> triggerDown;
    std::map<std::pair<int, int>, int> stick;  // (side, axis): the way the left stick is pushed, -1, 0 or 1
    ObjectRef focused;                        // the text field being typed into
    ObjectRef nav;                            // the button or field the arrows move from
    bool highlight = false;                   // whether nav is shown (the arrows were used last)
};

State& st() {
    static State s;
    return s;
}

Scene* currentScene() {
    Engine* e = Engine::current();
    return e ? &e->scene() : nullptr;
}

int keyPointer(int key) {
    auto& m = st().keyPointers;
    auto it = m.find(key);
    if (it != m.end()) return it->second;
    int id = kKeyBase + int(m.size()) + 1;
    m[key] = id;
    return id;
}

int padPointer(int side, int button) { return kPadBase + side * 256 + (button & 0xff); }

// Something a pointer can land on now: a button or a text field that is live, visible and, for
// a button, touchable; in drawing order, so the last one under a point is the top-most.
struct Target {
    Button* button = nullptr;
    TextInput* field = nullptr;
    Object* object = nullptr;
    glm::mat4 matrix{1.f};
    glm::vec2 size{0.f};
    glm::vec2 centre() const { return glm::vec2(matrix * glm::vec4(0.f, 0.f, 0.f, 1.f)); }
};

bool contains(const glm::mat4& m, glm::vec2 size, glm::vec2 ui) {
    glm::mat4 inv = glm::inverse(m);
    glm::vec4 local = inv * glm::vec4(ui, 0.f, 1.f);
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;  // scaled to nothing
    return std::abs(local.x) <= size.x * 0.5f && std::abs(local.y) <= size.y * 0.5f;
}

bool takesInput(const Button& b, const UiNode& n) {
    return b.isLive() && b.touchable && n.drawnAlpha(b) >= Input::kMinTouchAlpha;
}

std::function<bool(const Object&)>& closedParts() {
    static std::function<bool(const Object&)> f;
    return f;
}

bool& backClosed() {
    static bool b = false;
    return b;
}

bool closed(const Object& o) {
    auto& f = closedParts();
    if (!f) return false;
    for (const Object* p = &o; p; p = p->parent())
        if (f(*p)) return true;
    return false;
}

std::vector<Target> targets(Scene& scene) {
    std::vector<Target> out;
    walkUi(scene, st().fit, [&](Object& o, const UiNode& n) {
        if (closed(o)) return;
        for (auto& comp : o.components()) {
            if (auto* b = dynamic_cast<Button*>(comp.get())) {
                if (takesInput(*b, n)) out.push_back({b, nullptr, &o, n.matrix, n.sizeOf(*b)});
            } else if (auto* t = dynamic_cast<TextInput*>(comp.get())) {
                if (t->isLive() && n.drawnAlpha(*t) >= Input::kMinTouchAlpha)
                    out.push_back({nullptr, t, &o, n.matrix, n.sizeOf(*t)});
            }
        }
    });
    return out;
}

const Target* topAt(const std::vector<Target>& all, glm::vec2 ui) {
    const Target* top = nullptr;
    for (const Target& t : all)
        if (contains(t.matrix, t.size, ui)) top = &t;
    return top;
}

// Buttons bound to keys or controller buttons are played, not browsed: focus skips them, and
// buttons that run nothing or span the whole screen (blockers behind a dialog, backdrops).
bool isMenuButton(const Button& b) {
    return b.keys.empty() && b.controllerButtons.empty() && (b.onPress || b.onRelease) &&
           !(b.size.x >= kUiWidth && b.size.y >= kUiHeight);
}

// What the focus can move to now: menu buttons and text fields that a tap at their centre would reach.
std::vector<Target> focusable(Scene& scene) {
    std::vector<Target> all = targets(scene), out;
    for (const Target& t : all)
        if ((t.field || isMenuButton(*t.button)) && topAt(all, t.centre()) == &t) out.push_back(t);
    return out;
}

const Target* find(const std::vector<Target>& v, const Object* o) {
    for (const Target& t : v)
        if (t.object == o) return &t;
    return nullptr;
}

void pressOn(Button& b, int pointer) {
    if (b.pressed()) return;  // another finger or key already holds it
    b.press(pointer);
    if (b.pressed()) st().held.push_back({pointer, ObjectRef(b.object())});
}

void releasePointer(int pointer) {
    auto& held = st().held;
    // Copy out first: a release handler may press or release other buttons.
    std::vector<ObjectRef> mine;
    for (auto it = held.begin(); it != held.end();) {
        if (it->pointer == pointer) {
            mine.push_back(it->button);
            it = held.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& ref : mine)
        if (Object* o = ref.get())
            if (auto* b = o->get<Button>()) b->release(pointer);
}

void setFocus(TextInput* t) {
    State& s = st();
    Object* was = s.focused.get();
    TextInput* old = was ? was->get<TextInput>() : nullptr;
    if (old == t) return;
    if (old) old->focused = false;
    s.focused = t ? ObjectRef(t->object()) : ObjectRef();
    if (t) t->focused = true;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (t) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
}

// The focus now: the focused object if it can still take the focus, otherwise none (it went).
const Target* currentFocus(const std::vector<Target>& candidates) {
    State& s = st();
    const Target* t = find(candidates, s.nav.get());
    if (!t) {
        s.nav = {};
        s.highlight = false;
    }
    return t;
}

// Half the extent of a target on the screen (targets are upright; a scaled parent scales them).
glm::vec2 halfExtent(const Target& t) {
    return {std::abs(t.matrix[0].x) * t.size.x * 0.5f, std::abs(t.matrix[1].y) * t.size.y * 0.5f};
}

// The candidate nearest `from` the way `dir` (one of the four) points, measured between their
// edges, so a wide field above two buttons leads down to the nearer row: first among those no
// further off to the side than ahead, else anywhere on that side; a step straight ahead beats a
// shorter one off to the side.
const Target* nearestToward(const std::vector<Target>& candidates, const Target* from, glm::vec2 dir) {
    const glm::vec2 c = from->centre(), h = halfExtent(*from);
    const glm::vec2 across(std::abs(dir.y), std::abs(dir.x));
    const Target* best = nullptr;
    bool bestInCone = false;
    float bestScore = 0.f, bestOff = 0.f;
    for (const Target& t : candidates) {
        if (&t == from) continue;
        const glm::vec2 d = t.centre() - c, th = halfExtent(t);
        if (glm::dot(d, dir) <= 0.5f) continue;
        const float gapAhead = std::max(0.f, glm::dot(glm::abs(d) - h - th, glm::abs(dir)));
        const float gapSide = std::max(0.f, glm::dot(glm::abs(d) - h - th, across));
        const float off = std::abs(glm::dot(d, across));
        const bool inCone = gapSide <= gapAhead;
        const float score = gapAhead + 2.f * gapSide;
        bool better = !best || (inCone && !bestInCone) ||
                      (inCone == bestInCone && (score < bestScore - 0.01f || (score < bestScore + 0.01f && off < bestOff - 0.01f)));
        if (better) {
            best = &t;
            bestInCone = inCone;
            bestScore = score;
            bestOff = off;
        }
    }
    return best;
}

const Target* nearestToCentre(const std::vector<Target>& candidates) {
    const Target* best = nullptr;
    for (const Target& t : candidates)
        if (!best || glm::length(t.centre()) < glm::length(best->centre())) best = &t;
    return best;
}

// Reading order: rows from the top, left to right within a row.
std::vector<const Target*> readingOrder(const std::vector<Target>& candidates) {
    std::vector<const Target*> v;
    for (const Target& t : candidates) v.push_back(&t);
    auto key = [](const Target* t) {
        glm::vec2 c = t->centre();
        return std::make_pair(std::lround(-c.y / 40.f), c.x);
    };
    std::stable_sort(v.begin(), v.end(), [&](const Target* a, const Target* b) { return key(a) < key(b); });
    return v;
}

enum class Move { Up, Down, Left, Right, Next, Previous };

void moveFocus(Move move) {
    Scene* scene = currentScene();
    if (!scene) return;
    State& s = st();
    std::vector<Target> candidates = focusable(*scene);
    const Target* from = currentFocus(candidates);
    const Target* to = nullptr;
    if (from && !s.highlight) {
        to = from;  // the first arrow after the mouse shows where the focus is
    } else if (move == Move::Next || move == Move::Previous) {
        auto order = readingOrder(candidates);
        if (!order.empty()) {
            auto it = std::find(order.begin(), order.end(), from);
            long n = long(order.size()), i = it == order.end() ? -1 : long(it - order.begin());
            if (i < 0) to = move == Move::Next ? order.front() : order.back();
            else to = order[size_t(((move == Move::Next ? i + 1 : i - 1) % n + n) % n)];
        }
    } else if (!from) {
        to = nearestToCentre(candidates);
    } else {
        const glm::vec2 dir = move == Move::Up     ? glm::vec2(0, 1)
                              : move == Move::Down ? glm::vec2(0, -1)
                              : move == Move::Left ? glm::vec2(-1, 0)
                                                   : glm::vec2(1, 0);
        to = nearestToward(candidates, from, dir);
        if (!to) to = from;  // nothing that way: stay
    }
    if (!to) return;
    s.nav = ObjectRef(to->object);
    s.highlight = true;
}

// Enter, Space or A on the focus: a click held by `pointer` until that key goes up, or typing
// into a field. False when there is no shown focus to act on.
bool activateFocus(int pointer) {
    Scene* scene = currentScene();
    if (!scene) return false;
    State& s = st();
    std::vector<Target> candidates = focusable(*scene);
    const Target* f = currentFocus(candidates);
    if (!f || !s.highlight) return false;
    if (f->field) setFocus(f->field);
    else pressOn(*f->button, pointer);
    return true;
}

bool navigationKey(int key, Move& move) {
    switch (key) {
        case SDLK_UP: move = Move::Up; return true;
        case SDLK_DOWN: move = Move::Down; return true;
        case SDLK_LEFT: move = Move::Left; return true;
        case SDLK_RIGHT: move = Move::Right; return true;
        case SDLK_TAB:
            move = st().keysHeld.count(SDLK_LSHIFT) || st().keysHeld.count(SDLK_RSHIFT) ? Move::Previous : Move::Next;
            return true;
        default: return false;
    }
}

bool navigationPad(int button, Move& move) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: move = Move::Up; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: move = Move::Down; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: move = Move::Left; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: move = Move::Right; return true;
        default: return false;
    }
}

bool isActivateKey(int key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE; }

// Buttons bound to a key or a controller button, live and visible now.
template <class Pred>
std::vector<Button*> boundButtons(Pred&& bound) {
    std::vector<Button*> out;
    Scene* scene = currentScene();
    if (!scene) return out;
    for (const Target& t : targets(*scene))
        if (t.button && bound(*t.button)) out.push_back(t.button);
    return out;
}

// A key held down repeats: arrows keep moving the focus, Backspace keeps rubbing out; nothing else
// repeats (a held kick is one press).
void keyRepeated(int key) {
    if (TextInput* t = Input::focusedTextInput()) {
        if (key == SDLK_BACKSPACE) t->backspace();
        return;
    }
    Move move;
    if (!navigationKey(key, move) || !st().highlight) return;
    if (!boundButtons([key](const Button& b) { return std::find(b.keys.begin(), b.keys.end(), key) != b.keys.end(); })
             .empty())
        return;
    moveFocus(move);
}

}  // namespace

float drawnAlpha(const Object& o, float ownAlpha) {
    float a = ownAlpha;
    for (const Object* p = o.parent(); p; p = p->parent()) a *= passedAlpha(*p);
    return a;
}

void Input::beginFrame() {
    State& s = st();
    s.keysDown.clear();
    s.keysUp.clear();
    s.back = false;
    // A focus whose button went since last frame is dropped now, even if the button comes back.
    if (s.nav.get())
        if (Scene* scene = currentScene()) currentFocus(focusable(*scene));
}

Object* Input::focusedObject() {
    State& s = st();
    if (!s.nav.get()) return nullptr;
    Scene* scene = currentScene();
    if (!scene) return nullptr;
    std::vector<Target> candidates = focusable(*scene);
    const Target* f = currentFocus(candidates);
    return f ? f->object : nullptr;
}

Object* Input::focusHighlight() {
    Object* o = focusedObject();
    return o && st().highlight ? o : nullptr;
}

void Input::mouseMoved() { st().highlight = false; }

void Input::setScreen(const ScreenFit& fit) { st().fit = fit; }
const ScreenFit& Input::screen() { return st().fit; }
bool Input::backPressed() { return st().back && !backClosed(); }
bool Input::keyDown(int key) { return st().keysDown.count(key) != 0; }
bool Input::keyHeld(int key) { return st().keysHeld.count(key) != 0; }
bool Input::keyUp(int key) { return st().keysUp.count(key) != 0; }

TextInput* Input::focusedTextInput() {
    Object* o = st().focused.get();
    TextInput* t = o ? o->get<TextInput>() : nullptr;
    return t && t->isLive() && t->focused ? t : nullptr;
}

Button* Input::buttonAt(Scene& scene, glm::vec2 ui) {
    std::vector<Target> all = targets(scene);
    const Target* top = topAt(all, ui);
    return top ? top->button : nullptr;
}

void Input::pointerDown(int pointer, glm::vec2 ui) {
    Scene* scene = currentScene();
    if (!scene) return;
    State& s = st();
    s.highlight = false;
    std::vector<Target> all = targets(*scene);
    const Target* top = topAt(all, ui);
    setFocus(top ? top->field : nullptr);
    if (!top) return;
    // What was clicked is where the arrows go on from.
    if (top->field || isMenuButton(*top->button)) s.nav = ObjectRef(top->object);
    if (top->button) pressOn(*top->button, pointer);
}

void Input::pointerUp(int pointer) { releasePointer(pointer); }

void Input::backKey() { st().back = true; }

bool Input::tapPoint(Scene& scene, const Button& button, glm::vec2& ui) {
    std::vector<Target> all = targets(scene);
    for (const Target& t : all)
        if (t.button == &button) {
            ui = t.centre();
            return topAt(all, ui) == &t;
        }
    return false;
}

void Input::keyPressed(int key) {
    State& s = st();
    if (s.keysHeld.count(key)) return;  // auto-repeat
    s.keysHeld.insert(key);
    s.keysDown.insert(key);
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) s.back = true;
    Move move;
    if (TextInput* t = focusedTextInput()) {
        // Typing a name must not kick: keys go to the field while it has the focus. Tab and the
        // up and down arrows leave it for the buttons around.
        if (key == SDLK_BACKSPACE) t->backspace();
        else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && t->onSubmit) t->onSubmit();
        else if ((key == SDLK_TAB || key == SDLK_UP || key == SDLK_DOWN) && navigationKey(key, move)) {
            setFocus(nullptr);
            moveFocus(move);
        }
        return;
    }
    int pointer = keyPointer(key);
    std::vector<Button*> bound = boundButtons([key](const Button& b) {
        return std::find(b.keys.begin(), b.keys.end(), key) != b.keys.end();
    });
    for (Button* b : bound) pressOn(*b, pointer);
    if (!bound.empty()) return;
    if (navigationKey(key, move)) moveFocus(move);
    else if (isActivateKey(key)) activateFocus(pointer);
}

void Input::keyReleased(int key) {
    State& s = st();
    if (!s.keysHeld.erase(key)) return;
    s.keysUp.insert(key);
    releasePointer(keyPointer(key));
}

void Input::controllerButton(int side, int button, bool down) {
    if (side < 0 || side > 1) return;
    int pointer = padPointer(side, button);
    if (!down) {
        releasePointer(pointer);
        return;
    }
    if (button == SDL_CONTROLLER_BUTTON_BACK || button == SDL_CONTROLLER_BUTTON_START) st().back = true;
    std::vector<Button*> bound = boundButtons([side, button](const Button& b) {
        return b.controllerSide == side &&
               std::find(b.controllerButtons.begin(), b.controllerButtons.end(), button) != b.controllerButtons.end();
    });
    for (Button* b : bound) pressOn(*b, pointer);
    if (!bound.empty()) return;
    Move move;
    if (navigationPad(button, move)) moveFocus(move);
    else if (button == SDL_CONTROLLER_BUTTON_A) activateFocus(pointer);
    else if (button == SDL_CONTROLLER_BUTTON_B) st().back = true;
}

void Input::controllerAxis(int side, int axis, int value) {
    if (side < 0 || side > 1) return;
    State& s = st();
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        int button = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? kPadLeftTrigger : kPadRightTrigger;
        bool& down = s.triggerDown[{side, button}];
        // Some hysteresis, so a trigger resting half-way does not flutter.
        if (!down && value > 16000) {
            down = true;
            controllerButton(side, button, true);
        } else if (down && value < 8000) {
            down = false;
            controllerButton(side, button, false);
        }
        return;
    }
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    // A push past most of the way is one step; the stick must come back near the middle before
    // the next, so a held stick does not race through the menu.
    int& way = s.stick[{side, axis}];
    if (way == 0 && std::abs(value) > 16000) {
        way = value > 0 ? 1 : -1;
        if (axis == SDL_CONTROLLER_AXIS_LEFTX) moveFocus(way > 0 ? Move::Right : Move::Left);
        else moveFocus(way > 0 ? Move::Down : Move::Up);  // the stick's y grows downwards
    } else if (way != 0 && std::abs(value) < 8000) {
        way = 0;
    }
}

void Input::releaseAll() {
    State& s = st();
    std::vector<int> pointers;
    for (auto& h : s.held) pointers.push_back(h.pointer);
    for (int p : pointers) releasePointer(p);
    for (int k : s.keysHeld) s.keysUp.insert(k);
    s.keysHeld.clear();
    s.fingers.clear();
    s.nextFinger = kFirstFinger;
    s.triggerDown.clear();
    s.stick.clear();
}

void Input::setClosed(std::function<bool(const Object&)> f, bool back) {
    closedParts() = std::move(f);
    backClosed() = back && closedParts();
}

void Input::reset() {
    releaseAll();
    State& s = st();
    s.keysDown.clear();
    s.keysUp.clear();
    s.back = false;
    setFocus(nullptr);
    s.focused = {};
    s.nav = {};
    s.highlight = false;
}

void Input::handle(const SDL_Event& e) {
    State& s = st();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;  // fingers come as touches
            pointerDown(kMousePointer, s.fit.toUi(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.xrel != 0 || e.motion.yrel != 0)) mouseMoved();
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            pointerUp(kMousePointer);
            break;
        case SDL_FINGERDOWN: {
            if (s.fingers.count(e.tfinger.fingerId)) break;
            int id = s.nextFinger++;
            if (s.nextFinger >= kKeyBase) s.nextFinger = kFirstFinger;
            s.fingers[e.tfinger.fingerId] = id;
            pointerDown(id, s.fit.toUi(e.tfinger.x * float(s.fit.width), e.tfinger.y * float(s.fit.height)));
            break;
        }
        case SDL_FINGERUP: {
            auto it = s.fingers.find(e.tfinger.fingerId);
            if (it == s.fingers.end()) break;
            int id = it->second;
            s.fingers.erase(it);
            pointerUp(id);
            break;
        }
        case SDL_KEYDOWN:
            if (!e.key.repeat) keyPressed(int(e.key.keysym.sym));
            else keyRepeated(int(e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            keyReleased(int(e.key.keysym.sym));
            break;
        case SDL_TEXTINPUT:
            if (TextInput* t = focusedTextInput()) t->insert(e.text.text);
            break;
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
            if (!gc) break;
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
            if (s.controllers.count(id)) {
                SDL_GameControllerClose(gc);  // already open (SDL reports the ones present at start too)
                break;
            }
            // Controller 0 plays blue, controller 1 red; a third one waits for a free side.
            int side = -1;
            for (int candidate = 0; candidate < 2 && side < 0; ++candidate) {
                bool taken = false;
                for (auto& [jid, sd] : s.controllerSide) taken |= sd == candidate;
                if (!taken) side = candidate;
            }
            s.controllers[id] = gc;
            s.controllerSide[id] = side;
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            SDL_JoystickID id = e.cdevice.which;
            auto it = s.controllerSide.find(id);
            if (it != s.controllerSide.end()) {
                int side = it->second;
                if (side >= 0)
                    for (int b = 0; b < 256; ++b) releasePointer(padPointer(side, b));
                s.controllerSide.erase(it);
            }
            auto gc = s.controllers.find(id);
            if (gc != s.controllers.end()) {
                SDL_GameControllerClose(gc->second);
                s.controllers.erase(gc);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = s.controllerSide.find(e.cbutton.which);
            if (it == s.controllerSide.end() || it->second < 0) break;
            controllerButton(it->second, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = s.controllerSide.find(e.caxis.which);
            if (it == s.controllerSide.end() || it->second < 0) break;
            controllerAxis(it->second, e.caxis.axis, e.caxis.value);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();  // the key-ups would never come
            break;
        default:
            break;
    }
}

}  // namespace bp
