// The wallet: the coin animations that credit every prize, the three not-enough-gold panels and
// the daily reward panel with its calendar.
#include "match/main_script.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/daily_rewards.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "extras/effect_controller.h"
#include "foundation/settings_keys.h"
#include "frontend/customization.h"
#include "frontend/main_menu_script.h"
#include "match/main_script_ui.h"

#include <string>

namespace bp {

namespace {

// Hands out the engine's store by dereferencing a pointer with no check, so the engine must have
// its store before anything here runs.
SettingsStore& store() { return *engine().store; }

constexpr glm::vec3 kCoinTarget{5.f, -7.f, 0.f};  // where the coins land: the gold bar
constexpr glm::vec3 kCoinStart{-370.f, -310.f, 0.f};
constexpr glm::vec3 kTournamentCoinStart{-440.f, -310.f, 0.f};
constexpr glm::vec3 kAway{1000.f, 1000.f, 1000.f};  // out of every camera's view

// Null when the controller sits on no object or that object carries no Customization; both users
// test for it and then leave labels or models as they are.
Customization* customization(MainScript& m) { return m.object() ? m.object()->get<Customization>() : nullptr; }

// A null object is skipped, as in scale() below, so a coin that is missing costs only its own part
// of the animation.
void move(Object* o, glm::vec3 to, double seconds) {
    if (o) engine().tweens().moveLocal(*o, to, seconds);
}
void scale(Object* o, float to, double seconds) {
    if (o) engine().tweens().scaleLocal(*o, glm::vec3(to), seconds);
}
void bigWinSound(Scene& s) {
    if (auto* fx = ms::effects(s)) fx->bigwingold();
}

}  // namespace

// Reads the balance back from the store instead of being handed an amount, so after overlapping
// prizes the labels show the sum of them.
void MainScript::refreshGoldLabels() {
    const std::string balance = std::to_string(store().getInt(keys::currentGold_));
    if (Customization* c = customization(*this))
        for (Object* l : c->goldBarLabels) ms::setText(l, balance);
}

// ---- Coin animations ----------------------------------------------------------------------------

Routine MainScript::coinFlight(std::vector<ObjectRef> coins, int amounth, double firstWait, glm::vec3 from,
                               bool secondSound, bool daily) {
    // The credit below comes after this wait, so with 0.65 the gold is not yet in the store while
    // the coins are held back. Tournament claims pass 0 because they clear their keys in the same
    // frame as the payment.
    if (firstWait > 0) co_await WaitForSeconds(firstWait);
    Scene& s = scene();
    // Resolves the reference at each use, since a coin may disappear during one of the waits. An
    // index past the end gives null, so a list shorter than three still runs through.
    auto coin = [&](size_t i) { return i < coins.size() ? coins[i].get() : nullptr; };

    bigWinSound(s);
    // One read and one write, in one frame with settling the daily debt: overlapping animations
    // never lose an amount, and a crash never pays a claim twice or not at all.
    store().setInt(keys::currentGold_, store().getInt(keys::currentGold_) + amounth);
    if (daily && dailyRewards) dailyRewards->paid(amounth);

    // The last flight left the coins at the target, scaled to 0, so they travel back unseen before
    // growing again.
    for (size_t i = 0; i < coins.size(); ++i) move(coin(i), from, 0.05);
    co_await WaitForSeconds(0.05);
    // A list of exactly one takes this short path; the rest of the routine is timed for three
    // coins.
    if (coins.size() == 1) {
        scale(coin(0), 1.f, 0.1);
        co_await WaitForSeconds(0.1);
        move(coin(0), kCoinTarget, 0.5);
        co_await WaitForSeconds(0.1);
        scale(coin(0), 0.f, 0.65);
        // The store has held the new balance since the start; only the display waited for the coin
        // to be on its way.
        refreshGoldLabels();
        co_return;
    }
    scale(coin(0), 1.f, 0.1);
    co_await WaitForSeconds(0.1);
    scale(coin(1), 1.f, 0.1);
    co_await WaitForSeconds(0.1);
    scale(coin(2), 1.f, 0.1);
    if (secondSound) bigWinSound(s);
    move(coin(0), kCoinTarget, 0.5);
    co_await WaitForSeconds(0.1);
    move(coin(1), kCoinTarget, 0.5);
    co_await WaitForSeconds(0.1);
    move(coin(2), kCoinTarget, 0.5);
    scale(coin(0), 0.f, 0.65);
    co_await WaitForSeconds(0.15);
    scale(coin(1), 0.f, 0.65);
    co_await WaitForSeconds(0.15);
    scale(coin(2), 0.f, 0.65);
    // Counted from the credit, coin 0 takes off at 0.05 + 0.1 + 0.1 = 0.25 s and lands at 0.75 s.
    // The waits up to here also add up to 0.75 s, so the number changes as the first coin arrives.
    refreshGoldLabels();
}

Routine MainScript::gainGoldAnim(int amounth) {
    return coinFlight({endGameWinSprite1, endGameWinSprite2, endGameWinSprite3}, amounth, 0.65, kCoinStart, true,
                      false);
}

Routine MainScript::gainGoldAnimMultiEnds(int amounth) {
    return coinFlight({endGameMultiWinSprite1, endGameMultiWinSprite2, endGameMultiWinSprite3}, amounth, 0.65,
                      kCoinStart, true, false);
}

Routine MainScript::gainGoldAnimAfterTournamentMatch(int amounth) {
    return coinFlight({rewAfterAfter1, rewAfterAfter2, rewAfterAfter3}, amounth, 0, kCoinStart, true, false);
}

// One coin selects the short path of coinFlight, with its own starting point and no second sound.
Routine MainScript::gainGoldAnimTournament(int amounth) {
    return coinFlight({tournamentgoldSpriteWin}, amounth, 0, kTournamentCoinStart, false, false);
}

Routine MainScript::gainGoldAnimDailyRew(int amounth) {
    std::vector<ObjectRef> coins{dailygoldSpriteWin, dailygoldSpriteWin2, dailygoldSpriteWin3};
    co_await coinFlight(std::move(coins), amounth, 0, kCoinStart, true, true);
    // The last coin starts its 0.65 s shrink just as coinFlight returns, so this wait lets it
    // finish before the panel goes.
    co_await WaitForSeconds(1.25);
    if (auto* mm = ms::mainMenu(scene())) mm->closeDailyFull();
}

// Holds the claim flag down for three seconds, during which payReward turns further taps away.
Routine MainScript::canClaimGoldStatusChanger() {
    canClaimGold = false;
    co_await WaitForSeconds(3.0);
    canClaimGold = true;
}

// ---- Not-enough-gold panels ---------------------------------------------------------------------

// The 3D line-up and end-of-match models would show through a panel: they wait out of view.
void MainScript::hideModels(bool hide) {
    Customization* c = customization(*this);
    if (!c) return;
    Object* lineup[4] = {c->dummybluepivot, c->dummyblueguard, c->dummyredpivot, c->dummyredguard};
    for (int i = 0; i < 4; ++i)
        if (lineup[i]) lineup[i]->setPosition(hide ? kAway : c->startDummyPositions[size_t(i)]);
    for (size_t i = 0; i < dummiesForMPEnd.size() && i < 4; ++i)
        if (Object* d = dummiesForMPEnd[i]) d->setPosition(hide ? kAway : c->startDummyPositions[i + 4]);
}

namespace {
void openGoldPanel(MainScript& m, Object* panel, bool& flag) {
    m.startRoutine("requestVideoAds", m.requestVideoAds());
    flag = true;
    if (panel) panel->setActive(true);
    ms::fade(panel, 1.f, 0.3);
}
// The flag drops at once, while the panel itself is left to a routine to deactivate so that the
// fade can be seen.
void closeGoldPanel(MainScript& m, Object* panel, bool& flag) {
    flag = false;
    ms::fade(panel, 0.f, 0.3);
    m.startRoutine("panelDeaktif", m.panelDeaktif(panel));
}
}  // namespace

void MainScript::inGoldPanelOpen() {
    openGoldPanel(*this, clickGoldPanel, inClickGoldOpenFlag);
    hideModels(true);
}
void MainScript::inGoldPanelClose() {
    closeGoldPanel(*this, clickGoldPanel, inClickGoldOpenFlag);
    hideModels(false);
}
void MainScript::insuffGold_formOpen() {
    openGoldPanel(*this, insuffGoldinFormPanel, insufficientGoldFormOpenFlag);
    hideModels(true);
}
void MainScript::insuffGold_formClose() {
    closeGoldPanel(*this, insuffGoldinFormPanel, insufficientGoldFormOpenFlag);
    hideModels(false);
}
// Unlike the two pairs above, this one leaves the 3D models in place. A tournament level opens it
// when its fee exceeds the balance.
void MainScript::insuffGoldOpen() { openGoldPanel(*this, insuffPanel, insufficientGoldOpenFlag); }
void MainScript::insuffGoldClose() { closeGoldPanel(*this, insuffPanel, insufficientGoldOpenFlag); }

// ---- Daily reward -------------------------------------------------------------------------------

void MainScript::dailyRewPanelOpen() {
    dailyRewardOpenFlag = true;
    if (dailyRewPanel) dailyRewPanel->setActive(true);
    if (dailyRewPanelCanvas) dailyRewPanelCanvas->setActive(true);
    ms::fade(dailyRewPanel, 1.f, 0.3);
    refreshDailyPanel();
    if (auto* mm = ms::mainMenu(scene())) mm->dailyAc();
    if (dailyRewPanel) startRoutine("dailyRewShown", dailyRewShown());
}

// The first launch's panel counts as shown once it has faded in, not when it was asked for.
Routine MainScript::dailyRewShown() {
    co_await WaitForSeconds(0.3);
    // A panel closed within those 0.3 s has cleared the flag, so the key stays unwritten.
    if (dailyRewardOpenFlag) store().setInt(keys::firstOpenforDailyRew, 1);
}

void MainScript::dailyRewPanelClose() {
    dailyRewardOpenFlag = false;
    ms::fade(dailyRewPanel, 0.f, 0.2);
    startRoutine("panelDeaktif", panelDeaktif(dailyRewPanel));
    startRoutine("panelDeaktif", panelDeaktif(dailyRewPanelCanvas));
}

void MainScript::dailyClaim() {
    if (!dailyRewards || !dailyRewardOpenFlag || !dailyRewardcanClosable) return;
    const int gold = dailyRewards->claim();
    // Refreshed before the amount is tested, so the button and the countdown are brought up to
    // date even when the claim yields nothing.
    refreshDailyPanel();
    if (gold <= 0) return;
    log::line("daily reward claimed: " + std::to_string(gold));
    if (auto* mm = ms::mainMenu(scene())) mm->startRoutine("claimclaim", mm->claimclaim(gold));
}

void MainScript::refreshDailyPanel() {
    if (!dailyRewards) return;
    Scene& s = scene();
    const bool can = dailyRewards->canClaim();
    const std::string amount = std::to_string(dailyRewards->amount());
    ms::setText(s.findAny("dailyRewardAmountLabel"), "[FFff00]" + amount + "[-] COINS");
    std::string when;
    if (can) {
        when = "YOUR REWARD FOR TODAY";
    } else {
        int64_t left = dailyRewards->secondsToNextDay();
        // Whole hours, then the minutes left over: 9000 s gives 9000 / 3600 = 2 and 1800 / 60 =
        // 30, shown as "2H 30M". Seconds are cut off, so the last minute reads "0H 0M".
        when = "NEXT REWARD IN " + std::to_string(left / 3600) + "H " + std::to_string(left % 3600 / 60) + "M";
    }
    ms::setText(s.findAny("dailyRewardWhenLabel"), when);
    if (Object* b = s.findAny("dailyClaimButton")) {
        if (auto* button = b->get<Button>()) button->touchable = can;
        setAlpha(*b, can ? 1.f : 0.35f);
    }
}

// Pays a claim whose coin flight never reached its credit. Balance and debt change together with
// no wait between them, as in coinFlight, and paid() must follow the credit or the same debt would
// be paid again. No coins fly and the gold labels are not redrawn here.
void MainScript::payOwedDailyReward() {
    if (!dailyRewards) return;
    const int owed = dailyRewards->owed();
    if (owed <= 0) return;
    store().setInt(keys::currentGold_, store().getInt(keys::currentGold_) + owed);
    dailyRewards->paid(owed);
    log::line("daily reward paid after a restart: " + std::to_string(owed));
}

}  // namespace bp
