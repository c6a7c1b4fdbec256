// The line-up panel with its four display models, the match settings panel and the two outfit
// panels, and the wiring of the line-up controller on "MainObj".
//
// The line-up ("blueCustPanel"): role tabs "bluepivotTab", "blueguardTab", "redpivotTab",
// "redguardTab"; per role the arrows "<role>Left" / "<role>Right" (under "<role>ChangeArrows"),
// the counter "<role>_Counterform", the buy control "BUYCURRENTFORM<role>" with its price label
// "priceBUYCURRENTFORM<role>"; the ready controls "_1playerStartButton" and
// "_2playersStartButton", the back control "closeCustomizeButton", the outfit buttons
// "BlueCustomPanelInButton" and "RedCustomPanelInButton". The display models stand on
// "LineupStage", a node at the menu camera's pose, so they are seen beside the panel.
// The match settings ("MatchSettingsPanel"): "WeatherButtonLeft" / "WeatherButtonRight",
// "powerUpButtonLeft" / "powerUpButtonRight", "cpuLevelButtonLeft" / "cpuLevelButtonRight",
// "StartAfterMatchSettingsButton",
// "backButtonforMatchStartPanelButton". The outfits ("BlueCustomizePanelObj" ->
// "BlueCustomizePanel", and red): the six arrows of the side named by their operation, the
// preview figure, and "BlueCustomPanelOutButton" / "RedCustomPanelOutButton".
#include "engine/core/engine.h"
#include "engine/gfx/texture_library.h"
#include "frontend/customization.h"
#include "frontend/main_menu_script.h"
#include "match/main_script.h"
#include "scenes/game_scene.h"
#include "scenes/scene_contract.h"
#include "scenes/scene_kit.h"

#include <cmath>
#include <glm/trigonometric.hpp>

