// The online screens: the connecting, register and login screens, the online menu with the
// profile, season and small leaderboard, the rooms, the opponent search with its figures, the
// full leaderboard, the three error panels, the online end of match with its figures, the rematch
// and network-problem panels, and the world-cup league with its country chooser. Wired to the
// client on "Online Root", the match controller on "MainObj" and the league on "globalWorldCup".
#include "engine/core/engine.h"
#include "engine/gfx/texture_library.h"
#include "frontend/main_menu_script.h"
#include "match/main_script.h"
#include "online/api_class.h"
#include "online/figure_stage.h"
#include "online/global_world_cup.h"
#include "online/net_status_reporter.h"
#include "scenes/game_scene.h"
#include "scenes/scene_contract.h"
#include "scenes/scene_kit.h"

namespace bp {

// Declared outside the unnamed namespace on purpose: inside it, this would name a separate
// function local to this file, and the calls in figures() would find no definition at link time.
Object& buildKitFigure(Scene& s, const std::string& name, Object* parent, bool blue, const std::string& kit);

namespace {

using MainOp = void (MainScript::*)();
using ApiOp = void (ApiClass_::*)();
using CupOp = void (globalWorldCup::*)();

// These depths form one scale for the panels that hang directly under "UI Root". From back to
// front they run 4 end of match, 6 online area, 7 world cup, 11 rematch, 12 the error panels
// (kModalDepth + 1) and 14 network problem. A new panel has to take its place in this order, or it
// will cover a question that needs an answer.
constexpr int kOnlineDepth = 6;   // over the main menu, under the gold panels
constexpr int kCupDepth = 7;
constexpr int kEndDepth = 4;      // over the match, under the gold bar's coins
constexpr int kModalDepth = 11;   // the rematch and error panels over every online screen
constexpr int kProblemDepth = 14;
const glm::vec4 kYellow{1.f, 0.85f, 0.2f, 1.f};
const glm::vec4 kSoft{0.85f, 0.9f, 1.f, 1.f};
const glm::vec4 kShadow{0.f, 0.f, 0.f, 0.6f};
const glm::vec4 kDim{0.f, 0.f, 0.f, 0.6f};
const glm::vec4 kBackdrop{0.03f, 0.05f, 0.11f, 0.9f};
const glm::vec4 kGreen{0.3f, 0.9f, 0.35f, 1.f};
const glm::vec4 kBlueTint{0.16f, 0.32f, 0.72f, 0.92f};
const glm::vec4 kRedTint{0.62f, 0.14f, 0.16f, 0.92f};

// Binds the button to a MainScript method on "MainObj". The method comes in twice, as the pointer
// that is called and as its name in text, which is stored as the button's operation. Nothing
// checks that the two agree, so change both together. The same holds for apiButton and cupButton.
Object& mainButton(Scene& s, const std::string& name, Object& parent, glm::vec2 pos, MainOp op,
                   const std::string& operation, const std::string& caption, glm::vec2 size = {300.f, 70.f}) {
    return kit::clickButton(s, name, &parent, pos, size, kit::call(s, "MainObj", op), operation, caption);
}

// The twin of mainButton for methods of the client on "Online Root". Which of the two a button
// uses decides which script hears the tap, even where the buttons stand side by side on one panel.
Object& apiButton(Scene& s, const std::string& name, Object& parent, glm::vec2 pos, ApiOp op,
                  const std::string& operation, const std::string& caption, glm::vec2 size = {300.f, 70.f}) {
    return kit::clickButton(s, name, &parent, pos, size, kit::call(s, "Online Root", op), operation, caption);
}

Object& cupButton(Scene& s, const std::string& name, Object& parent, glm::vec2 pos, CupOp op,
                  const std::string& operation, const std::string& caption, glm::vec2 size = {220.f, 64.f}) {
    // The last two arguments give the frame and a caption size of 26, smaller than the captions of
    // 30 used elsewhere, to suit the narrower default width of 220.
    return kit::clickButton(s, name, &parent, pos, size, kit::call(s, "globalWorldCup", op), operation, caption,
                            "button", 26);
}

// A screen-wide button with no action, so what lies beneath takes no taps.
void shade(Scene& s, const std::string& name, Object& parent, glm::vec4 tint = kDim) {
    // Both the action and the operation stay empty. The button is there to fill the whole UI area,
    // and its look comes from the plain "white" frame coloured by the tint.
    Object& o = kit::button(s, name, &parent, {0.f, 0.f}, {kUiWidth, kUiHeight}, {}, {});
    auto* b = o.get<Button>();
    b->frame = "white";
    b->tint = tint;
}

// Builds panel, shade, box and title in that order, so the shade lies behind the box and behind
// whatever the caller adds to the returned panel. The child names come from the panel's name:
// "netProblemDetected" gives "netProblemDetectedShade", "netProblemDetectedBox" and
// "netProblemDetectedTitle". By default the panel starts inactive and with alpha 0, so opening it
// takes both switching it on and raising its alpha.
Object& modal(Scene& s, const std::string& name, Object& parent, glm::vec2 box, const std::string& title, int depth,
              float alpha = 0.f, bool active = false) {
    Object& p = kit::panel(s, name, &parent, alpha, active);
    p.get<Panel>()->depth = depth;
    shade(s, name + "Shade", p);
    kit::sprite(s, name + "Box", &p, {0.f, 0.f}, "panel", box);
    // The title sits 50 units under the top edge of the box, whatever its height: a box 360 high
    // has its top at 180 and its title at 130. An empty title makes no label at all.
    if (!title.empty()) kit::label(s, name + "Title", &p, {0.f, box.y * 0.5f - 50.f}, title, 40, kYellow);
    return p;
}

// The position is the centre of the label's box, also for left and right alignment. A left-aligned
// label at x -20 with width 400 therefore starts at -220. With width 0 the size set by kit::label
// stays as it is, so aligned columns should pass a width.
Object& text(Scene& s, const std::string& name, Object& parent, glm::vec2 pos, const std::string& t, int size = 28,
             glm::vec4 color = {1.f, 1.f, 1.f, 1.f}, Align align = Align::Center, float width = 0.f) {
    Object& o = kit::label(s, name, &parent, pos, t, size, color);
    auto* l = o.get<Label>();
    l->align = align;
    if (width > 0) l->size.x = width;
    return o;
}

// A label with its shadow twin ("<name>S") just behind it, which always gets the same text.
void twin(Scene& s, const std::string& name, Object& parent, glm::vec2 pos, const std::string& t, int size,
          glm::vec4 color = {1.f, 1.f, 1.f, 1.f}) {
    // The shadow moves right and down by a fourteenth of the font size but at least 2 units: size
    // 56 gives 4, while size 20 would give 1.4 and is raised to 2. The shadow label is created
    // first so that the coloured text covers it.
    const float o = std::max(2.f, float(size) / 14.f);
    kit::label(s, name + "S", &parent, pos + glm::vec2(o, -o), t, size, kShadow);
    kit::label(s, name, &parent, pos, t, size, color);
}

// Four kit figures on a stage that follows the camera: blue on the left, red on the right.
void figures(Scene& s, const std::string& stageName, const std::string (&names)[4], float y, float distance) {
    // The stage is made without a parent, so it is no child of the UI panel it belongs to. Hiding
    // that panel does not hide the figures, and they have to be switched on and off by themselves.
    Object& stage = kit::node(s, stageName);
    stage.add<online::CameraStage>();
    // Both tables go by the index in names: the outer blue, the inner blue, the outer red, the
    // inner red. The turns mirror each other, -18 and -8 on the left against 18 and 8 on the
    // right. Callers must pass two blue names first and then two red ones, because i < 2 alone
    // picks the side and the kit.
    const glm::vec2 at[4] = {{-430.f, y}, {-250.f, y}, {430.f, y}, {250.f, y}};
    const float turns[4] = {-18.f, -8.f, 18.f, 8.f};
    for (int i = 0; i < 4; ++i) {
        const bool blue = i < 2;
        Object& f = buildKitFigure(s, names[i], &stage, blue, blue ? kitTextureName(0) : kitTextureName(1));
        auto& sf = f.add<online::ScreenFigure>();
        sf.screen = at[i];
        sf.distance = distance;
        sf.turn = turns[i];
        // Each figure starts switched off, since the scene is built long before a search or an
        // online match end needs it.
        f.setActive(false);
    }
}

// ---- The online area ----------------------------------------------------------------------------

void connectingScreen(Scene& s, Object& root) {
    // Two nested panels with separate jobs. The holder has alpha 1 but starts inactive, and it is
    // the one wireOnline hands to the client. The inner panel is active but starts with alpha 0.
    // The screen shows only when the holder is on and the inner alpha has been raised. The
    // register and login screens are built the same way.
    Object& holder = kit::panel(s, "ConnectingToserverPanel", &root, 1.f, false);
    Object& p = kit::panel(s, "ConnectingToserver", &holder, 0.f, true);
    kit::sprite(s, "ConnectingToserverBox", &p, {0.f, 0.f}, "panel", {760.f, 260.f});
    // Left alignment in a fixed width of 560 keeps the words in place when the number of dots at
    // the end changes. Centred text would shift with each dot.
    text(s, "connectServerLabel", p, {0.f, 10.f}, "CONNECTING TO SERVER.  ", 42, kYellow, Align::Left, 560.f);
    Object& ok = text(s, "connecttedServerLabel", p, {0.f, 10.f}, "CONNECTED!", 46, kGreen);
    // Both labels share one position, so the second starts fully transparent. Otherwise the two
    // texts would be drawn over each other.
    setAlpha(ok, 0.f);
}

void registerScreen(Scene& s, Object& root) {
    Object& holder = kit::panel(s, "RegisterScreenPanel", &root, 1.f, false);
    Object& p = kit::panel(s, "RegisterScreen", &holder, 0.f, true);
    kit::sprite(s, "RegisterScreenBox", &p, {0.f, 0.f}, "panel", {800.f, 540.f});
    kit::label(s, "RegisterScreenTitle", &p, {0.f, 215.f}, "REGISTER", 44, kYellow);
    text(s, "statusregLabel_", p, {0.f, 140.f}, "PLease Enter a Username For Register.", 28);
    kit::label(s, "registerRuleLabel", &p, {0.f, 100.f}, "A NICKNAME OF 1 TO 16 LETTERS", 22, kSoft);
    // The field is a bare node with a TextInput added by hand, so its size, font size and
    // placeholder must be set here.
    Object& field = kit::node(s, "nicknameField", &p, {0.f, 30.f, 0.f});
    auto& input = field.add<TextInput>();
    input.size = {480.f, 72.f};
    input.fontSize = 32;
    input.placeholder = "Enter a Nickname";
    // Longer names can be typed, so the player sees the button refuse them instead of losing
    // letters without a word.
    input.maxLength = 32;
    apiButton(s, "okButtonGreen", p, {140.f, -80.f}, &ApiClass_::tryRegisterUsername, "tryRegisterUsername",
              "REGISTER", {250.f, 70.f});
    // The grey partner of "okButtonGreen", with the same position and size. It has no action and
    // is not touchable, so a refused name cannot be sent through it. wireOnline gives both buttons
    // to the client; whoever shows one must hide the other, as they overlap completely.
    Object& red = kit::button(s, "okButtonRed", &p, {140.f, -80.f}, {250.f, 70.f}, {}, {}, "");
    red.get<Button>()->tint = {0.55f, 0.55f, 0.6f, 0.8f};
    red.get<Button>()->touchable = false;
    kit::label(s, "okButtonRedCaption", &red, {0.f, 0.f}, "REGISTER", 30, {0.8f, 0.8f, 0.85f, 1.f});
    // Going back is handled by the main script, while registering goes to the client, so the two
    // buttons of this screen report to different objects.
    mainButton(s, "registerBackButton", p, {-140.f, -80.f}, &MainScript::firstRegisterClose, "firstRegisterClose",
               "BACK", {250.f, 70.f});
    // The bar starts with alpha 0 and stays unseen until its alpha is raised. Its label is a child
    // of the bar and fades along with it.
    Object& bar = kit::panel(s, "validBar", &p, 0.f, true, {420.f, 60.f}, {0.f, -185.f});
    kit::sprite(s, "validBarBack", &bar, {0.f, 0.f}, "panelLight", {420.f, 60.f}).get<Sprite>()->tint =
        {0.1f, 0.16f, 0.3f, 1.f};
    text(s, "validLabel", bar, {0.f, 0.f}, "CHECKING.", 30, kYellow);
}

void loginScreen(Scene& s, Object& root) {
    Object& holder = kit::panel(s, "LoggingScreenPanel", &root, 1.f, false);
    Object& p = kit::panel(s, "LoggingScreen", &holder, 0.f, true);
    kit::sprite(s, "LoggingScreenBox", &p, {0.f, 0.f}, "panel", {700.f, 240.f});
    // The label starts empty, so its text has to be set before the screen is of use. No field in
    // wireOnline points to it. It is known by its name alone, which onlineContract also lists, so
    // the odd name has to stay.
    text(s, "ldslds", p, {0.f, 0.f}, "", 44, kYellow);
}

void onlineMenu(Scene& s, Object& root) {
    Object& p = kit::panel(s, "MultiplayerPanel", &root, 0.f, false);
    twin(s, "onlineMenuTitle", p, {0.f, 290.f}, "ONLINE", 56, kYellow);
    // The player's card.
    Object& card = kit::panel(s, "onlineProfileCard", &p, 1.f, true, {520.f, 440.f}, {-300.f, 20.f});
    kit::sprite(s, "onlineProfileBox", &card, {0.f, 0.f}, "panel", {520.f, 440.f});
    text(s, "myNick", card, {0.f, 170.f}, "", 40, kYellow);
    const char* stats[4] = {"myWinCount", "myLossCount", "myinfoPoint", "myinfoRanking"};
    // The tag in brackets starts a colour and "[-]" ends it. The single dash between them is the
    // visible text, a placeholder until real figures arrive. Code that replaces these texts has to
    // write the tags again, or the number loses its colour.
    const char* first[4] = {"WIN: [ffcc00]-[-]", "LOSS: [ffcc00]-[-]", "POINT: [ffcc00]-[-]", "RANK: [ffcc00]-[-]"};
    // The four rows step down by 52 units from 100, giving 100, 48, -4 and -56, which leaves room
    // under them for the season and the days left.
    for (int i = 0; i < 4; ++i)
        text(s, stats[i], card, {-20.f, 100.f - 52.f * float(i)}, first[i], 32, {1.f, 1.f, 1.f, 1.f}, Align::Left, 400.f);
    text(s, "whichSeason", card, {-20.f, -120.f}, "SEASON [ffcc00]-[-]", 30, kSoft, Align::Left, 400.f);
    text(s, "daysLeftCaption", card, {-20.f, -165.f}, "DAYS LEFT", 26, kSoft, Align::Left, 400.f);
    // The caption and the number are separate labels on one line. The number's box is centred at
    // 110 and 140 wide, so it starts at 40, to the right of the short caption text.
    text(s, "howManyDaysLeft", card, {110.f, -165.f}, "[ffcc00]-[-]", 30, kSoft, Align::Left, 140.f);
    // The first seven of the leaderboard.
    Object& board = kit::panel(s, "onlineBoardCard", &p, 1.f, true, {460.f, 440.f}, {300.f, 20.f});
    kit::sprite(s, "onlineBoardBox", &board, {0.f, 0.f}, "panel", {460.f, 440.f});
    text(s, "onlineBoardTitle", board, {0.f, 180.f}, "LEADERBOARD", 32, kYellow);
    // Row names count from 1 while the loop counts from 0, so the rows are "nick_1" to "nick_7".
    // wireOnline rebuilds the same names for its arrays of seven, so the count and the numbering
    // must change in both places.
    for (int i = 0; i < 7; ++i) {
        const float y = 120.f - 46.f * float(i);
        text(s, "smallRank_" + std::to_string(i + 1), board, {-190.f, y}, std::to_string(i + 1) + ".", 26, kSoft,
             Align::Left, 60.f);
        text(s, "nick_" + std::to_string(i + 1), board, {-30.f, y}, "", 26, {1.f, 1.f, 1.f, 1.f}, Align::Left, 260.f);
        text(s, "puan_" + std::to_string(i + 1), board, {160.f, y}, "", 26, kYellow, Align::Right, 100.f);
    }
    mainButton(s, "openRoomsButton", p, {-300.f, -265.f}, &MainScript::openRoomsButtonIn, "openRoomsButtonIn",
               "PLAY ONLINE", {320.f, 74.f});
    mainButton(s, "leaderBoardFullButton", p, {80.f, -265.f}, &MainScript::leaderBoardFullMenuIn,
               "leaderBoardFullMenuIn", "LEADERBOARD", {320.f, 74.f});
    mainButton(s, "onlineMenuBackButton", p, {420.f, -265.f}, &MainScript::onlineBackToMainMenu,
               "onlineBackToMainMenu", "BACK", {220.f, 74.f});
}

void roomsPanel(Scene& s, Object& root) {
    Object& p = kit::panel(s, "joinRoomPanel", &root, 0.f, false);
    twin(s, "joinRoomTitle", p, {0.f, 290.f}, "CHOOSE A ROOM", 52, kYellow);
    struct Room {
        const char* name;
        const char* fee;
        const char* prize;
        ApiOp op;
        const char* operation;
    };
    // Fee and prize are captions only. The room methods take no arguments, so changing a number
    // here changes what the player reads and not what the room costs. Each prize text is twice its
    // fee, for example 300 and 600.
    const Room rooms[3] = {{"ROOKIE", "100", "WIN 200", &ApiClass_::mpRoom_1, "mpRoom_1"},
                           {"PRO", "300", "WIN 600", &ApiClass_::mpRoom_2, "mpRoom_2"},
                           {"LEGEND", "1000", "WIN 2000", &ApiClass_::mpRoom_3, "mpRoom_3"}};
    for (int i = 0; i < 3; ++i) {
        const std::string n = "room" + std::to_string(i + 1);
        // The caption is empty because the room's texts are added as children of the button, which
        // makes the whole card one tap target. The cards stand at x -380, 0 and 380 and are 320
        // wide, which leaves 60 units between them.
        Object& b = apiButton(s, n + "Button", p, {-380.f + 380.f * float(i), 20.f}, rooms[i].op, rooms[i].operation,
                              "", {320.f, 380.f});
        b.get<Button>()->frame = "panel";
        text(s, n + "Name", b, {0.f, 135.f}, std::string("ROOM ") + std::to_string(i + 1), 34, kYellow);
        text(s, n + "Kind", b, {0.f, 90.f}, rooms[i].name, 28, kSoft);
        kit::sprite(s, n + "Coin", &b, {-50.f, 10.f}, "gold1", {54.f, 54.f});
        text(s, n + "Fee", b, {30.f, 10.f}, rooms[i].fee, 40, kYellow);
        text(s, n + "Prize", b, {0.f, -60.f}, rooms[i].prize, 30, kGreen);
        // The count starts at "0 Online", and wireOnline hands the three labels to the client as
        // ONLINECOUNT_1 to ONLINECOUNT_3. The number in the name has to match the room built in
        // the same pass.
        text(s, "ONLINECOUNT_" + std::to_string(i + 1), b, {0.f, -130.f}, "0 Online", 26, kSoft);
    }
    mainButton(s, "joinRoomBackButton", p, {0.f, -270.f}, &MainScript::openRoomsButtonOut, "openRoomsButtonOut", "BACK",
               {240.f, 70.f});
}

void searchPanel(Scene& s, Object& root) {
    Object& p = kit::panel(s, "startingMultiplayerMatch", &root, 0.f, false);
    p.get<Panel>()->depth = 1;
    // The middle stays open: the four figures stand there, in front of the camera.
    Object& bg = kit::sprite(s, "startingMultiplayerMatchBackground_", &p, {0.f, 290.f}, "panelLight", {1240.f, 120.f});
    // The fractions are the byte colour 52, 164, 201 divided by 255: 52 / 255 gives 0.20392157.
    bg.get<Sprite>()->tint = {0.20392157f, 0.6431373f, 0.7882353f, 1.f};
    twin(s, "searchingPlayer_mp", p, {0.f, 290.f}, "SEARCHING A PLAYER.  ", 46, {1.f, 1.f, 1.f, 1.f});
    // One pass for each side, and the side's word becomes part of the object names. Searching the
    // code for "RedRank_mp" finds it only in the contract, because here it is put together from
    // "Red" and "Rank_mp", with twin adding the "S" for the shadow.
    for (int side = 0; side < 2; ++side) {
        const bool blue = side == 0;
        const float x = blue ? -400.f : 400.f;
        const std::string n = blue ? "Blue" : "Red";
        kit::sprite(s, n + "SearchCard", &p, {x, 165.f}, "panelLight", {420.f, 130.f}).get<Sprite>()->tint =
            blue ? kBlueTint : kRedTint;
        twin(s, n + "NickSearchingPlayer_mp", p, {x, 190.f}, "", 36, {1.f, 1.f, 1.f, 1.f});
        twin(s, n + "Rank_mp", p, {x, 140.f}, "", 30, kYellow);
    }
    twin(s, "searchVersus", p, {0.f, 165.f}, "VS", 54, kYellow);
    // The failure text and the button under it start hidden, so a running search shows neither.
    // Both have to be switched on when a search fails, since this panel has no other button that
    // leads back to the rooms.
    Object& fail = text(s, "searchFailLabel", p, {0.f, -215.f}, "", 32, kYellow);
    fail.setActive(false);
    Object& back = apiButton(s, "searchBackButton", p, {0.f, -285.f}, &ApiClass_::searchBackToLobby,
                             "searchBackToLobby", "BACK TO THE ROOMS", {380.f, 70.f});
    back.setActive(false);
}

void fullLeaderboard(Scene& s, Object& root) {
    // The empty title keeps modal from making a label of its own. The title is added just below,
    // off centre to leave room for the page number, and bears the very name modal would have used.
    // Passing a title here would give two objects called "LeaderBoardFullTitle".
    Object& p = modal(s, "LeaderBoardFull", root, {1100.f, 660.f}, "", 3);
    text(s, "LeaderBoardFullTitle", p, {-300.f, 285.f}, "LEADERBOARD", 42, kYellow);
    text(s, "LPage", p, {160.f, 285.f}, "PAGE [FBC000FF]1.[-]", 34);
    // These are left edges, while text() wants centres, so half the width is added each time. The
    // nickname column starts at -330 and is 440 wide, which puts its label at -110. Headings and
    // rows share the formula and stay in line when a column is moved.
    const float cols[5] = {-470.f, -330.f, 150.f, 300.f, 420.f};
    const float widths[5] = {120.f, 440.f, 160.f, 110.f, 110.f};
    const char* heads[5] = {"RANK", "NICKNAME", "POINTS", "WIN", "LOSS"};
    for (int c = 0; c < 5; ++c)
        text(s, std::string("LHead_") + heads[c], p, {cols[c] + widths[c] * 0.5f, 225.f}, heads[c], 24, kSoft,
             c == 1 ? Align::Left : Align::Center, widths[c]);
    const char* prefix[5] = {"LRank_", "LNick_", "LScore_", "LWin_", "LLoss_"};
    // Ten rows, 42 units apart, run from y 175 down to -203 and end above the buttons at -275. The
    // nickname cells say "Loading..." and the others "0" until a page has been filled in.
    for (int r = 0; r < 10; ++r) {
        const float y = 175.f - 42.f * float(r);
        for (int c = 0; c < 5; ++c)
            text(s, prefix[c] + std::to_string(r + 1), p, {cols[c] + widths[c] * 0.5f, y}, c == 1 ? "Loading..." : "0",
                 28, {1.f, 1.f, 1.f, 1.f}, c == 1 ? Align::Left : Align::Center, widths[c]);
    }
    // Turning pages goes to the client, which holds the row labels. Closing goes to the main
    // script, which holds the panel.
    apiButton(s, "LeaderBoardPrevButton", p, {-300.f, -275.f}, &ApiClass_::LeaderBoardFullStartPrev,
              "LeaderBoardFullStartPrev", "PREVIOUS", {240.f, 64.f});
    mainButton(s, "LeaderBoardCloseButton", p, {0.f, -275.f}, &MainScript::leaderBoardFullMenuOut,
               "leaderBoardFullMenuOut", "CLOSE", {240.f, 64.f});
    apiButton(s, "LeaderBoardNextButton", p, {300.f, -275.f}, &ApiClass_::LeaderBoardFullStartNext,
              "LeaderBoardFullStartNext", "NEXT", {240.f, 64.f});
}

void onlineArea(Scene& s, Object& ui) {
    // The root starts inactive, so none of its child screens can show before it is switched on,
    // even if they are active themselves. The backdrop is made first so that it lies behind them
    // all.
    Object& root = kit::panel(s, "OnlineRootPanel", &ui, 1.f, false);
    root.get<Panel>()->depth = kOnlineDepth;
    shade(s, "OnlineRootShade", root, kBackdrop);
    connectingScreen(s, root);
    registerScreen(s, root);
    loginScreen(s, root);
    onlineMenu(s, root);
    roomsPanel(s, root);
    searchPanel(s, root);
    fullLeaderboard(s, root);
    const std::string searchFigures[4] = {"mpBluePlayer1Dummy", "mpBluePlayer2Dummy", "mpRedPlayer1Dummy",
                                          "mpRedPlayer2Dummy"};
    // This stage is made outside the root panel, so closing the online area does not hide the four
    // search figures.
    figures(s, "mpSearchStage", searchFigures, -120.f, 9.f);
}

// ---- Error panels, the end of an online match, rematch and network problem ---------------------

void errorPanels(Scene& s, Object& ui) {
    struct E {
        const char* name;
        const char* title;
        const char* line;
        MainOp close;
        const char* op;
        const char* caption;
    };
    // The rows differ only in words and in the method that closes the panel. A new error panel
    // also needs its field set in wireOnline and its name added to onlineContract.
    const E panels[3] = {
        {"networkErrorPanel", "NO CONNECTION", "THE GAME SERVER DOES NOT ANSWER.", &MainScript::connectionErrorFirstOut,
         "connectionErrorFirstOut", "TRY AGAIN"},
        {"firstnetworkErrorPanel", "NO CONNECTION", "ONLINE PLAY NEEDS THE GAME SERVER. TRY AGAIN SOON.",
         &MainScript::firstconnectionErrorFirstOut, "firstconnectionErrorFirstOut", "OK"},
        {"ServerErrorOccurred", "SERVER ERROR", "THE SERVER SENT A REPLY THE GAME CANNOT READ.",
         &MainScript::serverErrorOccurredFirstOut, "serverErrorOccurredFirstOut", "OK"},
    };
    for (const E& e : panels) {
        // The panels hang under the UI root and not under the online area, so they can appear
        // while that area is switched off. At depth 12 they cover the rematch panel, yet stay
        // under the network-problem panel at 14.
        Object& p = modal(s, e.name, ui, {820.f, 360.f}, e.title, kModalDepth + 1);
        text(s, std::string(e.name) + "Text", p, {0.f, 20.f}, e.line, 26, kSoft);
        mainButton(s, std::string(e.name) + "Button", p, {0.f, -100.f}, e.close, e.op, e.caption, {260.f, 66.f});
    }
}

void endPanel(Scene& s, Object& ui) {
    Object& p = kit::panel(s, "MultiEndGamePanel", &ui, 0.f, false);
    p.get<Panel>()->depth = kEndDepth;
    // A tint with alpha 0 leaves the pitch and the figures in full view. The shade is here for the
    // taps alone.
    shade(s, "MultiEndGameShade", p, {0.f, 0.f, 0.f, 0.f});
    kit::sprite(s, "EndMultiplayerMatchBackground_", &p, {0.f, 290.f}, "panelLight", {760.f, 130.f});
    // "VICTORY" and the zeros below are starting texts. The shadow of this label is called
    // "MpEndStatusText_S", and a new result has to be written to both names, or the old word shows
    // behind the new one.
    twin(s, "MpEndStatusText_", p, {0.f, 310.f}, "VICTORY", 56);
    twin(s, "EndScoreDash", p, {0.f, 255.f}, "-", 52);
    twin(s, "LeftLastStatusEndMatch", p, {-70.f, 255.f}, "0", 52);
    twin(s, "RightLastStatusEndMatch", p, {70.f, 255.f}, "0", 52);
    // Built like the two search cards, but with "Left" and "Right" in the names instead of the
    // colours, for example "EndMultiLeftRank_mp". The blue tint belongs to the left side here too.
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        const float x = left ? -420.f : 420.f;
        const std::string n = left ? "Left" : "Right";
        kit::sprite(s, "EndMulti" + n + "Card", &p, {x, 170.f}, "panelLight", {380.f, 110.f}).get<Sprite>()->tint =
            left ? kBlueTint : kRedTint;
        twin(s, "EndMulti" + n + "NickSearchingPlayer_mp", p, {x, 190.f}, "", 32);
        twin(s, "EndMulti" + n + "Rank_mp", p, {x, 145.f}, "", 28, kYellow);
    }
    kit::sprite(s, "MultiEndButtonsBand", &p, {0.f, -292.f}, "panel", {1100.f, 110.f});
    mainButton(s, "MultiGoNextMatchButton", p, {-340.f, -292.f}, &MainScript::MultiGoNextMatch, "MultiGoNextMatch",
               "NEXT MATCH", {300.f, 72.f});
    // The tap goes to the main script, yet wireOnline also hands this button to the client as
    // RematchRequestButton, so both scripts have a hold on it.
    mainButton(s, "RematchRequestButton", p, {0.f, -292.f}, &MainScript::RematchRequestMenuIn, "RematchRequestMenuIn",
               "REMATCH", {300.f, 72.f});
    mainButton(s, "MultiEndsOutButton", p, {340.f, -292.f}, &MainScript::MultiEnds_OutFunction,
               "MultiEnds_OutFunction", "ONLINE MENU", {300.f, 72.f});
    const std::string endFigures[4] = {"endDummyBlue1", "endDummyBlue2", "endDummyRed1", "endDummyRed2"};
    figures(s, "mpEndStage", endFigures, -90.f, 9.f);
}

void rematchPanel(Scene& s, Object& ui) {
    Object& p = modal(s, "RematchRequestPanel", ui, {760.f, 380.f}, "REMATCH", kModalDepth);
    text(s, "RematchRequestLabel", p, {0.f, 50.f}, "Your rematch request pending.", 30, kSoft);
    text(s, "RematchRequestCounter", p, {0.f, -20.f}, "10.", 60, kYellow);
    // The result stands between the request text at 50 and the counter at -20 and would run into
    // them. It starts hidden; whoever shows it should hide those two.
    Object& result = text(s, "RematchResultLabel", p, {0.f, 20.f}, "", 28, kSoft);
    result.setActive(false);
    // This button starts hidden, so the panel opens without a way out. It has to be switched on
    // once the player may leave.
    Object& back = apiButton(s, "RematchRequestBackButton", p, {0.f, -120.f}, &ApiClass_::RematchRequestCanceledButton,
                             "RematchRequestCanceledButton", "BACK", {240.f, 64.f});
    back.setActive(false);
}

void netProblemPanel(Scene& s, Object& ui) {
    Object& p = modal(s, "netProblemDetected", ui, {960.f, 400.f}, "CONNECTION", kProblemDepth);
    text(s, "netProblemDetectedLabel", p, {0.f, 60.f}, "Network problem detected. Trying reconnecting to server.", 26,
         kSoft);
    text(s, "netProblemDetectedCounter", p, {0.f, -20.f}, "10.", 72, kYellow);
    // The same layout as on the rematch panel: the result and the button start hidden while the
    // notice and the counter are in view. Here the button leads to the main script and not to the
    // client.
    Object& result = text(s, "netProblemResultLabel", p, {0.f, 30.f}, "", 30, kSoft);
    result.setActive(false);
    Object& back = mainButton(s, "netProblemDetectedBackButton", p, {0.f, -130.f}, &MainScript::netProblemBackToMenu,
                              "netProblemBackToMenu", "MENU", {240.f, 64.f});
    back.setActive(false);
}

// ---- World cup league ---------------------------------------------------------------------------

void worldCup(Scene& s, Object& ui) {
    // The league has no object of its own in the scene beforehand, so the node and its component
    // are made here. The name must stay "globalWorldCup", because cupButton, the country buttons
    // and wireOnline all look it up by that name.
    Object& cupObj = kit::node(s, "globalWorldCup");
    cupObj.add<globalWorldCup>();

    // Unlike the online panels, this one starts active and is hidden by alpha 0 alone. Code that
    // checks whether the league is open should not rely on the active flag.
    Object& p = kit::panel(s, "worldCupMainPanel", &ui, 0.f, true);
    p.get<Panel>()->depth = kCupDepth;
    shade(s, "worldCupShade", p, kBackdrop);
    twin(s, "worldCupTitle", p, {0.f, 295.f}, "WORLD CUP LEAGUE", 52, kYellow);
    text(s, "yourStatusBar", p, {-300.f, 215.f}, "Choose Your Team !", 30, {1.f, 1.f, 1.f, 1.f});

    Object& match = kit::panel(s, "currentMatchMenuWidget", &p, 0.f, true, {560.f, 230.f}, {-300.f, 40.f});
    kit::sprite(s, "currentMatchBox", &match, {0.f, 0.f}, "panel", {560.f, 230.f});
    text(s, "currentMatchTitle", match, {0.f, 85.f}, "CURRENT MATCH", 26, kSoft);
    kit::sprite(s, "currentCountryFlag", &match, {-160.f, 10.f}, "TUR", {120.f, 80.f});
    kit::sprite(s, "opponentCountryFlag", &match, {160.f, 10.f}, "GER", {120.f, 80.f});
    text(s, "currentCountryName", match, {-160.f, -55.f}, "", 28, kYellow);
    text(s, "opponentCountryName", match, {160.f, -55.f}, "", 28, kYellow);
    text(s, "currentMatchVersus", match, {0.f, 10.f}, "VS", 40);
    text(s, "currentMatchTimeonMenu", match, {0.f, -95.f}, "", 20, kSoft, Align::Center, 540.f);

    Object& features = kit::panel(s, "featuresWidget", &p, 1.f, true, {440.f, 470.f}, {330.f, -10.f});
    kit::sprite(s, "featuresBox", &features, {0.f, 0.f}, "panel", {440.f, 470.f});
    text(s, "featuresTitle", features, {0.f, 200.f}, "TOP 10", 30, kYellow);
    text(s, "top10List", features, {0.f, -20.f}, "", 26, {1.f, 1.f, 1.f, 1.f}, Align::Left, 340.f);
    // This has the same place and size as the top ten panel, which starts at alpha 1 while this
    // one starts at 0. Only one of the two should be visible at a time, so raising one alpha means
    // lowering the other.
    Object& fixture = kit::panel(s, "fullFixtureWidget", &p, 0.f, true, {440.f, 470.f}, {330.f, -10.f});
    kit::sprite(s, "fullFixtureBox", &fixture, {0.f, 0.f}, "panel", {440.f, 470.f});
    text(s, "fullFixtureTitle", fixture, {0.f, 200.f}, "TABLE", 30, kYellow);
    // Names and points are two labels, each holding a whole column of lines. They line up only
    // because height and font size are equal, so change those for both together. Their plain names
    // are looked up under "fullFixtureWidget".
    text(s, "Table", fixture, {-40.f, -20.f}, "", 26, {1.f, 1.f, 1.f, 1.f}, Align::Left, 300.f);
    text(s, "Points", fixture, {160.f, -20.f}, "", 26, kYellow, Align::Right, 80.f);

    cupButton(s, "yourCountryButton", p, {-420.f, -150.f}, &globalWorldCup::chooseCountryPanelOpen,
              "chooseCountryPanelOpen", "YOUR TEAM");
    cupButton(s, "joinToCupButton", p, {-180.f, -150.f}, &globalWorldCup::joinToCup, "joinToCup", "JOIN");
    cupButton(s, "leaveToCupButton", p, {-420.f, -230.f}, &globalWorldCup::leaveToCup, "leaveToCup", "LEAVE");
    cupButton(s, "refreshButton", p, {-180.f, -230.f}, &globalWorldCup::refreshAllLists, "refreshAllLists", "REFRESH");
    cupButton(s, "worldCupCloseButton", p, {0.f, -305.f}, &globalWorldCup::closeWorldCupPanel, "closeWorldCupPanel",
              "CLOSE", {240.f, 60.f});

    // The chooser is a child of the league panel, so it vanishes with it. The last two arguments
    // ask for alpha 0 but an active object, against modal's default of inactive.
    Object& choose = modal(s, "chooseCountryPanel", p, {1180.f, 640.f}, "CHOOSE YOUR TEAM", 2, 0.f, true);
    for (int r = 0; r < 6; ++r)
        for (int b = 0; b < 8; ++b) {
            // The row in the name counts from 1 and the column from 0, so the 48 buttons run from
            // "countryButton_1_0" to "countryButton_6_7". The name is more than a label: it is
            // what chooseCountry receives to tell which country was tapped.
            const std::string name = "countryButton_" + std::to_string(r + 1) + "_" + std::to_string(b);
            Object& button = kit::button(s, name, &choose, {-490.f + 140.f * float(b), 200.f - 80.f * float(r)},
                                         {130.f, 72.f}, {}, {});
            ObjectRef self = &button;
            // The handler keeps an ObjectRef to its button and looks the league up at each tap,
            // checking both for null before use. The scene is held by reference, so it must
            // outlive its buttons.
            button.get<Button>()->onRelease = [&s, self] {
                Object* me = self.get();
                Object* cup = s.findAny("globalWorldCup");
                if (me && cup)
                    if (auto* g = cup->get<globalWorldCup>()) g->chooseCountry(me->name());
            };
            button.get<Button>()->operation = "chooseCountry";
            button.get<Button>()->frame = "panelLight";
            button.get<Button>()->tint = {0.16f, 0.22f, 0.4f, 1.f};
            // Each of the 48 buttons has children called "Sprite" and "CountryName". A search of
            // the whole scene could not tell them apart, so they have to be looked up below their
            // own button. The empty texture name and text are filled in later.
            kit::sprite(s, "Sprite", &button, {-30.f, 0.f}, "", {54.f, 36.f});
            text(s, "CountryName", button, {30.f, 0.f}, "", 24, {1.f, 1.f, 1.f, 1.f});
        }
    cupButton(s, "chooseCountryCloseButton", choose, {0.f, -275.f}, &globalWorldCup::chooseCountryPanelClose,
              "chooseCountryPanelClose", "CLOSE", {240.f, 60.f});
}

}  // namespace

