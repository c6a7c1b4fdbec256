// The tournament: the cup levels, the country chooser, the bracket and the tournament panels.
//
// The bracket is laid out in its own small units (the flags' routines move them by those units:
// 36 up to a semi-final, 60 to the final, 100 to the title) inside a node scaled up to the screen.
// Rows 0 and 1 play one semi-final, rows 2 and 3 the other; the winners meet in the middle.
#include "frontend/tournament_levels.h"
#include "match/main_script.h"
#include "scenes/game_scene.h"
#include "scenes/scene_contract.h"
#include "scenes/scene_kit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace bp {

namespace {

using MainOp = void (MainScript::*)();

constexpr int kModalDepth = 10;  // over the menus, the line-up and the match
const glm::vec4 kDim{0.f, 0.f, 0.f, 0.6f};
const glm::vec4 kYellow{1.f, 0.85f, 0.2f, 1.f};
const glm::vec4 kSoft{0.85f, 0.9f, 1.f, 1.f};
const glm::vec4 kLine{1.f, 1.f, 1.f, 0.45f};

// Football nations whose drawn flags tell apart at a glance; also the chooser's button names.
const char* const kCountries[16] = {"TUR", "GER", "FRA", "ITA", "ESP", "ENG", "POR", "NED",
                                    "BEL", "BRA", "ARG", "URU", "USA", "COL", "SWE", "SUI"};

// Bracket units: the rows' slots, the scale to the screen and where the bracket stands.
constexpr float kSlotX[4] = {-127.25f, -69.75f, 70.25f, 127.75f};
// Multiplies x and y of everything under the bracket node. A flag of 40 by 27 units comes out 104
// by 70.2 on the screen, and row 0's slot at -127.25 lands at x -330.85 from the panel's centre.
constexpr float kBracketScale = 2.6f;
constexpr glm::vec2 kBracketAt{0.f, -200.f};
constexpr glm::vec2 kFlag{40.f, 27.f};

// A button whose click runs a MainScript method on MainObj, looked up at click time through
// kit::call. The method pointer decides what runs and the operation string only names it, so the
// two must be changed together.
Object& mainButton(Scene& s, const std::string& name, Object& parent, glm::vec2 pos, MainOp op,
                   const std::string& operation, const std::string& caption, glm::vec2 size = {260.f, 64.f}) {
    return kit::clickButton(s, name, &parent, pos, size, kit::call(s, "MainObj", op), operation, caption);
}

// A modal panel: a full-screen shade that takes every tap the panel does not (so the screen
// underneath takes none), a framed box and a title.
Object& modal(Scene& s, const std::string& name, Object& parent, glm::vec2 box, const std::string& title) {
    // The panel starts inactive with alpha 0; the dimming comes from the shade child, so showing
    // or hiding this one object takes shade, box and title with it. Callers add their own content
    // to the returned panel.
    Object& p = kit::panel(s, name, &parent, 0.f, false);
    p.get<Panel>()->depth = kModalDepth;
    // Both handlers are empty: this button exists only to receive the tap, and it covers the whole
    // virtual screen rather than just the box.
    Object& shade = kit::button(s, name + "Shade", &p, {0.f, 0.f}, {kUiWidth, kUiHeight}, {}, {});
    shade.get<Button>()->frame = "white";
    shade.get<Button>()->tint = kDim;
    kit::sprite(s, name + "Box", &p, {0.f, 0.f}, "panel", box);
    // The title stands 50 below the box's top edge whatever its height: a box 340 high puts it at
    // y 120, one 660 high at y 280.
    kit::label(s, name + "Title", &p, {0.f, box.y * 0.5f - 50.f}, title, 40, kYellow);
    return p;
}

// A notice with one or two answers.
void notice(Scene& s, Object& ui, const std::string& name, const std::string& title, const std::string& text,
            MainOp ok, const std::string& okOp, const std::string& okCaption, MainOp other = nullptr,
            const std::string& otherOp = {}, const std::string& otherCaption = {}) {
    Object& p = modal(s, name, ui, {760.f, 340.f}, title);
    kit::label(s, name + "Text", &p, {0.f, 10.f}, text, 26, kSoft);
    // A null second method means a single answer, centred. With two, the 260-wide buttons sit at
    // -150 and 150, covering -280..-20 and 20..280, which leaves 40 between them inside the
    // 760-wide box.
    if (other) {
        mainButton(s, name + "OkButton", p, {-150.f, -100.f}, ok, okOp, okCaption);
        mainButton(s, name + "OtherButton", p, {150.f, -100.f}, other, otherOp, otherCaption);
    } else {
        mainButton(s, name + "OkButton", p, {0.f, -100.f}, ok, okOp, okCaption);
    }
}

// A claim control: CLAIM, a coin and the amount on its label.
Object& claimButton(Scene& s, const std::string& name, Object& parent, glm::vec2 pos, MainOp op,
                    const std::string& operation, const std::string& amountLabel) {
    // The caption is left empty because the label, coin and amount added below take its place,
    // offset from the button's centre so that they share its width.
    Object& b = mainButton(s, name, parent, pos, op, operation, "");
    kit::label(s, name + "Caption", &b, {-52.f, 0.f}, "CLAIM", 28);
    kit::sprite(s, name + "Coin", &b, {30.f, 0.f}, "gold1", {34.f, 34.f});
    // Created under the caller's own name instead of one derived from the button's, since
    // wireTournament finds each amount by that exact name. The text starts empty.
    Object& amount = kit::label(s, amountLabel, &b, {82.f, 0.f}, "", 28);
    amount.get<Label>()->size = {90.f, 40.f};
    // Hidden at first: the claims share their places with other buttons of the fixture panel, so
    // one may appear only when its result calls for it.
    b.setActive(false);
    return b;
}

// Builds the sixteen country buttons as a four by four grid in the order of kCountries, each with
// its flag and code, and a BACK button below.
void chooser(Scene& s, Object& ui) {
    Object& p = modal(s, "countrypickPanel", ui, {920.f, 640.f}, "CHOOSE YOUR COUNTRY");
    for (int i = 0; i < 16; ++i) {
        // The remainder gives the column and the integer division the row. Index 6 (POR) is column
        // 2, row 1, so it stands at x 100, y 55. The steps of 200 and 115 leave gaps of 20 and 11
        // between buttons of 180 by 104.
        const glm::vec2 at{-300.f + 200.f * float(i % 4), 170.f - 115.f * float(i / 4)};
        // The object is named by the bare country code, which is what pickCountry's argument
        // carries and what tournamentContract lists. The click passed here is empty because
        // onRelease is assigned just below.
        Object& b = kit::clickButton(s, kCountries[i], &p, at, {180.f, 104.f}, {}, "pickCountry", "", "panel");
        // The button is its own argument: its name is the country picked.
        b.get<Button>()->onRelease = [&s, self = ObjectRef(&b)] {
            // MainScript is looked up at release time, as kit::call does, so no pointer to it is
            // kept in the button. kit::call itself does not fit here because it takes only methods
            // without arguments.
            if (Object* o = s.findAny("MainObj"))
                if (auto* m = o->get<MainScript>()) m->pickCountry(self.get());
        };
        // The flag and code children get suffixes so that a search for the bare code can only mean
        // the button.
        kit::sprite(s, std::string(kCountries[i]) + "Flag", &b, {0.f, 12.f}, kCountries[i], {96.f, 64.f});
        kit::label(s, std::string(kCountries[i]) + "Code", &b, {0.f, -36.f}, kCountries[i], 22, kSoft);
    }
    // The last row of countries is centred at y -175 and ends at -227; this button's top edge is
    // at -238, so the two do not overlap.
    mainButton(s, "countrypickCloseButton", p, {0.f, -268.f}, &MainScript::chooseCountryClose, "chooseCountryClose",
               "BACK", {240.f, 60.f});
}

// Draws a bracket line as a stretched white sprite centred between its ends. It suits only
// horizontal or vertical lines: a slanted pair of points would give a filled rectangle.
void line(Scene& s, Object& bracket, const std::string& name, glm::vec2 from, glm::vec2 to) {
    const glm::vec2 mid = (from + to) * 0.5f;
    // The 1.2 floor is the line's thickness, since a straight line has no extent in the other
    // direction. From x -127.25 to -69.75 at one height the sprite is 57.5 by 1.2 units, about 3
    // thick on the screen after scaling.
    const glm::vec2 size{std::max(std::abs(to.x - from.x), 1.2f), std::max(std::abs(to.y - from.y), 1.2f)};
    kit::sprite(s, name, &bracket, mid, "white", size).get<Sprite>()->tint = kLine;
}

// Builds the tournament panel: the prize captions at the top, the bracket below them, and along
// the bottom the buttons for each possible result. Amounts are left blank and the result buttons
// inactive; wireTournament then hands them to MainScript.
void fixture(Scene& s, Object& ui) {
    Object& p = modal(s, "fixturPanel", ui, {1120.f, 660.f}, "TOURNAMENT");
    mainButton(s, "fiksturbackButton", p, {-440.f, 280.f}, &MainScript::fixturBack, "fixturBack", "BACK",
               {180.f, 56.f});

    // The level's cup and what its final pays.
    kit::sprite(s, "fixCupSprite", &p, {0.f, 170.f}, "cup", {120.f, 120.f});
    kit::label(s, "champCaption", &p, {-300.f, 200.f}, "CHAMPION", 24, kSoft);
    // The tag is part of the scene's contract, so at least one object must keep carrying it.
    kit::sprite(s, "champCoin", &p, {-345.f, 160.f}, "gold1", {38.f, 38.f}).setTag("goldSprite");
    Object& champ = kit::label(s, "champLabel", &p, {-280.f, 160.f}, "", 34, kYellow);
    champ.get<Label>()->size = {110.f, 44.f};
    kit::label(s, "runnerupCaption", &p, {300.f, 200.f}, "RUNNER-UP", 24, kSoft);
    kit::sprite(s, "runnerupCoin", &p, {255.f, 160.f}, "gold8", {38.f, 38.f});
    Object& runner = kit::label(s, "runnerupLabel", &p, {320.f, 160.f}, "", 34, kYellow);
    runner.get<Label>()->size = {110.f, 44.f};

    // Children of this node are placed in bracket units. Anything parented to the panel instead
    // must apply kBracketAt and kBracketScale by hand, as the YOU label does.
    Object& bracket = kit::node(s, "fixturBracket", &p, glm::vec3(kBracketAt, 0.f));
    bracket.setLocalScale(glm::vec3(kBracketScale, kBracketScale, 1.f));
    using namespace tournament;
    // The uprights to the final stand where a flag from an outer slot ends up after its sideways
    // move: row 0 goes right, row 3 goes left. Taking the offsets from the tournament constants
    // keeps the lines under the flags' paths.
    const float semiLeft = kSlotX[0] + kToRightX, semiRight = kSlotX[3] + kToLeftX;
    // Starts at y 1, the height at which the flags rest in their slots.
    for (int i = 0; i < 4; ++i) line(s, bracket, "bracketUp" + std::to_string(i), {kSlotX[i], 1.f}, {kSlotX[i], kSemiY});
    line(s, bracket, "bracketSemi1", {kSlotX[0], kSemiY}, {kSlotX[1], kSemiY});
    line(s, bracket, "bracketSemi2", {kSlotX[2], kSemiY}, {kSlotX[3], kSemiY});
    line(s, bracket, "bracketToFinal1", {semiLeft, kSemiY}, {semiLeft, kFinalY});
    line(s, bracket, "bracketToFinal2", {semiRight, kSemiY}, {semiRight, kFinalY});
    line(s, bracket, "bracketFinal", {semiLeft, kFinalY}, {semiRight, kFinalY});
    // The title line's x is worked out from row 0 alone, its slot plus its own winning offset, so
    // the other rows' offsets have to lead to the same x.
    const float middle = kSlotX[0] + kWinX[0];
    line(s, bracket, "bracketTitle", {middle, kFinalY}, {middle, kChampionY});
    for (int i = 0; i < 4; ++i) {
        // Each flag hangs from a node at its own slot, so its local position starts at (0, 1) in
        // every row and its moves are measured from the slot, not from the bracket's centre.
        Object& slot = kit::node(s, "cflagSlot" + std::to_string(i), &bracket, glm::vec3(kSlotX[i], 0.f, 0.f));
        kit::sprite(s, "cflag_row" + std::to_string(i), &slot, {0.f, 1.f}, "", kFlag);
    }
    // Parented to the panel so that the text is not enlarged 2.6 times. The position is therefore
    // converted by hand: x is -127.25 * 2.6 = -330.85 and y is -200 - 58 = -258, under row 0's
    // flag.
    kit::label(s, "fixturYouLabel", &p, {kBracketAt.x + kSlotX[0] * kBracketScale, kBracketAt.y - 58.f}, "YOU", 22,
               kYellow);

    // What a result leaves on the screen: the next match, the claims, the way back.
    const float y = -285.f;
    // Both play buttons and getRewardButton occupy the same place at x 0, so at most one of the
    // three should be active at a time. All start inactive.
    Object& m1 = mainButton(s, "fiksturStartbuttonMatch1", p, {0.f, y}, &MainScript::fiksturstartmatch1,
                            "fiksturstartmatch1", "PLAY SEMI-FINAL", {300.f, 64.f});
    m1.setActive(false);
    Object& m2 = mainButton(s, "fiksturStartbuttonMatch2", p, {0.f, y}, &MainScript::fiksturstartmatch2,
                            "fiksturstartmatch2", "PLAY FINAL", {300.f, 64.f});
    m2.setActive(false);
    claimButton(s, "getRewardButton", p, {0.f, y}, &MainScript::getRewardClaimTournament, "getRewardClaimTournament",
                "getRewardText");
    Object& menu = mainButton(s, "backMenuButtonAfterWin", p, {-320.f, y}, &MainScript::backMenuafterWinGameButtonFunc,
                              "backMenuafterWinGameButtonFunc", "MENU");
    menu.setActive(false);
    // Shares x 320 with the three claims that follow, so again only one of the four can be shown
    // at once.
    Object& next = mainButton(s, "startSecondMatchAfterFirstWininTournament", p, {320.f, y},
                              &MainScript::startSecondMatchAfterFirstWin, "startSecondMatchAfterFirstWin",
                              "NEXT MATCH");
    next.setActive(false);
    claimButton(s, "getRewardAfterFirstLoseinTournament", p, {320.f, y}, &MainScript::getRewardAfterFirstLose,
                "getRewardAfterFirstLose", "afterrewCount1");
    claimButton(s, "getRewardAfterSecondWininTournament", p, {320.f, y}, &MainScript::getRewardAfterSecondWin,
                "getRewardAfterSecondWin", "afterrewCount2");
    claimButton(s, "getRewardAfterSecondLoseinTournament", p, {320.f, y}, &MainScript::getRewardAfterSecondLose,
                "getRewardAfterSecondLose", "afterrewCount3");

    // The endings' amounts as the fixture recorded them; only the claim's own label is shown.
    Object& records = kit::panel(s, "fixturRewardRecords", &p, 0.f, true, {10.f, 10.f});
    for (const char* n : {"getRewardText_afterEndTournament", "getRewardText_afterEndTournamentSecLoss",
                          "getRewardText_afterEndTournamentFirstLoss"})
        kit::label(s, n, &records, {0.f, 0.f}, "", 20);
}

// The in-progress markers: one on each cup, one on the main menu's tournament button.
void markers(Scene& s) {
    // Marker numbers start at 0 and cup numbers at 1, so inProgressTournament0 belongs to cup1. A
    // cup that is not in the scene is skipped and gets no marker.
    for (int i = 0; i < 3; ++i) {
        Object* cup = s.findAny("cup" + std::to_string(i + 1));
        if (!cup) continue;
        Object& m = kit::label(s, "inProgressTournament" + std::to_string(i), cup, {0.f, 112.f}, "IN PROGRESS", 22,
                               kYellow);
        m.get<Label>()->shadow = true;
        m.setActive(false);
    }
    if (Object* button = s.findAny("tournamentButton")) {
        // The fourth marker is a star sprite rather than a label but keeps the same name prefix,
        // so that wireTournament can collect all four in one loop.
        Object& m = kit::sprite(s, "inProgressTournament3", button, {128.f, 22.f}, "star", {34.f, 34.f});
        m.get<Sprite>()->tint = kYellow;
        m.setActive(false);
    }
}

}  // namespace

