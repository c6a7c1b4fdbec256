/*
 * Turns the scene's widgets into textured triangles and draws them in one pass. draw() sets the
 * window transform and GL state, then walks the tree; widgets become atlas frames or text, and
 * both end in quad(), which appends vertices and groups them into runs by texture. submit()
 * uploads the whole list and draws the runs in the order they were queued, so later quads cover
 * earlier ones. The helpers read fit_, toWindow_, realTime_ and stats_, which draw() sets first.
 * init() must have succeeded before draw() or warmUp() is called.
 */
#include "engine/render/ui_renderer.h"

#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/render/gpu_textures.h"
#include "engine/render/shaders.h"
#include "engine/render/ui_atlas.h"
#include "engine/ui/markup.h"
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace bp {

UiRenderer::UiRenderer(GpuTextures& textures) : textures_(textures) {}

// Needs the GL context still current. Handles are 0 if init() never ran or stopped at the program,
// and those are skipped.
UiRenderer::~UiRenderer() {
    if (program_) glDeleteProgram(program_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Fails before any buffer is made if the program does not build. The attribute numbers 0, 1 and 2
// must agree with the inputs of the UI vertex shader.
bool UiRenderer::init() {
    program_ = gl::program("ui", shaders::kUiVert, shaders::kUiFrag);
    if (!program_) return false;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // The vertex array remembers the buffer bound at this call, so vbo_ has to be bound first.
    // Later uploads refill the same buffer object, and the layout stays valid.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, color));
    glBindVertexArray(0);
    return true;
}

void UiRenderer::quad(GLuint texture, const glm::mat4& m, glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1,
                      const glm::vec4& color) {
    if (color.a <= 0.002f) return;
    // Only neighbouring quads share a run, because blending depends on order. Quads with textures
    // A, A, B, A give three runs: first 0 count 12, first 12 count 6, first 18 count 6.
    if (runs_.empty() || runs_.back().texture != texture) runs_.push_back({texture, GLint(vertices_.size()), 0});
    runs_.back().count += 6;
    // Corners are brought to window pixels here on the CPU, so widgets with different matrices can
    // still share one draw call.
    const glm::mat4 full = toWindow_ * m;
    auto at = [&](float x, float y) { return glm::vec2(full * glm::vec4(x, y, 0.f, 1.f)); };
    // p0 is the bottom-left corner in local units; uv0 its texture coordinate (v down the picture).
    Vertex a{at(p0.x, p0.y), {uv0.x, uv1.y}, color}, b{at(p1.x, p0.y), {uv1.x, uv1.y}, color};
    Vertex c{at(p1.x, p1.y), {uv1.x, uv0.y}, color}, d{at(p0.x, p1.y), {uv0.x, uv0.y}, color};
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
    if (stats_) ++stats_->uiQuads;
}

// Relies on draw() having bound the program, the vertex array and texture unit 0. The lists are
// emptied even when nothing was queued.
void UiRenderer::submit() {
    if (!vertices_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
        for (const Run& r : runs_) {
            glBindTexture(GL_TEXTURE_2D, r.texture);
            glDrawArrays(GL_TRIANGLES, r.first, r.count);
            if (stats_) ++stats_->drawCalls;
        }
    }
    vertices_.clear();
    runs_.clear();
}

// Draws the named frame centred on the local origin. An unknown name draws nothing and is logged
// once, since missingFrames_ remembers it; otherwise the log would grow with each frame drawn.
void UiRenderer::drawFrame(const std::string& frameName, glm::vec2 size, const glm::vec4& color, const glm::mat4& m) {
    if (frameName.empty() || color.a <= 0.002f) return;
    Atlas& atlas = uiAtlas();
    const AtlasFrame* f = atlas.find(frameName);
    if (!f) {
        if (std::find(missingFrames_.begin(), missingFrames_.end(), frameName) == missingFrames_.end()) {
            missingFrames_.push_back(frameName);
            log::line("No sprite frame \"" + frameName + "\" in the UI atlas");
        }
        return;
    }
    if (stats_) ++stats_->sprites;
    GLuint tex = textures_.atlasPage(atlas, f->page);
    const float P = float(Atlas::kPageSize);
    // Pixel rectangle to texture coordinates: on a page 1024 wide, x 256 with width 128 would give
    // 0.25 to 0.375.
    glm::vec2 uv0(f->x / P, f->y / P), uv1((f->x + f->width) / P, (f->y + f->height) / P);
    glm::vec2 h = size * 0.5f;
    if (f->border <= 0) {
        quad(tex, m, -h, h, uv0, uv1, color);
        return;
    }
    // Nine slices: corners keep their size (shrunk if the widget is smaller), edges stretch one way.
    float b = std::min({float(f->border), std::abs(size.x) / 2, std::abs(size.y) / 2});
    // The texture border keeps its full width even when b was shrunk, so corners are scaled down
    // rather than cropped. A border of 20 on a 100 by 30 widget gives b = min(20, 50, 15) = 15,
    // and the middle row has no height.
    float bu = f->border / P, bv = f->border / P;
    float xs[4] = {-h.x, -h.x + b, h.x - b, h.x};
    float ys[4] = {h.y, h.y - b, -h.y + b, -h.y};  // top to bottom
    float us[4] = {uv0.x, uv0.x + bu, uv1.x - bu, uv1.x};
    float vs[4] = {uv0.y, uv0.y + bv, uv1.y - bv, uv1.y};
    // ys runs downwards, so row r has its bottom edge at ys[r + 1], which quad() expects in p0,
    // while vs[r] is the upper edge in the picture.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            quad(tex, m, {xs[c], ys[r + 1]}, {xs[c + 1], ys[r]}, {us[c], vs[r]}, {us[c + 1], vs[r + 1]}, color);
}

// Fetches a raster made for the window's pixel size, then lays it out in virtual units, so that
// toWindow_ scales it back to about one raster pixel per window pixel. Text larger than the box is
// neither clipped nor wrapped here.
void UiRenderer::drawText(const std::string& text, int fontSize, bool bold, Align align, glm::vec2 box,
                          glm::vec2 offset, const glm::vec4& color, bool shadow, const glm::mat4& m, float alpha,
                          bool markup) {
    if (text.empty() || fontSize <= 0 || alpha <= 0.002f) return;
    // Rasterised at the window's pixel size for crisp text; tiny windows still get a legible raster.
    int px = std::clamp(int(std::lround(fontSize * fit_.scale)), 4, 400);
    const LabelRaster* r = labels_.get(text, px, bold, markup);
    if (!r) return;
    // Font size 20 at a window scale of 1.5 gives px 30 and k 1.5, so a raster 90 pixels wide
    // covers 60 units.
    const float k = float(px) / float(fontSize);  // raster pixels per virtual unit
    const float w = r->width / k, hgt = r->height / k;
    // The box is centred on the origin. With a box 200 wide and text 60 wide, left is -100 for
    // left, 40 for right and -30 for centre alignment.
    float left = align == Align::Left ? -box.x / 2 : align == Align::Right ? box.x / 2 - w : -w / 2;
    left += offset.x;
    const float top = hgt / 2 + offset.y;
    // Colour is not part of the cache lookup; it is applied per segment through the run index. A
    // label can therefore change colour without a new raster.
    auto runs = markup ? parseMarkup(text, color) : std::vector<TextRun>{{text, color}};
    auto pass = [&](glm::vec2 shift, bool dark) {
        for (auto& s : r->segments) {
            glm::vec4 c = s.run < int(runs.size()) ? runs[size_t(s.run)].color : color;
            c.a *= alpha;
            if (dark) c = glm::vec4(0.f, 0.f, 0.f, c.a * 0.6f);
            // Raster rows count downwards while local y goes up, so the segment's lower edge s.y1
            // gives the bottom corner.
            glm::vec2 p0(left + s.x0 / k + shift.x, top - s.y1 / k + shift.y);
            glm::vec2 p1(left + s.x1 / k + shift.x, top - s.y0 / k + shift.y);
            glm::vec2 uv0(float(s.x0) / r->width, float(s.y0) / r->height);
            glm::vec2 uv1(float(s.x1) / r->width, float(s.y1) / r->height);
            quad(r->texture, m, p0, p1, uv0, uv1, c);
        }
    };
    // The shadow is queued first so that the text covers it. It falls right and down by fontSize /
    // 14, at least 1.5 units: 2 for size 28, 1.5 for size 14.
    if (shadow) {
        float o = std::max(1.5f, fontSize / 14.f);
        pass({o, -o}, true);
    }
    pass({0.f, 0.f}, false);
}

// A pressed button swaps to its pressed frame or, lacking one, darkens to 72% with its alpha
// unchanged. The shrink is in the matrix, so the key hint sinks with the frame.
void UiRenderer::drawButton(const Button& b, glm::vec2 size, const glm::mat4& m, float alpha) {
    glm::vec4 tint = b.tint;
    tint.a *= alpha;
    std::string frame = b.frame;
    if (b.pressed()) {
        if (!b.pressedFrame.empty()) frame = b.pressedFrame;
        else tint = glm::vec4(glm::vec3(tint) * 0.72f, tint.a);
    }
    // A held button sinks a little, so a press is visible whatever the look.
    glm::mat4 mm = b.pressed() ? glm::scale(m, glm::vec3(0.95f, 0.95f, 1.f)) : m;
    drawFrame(frame, size, tint, mm);
    if (!b.keyHint.empty()) {
        // A button 100 high gets a hint of size 20 centred 18 units above its bottom edge; one 50
        // high would get 10, raised to 14.
        int fs = std::clamp(int(size.y * 0.2f), 14, 26);
        glm::vec2 at(0.f, -size.y / 2 + fs * 0.9f);
        drawText(b.keyHint, fs, true, Align::Center, size, at, glm::vec4(1.f), true, mm, alpha * b.tint.a);
    }
}

void UiRenderer::drawTextInput(const TextInput& t, glm::vec2 size, const glm::mat4& m, float alpha) {
    drawFrame(t.frame, size, glm::vec4(1.f, 1.f, 1.f, alpha), m);
    const float pad = 14.f;
    glm::vec2 inner(size.x - 2 * pad, size.y);
    if (t.text.empty()) {
        // Moves the text colour towards a mid tone, so the placeholder differs from typed text:
        // white becomes 0.9 and black 0.4.
        glm::vec4 grey(glm::vec3(t.textColor) * 0.5f + 0.4f, t.textColor.a * 0.8f);
        drawText(t.placeholder, t.fontSize, false, Align::Left, inner, {0.f, 0.f}, grey, false, m, alpha);
    } else {
        // Brackets in a typed name are shown as typed, never read as colour markup.
        drawText(t.text, t.fontSize, false, Align::Left, inner, {0.f, 0.f}, t.textColor, false, m, alpha, false);
    }
    // The caret shows for the first 0.55 of each second.
    if (t.focused && std::fmod(realTime_, 1.0) < 0.55) {
        float x = -inner.x / 2;
        if (!t.text.empty()) {
            // The size and flags must match those drawText() used for the typed text, or the caret
            // would be measured against a different raster and drift from the last letter.
            int px = std::clamp(int(std::lround(t.fontSize * fit_.scale)), 4, 400);
            const LabelRaster* r = labels_.get(t.text, px, false, false);
            if (r) x += r->width * float(t.fontSize) / float(px);
        }
        glm::vec4 c = t.textColor;
        c.a *= alpha;
        drawFrame("white", {3.f, t.fontSize * 1.1f}, c, glm::translate(m, glm::vec3(x + 2.f, 0.f, 0.f)));
    }
}

void UiRenderer::drawNode(Object& o, const UiNode& n) {
    for (auto& comp : o.components()) {
        auto* w = dynamic_cast<Widget*>(comp.get());
        // Panels have no picture of their own, so they are passed over like widgets that are not
        // live.
        if (!w || !w->isLive() || dynamic_cast<Panel*>(w)) continue;
        const float a = n.drawnAlpha(*w);
        const glm::vec2 size = n.sizeOf(*w);
        if (auto* l = dynamic_cast<Label*>(w)) {
            drawText(l->text, l->fontSize, true, l->align, size, {0.f, 0.f}, l->color, l->shadow, n.matrix, a);
        } else if (auto* sp = dynamic_cast<Sprite*>(w)) {
            // The atlas name only decides whether the sprite is drawn; drawFrame() takes the frame
            // from uiAtlas().
            if (findAtlas(sp->atlas)) {
                glm::vec4 c = sp->tint;
                c.a *= a;
                drawFrame(sp->frame, size, c, n.matrix);
            }
        } else if (auto* b = dynamic_cast<Button*>(w)) {
            drawButton(*b, size, n.matrix, a);
        } else if (auto* t = dynamic_cast<TextInput*>(w)) {
            drawTextInput(*t, size, n.matrix, a);
        }
    }
}

void UiRenderer::drawFocusRing(const glm::mat4& m, glm::vec2 size, bool round) {
    // A warm ring a little outside the button, breathing slowly so the eye finds it.
    const float pulse = 0.5f + 0.5f * float(std::sin(realTime_ * 5.0));
    // The margin swings between 10 and 14 units and the alpha between 0.75 and 1, about every 1.26
    // seconds. An 80 by 80 round button gets a circle 100 to 108 across.
    const float pad = 10.f + 4.f * pulse;
    const glm::vec4 colour(1.f, 0.86f, 0.25f, 0.75f + 0.25f * pulse);
    if (round) {
        const float d = std::max(size.x, size.y) + 2.f * pad;
        drawFrame("focusCircle", {d, d}, colour, m);
    } else {
        drawFrame("focusRing", size + glm::vec2(2.f * pad), colour, m);
    }
}

// Returns true while it wants another call. Slice 0 makes the trial draws; later slices return at
// once until the atlas is ready, because uiAtlas() would block, then take all pages in one go.
bool UiRenderer::warmUp(int slice) {
    if (slice == 0) {
        // Labels are pictures of any size, atlas pages of a power of two: builds of their own.
        const GLuint pictures[2] = {GpuTextures::upload(Image(4, 4), false, false), GpuTextures::upload(Image(3, 5), false, false)};
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program_);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao_);
        // Three identical vertices make a triangle without area: the draw call runs in the state
        // draw() uses, but no pixel changes.
        const Vertex none[3] = {};
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof none, none, GL_STREAM_DRAW);
        for (GLuint t : pictures) {
            glBindTexture(GL_TEXTURE_2D, t);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDeleteTextures(2, pictures);
        return true;
    }
    if (!uiAtlasReady()) return true;
    Atlas& atlas = uiAtlas();
    for (int page = 0; page < atlas.pageCount(); ++page) textures_.atlasPage(atlas, page);
    return false;
}

void UiRenderer::draw(Scene& scene, const ScreenFit& fit, double realTime, RenderStats& stats) {
    fit_ = fit;
    realTime_ = realTime;
    stats_ = &stats;
    // Puts the virtual origin at the window's centre. In a 1280 by 720 window at scale 0.5, the
    // point (100, 50) lands on (690, 385).
    toWindow_ = glm::scale(glm::translate(glm::mat4(1.f), glm::vec3(fit.width * 0.5f, fit.height * 0.5f, 0.f)),
                           glm::vec3(fit.scale, fit.scale, 1.f));
    glViewport(0, 0, fit.width, fit.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(gl::uniform(program_, "uScreen"), float(fit.width), float(fit.height));
    glUniform1i(gl::uniform(program_, "uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    vertices_.clear();
    runs_.clear();

    // The focus ring goes over everything: what has the focus is never under another button.
    Object* focus = Input::focusHighlight();
    // The ring's placement is copied during the walk and drawn afterwards. A focused object with
    // neither a Button nor a TextInput gets no ring.
    bool ringSeen = false, ringRound = false;
    glm::mat4 ringMatrix(1.f);
    glm::vec2 ringSize(0.f);
    walkUi(scene, fit, [&](Object& o, const UiNode& n) {
        drawNode(o, n);
        if (&o != focus) return;
        const Widget* w = o.get<Button>();
        if (!w) w = o.get<TextInput>();
        if (!w) return;
        ringSeen = true;
        ringMatrix = n.matrix;
        ringSize = n.sizeOf(*w);
        auto* b = o.get<Button>();
        // A button whose sides differ by less than one unit counts as round; a text field never
        // does.
        ringRound = b && std::abs(ringSize.x - ringSize.y) < 1.f;
    });
    if (ringSeen) drawFocusRing(ringMatrix, ringSize, ringRound);
    submit();
    // Comes after submit(), as the queued runs name the rasters' textures until then.
    labels_.endFrame();
    glBindVertexArray(0);
    // Depth writes must come back on, or a later depth clear would do nothing. Blending stays on,
    // and depth test and culling stay off, so the next pass must set its own.
    glDepthMask(GL_TRUE);
    stats_ = nullptr;
}

}  // namespace bp
