// The daily reward calendar: one claim per local calendar day, kept in the settings store. A
// claim is written together with what it owes the wallet, and the wallet writes its credit
// together with settling the debt, so a crash between the two never loses or doubles a reward:
// whatever is still owed at the next start is paid then.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace bp {

class SettingsStore;

// Days since 1970-01-01 of the local calendar date at `t` (the machine's time zone).
int64_t localCalendarDay(std::chrono::system_clock::time_point t);

class DailyRewards {
public:
    using Now = std::function<std::chrono::system_clock::time_point()>;
    struct Keys {
        std::string lastDay;  // int: the local day of the last claim
        std::string owed;     // int: gold claimed and not yet in the wallet
        std::string amount;   // int: the day's amount when above 0 (a setting); else the default
    };

    DailyRewards(SettingsStore& store, Keys keys, int defaultAmount, Now now = {});

    int amount() const;
    bool canClaim() const;
    // Records today's claim and the gold it owes; returns the amount, or 0 when today's reward
    // was already claimed (or the clock reads a day before the last claim).
    int claim();
    int owed() const;
    // The wallet has taken `gold` of what is owed (written in the same frame as the credit).
    void paid(int gold);
    // Until the next local midnight, for the "come back in" label.
    int64_t secondsToNextDay() const;

    // Every calendar made from now on reads this clock (tests move days with it); empty: the system's.
    static Now& clockOverride();

private:
    std::chrono::system_clock::time_point now() const;
    SettingsStore& store_;
    Keys keys_;
    int defaultAmount_;
    Now now_;
};

}  // namespace bp
