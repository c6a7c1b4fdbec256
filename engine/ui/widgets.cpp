/*
 * Lets one pointer at a time hold a button, edits text by whole UTF-8 characters, and works out
 * and animates widget opacity. Drawn alpha is a product: the object's first widget, the buttons
 * beside it, then what passedAlpha gives for each parent up to the root. The tween helpers start
 * from the current value and hand the tween manager a function that writes the new one.
 */
#include "engine/ui/widgets.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace bp {

void Button::press(int pointer) {
    // Zero in pressedBy_ means nobody holds the button, so pointer ids have to be non-zero.
    if (!touchable || pressedBy_ != 0) return;
    pressedBy_ = pointer;
    if (onPress) onPress();
}

void Button::release(int pointer) {
    if (pressedBy_ == 0 || pressedBy_ != pointer) return;
    pressedBy_ = 0;
    if (onRelease) onRelease();
}

// Ends the hold whichever pointer has it, and still runs onRelease so that a press is not left
// without its release.
void Button::cancel() {
    if (pressedBy_ == 0) return;
    pressedBy_ = 0;
    if (onRelease) onRelease();
}

size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void TextInput::insert(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = utf8[i];
        // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14,
        // so three. A stray continuation byte counts as one.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (utf8Length(text) >= maxLength) break;
        if (c >= 0x20 || c >= 0x80) text.append(utf8.substr(i, len));
        i += len;
    }
    if (onChange) onChange();
}

void TextInput::backspace() {
    if (text.empty()) return;
    size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    text.erase(i);
    if (onChange) onChange();
}

float passedAlpha(const Object& o) {
    float a = 1.f;
    // Labels and sprites are skipped: their own alpha does not reach the children.
    for (auto* w : o.getAll<Widget>()) {
        if (auto* b = dynamic_cast<const Button*>(w)) a *= b->enabled() ? b->alpha : 0.f;
        else if (dynamic_cast<const Panel*>(w)) a *= w->alpha;
    }
    return a;
}

float inheritedAlpha(const Object& o) {
    float a = getAlpha(o);
    // The first widget's look: a sprite beside a button is that button's face and fades with it.
    const Widget* own = o.get<Widget>();
    // A button that comes first is already counted by getAlpha. A sprite at 0.8 beside an enabled
    // button at 0.5 gives 0.4.
    if (own && !dynamic_cast<const Button*>(own))
        for (auto* b : o.getAll<Button>()) a *= b->enabled() ? b->alpha : 0.f;
    for (const Object* p = o.parent(); p; p = p->parent()) a *= passedAlpha(*p);
    return a;
}

void setAlpha(Object& o, float a) {
    if (auto* w = o.get<Widget>()) w->alpha = a;
}

float getAlpha(const Object& o) {
    auto* w = o.get<Widget>();
    return w ? w->alpha : 1.f;
}

uint64_t tweenAlpha(Object& o, float to, double duration, bool realTime) {
    TweenOptions opts;
    opts.realTime = realTime;
    return engine().tweens().start(o, "alpha", glm::vec4(getAlpha(o)), glm::vec4(to), duration,
                                   [](Object& x, const glm::vec4& v) { setAlpha(x, v.x); }, std::move(opts));
}

uint64_t tweenAlpha(Object& o, float to, double duration) { return tweenAlpha(o, to, duration, false); }

uint64_t tweenColor(Object& o, const glm::vec4& to, double duration) {
    glm::vec4 from(1.f);
    if (auto* l = o.get<Label>()) from = l->color;
    else if (auto* s = o.get<Sprite>()) from = s->tint;
    // The widget is looked up again at each write, so no pointer to it is kept between frames.
    return engine().tweens().start(o, "color", from, to, duration, [](Object& x, const glm::vec4& v) {
        if (auto* l = x.get<Label>()) l->color = v;
        else if (auto* s = x.get<Sprite>()) s->tint = v;
    });
}

}  // namespace bp