// Needs UI Root to exist already, as it is dereferenced at once, and also the cups and the
// tournament button, or their markers are not made. Run it before wireTournament, which looks up
// what is built here.
void buildTournamentUi(Scene& s) {
    Object& ui = *s.findAny("UI Root");
    chooser(s, ui);
    fixture(s, ui);
    notice(s, ui, "needAmateurPanel", "AMATEUR CUP FIRST", "WIN THE AMATEUR CUP TO OPEN THE SENIOR CUP",
           &MainScript::amateurNeedClose, "amateurNeedClose", "OK");
    notice(s, ui, "needSeniorPanel", "SENIOR CUP FIRST", "WIN THE SENIOR CUP TO OPEN THE LEGEND CUP",
           &MainScript::seniorNeedClose, "seniorNeedClose", "OK");
    notice(s, ui, "youcantrestartPanel", "NO REMATCH", "A TOURNAMENT MATCH CANNOT BE PLAYED AGAIN",
           &MainScript::youCantRestartClose, "youCantRestartClose", "OK");
    // The one notice with two answers: the first method stays in the match, the second leaves it.
    notice(s, ui, "tournamentSurePanel", "LEAVE THE MATCH?", "A TOURNAMENT MATCH LEFT UNFINISHED COUNTS AS LOST",
           &MainScript::tournamentSureQuitClose, "tournamentSureQuitClose", "STAY",
           &MainScript::tournamentSureQuitCloseLEAVEGAME, "tournamentSureQuitCloseLEAVEGAME", "LEAVE");
    markers(s);
}

