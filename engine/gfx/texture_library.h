// Textures by name, for MeshRenderer::texture: the project's own procedural ones (pitch, ball,
// net, crowd ("crowd", "crowdBlue", "crowdRed"), blob shadow, the 40 kits and red's default kit,
// the outfit pieces "hair0", "hairOutline0", "shirt0", "shirtOutline0", "shoes0", ...) and any
// the scene author adds.
// Pictures are made on first use and kept; the renderer uploads them and re-uploads on change.
#pragma once
#include "engine/gfx/image.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

// A picture that is flat colour with straight strokes (the pitch: mowing stripes and white
// lines), given as that: a renderer that pays for every texel it samples draws the strokes as
// geometry in plain colour instead. Pieces are in the picture's pixels (x across, y down, as the
// picture's rows), drawn in order over `base`.
struct FlatForm {
    struct Piece {
        glm::vec2 a, b;       // a straight stroke from a to b
        float halfWidth = 1;  // pixels either side of the stroke
        glm::vec4 color{1.f};
        bool squareEnds = true;  // the stroke reaches halfWidth past a and b (lines meet at corners)
        int layer = 1;           // 0 lies on the picture's ground (stripes), 1 over that (lines, spots)
    };
    int width = 1, height = 1;  // the picture's size the pieces are measured in
    glm::vec4 base{1.f};        // what shows where no piece is (and on faces the picture stretches over)
    std::vector<Piece> pieces;  // stripes first, lines over them
};

class JobBatch;

class TextureLibrary {
public:
    static constexpr int kKitCount = 40;

    // The process-wide library, with the built-in textures registered.
    static TextureLibrary& instance();

    void add(std::string name, Image image);
    void addGenerator(std::string name, std::function<Image()> make);
    bool has(std::string_view name) const;
    // Null for an unknown name. The pointer stays valid until the name is replaced.
    const Image* find(std::string_view name);
    // Pictures made from their generators so far, by any library (tests count them).
    static size_t madeCount();
    // Starts making every picture not made yet on threads of their own (backgroundThreads()),
    // so the first frames that draw them need not; find() takes a picture over once it is done
    // (waiting for it if it is still being made). Generators must not share state.
    void prepareInBackground();
    // Takes over the pictures the background has finished so far, without waiting for the rest,
    // and gives their names (each once), so a renderer can upload them before they are drawn.
    std::vector<std::string> takeFinished();
    // Goes up every time the picture under this name is replaced (0 for an unknown name).
    uint64_t version(std::string_view name) const;
    std::vector<std::string> names() const;
    // The flat form of the picture under this name, when it has one (null otherwise); replacing
    // the picture drops it.
    const FlatForm* flatForm(std::string_view name) const;
    void setFlatForm(std::string_view name, FlatForm form);

private:
    TextureLibrary();
    struct Entry {
        std::function<Image()> make;
        std::unique_ptr<Image> image;
        uint64_t version = 0;
        std::shared_ptr<const FlatForm> flat;
    };
    struct Prepared {
        std::string name;
        uint64_t version = 0;
        std::function<Image()> make;
        std::unique_ptr<Image> image;
        std::atomic<bool> finished{false};  // image is set (by the job that made it)
    };
    std::map<std::string, Entry, std::less<>> entries_;
    uint64_t nextVersion_ = 1;
    // Pictures being made in the background, and the batch making them.
    std::vector<std::unique_ptr<Prepared>> prepared_;
    std::shared_ptr<JobBatch> batch_;
    void takePrepared();
};

// Names of the kit textures: index 0 is the blue default kit, "kitRed" red's own default.
std::string kitTextureName(int index);
inline constexpr const char* kRedDefaultKit = "kitRed";

// Outfits: hair styles, shirts and shoes, each a catalogue of named pieces. A piece has the same
// name as a texture (the small meshes on the players) and as a UI atlas frame (the preview
// figure); both are drawn from the same look, so the two always match.
enum class OutfitItem { Hair, HairOutline, Shirt, ShirtOutline, Shoes };
inline constexpr int kHairCount = 8;
inline constexpr int kShirtCount = 8;
inline constexpr int kShoeCount = 8;
int outfitCount(OutfitItem item);
std::string outfitName(OutfitItem item, int index);  // "hair3", "hairOutline3", ...
struct OutfitLook {
    glm::vec4 main, accent;
    int style;  // hair: 0 short, 1 spiky, 2 long, 3 mohawk; shirts and shoes: 0 plain, 1 striped
};
OutfitLook outfitLook(OutfitItem item, int index);

// The generators behind the built-in names (exposed for tests and tools).
Image makePitchTexture();
FlatForm makePitchFlatForm();  // the same markings as strokes over plain stripes
FlatForm makeNetFlatForm();    // the same strings, over nothing
Image makeBallTexture();
Image makeNetTexture();
Image makeCrowdTexture(int side = -1);  // -1 mixed shirts, 0 mostly blue, 1 mostly red
Image makeShadowTexture();
Image makeKitTexture(int index);  // -1 for red's default kit
Image makeOutfitTexture(OutfitItem item, int index);

}  // namespace bp
