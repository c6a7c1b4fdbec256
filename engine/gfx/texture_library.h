// Textures by name, for MeshRenderer::texture: the project's own procedural ones (pitch, ball,
// net, crowd ("crowd", "crowdBlue", "crowdRed"), blob shadow, the 40 kits and red's default kit,
// the outfit pieces "hair0", "hairOutline0", "shirt0", "shirtOutline0", "shoes0", ...) and any
// the scene author adds.
// Pictures are made on first use and kept; the renderer uploads them and re-uploads on change.
#pragma once
#include "engine/gfx/image.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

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
    // Goes up every time the picture under this name is replaced (0 for an unknown name).
    uint64_t version(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    TextureLibrary();
    struct Entry {
        std::function<Image()> make;
        std::unique_ptr<Image> image;
        uint64_t version = 0;
    };
    std::map<std::string, Entry, std::less<>> entries_;
    uint64_t nextVersion_ = 1;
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
Image makeBallTexture();
Image makeNetTexture();
Image makeCrowdTexture(int side = -1);  // -1 mixed shirts, 0 mostly blue, 1 mostly red
Image makeShadowTexture();
Image makeKitTexture(int index);  // -1 for red's default kit
Image makeOutfitTexture(OutfitItem item, int index);

}  // namespace bp
