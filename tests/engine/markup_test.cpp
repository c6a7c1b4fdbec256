// Colour markup in label texts.
#include "engine/ui/markup.h"
#include "engine/ui/widgets.h"
#include "engine/core/engine.h"

#include <gtest/gtest.h>

using namespace bp;

TEST(Markup, ColoursSwitchAndEnd) {
    glm::vec4 white(1.f);
    // The tags make no runs of their own: the five are "Score ", "3", " : ", "2" and "!".
    auto runs = parseMarkup("Score [ff0000]3[-] : [00ff0080]2[-]!", white);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "Score ");
    EXPECT_EQ(runs[0].color, white);
    EXPECT_EQ(runs[1].text, "3");
    EXPECT_EQ(runs[1].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(runs[3].text, "2");
    // The last two of eight digits are the alpha: hex 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(runs[3].color.a, 128.f / 255.f, 1e-6);
    EXPECT_EQ(runs[4].text, "!");
    EXPECT_EQ(runs[4].color, white);
}

TEST(Markup, NonTagsStayText) {
    struct Case { const char* in; const char* plain; };
    // A wrong length, a missing bracket or a non-hex digit leaves the text as it is. A [-] with
    // nothing to close is still removed, and capitals count as hex digits.
    for (Case c : {Case{"[abc]", "[abc]"}, Case{"[-", "[-"}, Case{"[gg0000]x", "[gg0000]x"},
                   Case{"[-][-]a", "a"}, Case{"[FFFFFF]Ağ Şık[-]", "Ağ Şık"}, Case{"", ""},
                   Case{"[ff00ff", "[ff00ff"}}) {
        EXPECT_EQ(stripMarkup(c.in), c.plain) << c.in;
    }
    // Nested colours pop back to the one underneath.
    auto runs = parseMarkup("[ff0000]a[00ff00]b[-]c", glm::vec4(1.f));
    // The one [-] drops green only, so c is red again, and red, never closed, lasts to the end.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2].color, glm::vec4(1, 0, 0, 1));
}

TEST(Ui, AlphaIsInheritedFromPanelsAbove) {
    Engine e;
    Object& panel = e.scene().create("EndGamePanel");
    panel.add<Panel>().alpha = 0.5f;
    Object& inner = e.scene().create("inner", &panel);
    inner.add<Panel>().alpha = 0.5f;
    Object& label = e.scene().create("BlueWins", &inner);
    label.add<Label>().alpha = 0.8f;
    // The label's own alpha counts too: 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_NEAR(inheritedAlpha(label), 0.2f, 1e-6);
}

TEST(Ui, ButtonsAreHeldByOnePointerAndTextFieldsCountLetters) {
    Engine e;
    Object& o = e.scene().create("kick");
    auto& b = o.add<Button>();
    int presses = 0, releases = 0;
    b.onPress = [&] { ++presses; };
    b.onRelease = [&] { ++releases; };
    b.press(1);
    b.press(2);  // a second finger on a held button changes nothing
    b.release(2);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 0);
    b.release(1);
    EXPECT_EQ(releases, 1);
    b.touchable = false;
    b.press(1);
    EXPECT_EQ(presses, 1);

    auto& t = o.add<TextInput>();
    // The limit is in letters, not bytes: the four that fit take eight bytes in UTF-8, and
    // backspace must remove both bytes of the last one.
    t.maxLength = 4;
    t.insert("ğüşıöç");
    EXPECT_EQ(t.text, "ğüşı");
    t.backspace();
    EXPECT_EQ(t.text, "ğüş");
}
