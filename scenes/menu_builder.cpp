// The menus around the match: the main menu and the cup screen's entrance, the settings panel
// with its toggles, the quit countdown and the leave-match question, the gold bar with the coins
// that fly to it, the three not-enough-gold panels, the daily reward and the kick-off hints.
#include "frontend/customization.h"
#include "frontend/main_menu_script.h"
#include "match/main_script.h"
#include "scenes/game_scene.h"
#include "scenes/scene_contract.h"
#include "scenes/scene_kit.h"

namespace bp {

namespace {

using MainOp = void (MainScript::*)();
using MenuOp = void (MainMenuScript::*)();

// Depth ranks the layers: modals at 10, the gold bar and the menu notice at 20. Coins flying
// during a claim therefore stay above the open dialog. A modal raised past 20 would cover the
// balance.
constexpr int kModalDepth = 10;  // over the line-up and the match UI
constexpr int kGoldDepth = 20;   // the gold bar and its coins over everything
const glm::vec4 kDim{0.f, 0.f, 0.f, 0.6f};
const glm::vec4 kYellow{1.f, 0.85f, 0.2f, 1.f};
const glm::vec4 kSoft{0.85f, 0.9f, 1.f, 1.f};

// Ties a button to a MainScript method on the object named MainObj. `op` is the method itself and
// `operation` is its name as text; the compiler can't tell whether the two agree, so rename them
// together.
Object& mainButton(Scene& s, const std::string& name, Object& parent, glm::vec2 pos, MainOp op,
                   const std::string& operation, const std::string& caption, glm::vec2 size = {300.f, 74.f}) {
    return kit::clickButton(s, name, &parent, pos, size, kit::call(s, "MainObj", op), operation, caption);
}

// Works like mainButton, but its target is the MainMenuScript that mainMenu puts on
// MainMenuButtonsPanel. The class that owns the method decides which helper to use, not the panel
// the button sits on: the gold panels use both.
Object& menuButton(Scene& s, const std::string& name, Object& parent, glm::vec2 pos, MenuOp op,
                   const std::string& operation, const std::string& caption, glm::vec2 size = {300.f, 74.f}) {
    return kit::clickButton(s, name, &parent, pos, size, kit::call(s, "MainMenuButtonsPanel", op), operation, caption);
}

// Hands the same object back so that it can wrap a builder call. An object without a Widget comes
// back unchanged, and the position is left as the builder set it.
Object& anchored(Object& o, Anchor a) {
    if (auto* w = o.get<Widget>()) w->anchor = a;
    return o;
}

// A full-screen shade behind a modal panel (it stretches to any window shape). It is a button
// that does nothing, so the screen underneath takes no taps while the panel is up.
void shade(Scene& s, const std::string& name, Object& parent) {
    Object& o = kit::button(s, name, &parent, {0.f, 0.f}, {kUiWidth, kUiHeight}, {}, {});
    auto* b = o.get<Button>();
    b->frame = "white";
    // The tint turns the "white" frame into black at 60 percent opacity, which darkens the screen
    // underneath without hiding it.
    b->tint = kDim;
}

// A modal panel: shade, a framed box, a title.
Object& modal(Scene& s, const std::string& name, Object& parent, glm::vec2 box, const std::string& title,
              bool active = false) {
    // Shade, box and title are all children of this panel, so switching the one object shows or
    // hides the whole dialog. It starts switched off unless the caller asks otherwise, and callers
    // hang their own texts and buttons on the returned panel.
    Object& p = kit::panel(s, name, &parent, 0.f, active);
    p.get<Panel>()->depth = kModalDepth;
    // Part names grow out of the panel's name: quitPanel gives quitPanelShade, quitPanelBox and
    // quitPanelTitle. That keeps them distinct for lookups by name, so a caller's own parts should
    // not reuse these endings.
    shade(s, name + "Shade", p);
    kit::sprite(s, name + "Box", &p, {0.f, 0.f}, "panel", box);
    // The box is centred on the panel, so this puts the title 50 below its top edge: y = 150 for a
    // box 400 high, 260 for the 620 high settings box.
    kit::label(s, name + "Title", &p, {0.f, box.y * 0.5f - 50.f}, title, 40, kYellow);
    return p;
}

// Creates the menu panel and its script first, then hangs the centre column, the side buttons and
// the cup screen on it. The cup screen can therefore show only while the menu itself is active.
void mainMenu(Scene& s, Object& ui) {
    Object& menu = kit::panel(s, "MainMenuButtonsPanel", &ui, 1.f, true);
    menu.add<MainMenuScript>();
    // The dark copy, 3 to the right and 3 lower, acts as the title's shadow. Both labels need the
    // same text, size and anchor, or they come apart when one is edited or the window changes
    // shape.
    anchored(kit::label(s, "menuTitleS", &menu, {3.f, 287.f}, "BRAWL PITCH 2K", 64, {0.f, 0.f, 0.f, 0.6f}), Anchor::Top);
    anchored(kit::label(s, "menuTitle", &menu, {0.f, 290.f}, "BRAWL PITCH 2K", 64, kYellow), Anchor::Top);

    kit::sprite(s, "menuColumn", &menu, {0.f, -20.f}, "panel", {380.f, 560.f});
    // `next` returns the current place and then moves y down, giving 195, 111, 27, -57, -141 and
    // -225. Buttons 74 high on a step of 84 leave gaps of 10, and the last ends at -262, above the
    // column's lower edge at -300. A seventh would not fit without a taller column.
    float y = 195.f;
    auto next = [&y] {
        float v = y;
        y -= 84.f;
        return glm::vec2(0.f, v);
    };
    // Every next() call stands in its own statement, so the order of these statements is the order
    // on screen.
    menuButton(s, "onePlayerButton", menu, next(), &MainMenuScript::onePlayerStart, "onePlayerStart", "1 PLAYER");
    menuButton(s, "twoPlayersButton", menu, next(), &MainMenuScript::twoPlayerStart, "twoPlayerStart", "2 PLAYERS");
    menuButton(s, "cpuvscpuButton", menu, next(), &MainMenuScript::cpuvscpuPlayerStart, "cpuvscpuPlayerStart",
               "CPU vs CPU");
    menuButton(s, "tournamentButton", menu, next(), &MainMenuScript::playerTournamentMode, "playerTournamentMode",
               "TOURNAMENT");
    menuButton(s, "onlineButton", menu, next(), &MainMenuScript::onlineNotOpenYet, "onlineNotOpenYet", "ONLINE");
    menuButton(s, "penaltyButton", menu, next(), &MainMenuScript::penaltyMode, "penaltyMode", "PENALTY");

    // Side buttons stand 90 apart (60, -30, -120), so a height of 70 leaves 20 between them. They
    // are anchored to the left or right edge, while the centre column is not.
    const glm::vec2 side{250.f, 70.f};
    anchored(mainButton(s, "settingsButton", menu, {-500.f, 60.f}, &MainScript::settingsMenuIn, "settingsMenuIn",
                        "SETTINGS", side),
             Anchor::Left);
    anchored(mainButton(s, "dailyRewardButton", menu, {-500.f, -30.f}, &MainScript::dailyRewPanelOpen,
                        "dailyRewPanelOpen", "DAILY GIFT", side),
             Anchor::Left);
    anchored(menuButton(s, "worldCupButton", menu, {-500.f, -120.f}, &MainMenuScript::worldCupNotOpenYet,
                        "worldCupNotOpenYet", "WORLD CUP", side),
             Anchor::Left);
    // The reference is kept because the coin becomes a child of this button and moves with it. The
    // spaces that open the caption push the text away from the coin, which covers x from -110 to
    // -66.
    Object& gold = anchored(mainButton(s, "freeGoldButton", menu, {500.f, 60.f}, &MainScript::inGoldPanelOpen,
                                       "inGoldPanelOpen", "    GET GOLD", side),
                            Anchor::Right);
    kit::sprite(s, "freeGoldCoin", &gold, {-88.f, 0.f}, "gold1", {44.f, 44.f});
    // Shown only while goal replays are switched on in the settings.
    Object& replays = anchored(kit::node(s, "clipcastOpenButtonMainMenu", &menu), Anchor::Right);
    // The wrapper carries the name listed in frontEndContract and the button is its child, so
    // switching the wrapper takes the button along.
    replays.add<Panel>().size = side;
    anchored(menuButton(s, "replaysButton", replays, {500.f, -30.f}, &MainMenuScript::replaysNotAvailableYet,
                        "replaysNotAvailableYet", "REPLAYS", side),
             Anchor::Right);

    // The cup screen: three levels of the tournament.
    Object& cups = kit::panel(s, "tournamentPanel", &menu, 1.f, false);
    cups.get<Panel>()->depth = kModalDepth;
    // This inner dialog starts active inside the inactive tournamentPanel, so switching on the
    // outer panel is enough to show both.
    Object& choose = modal(s, "chooseTournamentPanel", cups, {900.f, 520.f}, "TOURNAMENT", true);
    const char* names[3] = {"AMATEUR", "SENIOR", "LEGEND"};
    const char* fees[3] = {"100", "300", "800"};
    for (int i = 0; i < 3; ++i) {
        // Gives x = -280, 0 and 280. Cards 220 wide leave gaps of 60 between them and the same
        // margin to the sides of the 900 wide box.
        const float x = -280.f + 280.f * float(i);
        // The names cup1 to cup3 are what wireFrontEnd looks up and the contract lists. The same i
        // + 1 builds the operation text, so card 0 pairs tournament_1 with the method chosen
        // below.
        std::string n = "cup" + std::to_string(i + 1);
        const MainOp level = i == 0 ? &MainScript::tournament_1 : i == 1 ? &MainScript::tournament_2 : &MainScript::tournament_3;
        // The caption stays empty because the card carries its own picture, name and fee as
        // children. The fee shown is only text from the table above; changing it here does not
        // change what MainScript charges.
        Object& cup = mainButton(s, n, choose, {x, 10.f}, level, "tournament_" + std::to_string(i + 1), "", {220.f, 260.f});
        cup.get<Button>()->frame = "panel";
        kit::sprite(s, n + "Sprite", &cup, {0.f, 30.f}, "cup", {150.f, 150.f});
        kit::label(s, n + "Name", &cup, {0.f, -70.f}, names[i], 28);
        kit::label(s, n + "Fee", &cup, {10.f, -108.f}, fees[i], 26, kYellow);
        // The coin's name is the one wireFrontEnd uses to fill goldSpriteObj6.
        if (i == 0) kit::sprite(s, "tournamentFeeCoin", &cup, {-40.f, -108.f}, "gold1", {30.f, 30.f});
    }
    menuButton(s, "tournamentCloseButton", choose, {0.f, -205.f}, &MainMenuScript::closeTournamentModeScreen,
               "closeTournamentModeScreen", "BACK", {240.f, 64.f});

    // Hangs on the UI root, not on the menu, so switching the menu off leaves it alone. It starts
    // with no text and zero alpha, and its depth puts it over an open modal.
    anchored(kit::label(s, "menuNoticeLabel", &ui, {0.f, -320.f}, "", 30, kYellow), Anchor::Bottom);
    s.findAny("menuNoticeLabel")->get<Label>()->shadow = true;
    setAlpha(*s.findAny("menuNoticeLabel"), 0.f);
    s.findAny("menuNoticeLabel")->get<Label>()->depth = kGoldDepth;
}

void settingsPanel(Scene& s, Object& ui) {
    // Starts shown so the start-up can set the toggles; the start-up then switches it off.
    Object& p = modal(s, "SettingsPanel", ui, {620.f, 620.f}, "SETTINGS", true);
    struct Row {
        const char* button;
        const char* sprite;
        const char* caption;
        MainOp op;
        const char* operation;
    };
    // The order of this table is the order on screen. Each sprite name is also listed in
    // frontEndContract, so a rename has to be made in both places.
    const Row rows[5] = {
        {"musicToggleButton", "musicToggleSprite", "MUSIC", &MainScript::musicToggleFunction, "musicToggleFunction"},
        {"effectsToggleButton", "effectsToggleSprite", "SOUND EFFECTS", &MainScript::effectToggleFunction,
         "effectToggleFunction"},
        {"replaysToggleButton", "replaysToggleSprite", "GOAL REPLAYS", &MainScript::replaysToggleFunction,
         "replaysToggleFunction"},
        {"twoButtonsToggleButton", "twoButtonsToggleSprite", "TWO KICK BUTTONS", &MainScript::twoButtonsToggleFunction,
         "twoButtonsToggleFunction"},
        {"endlessToggleButton", "endlessToggleSprite", "ENDLESS MATCH", &MainScript::endlessToggleFunction,
         "endlessToggleFunction"},
    };
    // Rows land at 170, 78, -14, -106 and -198. The last caption's 44 high area ends at -220, just
    // above the close button's top edge at -223, so another row needs a taller box and a lower
    // button.
    float y = 170.f;
    for (const Row& r : rows) {
        Object& l = kit::label(s, std::string(r.button) + "Label", &p, {-80.f, y}, r.caption, 32);
        // Left alignment in an area of one fixed width lines the captions up on the same left
        // edge, whatever their length.
        l.get<Label>()->align = Align::Left;
        l.get<Label>()->size = {320.f, 44.f};
        // The button draws only the toggle's background. The sprite added to it shows the state,
        // so that picture can change without touching the button.
        Object& b = kit::clickButton(s, r.button, &p, {190.f, y}, {84.f, 84.f}, kit::call(s, "MainObj", r.op),
                                     r.operation, "", "toggleBack");
        kit::sprite(s, r.sprite, &b, {0.f, 0.f}, "toggleOn", {84.f, 84.f});
        y -= 92.f;
    }
    mainButton(s, "settingsCloseButton", p, {0.f, -255.f}, &MainScript::settingsMenuOut, "settingsMenuOut", "CLOSE",
               {240.f, 64.f});
}

// Two separate dialogs, both starting switched off: one for quitting the game, one for leaving a
// match. Each has a single button that backs out, and each closes through its own MainScript
// method.
void quitPanels(Scene& s, Object& ui) {
    Object& quit = modal(s, "quitPanel", ui, {620.f, 360.f}, "QUIT THE GAME?");
    kit::label(s, "quitHintLabel", &quit, {0.f, 60.f}, "PRESS BACK AGAIN TO QUIT", 28, kSoft);
    // Starts empty; the contract lists this name so that the countdown has a label to write to.
    kit::label(s, "quittimercounter", &quit, {0.f, -10.f}, "", 64, kYellow);
    mainButton(s, "quitCancelButton", quit, {0.f, -110.f}, &MainScript::quitBackFunction, "quitBackFunction", "CANCEL",
               {240.f, 64.f});

    Object& leave = modal(s, "areyousureexit", ui, {620.f, 320.f}, "LEAVE THE MATCH?");
    kit::label(s, "areyousureexitText", &leave, {0.f, 20.f}, "AN UNFINISHED ONLINE MATCH COUNTS AS LOST", 24, kSoft);
    mainButton(s, "areyousureexitNoButton", leave, {0.f, -90.f}, &MainScript::areyousureexitButtonOut,
               "areyousureexitButtonOut", "STAY", {240.f, 64.f});
}

// Builds three dialogs of the same shape from one table. They differ in texts, in the method that
// closes them and in the name of their coin.
void goldPanels(Scene& s, Object& ui) {
    struct Spec {
        const char* name;
        const char* title;
        const char* text;
        MainOp close;
        const char* closeOp;
        const char* coin;
        bool video;
    };
    // Coin names must differ, because wireFrontEnd finds each coin by name and stores it in a
    // separate MainMenuScript field. The panel names are looked up for MainScript in the same way.
    const Spec panels[3] = {
        {"clickGoldPanel", "GET MORE GOLD", "WATCH A SHORT VIDEO FOR 120 GOLD", &MainScript::inGoldPanelClose,
         "inGoldPanelClose", "clickGoldCoin", true},
        {"insuffGoldinFormPanel", "NOT ENOUGH GOLD", "THIS KIT COSTS MORE GOLD THAN YOU HAVE",
         &MainScript::insuffGold_formClose, "insuffGold_formClose", "insuffFormCoin", true},
        {"insuffPanel", "NOT ENOUGH GOLD", "THE TOURNAMENT'S ENTRY FEE IS MORE THAN YOU HAVE",
         &MainScript::insuffGoldClose, "insuffGoldClose", "insuffCoin", true},
    };
    for (const Spec& g : panels) {
        Object& p = modal(s, g.name, ui, {780.f, 400.f}, g.title);
        kit::sprite(s, g.coin, &p, {0.f, 55.f}, "gold1", {80.f, 80.f});
        kit::label(s, std::string(g.name) + "Text", &p, {0.f, -15.f}, g.text, 26, kSoft);
        // The two buttons sit at x = -140 and 140. At 250 wide they leave 30 between them; a panel
        // without a video would get its close button in the centre instead.
        if (g.video)
            menuButton(s, std::string(g.name) + "VideoButton", p, {-140.f, -120.f},
                       &MainMenuScript::videosNotAvailableYet, "videosNotAvailableYet", "WATCH VIDEO", {250.f, 64.f});
        mainButton(s, std::string(g.name) + "CloseButton", p, {g.video ? 140.f : 0.f, -120.f}, g.close, g.closeOp,
                   "CLOSE", {250.f, 64.f});
    }
}

// Nests two panels: the outer one holds the shade and the prize texts, the inner DailyRewardCanvas
// holds the calendar. Fading or switching the inner one leaves the shade and those texts in place.
// Both start switched off, so both must be switched on before the calendar shows.
void dailyPanel(Scene& s, Object& ui) {
    Object& p = kit::panel(s, "dailyRewPanel", &ui, 0.f, false);
    p.get<Panel>()->depth = kModalDepth;
    shade(s, "dailyRewPanelShade", p);
    // Told while the calendar is faded out during a claim.
    kit::label(s, "dailyrewLabelAmounthtext1S", &p, {2.f, 218.f}, "", 40, {0.f, 0.f, 0.f, 0.6f});
    kit::label(s, "dailyrewLabelAmounthtext1", &p, {0.f, 220.f}, "", 40);
    kit::label(s, "dailyrewLabelAmounthtext2", &p, {0.f, 170.f}, "", 26, kSoft);
    Object& canvas = kit::panel(s, "DailyRewardCanvas", &p, 0.f, false);
    kit::sprite(s, "dailyRewardBox", &canvas, {0.f, -40.f}, "panel", {620.f, 420.f});
    kit::label(s, "dailyRewardTitle", &canvas, {0.f, 120.f}, "DAILY GIFT", 44, kYellow);
    kit::sprite(s, "dailyRewardCoin", &canvas, {-170.f, 30.f}, "gold1", {90.f, 90.f});
    // The amount and the line below it are created empty and are listed in the contract, so their
    // text has to be filled in by name at run time.
    kit::label(s, "dailyRewardAmountLabel", &canvas, {40.f, 30.f}, "", 44);
    kit::label(s, "dailyRewardWhenLabel", &canvas, {0.f, -50.f}, "", 26, kSoft);
    mainButton(s, "dailyClaimButton", canvas, {-140.f, -160.f}, &MainScript::dailyClaim, "dailyClaim", "CLAIM",
               {240.f, 70.f});
    // Claiming goes to MainScript but closing goes to MainMenuScript, which is why wireFrontEnd
    // gives both scripts the same canvas.
    menuButton(s, "dailyCloseButton", canvas, {140.f, -160.f}, &MainMenuScript::closeDailyFull, "closeDailyFull",
               "CLOSE", {240.f, 70.f});
}

// The balance in the top right corner, and the coins of every prize flying into it.
void goldHud(Scene& s, Object& ui) {
    Object& hud = kit::panel(s, "GoldHud", &ui, 1.f, true);
    hud.get<Panel>()->depth = kGoldDepth;
    // Coin, label and flight panel are all children of the bar, so they follow it when the top
    // right anchor moves it in a wider window.
    Object& bar = anchored(kit::panel(s, "goldBar", &hud, 1.f, true, {210.f, 64.f}, {470.f, 300.f}), Anchor::TopRight);
    kit::sprite(s, "goldBarBack", &bar, {0.f, 0.f}, "panel", {210.f, 64.f});
    kit::sprite(s, "goldBarCoin", &bar, {-70.f, 0.f}, "gold1", {48.f, 48.f});
    Object& l = kit::label(s, "goldBarLabel", &bar, {20.f, 0.f}, "0", 34, kYellow);
    l.get<Label>()->size = {140.f, 48.f};
    // Coins start near the middle of the screen and land on the bar's coin.
    Object& flight = kit::panel(s, "coinFlight", &bar, 1.f, true, {10.f, 10.f}, {-75.f, 7.f});
    // Positions add up through the parents: 470 - 75 - 370 = 25 and 300 + 7 - 310 = -3, close to
    // the centre at the design size. Moving a coin to its parent's origin brings it to (395, 307),
    // beside the bar's coin at (400, 300). Scale zero keeps the coins unseen until something
    // scales them up. Each name matches a MainScript field filled in wireFrontEnd.
    for (const char* c : {"endGameWinSprite1", "endGameWinSprite2", "endGameWinSprite3", "endGameMultiWinSprite1",
                          "endGameMultiWinSprite2", "endGameMultiWinSprite3", "dailygoldSpriteWin",
                          "dailygoldSpriteWin2", "dailygoldSpriteWin3", "rewAfterAfter1", "rewAfterAfter2",
                          "rewAfterAfter3", "tournamentgoldSpriteWin"})
        kit::sprite(s, c, &flight, {-370.f, -310.f}, "gold1", {70.f, 70.f}).setLocalScale(glm::vec3(0.f));
}

// Kick-off hints beside the kick buttons: 0 and 1 point at red's, 2 and 3 at blue's.
void arrowHints(Scene& s, Object& ui) {
    Object& hints = kit::panel(s, "ArrowHints", &ui, 1.f, true);
    struct A {
        const char* name;
        glm::vec2 at;
        const char* frame;
        Anchor anchor;
    };
    // Blue's places mirror red's, with x negated, the opposite corner as anchor and the arrow
    // turned round. Anchoring to the corners keeps the hints at the screen edges when the window
    // widens.
    const A arrows[4] = {{"arrowIcon0", {370.f, -230.f}, "arrowRight", Anchor::BottomRight},
                         {"arrowIcon1", {160.f, -230.f}, "arrowRight", Anchor::BottomRight},
                         {"arrowIcon2", {-370.f, -230.f}, "arrowLeft", Anchor::BottomLeft},
                         {"arrowIcon3", {-160.f, -230.f}, "arrowLeft", Anchor::BottomLeft}};
    for (const A& a : arrows) {
        Object& o = anchored(kit::sprite(s, a.name, &hints, a.at, a.frame, {80.f, 80.f}), a.anchor);
        o.get<Sprite>()->tint = kYellow;
        // Each arrow starts off while the panel around them stays on, so a hint can be shown by
        // switching its arrow alone.
        o.setActive(false);
    }
}

}  // namespace

// Needs an object named UI Root to exist already, since its address is used at once. The menu is
// built first because later panels have buttons that target the script on it. Run this before
// wireFrontEnd, which looks up by name what is created here.
void buildFrontEndUi(Scene& s) {
    Object& ui = *s.findAny("UI Root");
    mainMenu(s, ui);
    settingsPanel(s, ui);
    quitPanels(s, ui);
    goldPanels(s, ui);
    dailyPanel(s, ui);
    goldHud(s, ui);
    arrowHints(s, ui);
    // Created empty and switched off; the contract requires an object of this name.
    kit::panel(s, "OnlinePanel", &ui, 0.f, false);
}

// Connects the scripts to the objects made by buildFrontEndUi, using names alone, so a name
// changed in a builder must change here too. The three scripts are checked one by one: if one is
// absent, its part is skipped and the others are still wired.
void wireFrontEnd(Scene& s) {
    Object* mainObj = s.findAny("MainObj");
    MainScript* m = mainObj ? mainObj->get<MainScript>() : nullptr;
    Customization* c = mainObj ? mainObj->get<Customization>() : nullptr;
    Object* menuObj = s.findAny("MainMenuButtonsPanel");
    MainMenuScript* mm = menuObj ? menuObj->get<MainMenuScript>() : nullptr;
    if (m) {
        m->quitPanelObj = s.findAny("quitPanel");
        m->areyousureexitPanelObj = s.findAny("areyousureexit");
        m->clickGoldPanel = s.findAny("clickGoldPanel");
        m->insuffPanel = s.findAny("insuffPanel");
        m->insuffGoldinFormPanel = s.findAny("insuffGoldinFormPanel");
        m->dailyRewPanel = s.findAny("dailyRewPanel");
        m->dailyRewPanelCanvas = s.findAny("DailyRewardCanvas");
        m->endGameWinSprite1 = s.findAny("endGameWinSprite1");
        m->endGameWinSprite2 = s.findAny("endGameWinSprite2");
        m->endGameWinSprite3 = s.findAny("endGameWinSprite3");
        m->endGameMultiWinSprite1 = s.findAny("endGameMultiWinSprite1");
        m->endGameMultiWinSprite2 = s.findAny("endGameMultiWinSprite2");
        m->endGameMultiWinSprite3 = s.findAny("endGameMultiWinSprite3");
        m->dailygoldSpriteWin = s.findAny("dailygoldSpriteWin");
        m->dailygoldSpriteWin2 = s.findAny("dailygoldSpriteWin2");
        m->dailygoldSpriteWin3 = s.findAny("dailygoldSpriteWin3");
        m->rewAfterAfter1 = s.findAny("rewAfterAfter1");
        m->rewAfterAfter2 = s.findAny("rewAfterAfter2");
        m->rewAfterAfter3 = s.findAny("rewAfterAfter3");
        m->tournamentgoldSpriteWin = s.findAny("tournamentgoldSpriteWin");
        // The position in this list is the arrow's number, so the order has to match arrowIcon0 to
        // arrowIcon3.
        m->arrowIcons = {s.findAny("arrowIcon0"), s.findAny("arrowIcon1"), s.findAny("arrowIcon2"),
                         s.findAny("arrowIcon3")};
        m->cup1 = s.findAny("cup1");
        m->cup2 = s.findAny("cup2");
        m->cup3 = s.findAny("cup3");
    }
    if (mm) {
        // These seven are the coins drawn on the gold bar, the daily gift, the three gold panels,
        // the first cup card and the free gold button. They are the still pictures, not the flying
        // coins given to MainScript.
        mm->goldSpriteObj = s.findAny("goldBarCoin");
        mm->goldSpriteObj2 = s.findAny("dailyRewardCoin");
        mm->goldSpriteObj3 = s.findAny("clickGoldCoin");
        mm->goldSpriteObj4 = s.findAny("insuffFormCoin");
        mm->goldSpriteObj5 = s.findAny("insuffCoin");
        mm->goldSpriteObj6 = s.findAny("tournamentFeeCoin");
        mm->goldSpriteObj7 = s.findAny("freeGoldCoin");
        mm->tournamentPanel = s.findAny("tournamentPanel");
        mm->Canvas = s.findAny("DailyRewardCanvas");
        mm->dailyrewLabelAmounthtext1 = s.findAny("dailyrewLabelAmounthtext1");
        mm->dailyrewLabelAmounthtext2 = s.findAny("dailyrewLabelAmounthtext2");
        // Copies the pointers as they stand at this moment, so Customization must have its fields
        // set before this function runs. A later change there does not reach MainMenuScript.
        if (c) {
            mm->blueCustPanel = c->blueCustPanel;
            mm->_1playerStartButton = c->_1playerStartButton;
            mm->_2playersStartButton = c->_2playersStartButton;
        }
    }
    // Adds the bar's label to the labels Customization already holds instead of replacing them.
    // The search by address keeps a second call from listing it twice.
    if (c) {
        Object* bar = s.findAny("goldBarLabel");
        bool listed = false;
        for (Object* l : c->goldBarLabels) listed |= l == bar;
        if (bar && !listed) c->goldBarLabels.push_back(bar);
    }
}

// Appends what this part of the front end must provide: a Customization component on MainObj and a
// set of named objects. Entries already in the list stay.
void frontEndContract(std::vector<ContractItem>& c) {
    c.push_back(ContractItem::component<Customization>("MainObj", "Customization"));
    // Some names here, such as the toggle sprites, quittimercounter and menuNoticeLabel, are not
    // wired to any field above, so this list is their only other mention. When renaming an object
    // in a builder, look here as well as in wireFrontEnd.
    for (const char* n :
         {"MainMenuButtonsPanel", "chooseTournamentPanel", "tournamentPanel", "cup1", "cup2", "cup3", "SettingsPanel",
          "musicToggleSprite", "effectsToggleSprite", "replaysToggleSprite", "twoButtonsToggleSprite",
          "endlessToggleSprite", "quitPanel", "quittimercounter", "areyousureexit", "clickGoldPanel", "insuffPanel",
          "insuffGoldinFormPanel", "dailyRewPanel", "DailyRewardCanvas", "dailyRewardAmountLabel",
          "dailyRewardWhenLabel", "dailyClaimButton", "dailyrewLabelAmounthtext1", "dailyrewLabelAmounthtext2",
          "GoldHud", "goldBarLabel", "menuNoticeLabel", "clipcastOpenButtonMainMenu", "OnlinePanel", "arrowIcon0",
          "arrowIcon1", "arrowIcon2", "arrowIcon3"})
        c.push_back(ContractItem::object(n));
}

}  // namespace bp