// "UI Root" must already exist, since the result is used without a null check. Run this before
// wireOnline, which looks up by name the objects made here.
void buildOnlineUi(Scene& s) {
    Object& ui = *s.findAny("UI Root");
    onlineArea(s, ui);
    errorPanels(s, ui);
    endPanel(s, ui);
    rematchPanel(s, ui);
    netProblemPanel(s, ui);
    worldCup(s, ui);
    // The reporter goes on an object that was there before. If "Online Root" is absent the step is
    // skipped, and the contract entry for the component is then not met.
    if (Object* root = s.findAny("Online Root")) root->add<NetStatusReporter>();
}

// Hands the built objects to the three scripts. Each block is skipped on its own if its script is
// absent, so the league is still wired when the client is not there. A misspelt name raises no
// error at this point, which is why names must match those used in the builders.
void wireOnline(Scene& s) {
    Object* mainObj = s.findAny("MainObj");
    MainScript* m = mainObj ? mainObj->get<MainScript>() : nullptr;
    Object* rootObj = s.findAny("Online Root");
    ApiClass_* a = rootObj ? rootObj->get<ApiClass_>() : nullptr;
    auto at = [&s](const std::string& n) { return s.findAny(n); };
    if (a) {
        a->okButtonRed = at("okButtonRed");
        a->okButtonGreen = at("okButtonGreen");
        a->connectServerLabel = at("connectServerLabel");
        a->connecttedServerLabel = at("connecttedServerLabel");
        a->nicknameField = at("nicknameField");
        a->validBar = at("validBar");
        a->validLabel = at("validLabel");
        a->whichSeason = at("whichSeason");
        a->howManyDaysLeft = at("howManyDaysLeft");
        a->myNick = at("myNick");
        a->myWinCount = at("myWinCount");
        a->myLossCount = at("myLossCount");
        a->myinfoPoint = at("myinfoPoint");
        a->myinfoRanking = at("myinfoRanking");
        a->LPage = at("LPage");
        // Slots count from 0 and names from 1: slot 0 takes "LRank_1" and slot 9 takes "LRank_10".
        for (int r = 0; r < 10; ++r) {
            const std::string i = std::to_string(r + 1);
            a->Lobjs[size_t(r)] = at("LRank_" + i);
            a->LNobjs[size_t(r)] = at("LNick_" + i);
            a->LSobjs[size_t(r)] = at("LScore_" + i);
            a->LWobjs[size_t(r)] = at("LWin_" + i);
            a->LLobjs[size_t(r)] = at("LLoss_" + i);
        }
        // For these screens the client gets the outer holders, which start inactive, and not the
        // inner panels with the fading alpha.
        a->OnlineRootPanel = at("OnlineRootPanel");
        a->ConnectingToserverPanel = at("ConnectingToserverPanel");
        a->RegisterScreenPanel = at("RegisterScreenPanel");
        a->LoggingScreenPanel = at("LoggingScreenPanel");
        a->endDummyBlue1 = at("endDummyBlue1");
        a->endDummyBlue2 = at("endDummyBlue2");
        a->endDummyRed1 = at("endDummyRed1");
        a->endDummyRed2 = at("endDummyRed2");
        a->ONLINECOUNT_1 = at("ONLINECOUNT_1");
        a->ONLINECOUNT_2 = at("ONLINECOUNT_2");
        a->ONLINECOUNT_3 = at("ONLINECOUNT_3");
        a->netProblemDetectedLabel = at("netProblemDetectedLabel");
        a->netProblemDetectedCounter = at("netProblemDetectedCounter");
        a->netProblemResultLabel = at("netProblemResultLabel");
        a->netProblemDetectedBackButton = at("netProblemDetectedBackButton");
        for (int i = 0; i < 7; ++i) {
            a->nick_[size_t(i)] = at("nick_" + std::to_string(i + 1));
            a->puan_[size_t(i)] = at("puan_" + std::to_string(i + 1));
        }
        a->RematchRequestLabel = at("RematchRequestLabel");
        a->RematchRequestCounter = at("RematchRequestCounter");
        a->RematchResultLabel = at("RematchResultLabel");
        a->RematchRequestBackButton = at("RematchRequestBackButton");
        a->RematchRequestButton = at("RematchRequestButton");
        // The order is blue, blue, red, red, as in figures(), so an index means the same figure in
        // both places.
        a->dummiesForMP = {at("mpBluePlayer1Dummy"), at("mpBluePlayer2Dummy"), at("mpRedPlayer1Dummy"),
                           at("mpRedPlayer2Dummy")};
    }
    if (m) {
        m->networkErrorPanelObj = at("networkErrorPanel");
        m->firstnetworkErrorPanelObj = at("firstnetworkErrorPanel");
        m->ServerErrorOccurredObj = at("ServerErrorOccurred");
        // The main script and the client share this one register panel, so either of them can
        // change its state behind the other's back.
        m->firstRegisterScreenPanel = at("RegisterScreenPanel");
        m->leaderBoardFullPanel = at("LeaderBoardFull");
        m->MuliplayerMenuPanel = at("MultiplayerPanel");
        m->joinRoomPanelObj = at("joinRoomPanel");
        m->startingMultiplayerMatchObj = at("startingMultiplayerMatch");
        m->netProblemDetectedPanel = at("netProblemDetected");
        m->MultiRematchRequestPanel = at("RematchRequestPanel");
        m->MultiEndGamePanel = at("MultiEndGamePanel");
        // The same four objects that the client holds as single fields, here as a list with the
        // blue pair first.
        m->dummiesForMPEnd = {at("endDummyBlue1"), at("endDummyBlue2"), at("endDummyRed1"), at("endDummyRed2")};
    }
    if (Object* cupObj = at("globalWorldCup"))
        if (auto* g = cupObj->get<globalWorldCup>()) {
            g->joinToCupButton = at("joinToCupButton");
            g->leaveToCupButton = at("leaveToCupButton");
            g->refreshButton = at("refreshButton");
            g->top10List = at("top10List");
            g->yourStatusBar = at("yourStatusBar");
            g->worldCupMainPanel = at("worldCupMainPanel");
            g->chooseCountryPanel = at("chooseCountryPanel");
            g->yourCountryButton = at("yourCountryButton");
            g->currentMatchMenuWidget = at("currentMatchMenuWidget");
            g->currentCountryFlag = at("currentCountryFlag");
            g->opponentCountryFlag = at("opponentCountryFlag");
            g->currentCountryName = at("currentCountryName");
            g->opponentCountryName = at("opponentCountryName");
            g->currentMatchTimeonMenu = at("currentMatchTimeonMenu");
            // No builder above makes this button. It must be in the scene before wiring starts.
            g->menuEndessToggleButton = at("endlessToggleButton");
            g->featuresWidget = at("featuresWidget");
            g->fullFixtureWidget = at("fullFixtureWidget");
            for (int r = 0; r < 6; ++r)
                for (int b = 0; b < 8; ++b)
                    g->countryButtons[size_t(r)][size_t(b)] =
                        at("countryButton_" + std::to_string(r + 1) + "_" + std::to_string(b));
        }

    // The main menu's online and world-cup buttons lead here now.
    auto repoint = [&s](const char* button, std::function<void()> click, const char* operation) {
        if (Object* o = s.findAny(button))
            if (auto* b = o->get<Button>()) {
                // Assigning replaces the action the button had before. The operation text is
                // changed with it so that it goes on naming the method that really runs.
                b->onRelease = std::move(click);
                b->operation = operation;
            }
    };
    repoint("onlineButton", kit::call(s, "Online Root", &ApiClass_::startFake), "startFake");
    repoint("worldCupButton", kit::call(s, "globalWorldCup", &globalWorldCup::openWorldCupPanel), "openWorldCupPanel");

    // Leaving an online match is asked on the same panel as the other questions of the match.
    if (Object* leave = s.findAny("areyousureexit")) {
        // The "no" button moves to the left to make room for the new one at x 140, which is 240
        // wide and so starts at 20.
        if (Object* stay = s.findAny("areyousureexitNoButton")) stay->setLocalPosition({-140.f, -90.f, 0.f});
        // The check keeps a second run of the wiring from putting another leave button on top of
        // the first.
        if (!s.findAny("areyousureexitLeaveButton"))
            mainButton(s, "areyousureexitLeaveButton", *leave, {140.f, -90.f}, &MainScript::quitInMultiplayerGame,
                       "quitInMultiplayerGame", "LEAVE", {240.f, 64.f});
    }
}

