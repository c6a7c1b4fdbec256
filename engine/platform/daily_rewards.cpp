/*
 * Grants gold once per local calendar day and keeps the debt apart from the grant. claim() marks
 * the day and adds to the owed balance; paid() later takes off what was handed over. Both numbers
 * live in the settings store, while the time comes from one replaceable clock.
 */
#include "engine/platform/daily_rewards.h"

#include "engine/store/settings_store.h"

#include <ctime>

namespace bp {

int64_t localCalendarDay(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&tt, &local);
    using namespace std::chrono;
    year_month_day ymd{year(local.tm_year + 1900), month(unsigned(local.tm_mon + 1)), day(unsigned(local.tm_mday))};
    // The local date is counted as if it were UTC, so the number steps at local midnight.
    return sys_days(ymd).time_since_epoch().count();
}

DailyRewards::Now& DailyRewards::clockOverride() {
    static Now now;
    return now;
}

DailyRewards::DailyRewards(SettingsStore& store, Keys keys, int defaultAmount, Now now)
    : store_(store), keys_(std::move(keys)), defaultAmount_(defaultAmount), now_(std::move(now)) {}

std::chrono::system_clock::time_point DailyRewards::now() const {
    if (now_) return now_();
    if (clockOverride()) return clockOverride()();
    return std::chrono::system_clock::now();
}

int DailyRewards::amount() const {
    int a = store_.getInt(keys_.amount);
    return a > 0 ? a : defaultAmount_;
}

bool DailyRewards::canClaim() const {
    // Day numbers are stored one up, so a store that never claimed (0) can claim on any day.
    int64_t last = store_.getInt(keys_.lastDay);
    // A claim on day 20000 stores 20001: that day 20001 > 20001 fails, the next day 20002 passes.
    // A clock set back fails too.
    return localCalendarDay(now()) + 1 > last;
}

int DailyRewards::claim() {
    if (!canClaim()) return 0;
    const int gold = amount();
    store_.setInt(keys_.lastDay, int32_t(localCalendarDay(now()) + 1));
    store_.setInt(keys_.owed, store_.getInt(keys_.owed) + gold);
    return gold;
}

int DailyRewards::owed() const { return store_.getInt(keys_.owed); }

void DailyRewards::paid(int gold) {
    int left = store_.getInt(keys_.owed) - gold;
    // Paying 80 against 50 owed leaves 0, not a negative debt.
    store_.setInt(keys_.owed, left > 0 ? left : 0);
}

int64_t DailyRewards::secondsToNextDay() const {
    auto t = now();
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&tt, &local);
    int64_t since = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    // At 23:59:50 this gives 10; at midnight exactly, 86400 rather than 0.
    return 86400 - since;
}

}  // namespace bp
