/*
 * Turns a label text into runs of one colour each, in a single left-to-right scan with a stack of
 * colours. Characters gather in a buffer; a recognised tag closes that buffer as a run, then
 * pushes or pops a colour. stripMarkup joins the texts of the same runs, so both agree on what
 * counts as a tag.
 */
#include "engine/ui/markup.h"

#include <cctype>

namespace bp {

namespace {
int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of a markup tag at s[0] ('['), or 0 when it is plain text; colour written to out.
size_t tagAt(std::string_view s, bool& pop, glm::vec4& out) {
    if (s.size() >= 3 && s.substr(0, 3) == "[-]") {
        pop = true;
        return 3;
    }
    // The closing bracket must follow the digits directly: "[ff8000]" matches at 6 through s[7],
    // while "[ff800080]" fails there and matches at 8 through s[9].
    for (size_t digits : {6u, 8u}) {
        if (s.size() < digits + 2 || s[digits + 1] != ']') continue;
        float ch[4] = {1, 1, 1, 1};
        bool ok = true;
        for (size_t i = 0; i < digits / 2 && ok; ++i) {
            int hi = hex(s[1 + 2 * i]), lo = hex(s[2 + 2 * i]);
            if (hi < 0 || lo < 0) ok = false;
            else ch[i] = float(hi * 16 + lo) / 255.f;
        }
        if (!ok) continue;
        pop = false;
        out = {ch[0], ch[1], ch[2], ch[3]};
        return digits + 2;
    }
    return 0;
}
}  // namespace

std::vector<TextRun> parseMarkup(std::string_view text, const glm::vec4& base) {
    std::vector<TextRun> runs;
    std::vector<glm::vec4> stack{base};
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) runs.push_back({std::move(cur), stack.back()});
        cur.clear();
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '[') {
            bool pop = false;
            glm::vec4 c;
            size_t n = tagAt(text.substr(i), pop, c);
            if (n) {
                // Goes before the stack changes, since flush colours the pending text from the
                // top.
                flush();
                if (pop) {
                    // The base colour stays at the bottom, so a surplus "[-]" vanishes without
                    // effect.
                    if (stack.size() > 1) stack.pop_back();
                } else {
                    // Six digits keep the alpha of the colour underneath.
                    if (n == 8) c.a = stack.back().a;
                    stack.push_back(c);
                }
                i += n;
                continue;
            }
        }
        cur.push_back(text[i++]);
    }
    flush();
    return runs;
}

std::string stripMarkup(std::string_view text) {
    std::string out;
    for (auto& r : parseMarkup(text, glm::vec4(1.f))) out += r.text;
    return out;
}

}  // namespace bp