// Appends what the online part expects of the scene, as components on named objects, as objects,
// and as children of named parents. Entries already in the list stay. An object renamed in a
// builder has to be renamed here too.
void onlineContract(std::vector<ContractItem>& c) {
    c.push_back(ContractItem::component<NetStatusReporter>("Online Root", "NetStatusReporter"));
    c.push_back(ContractItem::component<globalWorldCup>("globalWorldCup", "globalWorldCup"));
    // The list names more than the objects built above: "areyousureexit", "endlessToggleButton",
    // "onlineButton" and "worldCupButton" belong to the menu and the match, and the wiring depends
    // on them. Shadow labels stand as entries of their own, with the "S" that twin adds.
    for (const char* n :
         {"ConnectingToserver", "RegisterScreen", "LoggingScreen", "ldslds", "statusregLabel_", "networkErrorPanel",
          "firstnetworkErrorPanel", "ServerErrorOccurred", "MultiplayerPanel", "joinRoomPanel",
          "startingMultiplayerMatch", "startingMultiplayerMatchBackground_", "searchingPlayer_mp",
          "searchingPlayer_mpS", "BlueNickSearchingPlayer_mp", "BlueNickSearchingPlayer_mpS", "BlueRank_mp",
          "BlueRank_mpS", "RedNickSearchingPlayer_mp", "RedNickSearchingPlayer_mpS", "RedRank_mp", "RedRank_mpS",
          "mpBluePlayer1Dummy", "mpBluePlayer2Dummy", "mpRedPlayer1Dummy", "mpRedPlayer2Dummy", "mpSearchStage",
          "searchBackButton", "searchFailLabel", "LeaderBoardFull", "MultiEndGamePanel", "MpEndStatusText_",
          "MpEndStatusText_S", "EndMultiplayerMatchBackground_", "LeftLastStatusEndMatch", "RightLastStatusEndMatch",
          "EndMultiLeftNickSearchingPlayer_mp", "EndMultiLeftNickSearchingPlayer_mpS", "EndMultiLeftRank_mp",
          "EndMultiLeftRank_mpS", "EndMultiRightNickSearchingPlayer_mp", "EndMultiRightNickSearchingPlayer_mpS",
          "EndMultiRightRank_mp", "EndMultiRightRank_mpS", "endDummyBlue1", "endDummyBlue2", "endDummyRed1",
          "endDummyRed2", "mpEndStage", "netProblemDetected", "RematchRequestPanel", "OnlineRootPanel",
          "ConnectingToserverPanel", "RegisterScreenPanel", "LoggingScreenPanel", "nicknameField", "okButtonRed",
          "okButtonGreen", "validBar", "validLabel", "connectServerLabel", "connecttedServerLabel", "areyousureexit",
          "worldCupMainPanel", "chooseCountryPanel", "featuresWidget", "fullFixtureWidget", "top10List",
          "yourStatusBar", "endlessToggleButton", "onlineButton", "worldCupButton"})
        c.push_back(ContractItem::object(n));
    // The mesh comes from buildKitFigure, so these entries tie all eight figures to the child name
    // that function has to provide.
    for (const char* fig : {"mpBluePlayer1Dummy", "mpBluePlayer2Dummy", "mpRedPlayer1Dummy", "mpRedPlayer2Dummy",
                            "endDummyBlue1", "endDummyBlue2", "endDummyRed1", "endDummyRed2"})
        c.push_back(ContractItem::child(fig, "Base_mesh"));
    c.push_back(ContractItem::child("fullFixtureWidget", "Table"));
    c.push_back(ContractItem::child("fullFixtureWidget", "Points"));
    for (int r = 0; r < 6; ++r)
        for (int b = 0; b < 8; ++b) {
            // The same name formula stands in worldCup and in wireOnline, so all three must change
            // together. With two children for each of the 48 buttons, this loop adds 96 entries.
            const std::string n = "countryButton_" + std::to_string(r + 1) + "_" + std::to_string(b);
            c.push_back(ContractItem::child(n, "CountryName"));
            c.push_back(ContractItem::child(n, "Sprite"));
        }
}

}  // namespace bp
