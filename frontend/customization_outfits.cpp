// Hair, shirt and shoes per side: one stored choice per item dresses both players of the side, the
// side's preview figure in its outfit panel, and the side's figures on the line-up.
#include "frontend/customization.h"

#include "engine/core/engine.h"
#include "engine/gfx/renderable.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "foundation/settings_keys.h"
#include "match/main_script.h"
#include "match/main_script_ui.h"


namespace bp {

namespace {

SettingsStore& store() { return *engine().store; }

constexpr double kOutfitPanelTime = 0.35;
constexpr float kOutfitPanelShownY = 10.f;
constexpr float kOutfitPanelHiddenY = 1200.f;

struct Target {
    const char* name;
    bool outline;
};

// One row per item and side: its key, the two players' tagged pieces and the preview's pieces,
// in the order they are dressed.
struct OutfitRow {
    std::string_view key;
    Target players[4];
    Target preview[2];
};

const OutfitRow& row(int item, bool red) {
    static const OutfitRow rows[3][2] = {
        {{keys::blue1hair,
          {{"blue1Hair", false}, {"blue1HairOutline", true}, {"blue2Hair", false}, {"blue2HairOutline", true}},
          {{"DummyBlueHair", false}, {"DummyBlueHairOutline", true}}},
         {keys::red1hair,
          {{"red1Hair", false}, {"red1HairOutline", true}, {"red2Hair", false}, {"red2HairOutline", true}},
          {{"DummyRedHair", false}, {"DummyRedHairOutline", true}}}},
        {{keys::blue1shirt,
          {{"blue1Shirt", false}, {"blue1ShirtOutline", true}, {"blue2Shirt", false}, {"blue2ShirtOutline", true}},
          {{"BLUECustomizeDummy", false}, {"BLUECustomizeDummyShirtOutline", true}}},
         {keys::red1shirt,
          {{"red1Shirt", false}, {"red1ShirtOutline", true}, {"red2Shirt", false}, {"red2ShirtOutline", true}},
          {{"REDCustomizeDummy", false}, {"REDCustomizeDummyShirtOutline", true}}}},
        {{keys::blue1shoes,
          {{"blue1Shoes1", false}, {"blue1Shoes2", false}, {"blue2Shoes1", false}, {"blue2Shoes2", false}},
          {{"BLUECustomizeDummyShoes1", false}, {"BLUECustomizeDummyShoes2", false}}},
         {keys::red1shoes,
          {{"red1Shoes1", false}, {"red1Shoes2", false}, {"red2Shoes1", false}, {"red2Shoes2", false}},
          {{"REDCustomizeDummyShoes1", false}, {"REDCustomizeDummyShoes2", false}}}},
    };
    return rows[item][red ? 1 : 0];
}

// The line-up figures carry the same pieces, named by item, so they show the outfit as well.
const char* displayPieces[3][2] = {
    {"outfitHair", "outfitHairOutline"}, {"outfitShirt", "outfitShirtOutline"}, {"outfitShoes1", "outfitShoes2"}};

// An outfit piece is a sprite in the UI and a small textured mesh on a figure; either takes the
// frame by name.
void wear(Object* o, const std::string& frame) {
    if (!o) return;
    if (auto* s = o->get<Sprite>()) s->frame = frame;
    if (auto* mr = o->get<MeshRenderer>()) mr->texture = frame;
}

Object* findBelow(Object* o, std::string_view name) {
    if (!o) return nullptr;
    for (Object* c : o->children()) {
        if (c->name() == name) return c;
        if (Object* d = findBelow(c, name)) return d;
    }
    return nullptr;
}

}  // namespace

void Customization::applyOutfit(OutfitItem item, bool red, int index) {
    const std::vector<std::string>& main = item == kHair ? hairs : item == kShirt ? shirts : shoes;
    const std::vector<std::string>& outlines = item == kHair ? hairs_outlines : item == kShirt ? shirts_outlines : shoes;
    auto frame = [&](bool outline) -> const std::string* {
        const std::vector<std::string>& cat = outline ? outlines : main;
        return index >= 0 && index < int(cat.size()) ? &cat[size_t(index)] : nullptr;
    };
    const OutfitRow& r = row(item, red);
    Scene& s = scene();
    for (const Target& t : r.players)
        if (const std::string* f = frame(t.outline))
            for (Object* o : s.findAllWithTag(t.name)) wear(o, *f);
    // The preview is dressed while its panel is hidden too, so it opens showing the stored choice.
    for (const Target& t : r.preview)
        if (const std::string* f = frame(t.outline)) wear(s.findAny(t.name), *f);
    Object* bodies[2] = {red ? dummyredpivot_ : dummybluepivot_, red ? dummyredguard_ : dummyblueguard_};
    for (Object* body : bodies)
        for (int k = 0; k < 2; ++k) {
            const bool outline = item != kShoes && k == 1;
            if (const std::string* f = frame(outline)) wear(findBelow(body, displayPieces[item][k]), *f);
        }
}

void Customization::outfitBrowse(OutfitItem item, bool red, int step) {
    const std::vector<std::string>& cat = item == kHair ? hairs : item == kShirt ? shirts : shoes;
    const int n = int(cat.size());
    if (n == 0) return;
    const OutfitRow& r = row(item, red);
    const int stored = store().getInt(r.key);
    int next;
    if (step > 0) next = stored < 0 || stored >= n - 1 ? 0 : stored + 1;
    else next = stored <= 0 || stored > n - 1 ? n - 1 : stored - 1;
    store().setInt(r.key, next);
    applyOutfit(item, red, next);
}

void Customization::redHairChangeRightButton() { outfitBrowse(kHair, true, 1); }
void Customization::redHairChangeLeftButton() { outfitBrowse(kHair, true, -1); }
void Customization::blueHairChangeRightButton() { outfitBrowse(kHair, false, 1); }
void Customization::blueHairChangeLeftButton() { outfitBrowse(kHair, false, -1); }
void Customization::redShirtChangeRightButton() { outfitBrowse(kShirt, true, 1); }
void Customization::redShirtChangeLeftButton() { outfitBrowse(kShirt, true, -1); }
void Customization::blueShirtChangeRightButton() { outfitBrowse(kShirt, false, 1); }
void Customization::blueShirtChangeLeftButton() { outfitBrowse(kShirt, false, -1); }
void Customization::redShoesChangeRightButton() { outfitBrowse(kShoes, true, 1); }
void Customization::redShoesChangeLeftButton() { outfitBrowse(kShoes, true, -1); }
void Customization::blueShoesChangeRightButton() { outfitBrowse(kShoes, false, 1); }
void Customization::blueShoesChangeLeftButton() { outfitBrowse(kShoes, false, -1); }

void Customization::StartOutfitControl() {
    for (bool red : {true, false})
        for (OutfitItem item : {kHair, kShirt, kShoes}) {
            const int stored = store().getInt(row(item, red).key);
            const int n = int((item == kHair ? hairs : item == kShirt ? shirts : shoes).size());
            // A stored index the catalogue does not have shows its first item.
            applyOutfit(item, red, stored >= 0 && stored < n ? stored : 0);
        }
}

// ---- The two outfit panels ----------------------------------------------------------------------

void Customization::outfitPanelIn(bool red) {
    Object* root = red ? RedCustomizePanelObj : BlueCustomizePanelObj;
    const char* name = red ? "RedCustomizePanel" : "BlueCustomizePanel";
    stopRoutine(red ? "RedCustomizePanelDeaktif" : "BlueCustomizePanelDeaktif");
    if (root) root->setActive(true);
    if (m) (red ? m->redCostimizeEnable : m->blueCostimizeEnable) = true;
    Object* panel = ms::named(scene(), name);
    ms::fade(panel, 1.f, kOutfitPanelTime);
    ms::slide(panel, 0.f, kOutfitPanelShownY, kOutfitPanelTime, easeCurveIn);
}

void Customization::outfitPanelOut(bool red) {
    Object* root = red ? RedCustomizePanelObj : BlueCustomizePanelObj;
    const char* name = red ? "RedCustomizePanel" : "BlueCustomizePanel";
    // The red flag is also the line-up's: closing the red outfit over an open line-up must leave
    // the back key knowing the line-up is still there.
    if (m) {
        if (red) m->redCostimizeEnable = lineupOpen_;
        else m->blueCostimizeEnable = false;
    }
    Object* panel = scene().find(name);
    ms::fade(panel, 0.f, kOutfitPanelTime);
    ms::slide(panel, 0.f, kOutfitPanelHiddenY, kOutfitPanelTime, easeCurveOut);
    const char* routine = red ? "RedCustomizePanelDeaktif" : "BlueCustomizePanelDeaktif";
    stopRoutine(routine);
    startRoutine(routine, deactivateLater(root, 0.3));
}

void Customization::RedCustomPanelIn() { outfitPanelIn(true); }
void Customization::RedCustomPanelOut() { outfitPanelOut(true); }
void Customization::BlueCustomPanelIn() { outfitPanelIn(false); }
void Customization::BlueCustomPanelOut() { outfitPanelOut(false); }

}  // namespace bp