// Fills MainScript's fields with the objects found by name. It does nothing when MainObj or its
// MainScript is absent, so both must be in place first. The names must match those used by the
// builders above exactly.
void wireTournament(Scene& s) {
    Object* mainObj = s.findAny("MainObj");
    MainScript* m = mainObj ? mainObj->get<MainScript>() : nullptr;
    if (!m) return;
    // Replaces the whole list, in the order of the chooser's buttons. The two other lists are
    // cleared before filling, so wiring again does not leave doubled entries.
    m->countriesIOC.assign(std::begin(kCountries), std::end(kCountries));
    m->cflag_rows.clear();
    // The index in cflag_rows is the bracket row, so the order of this loop matters.
    for (int i = 0; i < 4; ++i) m->cflag_rows.push_back(s.findAny("cflag_row" + std::to_string(i)));
    m->countrypickPanel = s.findAny("countrypickPanel");
    m->fixturPanel = s.findAny("fixturPanel");
    m->fiksturStartbuttonMatch1 = s.findAny("fiksturStartbuttonMatch1");
    m->fiksturStartbuttonMatch2 = s.findAny("fiksturStartbuttonMatch2");
    m->getRewardButton = s.findAny("getRewardButton");
    m->fiksturbackButton = s.findAny("fiksturbackButton");
    m->champLabel = s.findAny("champLabel");
    m->runnerupLabel = s.findAny("runnerupLabel");
    m->fixCupSprite = s.findAny("fixCupSprite");
    m->getRewardText = s.findAny("getRewardText");
    m->getRewardText_afterEndTournament = s.findAny("getRewardText_afterEndTournament");
    m->getRewardText_afterEndTournamentSecLoss = s.findAny("getRewardText_afterEndTournamentSecLoss");
    m->getRewardText_afterEndTournamentFirstLoss = s.findAny("getRewardText_afterEndTournamentFirstLoss");
    // These are the amount labels on the claim buttons for the first loss, the second win and the
    // second loss, in that order.
    m->afterrewCount1 = s.findAny("afterrewCount1");
    m->afterrewCount2 = s.findAny("afterrewCount2");
    m->afterrewCount3 = s.findAny("afterrewCount3");
    m->startSecondMatchAfterFirstWininTournament = s.findAny("startSecondMatchAfterFirstWininTournament");
    m->backMenuButtonAfterWin = s.findAny("backMenuButtonAfterWin");
    m->getRewardAfterFirstLoseinTournament = s.findAny("getRewardAfterFirstLoseinTournament");
    m->getRewardAfterSecondWininTournament = s.findAny("getRewardAfterSecondWininTournament");
    m->getRewardAfterSecondLoseinTournament = s.findAny("getRewardAfterSecondLoseinTournament");
    m->inProgressTournament.clear();
    // Entries 0 to 2 are the cups' markers and 3 the menu button's. A place is pushed even for a
    // marker that was not found, so the later ones keep their index.
    for (int i = 0; i < 4; ++i)
        m->inProgressTournament.push_back(s.findAny("inProgressTournament" + std::to_string(i)));
    m->needAmateurPanel = s.findAny("needAmateurPanel");
    m->needSeniorPanel = s.findAny("needSeniorPanel");
    m->youcantrestartPanel = s.findAny("youcantrestartPanel");
    m->tournamentSurePanel = s.findAny("tournamentSurePanel");
}