namespace bp {

// The line-up figures share the match players' build (player_builder.cpp).
Object& buildKitFigure(Scene& s, const std::string& name, Object* parent, bool blue, const std::string& kit);

namespace {

using CustOp = void (Customization::*)();

constexpr int kLineupDepth = 5;  // over the main menu, under the not-enough-gold panels
// Above kLineupDepth, so an outfit panel covers the line-up it is opened from.
constexpr int kOutfitDepth = 8;
const glm::vec4 kYellow{1.f, 0.85f, 0.2f, 1.f};
const glm::vec4 kSoft{0.85f, 0.9f, 1.f, 1.f};
const glm::vec4 kShadow{0.f, 0.f, 0.f, 0.6f};
const glm::vec4 kBlueTint{0.2f, 0.42f, 0.95f, 1.f};
const glm::vec4 kRedTint{0.88f, 0.2f, 0.2f, 1.f};

// The menu camera's pose ("Main Camera" in the menu, no side attacking), the distance the figures
// stand from it, and where on the screen (virtual units) their middle is.
const glm::vec3 kMenuCameraAt{14.4f, 12.7f, -13.12f};
// Position, angles and field of view repeat what controllers_builder.cpp gives "Main Camera".
// Change them together, or the figures leave their place beside the panel.
constexpr float kMenuCameraPitch = 36.f, kMenuCameraYaw = -52.f, kMenuCameraFov = 50.f;
// At 6 units a 50 degree view is about 5.6 units high (2 * tan 25 * 6), so a figure 2.36 high
// fills about 42 percent of the screen's height.
constexpr float kFigureDistance = 6.f;
const glm::vec2 kFigureOnScreen{330.f, -10.f};
constexpr float kFigureHeight = 2.36f;  // boots to the top of the head
constexpr float kFigureTurn = 28.f;     // degrees either way of facing the camera

// Kit prices by tier; kit 0 is everyone's from the start.
std::string kitPrice(int i) {
    // Prices are text, as the gold price list takes them. Each tier ends just below its limit: kit
    // 9 costs 100, kit 10 costs 200, kit 29 costs 300, and everything from 30 up costs 500.
    if (i == 0) return "0";
    if (i < 10) return "100";
    if (i < 20) return "200";
    if (i < 30) return "300";
    return "500";
}

// The line-up figures sway slowly, so the kit shows from the sides as well.
class LineupTurntable : public BehaviourOf<LineupTurntable> {
public:
    // The angle is computed from the clock and not added up, so it cannot drift, and a figure
    // switched on later takes the same angle the others would have. The 180 turns the figure back
    // towards the camera, whose orientation the stage shares; the sway then runs between 152 and
    // 208 degrees.
    void update() override {
        const float t = float(engine().clock().time());
        object()->setLocalEulerAngles({0.f, 180.f + kFigureTurn * std::sin(t * 0.8f), 0.f});
    }
};

// Once the scene has started, the stored outfits are put on.
class OutfitsOnStart : public BehaviourOf<OutfitsOnStart> {
public:
    // This sits on "LineupStage" and not on a figure, because the figures are inactive at load.
    // Without "MainObj" or its Customization nothing is done.
    void start() override {
        if (Object* o = scene().findAny("MainObj"))
            if (auto* c = o->get<Customization>()) c->StartOutfitControl();
    }
};

// An object without a Widget is returned unchanged. Returning the object lets the call wrap a kit
// call and be chained further.
Object& anchored(Object& o, Anchor a) {
    if (auto* w = o.get<Widget>()) w->anchor = a;
    return o;
}

// `op` is the Customization method that the button calls on "MainObj", and `operation` is that
// method's name as text. Nothing ties the two together, so a renamed method needs both changed.
Object& custButton(Scene& s, const std::string& name, Object& parent, glm::vec2 pos, glm::vec2 size, CustOp op,
                   const std::string& operation, const std::string& caption, int fontSize = 28) {
    return kit::clickButton(s, name, &parent, pos, size, kit::call(s, "MainObj", op), operation, caption, "button",
                            fontSize);
}

// A button in the colour of a side.
Object& sideButton(Scene& s, const std::string& name, Object& parent, glm::vec2 pos, CustOp op,
                   const std::string& operation, const std::string& caption, bool blue) {
    Object& o = kit::clickButton(s, name, &parent, pos, {240.f, 66.f}, kit::call(s, "MainObj", op), operation, caption,
                                 "panelLight", 26);
    // The button keeps the neutral "panelLight" sprite and gets its side's colour by tint alone,
    // so both sides share one image.
    o.get<Button>()->tint = blue ? kBlueTint : kRedTint;
    return o;
}

// A round arrow button named by its operation.
Object& arrow(Scene& s, const std::string& operation, Object& parent, glm::vec2 pos, CustOp op, bool right,
              float size = 96.f) {
    // The operation doubles as the object's name, and lineupContract lists these names, so
    // renaming an operation also changes what the scene must contain.
    Object& o = kit::clickButton(s, operation, &parent, pos, {size, size}, kit::call(s, "MainObj", op), operation, "",
                                 "roundButton");
    // The icon is a child, so it moves and hides with the button. It takes 55 percent of the size:
    // 52.8 units on the default 96, 46.2 on the 84 of the match settings.
    kit::sprite(s, operation + "Icon", &o, {0.f, 0.f}, right ? "arrowRight" : "arrowLeft", {size * 0.55f, size * 0.55f});
    return o;
}

// A label with its shadow twin (same name with "S"), drawn first.
Object& shadowed(Scene& s, const std::string& name, Object& parent, glm::vec2 pos, const std::string& text, int size,
                 glm::vec4 color) {
    // The twin sits 2 units right and 2 down. Only the front label is returned, so a caller that
    // moves, anchors or rewrites the text has to reach the twin by its name.
    kit::label(s, name + "S", &parent, pos + glm::vec2(2.f, -2.f), text, size, kShadow);
    return kit::label(s, name, &parent, pos, text, size, color);
}

// Something under the panel must not take the taps that miss the panel's own buttons.
void tapGuard(Scene& s, const std::string& name, Object& parent) {
    // The click does nothing, and 6000 units reach past the edges of any usual screen shape.
    // Callers make the guard before the panel's real buttons, so that it lies beneath them.
    kit::clickButton(s, name, &parent, {0.f, 0.f}, {6000.f, 6000.f}, {}, "", "", "");
}

// This only tints what lies behind; stopping taps is left to tapGuard. It too must be made before
// whatever is to be seen on top of it.
void shade(Scene& s, const std::string& name, Object& parent, glm::vec4 tint) {
    kit::sprite(s, name, &parent, {0.f, 0.f}, "white", {6000.f, 6000.f}).get<Sprite>()->tint = tint;
}

// ---- The line-up --------------------------------------------------------------------------------

struct RoleUi {
    // This is the stem of every object name of the role: "bluepivot" gives "bluepivotTab",
    // "bluepivotLeft", "BUYCURRENTFORMbluepivot" and "dummybluepivot_". wireLineup spells the same
    // names out in full.
    const char* role;  // "bluepivot"
    const char* caption;
    bool blue;
    // All four run on the Customization of "MainObj": choosing the role, stepping back and forward
    // through its kits, and buying the one shown.
    CustOp tab, left, right, buy;
};

// The order matters: lineupPanel puts even entries in the left column and odd ones in the right,
// and hangs the side's name on the even one. Keep keeper before striker within each side.
const RoleUi kRoles[4] = {
    {"bluepivot", "GOAL KEEPER", true, &Customization::bluepivot, &Customization::bluepivotLeft,
     &Customization::bluepivotRight, &Customization::BuyFormbluepivot},
    {"blueguard", "STRIKER", true, &Customization::blueguard, &Customization::blueguardLeft,
     &Customization::blueguardRight, &Customization::BuyFormblueguard},
    {"redpivot", "GOAL KEEPER", false, &Customization::redpivot, &Customization::redpivotLeft,
     &Customization::redpivotRight, &Customization::BuyFormredpivot},
    {"redguard", "STRIKER", false, &Customization::redguard, &Customization::redguardLeft,
     &Customization::redguardRight, &Customization::BuyFormredguard},
};

// Where a point `d` in front of the menu camera shows at `screen` (virtual units, 16:9).
glm::vec3 inFrontOfCamera(glm::vec2 screen, float d) {
    // Half the view's height at distance d: tan 25 * 6 is about 2.80. The width follows from the
    // screen's shape, about 4.97 at 16:9.
    const float halfH = std::tan(glm::radians(kMenuCameraFov * 0.5f)) * d;
    const float halfW = halfH * kUiWidth / kUiHeight;
    // Screen positions count from the centre, so each is divided by half the screen and scaled by
    // half the view. The result is in the camera's own axes, right, up and forward, and is only
    // meaningful under a node that has the camera's pose.
    return {screen.x / (kUiWidth * 0.5f) * halfW, screen.y / (kUiHeight * 0.5f) * halfH, d};
}

// The stage takes the menu camera's pose once and does not follow the camera afterwards. Its
// children can therefore be placed in view coordinates straight from inFrontOfCamera.
void displayModels(Scene& s) {
    Object& stage = kit::node(s, "LineupStage", nullptr, kMenuCameraAt);
    stage.setEulerAngles({kMenuCameraPitch, kMenuCameraYaw, 0.f});
    stage.add<OutfitsOnStart>();
    glm::vec3 at = inFrontOfCamera(kFigureOnScreen, kFigureDistance);
    // kFigureOnScreen names the middle of the figure but the model's origin is at its feet, so the
    // origin drops by 1.18 units.
    at.y -= kFigureHeight * 0.5f;  // the figure stands on its feet
    for (const RoleUi& r : kRoles) {
        // Two levels: the outer node "dummybluepivot" sways and is switched on and off, while the
        // figure "dummybluepivot_" below it carries the kit. Keeping them apart lets the turntable
        // overwrite the outer rotation without touching the figure's own.
        Object& model = kit::node(s, std::string("dummy") + r.role, &stage, at);
        model.add<LineupTurntable>();
        // Blue starts in kit 0 of the common list and red in a default kit of its own, the same
        // one wireLineup stores in Red_forma1.
        buildKitFigure(s, std::string("dummy") + r.role + "_", &model, r.blue,
                       r.blue ? kitTextureName(0) : std::string(kRedDefaultKit));
        // All four models stand on the same spot, so they start hidden; two shown together would
        // run through each other.
        model.setActive(false);
    }
}

// The panel holds a top bar, a card on the left, and the controls of each role around the figure
// on the right. Controls of all roles are built here and start off; Customization and
// MainMenuScript receive pointers to them in wireLineup.
void lineupPanel(Scene& s, Object& ui) {
    Object& p = kit::panel(s, "blueCustPanel", &ui, 0.f, false);
    p.get<Panel>()->depth = kLineupDepth;
    tapGuard(s, "blueCustPanelGuard", p);
    // The bar is far wider than the screen, so its ends stay out of sight on wide displays too.
    anchored(kit::sprite(s, "lineupTopBar", &p, {0.f, 310.f}, "white", {6000.f, 100.f}), Anchor::Top)
        .get<Sprite>()->tint = {0.05f, 0.08f, 0.16f, 0.9f};
    anchored(shadowed(s, "customizemainlabel", p, {40.f, 303.f}, "GOAL KEEPER", 48, kYellow), Anchor::Top);
    // shadowed() returned only the front label, so the twin needs its own anchor. Left out, the
    // shadow would part from its text wherever the top edge moves.
    anchored(*s.findAny("customizemainlabelS"), Anchor::Top);
    anchored(kit::clickButton(s, "closeCustomizeButton", &p, {-555.f, 305.f}, {150.f, 64.f},
                              kit::call(s, "MainObj", &Customization::closeCustomize), "closeCustomize", "BACK"),
             Anchor::TopLeft);

    // The card on the left: who is being dressed, the tabs, the outfits and the wallet.
    Object& card = kit::panel(s, "lineupCard", &p, 1.f, true, {560.f, 580.f}, {-340.f, -30.f});
    // Anchoring the card is enough for what is on it, since the tabs, labels and wallet are its
    // children.
    anchored(card, Anchor::Left);
    kit::sprite(s, "BackgroundBlue", &card, {0.f, 0.f}, "panelLight", {560.f, 580.f}).get<Sprite>()->tint =
        {0.08f, 0.14f, 0.36f, 0.93f};
    kit::sprite(s, "BackgroundRed", &card, {0.f, 0.f}, "panelLight", {560.f, 580.f}).get<Sprite>()->tint =
        {0.36f, 0.07f, 0.09f, 0.93f};
    // Both backgrounds fill the same rectangle and the red one is made last, so it has to start
    // off for the blue one to show.
    s.findAny("BackgroundRed")->setActive(false);
    // This is the shadow of "customizemainlabel3", made first and offset by 2 units like the
    // others. The pair is built by hand because its names do not follow the "S" ending that
    // shadowed() gives.
    kit::label(s, "customizemainlabel4", &card, {2.f, 236.f}, "GOAL KEEPER", 38, kShadow);
    kit::label(s, "customizemainlabel3", &card, {0.f, 238.f}, "GOAL KEEPER", 38, kYellow);
    for (int i = 0; i < 4; ++i) {
        const RoleUi& r = kRoles[i];
        // Column from the index, row from the side: bluepivot lands at (-130, 115), blueguard at
        // (130, 115), redpivot at (-130, -15) and redguard at (130, -15).
        const glm::vec2 at{i % 2 == 0 ? -130.f : 130.f, r.blue ? 115.f : -15.f};
        // The operation is the bare role name, because the tab's method is named after the role. A
        // side label 130 to the right of its keeper's tab comes out at x 0, midway between the two
        // columns.
        Object& tab = sideButton(s, std::string(r.role) + "Tab", card, at, r.tab, r.role, r.caption, r.blue);
        // The side's name rides on its goal keeper's tab, so it goes when the side's tabs do.
        if (i % 2 == 0)
            kit::label(s, r.blue ? "lineupBlueLabel" : "lineupRedLabel", &tab, {130.f, 55.f}, r.blue ? "BLUE" : "RED",
                       26, kSoft);
        // Tabs start off, and the side label hides with its parent tab.
        tab.setActive(false);
    }
    kit::label(s, "lineupOutfitLabel", &card, {0.f, -95.f}, "OUTFITS", 26, kSoft);
    sideButton(s, "BlueCustomPanelInButton", card, {-130.f, -150.f}, &Customization::BlueCustomPanelIn,
               "BlueCustomPanelIn", "BLUE", true);
    sideButton(s, "RedCustomPanelInButton", card, {130.f, -150.f}, &Customization::RedCustomPanelIn, "RedCustomPanelIn",
               "RED", false);
    kit::label(s, "lineupGoldCaption", &card, {-70.f, -232.f}, "YOUR GOLD", 28, kSoft);
    kit::sprite(s, "lineupGoldCoin", &card, {60.f, -232.f}, "gold8", {44.f, 44.f});
    // The "0" stands until an amount is written. wireLineup adds this label to goldBarLabels, the
    // list through which Customization reaches it.
    Object& gold = kit::label(s, "lineupGoldLabel", &card, {150.f, -232.f}, "0", 34, kYellow);
    gold.get<Label>()->size = {140.f, 48.f};

    // Beside the figure: browse arrows, the counter, and buy or ready underneath.
    for (const RoleUi& r : kRoles) {
        const std::string n = r.role;
        // The parent node sits on the figure's screen position, so the arrows at -215 and 215
        // flank it, at x 115 and 545 of the panel, and one switch hides the pair.
        Object& arrows = kit::node(s, n + "ChangeArrows", &p, glm::vec3(kFigureOnScreen, 0.f));
        arrow(s, n + "Left", arrows, {-215.f, 0.f}, r.left, false);
        arrow(s, n + "Right", arrows, {215.f, 0.f}, r.right, true);
        arrows.setActive(false);
        Object& counter = kit::label(s, n + "_Counterform", &p, {kFigureOnScreen.x, -222.f}, "1 / 40", 34);
        counter.get<Label>()->shadow = true;
        counter.setActive(false);

        // The four buy controls and the two ready controls share one place and size, so at most
        // one of the six should be active. That is why each of them starts off.
        Object& buy = kit::clickButton(s, "BUYCURRENTFORM" + n, &p, {kFigureOnScreen.x, -290.f}, {320.f, 72.f},
                                       kit::call(s, "MainObj", r.buy), "BuyForm" + n, "");
        // The button's own caption is empty because its face is made of four children, from left
        // to right the lock at -125, the word at -45, the coin at 40 and the price at 105. They
        // hide along with the button.
        kit::sprite(s, "BUYCURRENTFORM" + n + "Lock", &buy, {-125.f, 0.f}, "padlock", {46.f, 46.f});
        kit::label(s, "BUYCURRENTFORM" + n + "Caption", &buy, {-45.f, 0.f}, "BUY", 30);
        kit::sprite(s, "BUYCURRENTFORM" + n + "Coin", &buy, {40.f, 0.f}, "gold8", {40.f, 40.f});
        // Empty until the price of the kit on show is written. The text is changed through the
        // pointer that wireLineup stores, so the name has to keep its prefix.
        Object& price = kit::label(s, "priceBUYCURRENTFORM" + n, &buy, {105.f, 0.f}, "", 32, kYellow);
        price.get<Label>()->size = {110.f, 44.f};
        price.get<Label>()->shadow = true;
        buy.setActive(false);
    }
    auto ready = [&](const char* name) {
        // This goes to the MainMenuScript on "MainMenuButtonsPanel", unlike the other controls of
        // this panel, which call Customization on "MainObj".
        Object& o = kit::clickButton(s, name, &p, {kFigureOnScreen.x, -290.f}, {320.f, 72.f},
                                     kit::call(s, "MainMenuButtonsPanel", &MainMenuScript::readyToGoMatchSettingsScreen),
                                     "readyToGoMatchSettingsScreen", "READY", "button", 34);
        o.setActive(false);
    };
    // Both controls look alike and run the same operation; only their names differ, so that the
    // scripts can show one or the other.
    ready("_1playerStartButton");
    ready("_2playersStartButton");
}

// ---- The match settings -------------------------------------------------------------------------

void matchSettingsPanel(Scene& s, Object& ui) {
    Object& p = kit::panel(s, "MatchSettingsPanel", &ui, 0.f, false);
    p.get<Panel>()->depth = kLineupDepth;
    // The box below sits at -24, which cancels this offset and leaves it centred on the screen.
    // The title and rows are measured from the raised origin, so the title at 170 appears at about
    // 194.
    p.setLocalPosition({0.f, 24.00032f, 0.f});
    tapGuard(s, "MatchSettingsPanelGuard", p);
    shade(s, "MatchSettingsPanelShade", p, {0.02f, 0.04f, 0.1f, 0.7f});
    kit::sprite(s, "MatchSettingsPanelBox", &p, {0.f, -24.f}, "panel", {760.f, 520.f});
    shadowed(s, "MatchSettingsPanelTitle", p, {0.f, 170.f}, "MATCH SETTINGS", 46, kYellow);
    // One line of settings: caption, left arrow, value and right arrow. `label` names the value's
    // text, and its caption object is called the same with "Caption" added.
    struct Row {
        const char* caption;
        const char* label;
        const char* left;
        const char* right;
        CustOp leftOp, rightOp;
        float y;
    };
    // Rows lie 80 units apart, at 90, 10 and -70. A further one at -150 would run into the buttons
    // at -180, so it needs a taller box and lower buttons.
    const Row rows[3] = {
        {"WEATHER", "weatherText", "WeatherButtonLeft", "WeatherButtonRight", &Customization::WeatherButtonLeft,
         &Customization::WeatherButtonRight, 90.f},
        {"POWER-UPS", "powerUpText", "powerUpButtonLeft", "powerUpButtonRight", &Customization::powerUpButtonLeft,
         &Customization::powerUpButtonRight, 10.f},
        {"CPU", "cpuLevelText", "cpuLevelButtonLeft", "cpuLevelButtonRight", &Customization::cpuLevelButtonLeft,
         &Customization::cpuLevelButtonRight, -70.f},
    };
    for (const Row& r : rows) {
        Object& c = kit::label(s, std::string(r.label) + "Caption", &p, {-210.f, r.y}, r.caption, 32, kSoft);
        c.get<Label>()->size = {240.f, 44.f};
        arrow(s, r.left, p, {20.f, r.y}, r.leftOp, false, 84.f);
        // The value starts empty. wireLineup hands the label and its "S" twin to Customization as
        // a pair, and both have to receive the same text.
        shadowed(s, r.label, p, {160.f, r.y}, "", 34, glm::vec4(1.f)).get<Label>()->size = {180.f, 48.f};
        arrow(s, r.right, p, {300.f, r.y}, r.rightOp, true, 84.f);
    }
    // The two ways out belong to different scripts: BACK calls MainScript on "MainObj", START
    // calls MainMenuScript on "MainMenuButtonsPanel".
    kit::clickButton(s, "backButtonforMatchStartPanelButton", &p, {-150.f, -180.f}, {250.f, 72.f},
                     kit::call(s, "MainObj", &MainScript::backButtonforMatchStartPanel), "backButtonforMatchStartPanel",
                     "BACK");
    kit::clickButton(s, "StartAfterMatchSettingsButton", &p, {150.f, -180.f}, {250.f, 72.f},
                     kit::call(s, "MainMenuButtonsPanel", &MainMenuScript::StartAfterMatchSettings),
                     "StartAfterMatchSettings", "START", "button", 34);
}

// ---- The outfits --------------------------------------------------------------------------------

struct OutfitUi {
    // Picks the tints and the name stem of the unlisted preview parts; everything else that
    // differs between the sides is spelled out in the fields below.
    bool red;
    const char *root, *panel, *title;
    const char *hair, *hairOutline, *shirt, *shirtOutline, *shoes1, *shoes2;
    CustOp ops[6];  // hair, shirt, shoes: left then right
    // Runs parallel to `ops`: opNames[3] names the method in ops[3], the right arrow of the shirt.
    // The strings also become the names of the arrow objects.
    const char* opNames[6];
    CustOp close;
    const char* closeName;
};

// Entries are filled by position and many neighbouring fields have the same type, so swapping,
// say, hair and hairOutline would compile and only show as a wrong picture. Keep the order of the
// struct.
const OutfitUi kOutfits[2] = {
    {false, "BlueCustomizePanelObj", "BlueCustomizePanel", "BLUE OUTFIT", "DummyBlueHair", "DummyBlueHairOutline",
     "BLUECustomizeDummy", "BLUECustomizeDummyShirtOutline", "BLUECustomizeDummyShoes1", "BLUECustomizeDummyShoes2",
     {&Customization::blueHairChangeLeftButton, &Customization::blueHairChangeRightButton,
      &Customization::blueShirtChangeLeftButton, &Customization::blueShirtChangeRightButton,
      &Customization::blueShoesChangeLeftButton, &Customization::blueShoesChangeRightButton},
     {"blueHairChangeLeftButton", "blueHairChangeRightButton", "blueShirtChangeLeftButton",
      "blueShirtChangeRightButton", "blueShoesChangeLeftButton", "blueShoesChangeRightButton"},
     &Customization::BlueCustomPanelOut, "BlueCustomPanelOut"},
    {true, "RedCustomizePanelObj", "RedCustomizePanel", "RED OUTFIT", "DummyRedHair", "DummyRedHairOutline",
     "REDCustomizeDummy", "REDCustomizeDummyShirtOutline", "REDCustomizeDummyShoes1", "REDCustomizeDummyShoes2",
     {&Customization::redHairChangeLeftButton, &Customization::redHairChangeRightButton,
      &Customization::redShirtChangeLeftButton, &Customization::redShirtChangeRightButton,
      &Customization::redShoesChangeLeftButton, &Customization::redShoesChangeRightButton},
     {"redHairChangeLeftButton", "redHairChangeRightButton", "redShirtChangeLeftButton", "redShirtChangeRightButton",
      "redShoesChangeLeftButton", "redShoesChangeRightButton"},
     &Customization::RedCustomPanelOut, "RedCustomPanelOut"},
};

// Builds one side's outfit window in two levels. The root takes the depth and the tap guard, and
// the inner panel carries all that is seen and can be moved without moving the root.
void outfitPanel(Scene& s, Object& ui, const OutfitUi& o) {
    Object& root = kit::panel(s, o.root, &ui, 1.f, false);
    root.get<Panel>()->depth = kOutfitDepth;
    tapGuard(s, std::string(o.root) + "Guard", root);
    // The inner panel starts 1200 units above the centre, but the guard on the root stays centred,
    // so taps are held back wherever the panel is. The shade moves with the panel and still spans
    // from -1800 to 4200 at this height.
    Object& p = kit::panel(s, o.panel, &root, 0.f, true, {900.f, 580.f}, {0.f, 1200.f});
    shade(s, std::string(o.panel) + "Shade", p, {0.f, 0.f, 0.f, 0.55f});
    kit::sprite(s, std::string(o.panel) + "Box", &p, {0.f, 0.f}, "panel", {900.f, 580.f}).get<Sprite>()->tint =
        o.red ? glm::vec4(1.f, 0.6f, 0.6f, 1.f) : glm::vec4(0.55f, 0.7f, 1.f, 1.f);
    shadowed(s, std::string(o.panel) + "Title", p, {0.f, 235.f}, o.title, 44, kYellow);

    // The preview figure, front on: hair behind and over a cube head, the shirt, shorts, shins
    // and the two boots pointing outwards.
    const float x = -230.f;
    // Head, shorts and shins are the same in every outfit, so they get private names here and are
    // missing from OutfitUi and from the contract.
    const std::string pre = o.red ? "previewRed" : "previewBlue";
    // Later sprites cover earlier ones, so the order from here to the boots is the layering. Item
    // 0 is only the starting look; OutfitsOnStart puts the stored choice on afterwards.
    kit::sprite(s, o.hairOutline, &p, {x, 145.f}, outfitName(OutfitItem::HairOutline, 0), {128.f, 160.f});
    kit::sprite(s, pre + "Head", &p, {x, 131.f}, "white", {100.f, 100.f}).get<Sprite>()->tint = {0.98f, 0.8f, 0.62f, 1.f};
    kit::sprite(s, o.hair, &p, {x, 145.f}, outfitName(OutfitItem::Hair, 0), {128.f, 160.f});
    // The pieces overlap so that no gap shows: the shirt reaches down to -45 over shorts that
    // begin at -32, the shins begin at -68 above the shorts' lower edge at -72, and the boots
    // begin at -121 above the shins' end at -132.
    kit::sprite(s, pre + "Shorts", &p, {x, -52.f}, "white", {96.f, 40.f}).get<Sprite>()->tint = {0.1f, 0.1f, 0.12f, 1.f};
    const glm::vec4 shin = o.red ? glm::vec4(0.92f, 0.15f, 0.15f, 1.f) : glm::vec4(0.15f, 0.35f, 0.95f, 1.f);
    kit::sprite(s, pre + "ShinLeft", &p, {x - 24.f, -100.f}, "white", {34.f, 64.f}).get<Sprite>()->tint = shin;
    kit::sprite(s, pre + "ShinRight", &p, {x + 24.f, -100.f}, "white", {34.f, 64.f}).get<Sprite>()->tint = shin;
    // Made after the shorts so that the shirt's hem covers their top, and the outline before the
    // shirt so that only its rim shows.
    kit::sprite(s, o.shirtOutline, &p, {x, 19.f}, outfitName(OutfitItem::ShirtOutline, 0), {160.f, 128.f});
    kit::sprite(s, o.shirt, &p, {x, 19.f}, outfitName(OutfitItem::Shirt, 0), {160.f, 128.f});
    kit::sprite(s, o.shoes1, &p, {x - 38.f, -146.f}, outfitName(OutfitItem::Shoes, 0), {86.f, 50.f})
        .setLocalScale({-1.f, 1.f, 1.f});  // the left boot points left
    kit::sprite(s, o.shoes2, &p, {x + 38.f, -146.f}, outfitName(OutfitItem::Shoes, 0), {86.f, 50.f});

    const char* items[3] = {"HAIR", "SHIRT", "SHOES"};
    for (int i = 0; i < 3; ++i) {
        // Rows for hair, shirt and shoes at 120, 10 and -100.
        const float y = 120.f - 110.f * float(i);
        kit::label(s, std::string(o.panel) + items[i], &p, {170.f, y}, items[i], 34);
        // Each item owns two neighbouring entries, left at i * 2 and right at i * 2 + 1, so the
        // shirt (i = 1) uses 2 and 3. The arrows at 30 and 310 lie 140 units either side of the
        // item's name.
        arrow(s, o.opNames[i * 2], p, {30.f, y}, o.ops[i * 2], false, 88.f);
        arrow(s, o.opNames[i * 2 + 1], p, {310.f, y}, o.ops[i * 2 + 1], true, 88.f);
    }
    // Adding "Button" to the operation gives "BlueCustomPanelOutButton", the name the contract
    // asks for.
    custButton(s, std::string(o.closeName) + "Button", p, {170.f, -215.f}, {260.f, 70.f}, o.close, o.closeName, "DONE",
               32);
}

// Gives null for a missing object as well as for a missing component, so the wiring below can stop
// or skip with one test.
template <class T>
T* comp(Scene& s, const char* name) {
    Object* o = s.findAny(name);
    return o ? o->get<T>() : nullptr;
}

}  // namespace

// "UI Root" must have been built already, as the lookup is dereferenced at once. The display
// models hang on their own stage in the world and not on the UI.
void buildLineupUi(Scene& s) {
    Object& ui = *s.findAny("UI Root");
    displayModels(s);
    lineupPanel(s, ui);
    matchSettingsPanel(s, ui);
    for (const OutfitUi& o : kOutfits) outfitPanel(s, ui, o);
}

// Runs after wireGameScene and after the menu has been built. Without a Customization on "MainObj"
// it returns at once, and the hand-over to the main menu at the end is skipped too.
void wireLineup(Scene& s) {
    auto* c = comp<Customization>(s, "MainObj");
    if (!c) return;
    // Cleared first, so that wiring the same scene again does not list every kit twice.
    c->Blue_formalar.clear();
    c->formaFiyatListesiGold.clear();
    // Kit names and prices are filled in one loop, so index i means the same kit in both lists.
    for (int i = 0; i < TextureLibrary::kKitCount; ++i) {
        c->Blue_formalar.push_back(kitTextureName(i));
        c->formaFiyatListesiGold.push_back(kitPrice(i));
    }
    c->Red_forma1 = kRedDefaultKit;
    // The number list gets the same length as the text prices, all zeros, so every kit index is
    // valid in it; the prices are not converted here.
    c->formaFiyatListesiGoldint.assign(c->formaFiyatListesiGold.size(), 0);
    // Nothing is owned but kit 0 until the store says otherwise.
    for (auto* table : {&c->formalarLockStatusBluePivot, &c->formalarLockStatusBlueGuard,
                        &c->formalarLockStatusRedPivot, &c->formalarLockStatusRedGuard}) {
        // True means locked. Entry 0 is opened right after in each of the four tables, so every
        // role has one kit it may wear.
        table->fill(true);
        (*table)[0] = false;
    }

    // A name that is not found gives null, which is stored as it is; nothing below stops for it.
    auto f = [&s](const std::string& n) { return s.findAny(n); };
    c->dummybluepivot = f("dummybluepivot");
    c->dummyblueguard = f("dummyblueguard");
    c->dummyredpivot = f("dummyredpivot");
    c->dummyredguard = f("dummyredguard");
    // The names ending in an underscore are the figures that wear the kit; those without are the
    // swaying holders above them.
    c->dummybluepivot_ = f("dummybluepivot_");
    c->dummyblueguard_ = f("dummyblueguard_");
    c->dummyredpivot_ = f("dummyredpivot_");
    c->dummyredguard_ = f("dummyredguard_");
    // Ties the roles to the match players: pivot is player 1 of a side and guard is player 2.
    c->dummybluepivot_Real = f("BluePlayer1");
    c->dummyblueguard_Real = f("BluePlayer2");
    c->dummyredpivot_Real = f("RedPlayer1");
    c->dummyredguard_Real = f("RedPlayer2");
    c->bluepivotTab = f("bluepivotTab");
    c->blueguardTab = f("blueguardTab");
    c->redpivotTab = f("redpivotTab");
    c->redguardTab = f("redguardTab");
    c->bluepivotChangeArrows = f("bluepivotChangeArrows");
    c->blueguardChangeArrows = f("blueguardChangeArrows");
    c->redpivotChangeArrows = f("redpivotChangeArrows");
    c->redguardChangeArrows = f("redguardChangeArrows");
    c->bluepivot_Counterform = f("bluepivot_Counterform");
    c->blueguard_Counterform = f("blueguard_Counterform");
    c->redpivot_Counterform = f("redpivot_Counterform");
    c->redguard_Counterform = f("redguard_Counterform");
    c->BUYCURRENTFORMbluepivot = f("BUYCURRENTFORMbluepivot");
    c->BUYCURRENTFORMblueguard = f("BUYCURRENTFORMblueguard");
    c->BUYCURRENTFORMredpivot = f("BUYCURRENTFORMredpivot");
    c->BUYCURRENTFORMredguard = f("BUYCURRENTFORMredguard");
    c->priceBUYCURRENTFORMbluepivot = f("priceBUYCURRENTFORMbluepivot");
    c->priceBUYCURRENTFORMblueguard = f("priceBUYCURRENTFORMblueguard");
    c->priceBUYCURRENTFORMredpivot = f("priceBUYCURRENTFORMredpivot");
    c->priceBUYCURRENTFORMredguard = f("priceBUYCURRENTFORMredguard");
    c->customizemainlabel = f("customizemainlabel");
    // The numbering runs in pairs of text and shadow: customizemainlabel with 2 in the top bar, 3
    // with 4 on the card.
    c->customizemainlabel2 = f("customizemainlabelS");
    c->customizemainlabel3 = f("customizemainlabel3");
    c->customizemainlabel4 = f("customizemainlabel4");
    c->BackgroundBlue = f("BackgroundBlue");
    c->BackgroundRed = f("BackgroundRed");
    c->_1playerStartButton = f("_1playerStartButton");
    c->_2playersStartButton = f("_2playersStartButton");
    c->blueCustPanel = f("blueCustPanel");
    c->MatchSettingsPanel = f("MatchSettingsPanel");
    // Front label first, then its shadow twin; the next two lists keep the same order.
    c->powerUpTexts = {f("powerUpText"), f("powerUpTextS")};
    c->weatherTexts = {f("weatherText"), f("weatherTextS")};
    c->cpuLevelTexts = {f("cpuLevelText"), f("cpuLevelTextS")};
    if (auto* m = comp<MainScript>(s, "MainObj")) {
        // Copies and not references: curves changed on MainScript after this point do not reach
        // Customization, and wireGameScene must have set them before.
        c->easeCurveIn = m->easeCurveIn;
        c->easeCurveOut = m->easeCurveOut;
    }
    if (Object* gold = f("lineupGoldLabel")) {
        bool listed = false;
        // Unlike the kit lists, goldBarLabels is not cleared, so labels already in it stay. The
        // search keeps a second wiring from adding this one again.
        for (Object* l : c->goldBarLabels) listed |= l == gold;
        if (!listed) c->goldBarLabels.push_back(gold);
    }

    c->hairs.clear();
    c->hairs_outlines.clear();
    c->shirts.clear();
    c->shirts_outlines.clear();
    c->shoes.clear();
    // Each hair and its outline share an index, so a choice of hair i also selects outline i.
    // Shirts are paired in the same way; shoes have no outline list.
    for (int i = 0; i < kHairCount; ++i) {
        c->hairs.push_back(outfitName(OutfitItem::Hair, i));
        c->hairs_outlines.push_back(outfitName(OutfitItem::HairOutline, i));
    }
    for (int i = 0; i < kShirtCount; ++i) {
        c->shirts.push_back(outfitName(OutfitItem::Shirt, i));
        c->shirts_outlines.push_back(outfitName(OutfitItem::ShirtOutline, i));
    }
    for (int i = 0; i < kShoeCount; ++i) c->shoes.push_back(outfitName(OutfitItem::Shoes, i));
    c->RedCustomizePanelObj = f("RedCustomizePanelObj");
    c->BlueCustomizePanelObj = f("BlueCustomizePanelObj");

    // The main menu opens and closes the same panel and shows the same ready controls.
    if (auto* mm = comp<MainMenuScript>(s, "MainMenuButtonsPanel")) {
        // Taken from Customization's fields and not looked up again, so both scripts hold the same
        // pointers; this has to stay below the assignments above.
        mm->blueCustPanel = c->blueCustPanel;
        mm->_1playerStartButton = c->_1playerStartButton;
        mm->_2playersStartButton = c->_2playersStartButton;
    }
}

// Appends the names the line-up relies on and checks nothing itself. The fixed names are typed
// again here, so a rename in the builders has to be repeated in this list.
void lineupContract(std::vector<ContractItem>& c) {
    auto names = [&c](std::initializer_list<const char*> ns) {
        for (const char* n : ns) c.push_back(ContractItem::object(n));
    };
    names({"blueCustPanel", "MatchSettingsPanel", "RedCustomizePanelObj", "BlueCustomizePanelObj", "RedCustomizePanel",
           "BlueCustomizePanel", "LineupStage", "customizemainlabel", "customizemainlabelS", "customizemainlabel3",
           "customizemainlabel4", "BackgroundBlue", "BackgroundRed", "_1playerStartButton", "_2playersStartButton",
           "closeCustomizeButton", "BlueCustomPanelInButton", "RedCustomPanelInButton", "lineupGoldLabel",
           "powerUpText", "powerUpTextS", "weatherText", "weatherTextS", "WeatherButtonLeft", "WeatherButtonRight",
           "powerUpButtonLeft", "powerUpButtonRight", "cpuLevelText", "cpuLevelTextS", "cpuLevelButtonLeft",
           "cpuLevelButtonRight", "StartAfterMatchSettingsButton",
           "backButtonforMatchStartPanelButton", "BlueCustomPanelOutButton", "RedCustomPanelOutButton"});
    // The outfit panels' preview figures and arrows.
    names({"DummyRedHair", "DummyRedHairOutline", "DummyBlueHair", "DummyBlueHairOutline", "REDCustomizeDummy",
           "REDCustomizeDummyShirtOutline", "BLUECustomizeDummy", "BLUECustomizeDummyShirtOutline",
           "REDCustomizeDummyShoes1", "REDCustomizeDummyShoes2", "BLUECustomizeDummyShoes1", "BLUECustomizeDummyShoes2"});
    // Adds the twelve outfit arrows, six a side, from the same table that names them when they are
    // built.
    for (const OutfitUi& o : kOutfits)
        for (const char* op : o.opNames) c.push_back(ContractItem::object(op));
    // Ten entries a role, nine objects and one child, so 40 in all. The names are put together
    // from the same stem as in lineupPanel and displayModels.
    for (const RoleUi& r : kRoles) {
        const std::string n = r.role;
        for (const std::string& x : {n + "Tab", n + "ChangeArrows", n + "Left", n + "Right", n + "_Counterform",
                                     "BUYCURRENTFORM" + n, "priceBUYCURRENTFORM" + n, "dummy" + n, "dummy" + n + "_"})
            c.push_back(ContractItem::object(x));
        // Asks for "Base_mesh" under this particular figure, since the match players have a child
        // of the same name.
        c.push_back(ContractItem::child("dummy" + n + "_", "Base_mesh"));
    }
    // The players' outfit pieces, found by tag.
    for (const char* side : {"red", "blue"})
        for (const char* n : {"1", "2"})
            for (const char* item : {"Hair", "HairOutline", "Shirt", "ShirtOutline", "Shoes1", "Shoes2"})
                c.push_back(ContractItem::tag(std::string(side) + n + item));
}

}  // namespace bp
