// The line-up's kits: the four role tabs, browsing with the arrows, buying a locked kit with gold,
// and dressing the display models and the match players.
#include "frontend/customization.h"

#include "engine/core/engine.h"
#include "engine/gfx/renderable.h"
#include "engine/log/log.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "extras/effect_controller.h"
#include "foundation/settings_keys.h"
#include "match/main_script.h"
#include "match/main_script_ui.h"

namespace bp {

namespace {

SettingsStore& store() { return *engine().store; }

// A null object is skipped, so callers may pass a control that is not there.
void show(Object* o, bool on) {
    if (o) o->setActive(on);
}

// The kit goes on the material of the figure's kit-wearing mesh.
void dress(Object* figure, const std::string& texture) {
    // A missing figure, mesh child or renderer changes nothing, so callers need no checks of their
    // own.
    if (!figure) return;
    if (Object* base = figure->findChild("Base_mesh"))
        if (auto* mr = base->get<MeshRenderer>()) mr->texture = texture;
}

// Valid indices run from 0 to kitCount - 1. This must hold before an index goes into a lock table.
bool inKitRange(int index) { return index >= 0 && index < keys::kitCount; }

}  // namespace

// Gathers one role's keys, fields and scene objects so that the rest of the code can work on a
// role number. The first key holds the kit worn, the second the kit being browsed. The field, lock
// table and texture list are passed as pointers to members, so a write through them changes this
// object. The values are matched by position, so their order must follow the fields of Role. The
// two blue roles share one texture list, and the two red roles another.
Customization::Role Customization::role(int r) {
    switch (r) {
        case kBluePivot:
            return {keys::sira_bluepivot, keys::sira_bluepivot2, keys::roleBluePivot, &sira_bluepivot,
                    &formalarLockStatusBluePivot, &Blue_formalar, dummybluepivot_, dummybluepivot_Real,
                    dummybluepivot, bluepivotTab, bluepivotChangeArrows, bluepivot_Counterform,
                    BUYCURRENTFORMbluepivot, priceBUYCURRENTFORMbluepivot, true};
        case kBlueGuard:
            return {keys::sira_blueguard, keys::sira_blueguard2, keys::roleBlueGuard, &sira_blueguard,
                    &formalarLockStatusBlueGuard, &Blue_formalar, dummyblueguard_, dummyblueguard_Real,
                    dummyblueguard, blueguardTab, blueguardChangeArrows, blueguard_Counterform,
                    BUYCURRENTFORMblueguard, priceBUYCURRENTFORMblueguard, false};
        case kRedPivot:
            return {keys::sira_redpivot, keys::sira_redpivot2, keys::roleRedPivot, &sira_redpivot,
                    &formalarLockStatusRedPivot, &Red_formalar, dummyredpivot_, dummyredpivot_Real, dummyredpivot,
                    redpivotTab, redpivotChangeArrows, redpivot_Counterform, BUYCURRENTFORMredpivot,
                    priceBUYCURRENTFORMredpivot, true};
        // Takes the red guard and also any number that is not one of the roles above, so a wrong
        // role number does not fail but acts on the red guard.
        default:
            return {keys::sira_redguard, keys::sira_redguard2, keys::roleRedGuard, &sira_redguard,
                    &formalarLockStatusRedGuard, &Red_formalar, dummyredguard_, dummyredguard_Real, dummyredguard,
                    redguardTab, redguardChangeArrows, redguard_Counterform, BUYCURRENTFORMredguard,
                    priceBUYCURRENTFORMredguard, false};
    }
}

// An index outside the lock table is never treated as owned.
bool Customization::lockedFor(int r, int index) {
    // This must come before the read below: as a size_t, -1 would become a huge index far outside
    // the table.
    if (!inKitRange(index)) return true;
    return (*role(r).locks)[size_t(index)];
}

// ---- Dressing -----------------------------------------------------------------------------------

void Customization::dressIn(int r, int index, bool displayToo) {
    Role ro = role(r);
    // The bound is the length of the side's own texture list, not kitCount, because this index
    // goes into that list. An index outside it leaves the figures dressed as they were.
    if (index < 0 || index >= int(ro.textures->size())) return;
    const std::string& texture = (*ro.textures)[size_t(index)];
    if (displayToo) dress(ro.body, texture);
    dress(ro.real, texture);
}

// Indices count from 0 and the label from 1: with a range of 20, index 0 reads "1 / 20" and index
// 19 reads "20 / 20". An index outside the kits keeps the old text.
void Customization::counterFrom(int r, int index) {
    if (!inKitRange(index)) return;
    ms::setText(role(r).counter, std::to_string(index + 1) + " / " + std::to_string(customizeRange));
}

// Dresses from the field in memory, not from the store, so a caller that has changed the store
// must bring the field up to date first.
void Customization::applyCommitted(int r) { dressIn(r, *role(r).committed, true); }

void Customization::applyCommittedAndCounter(int r) {
    applyCommitted(r);
    counterFrom(r, *role(r).committed);
}

void Customization::bluepivotStart() { sirabluepivot(); }
void Customization::blueguardStart() { sirablueguard(); }
void Customization::redpivotStart() { siraredpivot(); }
void Customization::redguardStart() { siraredguard(); }
void Customization::sirabluepivot() { applyCommittedAndCounter(kBluePivot); }
void Customization::sirablueguard() { applyCommittedAndCounter(kBlueGuard); }
void Customization::siraredpivot() { applyCommittedAndCounter(kRedPivot); }
void Customization::siraredguard() { applyCommittedAndCounter(kRedGuard); }
// These four write only the counter, and from the browsed kit in the store. The ones above without
// the 2 also dress the figures, and use the committed field.
void Customization::sirabluepivot2() { counterFrom(kBluePivot, store().getInt(keys::sira_bluepivot2)); }
void Customization::sirablueguard2() { counterFrom(kBlueGuard, store().getInt(keys::sira_blueguard2)); }
void Customization::siraredpivot2() { counterFrom(kRedPivot, store().getInt(keys::sira_redpivot2)); }
void Customization::siraredguard2() { counterFrom(kRedGuard, store().getInt(keys::sira_redguard2)); }

// ---- Ready and buy controls ---------------------------------------------------------------------

void Customization::hideBuyControls() {
    for (Object* b : {BUYCURRENTFORMbluepivot, BUYCURRENTFORMblueguard, BUYCURRENTFORMredpivot, BUYCURRENTFORMredguard})
        show(b, false);
}

void Customization::showReadyControl() {
    // Any status other than "1" counts as two players, so one of the two buttons is wanted
    // whatever the string holds. The main menu sets it when it opens the line-up.
    const bool single = currentStartStatus == "1";
    show(_1playerStartButton, single);
    show(_2playersStartButton, !single);
}

// ---- Settling browsed kits and tabs -------------------------------------------------------------

// A browsed kit that is owned becomes the one worn; a locked one is dropped.
void Customization::formakontrol() {
    SettingsStore& st = store();
    for (int r = 0; r < 4; ++r) {
        Role ro = role(r);
        const int browsed = st.getInt(ro.browsedKey);
        // Decided once, before anything is written, because both the commit and the later rollback
        // depend on it.
        const bool locked = lockedFor(r, browsed);
        if (!locked) st.setInt(ro.committedKey, browsed);
        // The fields are loaded and the figures dressed again after the store write, since
        // dressing reads the fields. This also takes a locked kit that was only being previewed
        // off the figures.
        loadCommittedFields();
        bluepivotStart();
        blueguardStart();
        redpivotStart();
        redguardStart();
        if (locked) {
            // Example: kit 2 is worn and locked kit 5 is browsed. The browsed key goes back to 2,
            // so the next arrow tap starts from 2. Had 5 been owned, it would have been committed
            // above.
            st.setInt(ro.browsedKey, *ro.committed);
        } else {
            hideBuyControls();
            showReadyControl();
        }
    }
}

void Customization::openTab(int r) {
    // Settles the kits before the tab changes, so a locked kit left on the old tab is not carried
    // along.
    formakontrol();
    for (int q = 0; q < 4; ++q) {
        Role ro = role(q);
        show(ro.display, q == r);
        show(ro.arrows, q == r);
        show(ro.counter, q == r);
        // The open tab stands out; the others fade back (they still take taps).
        if (Button* b = ro.tab ? ro.tab->get<Button>() : nullptr) b->tint.a = q == r ? 1.f : 0.45f;
    }
    const std::string title = role(r).keeper ? "GOAL KEEPER" : "STRIKER";
    for (Object* l : {customizemainlabel, customizemainlabel2, customizemainlabel3, customizemainlabel4})
        ms::setText(l, title);
    // The background follows the side and the title the position, so the two blue tabs share a
    // background but not a title.
    const bool blue = r == kBluePivot || r == kBlueGuard;
    show(BackgroundBlue, blue);
    show(BackgroundRed, !blue);
}

void Customization::bluepivot() { openTab(kBluePivot); }
void Customization::blueguard() { openTab(kBlueGuard); }
void Customization::redpivot() { openTab(kRedPivot); }
void Customization::redguard() { openTab(kRedGuard); }

// ---- Browsing -----------------------------------------------------------------------------------

void Customization::browse(int r, int step) {
    // A range of 0 would make the modulo below divide by zero.
    if (customizeRange <= 0) return;
    Role ro = role(r);
    SettingsStore& st = store();
    // Wraps at both ends. The range is added because % keeps the sign in C++: with a range of 20,
    // going left from 0 gives -1, then 19, while going right from 19 gives 20, then 0.
    const int index = ((st.getInt(ro.browsedKey) + step) % customizeRange + customizeRange) % customizeRange;
    st.setInt(ro.browsedKey, index);
    // The kit is put on before its lock is looked at, so a locked one can be seen before buying.
    // Only the browsed key has changed; the committed kit stays until buyForm or formakontrol
    // settles it.
    dressIn(r, index, true);
    if (lockedFor(r, index)) {
        // Both start buttons give way to the buy button of this role while a locked kit is on
        // show.
        show(_1playerStartButton, false);
        show(_2playersStartButton, false);
        for (int q = 0; q < 4; ++q) show(role(q).buy, q == r);
        if (index < int(formaFiyatListesiGold.size())) ms::setText(ro.price, formaFiyatListesiGold[size_t(index)]);
    } else {
        hideBuyControls();
        showReadyControl();
    }
    counterFrom(r, index);
}

void Customization::bluepivotRight() { browse(kBluePivot, 1); }
void Customization::bluepivotLeft() { browse(kBluePivot, -1); }
void Customization::blueguardRight() { browse(kBlueGuard, 1); }
void Customization::blueguardLeft() { browse(kBlueGuard, -1); }
void Customization::redpivotRight() { browse(kRedPivot, 1); }
void Customization::redpivotLeft() { browse(kRedPivot, -1); }
void Customization::redguardRight() { browse(kRedGuard, 1); }
void Customization::redguardLeft() { browse(kRedGuard, -1); }

// ---- Buying -------------------------------------------------------------------------------------

void Customization::buyForm(int r) {
    Role ro = role(r);
    SettingsStore& st = store();
    const int index = st.getInt(ro.browsedKey);
    // Stops before any gold is touched if the kit has no lock entry or no price.
    if (!inKitRange(index) || index >= int(formaFiyatListesiGoldint.size())) return;
    // A kit already owned is worn, never paid for twice.
    if (lockedFor(r, index)) {
        // The charge comes from the number list, while browse shows the text list. The two must
        // agree index by index, or the player pays a different price from the one shown.
        const int price = formaFiyatListesiGoldint[size_t(index)];
        // A balance equal to the price is enough: 100 gold buys a kit at 100 and leaves 0. With
        // less, the method returns with the gold, locks and committed kit unchanged.
        if (st.getInt(keys::currentGold_) < price) {
            log::line("no money");
            if (m) m->insuffGold_formOpen();
            return;
        }
        log::line("buy with gold");
        if (Object* fx = scene().findWithTag("effectSource"))
            if (auto* e = fx->get<effectController>()) e->coin_spending();
        st.setInt(keys::currentGold_, st.getInt(keys::currentGold_) - price);
        if (m) m->refreshGoldLabels();
    }
    // The key must be written before statusBuy runs, since that method reads from it which kit to
    // unlock. The field is set too, so dressing from memory agrees with the store.
    st.setInt(ro.committedKey, index);
    *ro.committed = index;
    statusBuy(r);
    hideBuyControls();
    showReadyControl();
}

// A kit bought for one role is owned by all four.
void Customization::statusBuy(int r) {
    const int n = store().getInt(role(r).committedKey);
    if (!inKitRange(n)) return;
    for (int q = 0; q < 4; ++q) {
        // A stored 0 means unlocked. The table in memory is cleared along with it, so lockedFor
        // sees the purchase at once without a reload.
        store().setInt(keys::formalarLockStatus(role(q).lockRole, n), 0);
        (*role(q).locks)[size_t(n)] = false;
    }
}

void Customization::BuyFormbluepivot() { buyForm(kBluePivot); }
void Customization::BuyFormblueguard() { buyForm(kBlueGuard); }
void Customization::BuyFormredpivot() { buyForm(kRedPivot); }
void Customization::BuyFormredguard() { buyForm(kRedGuard); }
void Customization::bluepivot_StatusBuy() { statusBuy(kBluePivot); }
void Customization::blueguard_StatusBuy() { statusBuy(kBlueGuard); }
void Customization::redpivot_StatusBuy() { statusBuy(kRedPivot); }
void Customization::redguard_StatusBuy() { statusBuy(kRedGuard); }

}  // namespace bp
