// The in-game ad player, the offer of a video for gold, and the cross-promotion panel. Both
// adverts show the same house card: the promoted game, a rooftop basketball brawler.
#include "frontend/main_menu_script.h"
#include "match/main_script.h"
#include "monetisation/ad_manager_rewarded_video.h"
#include "monetisation/in_game_ad_player.h"
#include "monetisation/tarvok_ads.h"
#include "scenes/game_scene.h"
#include "scenes/scene_contract.h"
#include "scenes/scene_kit.h"

namespace bp {

namespace {

constexpr int kOfferDepth = 11;      // over the gold panels it is opened from
constexpr int kPromotionDepth = 25;  // over the menus and the gold bar
constexpr int kAdPlayerDepth = 30;   // over everything
const glm::vec4 kYellow{1.f, 0.85f, 0.2f, 1.f};
const glm::vec4 kSoft{0.85f, 0.9f, 1.f, 1.f};
const glm::vec4 kNight{0.16f, 0.09f, 0.31f, 1.f};  // the promoted game's colours
const glm::vec4 kCourt{0.78f, 0.44f, 0.16f, 1.f};
const glm::vec4 kBall{0.95f, 0.54f, 0.14f, 1.f};
constexpr glm::vec2 kCardSize{960.f, 480.f};
// Resting height of the ball's centre, used both to draw it and as the player's ballFloor: with a
// 74-unit ball the lower edge is at -95 - 37 = -132, by the floor line at -128.
constexpr float kBallFloor = -95.f;

Object& anchored(Object& o, Anchor a) {
    if (auto* w = o.get<Widget>()) w->anchor = a;
    return o;
}

// A full-screen button that does nothing, so nothing under the panel takes a tap.
void shade(Scene& s, const std::string& name, Object& parent, glm::vec4 colour) {
    Object& o = kit::button(s, name, &parent, {0.f, 0.f}, {kUiWidth, kUiHeight}, {}, {});
    auto* b = o.get<Button>();
    b->frame = "white";
    b->tint = colour;
}

Object& tinted(Object& o, glm::vec4 colour) {
    if (auto* sp = o.get<Sprite>()) sp->tint = colour;
    return o;
}

// The promoted game's card, drawn on a button that covers it: `prefix` keeps the names apart.
// Returns the ball, which the ad player bounces.
Object& promotedGameCard(Scene& s, const std::string& prefix, Object& card, const std::string& call) {
    tinted(kit::sprite(s, prefix + "Floor", &card, {0.f, -175.f}, "panelLight", {900.f, 110.f}), kCourt);
    tinted(kit::sprite(s, prefix + "FloorLine", &card, {0.f, -128.f}, "white", {900.f, 6.f}), {1.f, 1.f, 1.f, 0.7f});
    // The hoop on the right: board, rim and net.
    tinted(kit::sprite(s, prefix + "Pole", &card, {420.f, -20.f}, "white", {14.f, 220.f}), {0.55f, 0.58f, 0.66f, 1.f});
    tinted(kit::sprite(s, prefix + "Board", &card, {390.f, 115.f}, "panelLight", {140.f, 96.f}), {0.96f, 0.97f, 1.f, 1.f});
    tinted(kit::sprite(s, prefix + "BoardSquare", &card, {390.f, 100.f}, "white", {50.f, 38.f}), kBall);
    tinted(kit::sprite(s, prefix + "Rim", &card, {360.f, 64.f}, "white", {92.f, 9.f}), kBall);
    // The strands at x 330, 350, 370 and 390 hang inside the rim, which runs from 360 - 46 = 314
    // to 406.
    for (int i = 0; i < 4; ++i)
        tinted(kit::sprite(s, prefix + "Net" + std::to_string(i), &card, {330.f + 20.f * float(i), 36.f}, "white",
                           {4.f, 48.f}),
               {1.f, 1.f, 1.f, 0.6f});
    Object& ball = tinted(kit::sprite(s, prefix + "Ball", &card, {200.f, kBallFloor}, "circle", {74.f, 74.f}), kBall);
    // The seams are children of the ball, so they follow it when it is bounced and need no
    // handling of their own.
    tinted(kit::sprite(s, prefix + "BallSeam", &ball, {0.f, 0.f}, "white", {74.f, 5.f}), {0.25f, 0.1f, 0.02f, 0.9f});
    tinted(kit::sprite(s, prefix + "BallSeam2", &ball, {0.f, 0.f}, "white", {5.f, 74.f}), {0.25f, 0.1f, 0.02f, 0.9f});

    auto left = [&](const std::string& name, float y, const std::string& text, int size, glm::vec4 colour) -> Label& {
        Object& o = kit::label(s, prefix + name, &card, {-170.f, y}, text, size, colour);
        Label& l = *o.get<Label>();
        l.align = Align::Left;
        // Each line has the same width and centre, so the left-aligned texts begin at one edge:
        // -170 - 280 = -450, 30 units inside the card's edge at -480.
        l.size = {560.f, float(size) + 12.f};
        return l;
    };
    left("Studio", 190.f, "NEW FROM THE BRAWL PITCH TEAM", 22, kSoft);
    left("Title", 128.f, "BRAWL HOOPS 2K", 62, kYellow).shadow = true;
    left("Tagline", 62.f, "2-ON-2 ON A ROOFTOP.", 30, {1.f, 1.f, 1.f, 1.f});
    left("Tagline2", 22.f, "ONE HOOP. NO FOULS. FREE.", 30, kSoft);
    // Only a picture of a button: the card it lies on is the real one and takes the tap, so no
    // handler is set here.
    Object& get = kit::sprite(s, prefix + "CallToAction", &card, {-280.f, -60.f}, "button", {260.f, 72.f});
    kit::label(s, prefix + "CallToActionCaption", &get, {0.f, 0.f}, call, 32);
    return ball;
}

Object& cardButton(Scene& s, const std::string& name, Object& parent, std::function<void()> onClick,
                   const std::string& operation) {
    Object& card = kit::clickButton(s, name, &parent, {0.f, 0.f}, kCardSize, std::move(onClick), operation, "", "panelLight");
    card.get<Button>()->tint = kNight;
    return card;
}

// The script sits on the host and is given the inner panel, so the panel can be hidden without
// switching off the object that runs the script. The parts are built first and handed over at the
// end.
void adPlayer(Scene& s, Object& ui) {
    Object& host = kit::panel(s, "AdPlayer", &ui, 1.f, true);
    host.get<Panel>()->depth = kAdPlayerDepth;
    auto& player = host.add<InGameAdPlayer>();
    Object& p = kit::panel(s, "AdPlayerPanel", &host, 1.f, false);
    shade(s, "AdPlayerShade", p, {0.02f, 0.02f, 0.05f, 1.f});
    // The handler names its target "AdPlayer" as text, which must match the host's name above.
    Object& card = cardButton(s, "adCardButton", p, kit::call(s, "AdPlayer", &InGameAdPlayer::clickAdvert), "clickAdvert");
    Object& ball = promotedGameCard(s, "adCard", card, "GET IT FREE");

    Object& badge = anchored(kit::sprite(s, "adBadge", &p, {-575.f, 318.f}, "panelLight", {84.f, 44.f}), Anchor::TopLeft);
    tinted(badge, kYellow);
    kit::label(s, "adBadgeLabel", &badge, {0.f, 0.f}, "AD", 28, {0.08f, 0.08f, 0.1f, 1.f});
    Object& count = anchored(kit::label(s, "adCountdownLabel", &p, {470.f, 318.f}, "REWARD IN 6", 30), Anchor::TopRight);
    count.get<Label>()->size = {260.f, 40.f};
    count.get<Label>()->align = Align::Right;

    // One width serves the track and progressWidth, so the two cannot drift apart: the track runs
    // from -550 to 550 and the fill starts at zero width on its left end.
    const float barY = -300.f, barWidth = 1100.f;
    tinted(anchored(kit::sprite(s, "adProgressBack", &p, {0.f, barY}, "white", {barWidth, 10.f}), Anchor::Bottom),
           {1.f, 1.f, 1.f, 0.18f});
    tinted(anchored(kit::sprite(s, "adProgressFill", &p, {-barWidth * 0.5f, barY}, "white", {0.f, 10.f}), Anchor::Bottom),
           kYellow);
    Object& skip = anchored(kit::clickButton(s, "adSkipButton", &p, {505.f, -255.f}, {210.f, 64.f},
                                             kit::call(s, "AdPlayer", &InGameAdPlayer::skipAdvert), "skipAdvert", "SKIP"),
                            Anchor::BottomRight);
    // The button and the hint share one spot, so the button starts inactive and the hint holds the
    // place. The player is given both so that it can swap them.
    skip.setActive(false);
    Object& hint = anchored(kit::label(s, "adSkipHintLabel", &p, {505.f, -255.f}, "SKIP IN 3", 28, kSoft),
                            Anchor::BottomRight);
    hint.get<Label>()->size = {210.f, 40.f};

    player.adPanel = &p;
    player.countdownLabel = &count;
    player.skipHintLabel = &hint;
    player.skipButton = &skip;
    // Looked up by name because the fill's reference was not kept when it was built; renaming only
    // the sprite would leave this null.
    player.progressFill = s.findAny("adProgressFill");
    player.progressWidth = barWidth;
    player.ball = &ball;
    player.ballFloor = kBallFloor;
}

// Builds the question alone: WATCH leads to MainScript::admVidShow and NO THANKS to
// areYouSureWatchVideoClose. MainScript gets its pointer to the panel later, in wireAds.
void watchOffer(Scene& s, Object& ui) {
    Object& p = kit::panel(s, "areYouSureWatchAdsPanel", &ui, 0.f, false);
    p.get<Panel>()->depth = kOfferDepth;
    shade(s, "areYouSureWatchAdsShade", p, {0.f, 0.f, 0.f, 0.6f});
    // Wider and taller than the gold panels, which it hides completely.
    tinted(kit::sprite(s, "areYouSureWatchAdsBacking", &p, {0.f, 0.f}, "panelLight", {812.f, 432.f}),
           {0.07f, 0.1f, 0.2f, 1.f});
    // Four units larger on each side than the backing, (820 - 812) / 2, so the opaque fill does
    // not show past the frame.
    kit::sprite(s, "areYouSureWatchAdsBox", &p, {0.f, 0.f}, "panel", {820.f, 440.f});
    kit::label(s, "areYouSureWatchAdsTitle", &p, {0.f, 150.f}, "WATCH A VIDEO?", 40, kYellow);
    kit::sprite(s, "areYouSureWatchAdsCoin", &p, {0.f, 68.f}, "gold1", {72.f, 72.f});
    // The 120 is fixed text and pays nothing by itself, so it must be kept equal to the gold
    // actually granted.
    kit::label(s, "areYouSureWatchAdsText", &p, {0.f, -5.f}, "WATCH IT TO THE END FOR 120 GOLD", 28, kSoft);
    kit::label(s, "areYouSureWatchAdsSmallPrint", &p, {0.f, -45.f}, "A SKIPPED VIDEO PAYS NOTHING", 22, kSoft);
    kit::clickButton(s, "areYouSureWatchAdsYesButton", &p, {-140.f, -135.f}, {250.f, 64.f},
                     kit::call(s, "MainObj", &MainScript::admVidShow), "admVidShow", "WATCH");
    kit::clickButton(s, "areYouSureWatchAdsNoButton", &p, {140.f, -135.f}, {250.f, 64.f},
                     kit::call(s, "MainObj", &MainScript::areYouSureWatchVideoClose), "areYouSureWatchVideoClose",
                     "NO THANKS");
}

// Split like the ad player: the script is on the host and the panel it shows or hides is a child.
void crossPromotion(Scene& s, Object& ui) {
    Object& host = kit::panel(s, "TarvokAds", &ui, 1.f, true);
    host.get<Panel>()->depth = kPromotionDepth;
    auto& promo = host.add<tarvok_ads>();
    Object& p = kit::panel(s, "AdsUnitInGamePanel", &host, 0.f, false);
    shade(s, "AdsUnitInGameShade", p, {0.f, 0.f, 0.f, 0.78f});
    Object& card = cardButton(s, "adsUnitCardButton", p, kit::call(s, "TarvokAds", &tarvok_ads::linkOpeningOnStore),
                              "linkOpeningOnStore");
    promotedGameCard(s, "adsUnitCard", card, "PLAY FREE");
    // Child of the panel, not of the card, because it overlaps the card's top right corner but
    // must close the panel instead of opening the store: its right edge is at 445 + 38 = 483, the
    // card's at 480.
    Object& close = kit::clickButton(s, "adsUnitCloseButton", &p, {445.f, 205.f}, {76.f, 76.f},
                                     kit::call(s, "TarvokAds", &tarvok_ads::reklamKapa), "reklamKapa", "", "roundButton");
    kit::sprite(s, "adsUnitCloseIcon", &close, {0.f, 0.f}, "close", {44.f, 44.f});
    promo.AdsUnitInGamePanel = &p;
}

// Takes over a button that already exists, replacing handler and operation name together so the
// two agree. A name that is not in the scene, or has no Button, is skipped.
void videoButton(Scene& s, const char* name) {
    Object* o = s.findAny(name);
    Button* b = o ? o->get<Button>() : nullptr;
    if (!b) return;
    b->onRelease = kit::call(s, "MainObj", &MainScript::areYouSureWatchVideoOpen);
    b->operation = "areYouSureWatchVideoOpen";
}

}  // namespace

// Needs "UI Root" to exist already; without it nothing is built, and wireAds then has no question
// panel to hand over.
void buildAdsUi(Scene& s) {
    Object* ui = s.findAny("UI Root");
    if (!ui) return;
    watchOffer(s, *ui);
    crossPromotion(s, *ui);
    adPlayer(s, *ui);
}

// Must run after buildAdsUi and after the gold panels are built, since it only looks objects up.
// Called too early it would store a null panel in MainScript and leave the buttons with their old
// handlers.
void wireAds(Scene& s) {
    Object* mainObj = s.findAny("MainObj");
    if (MainScript* m = mainObj ? mainObj->get<MainScript>() : nullptr)
        m->areYouSureWatchAdsPanel = s.findAny("areYouSureWatchAdsPanel");
    // The gold panels offer the video through the question first.
    for (const char* b : {"clickGoldPanelVideoButton", "insuffGoldinFormPanelVideoButton", "insuffPanelVideoButton"})
        videoButton(s, b);
}

// Lists what must be found by exact name. Besides objects built above, it asks for ones these
// builders rely on but do not create: "UI Root", "MainObj" with its AdManager_RewardedVideo, and
// the three gold buttons that wireAds rewires.
void adsContract(std::vector<ContractItem>& c) {
    c.push_back(ContractItem::component<AdManager_RewardedVideo>("MainObj", "AdManager_RewardedVideo"));
    c.push_back(ContractItem::component<InGameAdPlayer>("AdPlayer", "InGameAdPlayer"));
    c.push_back(ContractItem::component<tarvok_ads>("TarvokAds", "tarvok_ads"));
    for (const char* n : {"AdPlayerPanel", "areYouSureWatchAdsPanel", "AdsUnitInGamePanel", "UI Root", "MainObj",
                          "clickGoldPanelVideoButton", "insuffGoldinFormPanelVideoButton", "insuffPanelVideoButton"})
        c.push_back(ContractItem::object(n));
}

}  // namespace bp
