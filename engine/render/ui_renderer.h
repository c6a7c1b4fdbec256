// The UI pass: every widget of the scene in the virtual screen, fitted to the window and laid out
// on its shape (anchors, full-screen widgets: engine/gfx/screen_fit.h). Siblings are drawn by
// depth (then tree order), children over their parent; a panel's or a button's alpha multiplies
// into everything under it. The button with the keyboard or controller focus gets a ring. The frame's quads go up in one buffer, drawn in runs of one texture
// (a software rasteriser flushes its whole frame whenever a buffer in use is refilled).
#pragma once
#include "engine/core/scene.h"
#include "engine/gfx/atlas.h"
#include "engine/gfx/screen_fit.h"
#include "engine/render/gpu_textures.h"
#include "engine/render/label_cache.h"
#include "engine/render/scene_renderer.h"

#include <glm/mat4x4.hpp>
#include <string>
#include <vector>

namespace bp {

class Label;
class Sprite;
class Button;
class TextInput;

class UiRenderer {
public:
    explicit UiRenderer(GpuTextures& textures);
    ~UiRenderer();
    bool init();
    // `realTime` drives the text caret's blink only.
    void draw(Scene& scene, const ScreenFit& fit, double realTime, RenderStats& stats);
    // As SceneRenderer::warmUp, for the UI: the program's first draws with pictures of both
    // kinds of size, then the atlas's pages taken to the GPU once the atlas is made (false until
    // it is). False once there is nothing left to do.
    bool warmUp(int slice);

private:
    struct Vertex {
        glm::vec2 pos, uv;
        glm::vec4 color;
    };
    void drawNode(Object& o, const UiNode& n);
    void drawFocusRing(const glm::mat4& m, glm::vec2 size, bool round);
    void drawText(const std::string& text, int fontSize, bool bold, Align align, glm::vec2 box, glm::vec2 offset,
                  const glm::vec4& color, bool shadow, const glm::mat4& m, float alpha, bool markup = true);
    void drawFrame(const std::string& frame, glm::vec2 size, const glm::vec4& color, const glm::mat4& m);
    // Buttons and fields at their laid-out size (full-screen ones span the window).
    void drawButton(const Button& b, glm::vec2 size, const glm::mat4& m, float alpha);
    void drawTextInput(const TextInput& t, glm::vec2 size, const glm::mat4& m, float alpha);
    // A rectangle in the widget's local units (origin at its centre), mapped through m.
    void quad(GLuint texture, const glm::mat4& m, glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1,
              const glm::vec4& color);
    void submit();

    GpuTextures& textures_;
    LabelCache labels_;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    struct Run {
        GLuint texture;
        GLint first;
        GLsizei count;
    };
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    std::vector<std::string> missingFrames_;
    ScreenFit fit_;
    glm::mat4 toWindow_{1.f};
    double realTime_ = 0;
    RenderStats* stats_ = nullptr;
};

}  // namespace bp