// Appends the names this part of the scene depends on. Besides the objects built above it lists
// some that are only used here, such as the cups, tournamentButton and UI Root. Renaming a wired
// object means changing its builder, wireTournament and this list together.
void tournamentContract(std::vector<ContractItem>& c) {
    for (const char* n :
         {"countrypickPanel", "fixturPanel", "fiksturStartbuttonMatch1", "fiksturStartbuttonMatch2", "getRewardButton",
          "fiksturbackButton", "champLabel", "runnerupLabel", "fixCupSprite", "getRewardText",
          "getRewardText_afterEndTournament", "getRewardText_afterEndTournamentSecLoss",
          "getRewardText_afterEndTournamentFirstLoss", "afterrewCount1", "afterrewCount2", "afterrewCount3",
          "startSecondMatchAfterFirstWininTournament", "backMenuButtonAfterWin", "getRewardAfterFirstLoseinTournament",
          "getRewardAfterSecondWininTournament", "getRewardAfterSecondLoseinTournament", "inProgressTournament0",
          "inProgressTournament1", "inProgressTournament2", "inProgressTournament3", "needAmateurPanel",
          "needSeniorPanel", "youcantrestartPanel", "tournamentSurePanel", "cflag_row0", "cflag_row1", "cflag_row2",
          "cflag_row3", "cup1", "cup2", "cup3", "tournamentButton", "MainMenuButtonsPanel", "UI Root"})
        c.push_back(ContractItem::object(n));
    // The chooser's buttons are named by these codes, so the same array serves both and a changed
    // country needs no second edit.
    for (const char* code : kCountries) c.push_back(ContractItem::object(code));
    c.push_back(ContractItem::tag("goldSprite"));
}

}  // namespace bp
