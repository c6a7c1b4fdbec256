// Colour markup in label texts: "[rrggbb]" or "[rrggbbaa]" switches the colour, "[-]" goes back
// to the colour before it. Anything else in brackets is plain text.
#pragma once
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

struct TextRun {
    std::string text;
    glm::vec4 color;
};

std::vector<TextRun> parseMarkup(std::string_view text, const glm::vec4& baseColor);
std::string stripMarkup(std::string_view text);

}  // namespace bp
