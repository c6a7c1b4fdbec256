// The player's profile, the season, the small leaderboard of the online menu and the paged full
// leaderboard that opens on the player's own page.
#include "online/api_class.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "foundation/settings_keys.h"
#include "match/main_script_ui.h"
#include "online/reply.h"

namespace bp {

namespace {

SettingsStore& store() { return *engine().store; }

// Pages, ranks and scores beyond these are a server's mistake; the labels stay readable.
constexpr int64_t kMaxPages = 100000000;
// The clamped rank is narrowed to an int for myCurrentlyRank, so this limit has to stay below
// 2147483647. It also agrees with kMaxPages: (1000000000 + 9) / 10 gives page 100000000.
constexpr int64_t kMaxRank = 1000000000;
constexpr int64_t kMaxScore = 1000000000;
constexpr int64_t kMaxDaysLeft = 100000;

void show(Object* o, bool on) {
    if (o) o->setActive(on);
}

std::string gold(const std::string& text) { return "[ffcc00]" + text + "[-]"; }

}  // namespace

// ---- Requests -----------------------------------------------------------------------------------

void ApiClass_::requestBoardPage(int page, const char* handler) {
    SettingsStore& st = store();
    // The handler string names the routine that receives the reply. The same getBoard request
    // therefore fills the small board when it goes out as "leaderBoard" or "leaderBoard_2", and
    // the paged one as "FullleaderBoard". Pages count from 1.
    send(gameUrl("getBoard", {{"user_id", st.getString(keys::myUserID)},
                              {"page", std::to_string(page)},
                              {"hash", st.getString(keys::currentHash)}}),
         handler);
}

// The handler decides what the reply may set off. "getMyInfo" can go on to the penalty and season
// requests, while "getMyInfo_2" only redraws the profile.
void ApiClass_::requestProfile(const char* handler) {
    SettingsStore& st = store();
    send(gameUrl("getMyInfo", {{"user_id", st.getString(keys::myUserID)},
                               {"phone_id", st.getString(keys::phone_id)},
                               {"hash", st.getString(keys::currentHash)}}),
         handler);
}

void ApiClass_::updateLastInfoStatus() {
    requestBoardPage(1, "leaderBoard");
    requestProfile("getMyInfo");
}

// ---- The small leaderboard ----------------------------------------------------------------------

void ApiClass_::smallBoard(const Json& reply, bool logIt) {
    auto status = online::integerMember(reply, "status");
    if (!status) return;
    if (*status != 1) {
        if (logIt) log::line("leaderboard gelirken fail oldu.");
        return;
    }
    if (logIt) log::line("leaderboard geldi");
    // Rows are written one by one as the reply is read, so a missing or malformed entry leaves the
    // rows above it updated and those below it as they were.
    for (size_t i = 0; i < nick_.size(); ++i) {
        const Json* e = online::entry(reply, "users", i);
        if (!e) return;  // fewer than seven: the later rows keep what they showed
        auto name = online::textMember(*e, "username");
        if (!name) return;
        ms::setText(nick_[i], online::shown(*name));
        auto score = online::textMember(*e, "score");
        if (!score) return;
        ms::setText(puan_[i], online::shown(*score, 12));
    }
    // Reached only after all the rows have been filled. LeaderBoardFullStartNext stops at
    // lastPage, so this count decides how far the player can page; without it the earlier limit
    // stays.
    auto pages = online::wholeMember(reply, "page_count");
    if (!pages) return;
    lastPage = int(online::clampTo(*pages, 0, kMaxPages));
}

Routine ApiClass_::leaderBoard(Json reply) {
    smallBoard(reply, true);
    // Nothing is awaited here, and this co_return alone makes the function a coroutine. Without it
    // the body would have to return a Routine itself.
    co_return;
}

Routine ApiClass_::leaderBoard_2(Json reply) {
    smallBoard(reply, false);
    co_return;
}

// ---- The own profile and the season --------------------------------------------------------------

void ApiClass_::showProfile(const Json& reply) {
    SettingsStore& st = store();
    // The name comes from the store, where userNickNameRegistration put it, and not from the
    // reply. It is drawn even when the reply lacks the numbers below, each of which ends the
    // method if it is missing.
    ms::setText(myNick, online::shown(st.getString(keys::myUserNickName)));
    auto win = online::textMember(reply, "win");
    if (!win) return;
    ms::setText(myWinCount, "WIN: " + gold(online::shown(*win, 12)));
    auto loss = online::textMember(reply, "loss");
    if (!loss) return;
    ms::setText(myLossCount, "LOSS: " + gold(online::shown(*loss, 12)));
    auto score = online::wholeMember(reply, "score");
    if (!score) return;
    // Label, stored text and myCurrentlyScore all use the same clamped value, so they cannot
    // disagree: a score of -25 becomes 0 in all three.
    const std::string scoreText = std::to_string(online::clampTo(*score, 0, kMaxScore));
    ms::setText(myinfoPoint, "POINT: " + gold(scoreText));
    st.setString(keys::myCurrentMultiplayerScore, scoreText);
    myCurrentlyScore = int(online::clampTo(*score, 0, kMaxScore));
    auto position = online::wholeMember(reply, "position");
    if (!position) return;
    const int64_t rank = online::clampTo(*position, 0, kMaxRank);
    ms::setText(myinfoRanking, "RANK: " + gold(std::to_string(rank)));
    // LeaderBoardFullStart works out its opening page from this rank. A reply without a position
    // returns before this and keeps the former rank.
    myCurrentlyRank = int(rank);
}

// The login profile reply. user_status 0 shows the profile, 1 asks for the leaver penalty first,
// and any other value ends here without asking for the season.
Routine ApiClass_::getMyInfo(Json reply) {
    auto status = online::integerMember(reply, "status");
    if (!status || *status != 1) co_return;
    log::line("getMyInfo geldi");
    auto userStatus = online::integerMember(reply, "user_status");
    if (!userStatus) co_return;
    SettingsStore& st = store();
    if (*userStatus == 0) {
        log::line("sorun yok. Success login");
        showProfile(reply);
    } else if (*userStatus == 1) {
        log::line("daha once macdan kacmis. -25 penalty");
        // The numbers in this reply are from before the penalty, so they are not shown.
        // givePenaltyForLeavers asks for the profile and the board again once the server confirms.
        send(gameUrl("penalty", {{"user_id", st.getString(keys::myUserID)},
                                 {"phone_id", st.getString(keys::phone_id)},
                                 {"hash", st.getString(keys::currentHash)}}),
             "givePenaltyForLeavers");
    } else {
        co_return;
    }
    // Both accepted cases get here, so the season request goes out without waiting for the penalty
    // reply.
    send(gameUrl("getSeasonInfo", {{"user_id", st.getString(keys::myUserID)},
                                   {"phone_id", st.getString(keys::phone_id)},
                                   {"hash", st.getString(keys::currentHash)}}),
         "getSeasonInfo");
}

// Takes the reply requested after a penalty. It does not look at user_status, so this refresh can
// never lead to a second penalty request.
Routine ApiClass_::getMyInfo_2(Json reply) {
    auto status = online::integerMember(reply, "status");
    if (!status || *status != 1) co_return;
    showProfile(reply);
}

Routine ApiClass_::getSeasonInfo(Json reply) {
    auto status = online::integerMember(reply, "status");
    if (!status || *status != 1) co_return;
    auto season = online::textMember(reply, "season");
    if (!season) co_return;
    ms::setText(whichSeason, "SEASON " + gold(online::shown(*season, 12)));
    // The clamp comes before the added day: 0 shows as 1, 6 as 7, and a negative count such as -3
    // also shows as 1. Without a count the season label above is still updated.
    auto days = online::integerMember(reply, "days_left");
    if (!days) co_return;
    // The server counts the last day as 0; the player reads it as one day left.
    ms::setText(howManyDaysLeft, gold(std::to_string(online::clampTo(*days, 0, kMaxDaysLeft) + 1)));
}

// ---- The full leaderboard -----------------------------------------------------------------------

void ApiClass_::LeaderBoardFullStart() {
    // Rank 10 is still page 1, rank 11 page 2. Before any profile reply there is no rank: page 1.
    currentPage = int(std::max<int64_t>(1, (int64_t(myCurrentlyRank) + 9) / 10));
    // currentPage is set before the request goes out because FullleaderBoard takes its page header
    // and row numbers from it, not from the reply.
    requestBoardPage(currentPage, "FullleaderBoard");
}

void ApiClass_::LeaderBoardFullStartNext() {
    // lastPage comes from the page_count of the small board's reply, so the full board relies on
    // that reply having been read before it can move forward.
    if (currentPage >= lastPage) return;
    ++currentPage;
    requestBoardPage(currentPage, "FullleaderBoard");
}

void ApiClass_::LeaderBoardFullStartPrev() {
    if (currentPage <= 1) return;
    --currentPage;
    requestBoardPage(currentPage, "FullleaderBoard");
}

// Resets the rows, shows as many as the page has users, then fills them. A failed status returns
// before the reset and leaves the previous page on screen.
Routine ApiClass_::FullleaderBoard(Json reply) {
    auto status = online::integerMember(reply, "status");
    if (!status) co_return;
    if (*status != 1) {
        log::line("fullboard gelirken fail oldu.");
        co_return;
    }
    log::line("Full Leaderboard geldi");
    ms::setText(LPage, "PAGE [FBC000FF]" + std::to_string(currentPage) + ".[-]");
    // Placeholders go in first, so a reply that breaks off partway shows "Loading..." in the
    // unfilled rows and not names from the page before.
    for (size_t r = 0; r < Lobjs.size(); ++r) {
        ms::setText(Lobjs[r], "[ff0000]" + std::to_string(r) + ".[-]");
        ms::setText(LNobjs[r], "Loading...");
        ms::setText(LSobjs[r], "0");
        ms::setText(LWobjs[r], "0");
        ms::setText(LLobjs[r], "0");
    }
    auto users = reply.find("users");
    if (users == reply.end() || !users->is_array()) co_return;
    // A page is ten rows; a server that sends more gets its first ten shown.
    const size_t n = std::min(users->size(), Lobjs.size());
    // Runs over all rows, not just the first n, because a short page hides some that the next one
    // needs back. With four users, rows 0 to 3 show and the rest are hidden.
    for (size_t r = 0; r < Lobjs.size(); ++r)
        for (Object* o : {Lobjs[r], LNobjs[r], LSobjs[r], LWobjs[r], LLobjs[r]}) show(o, r < n);
    for (size_t i = 0; i < n; ++i) {
        const Json& e = (*users)[i];
        auto isMe = online::integerMember(e, "is_me");
        auto name = online::textMember(e, "username");
        auto score = online::textMember(e, "score");
        auto win = online::textMember(e, "win");
        auto loss = online::textMember(e, "loss");
        // One incomplete user stops the filling: the rows above keep their data and this one and
        // those below keep the placeholders.
        if (!isMe || !name || !score || !win || !loss) co_return;
        // Ranks follow from the page: on page 3 the row with i = 4 gets 2 * 10 + 4 + 1 = 25.
        const int64_t k = int64_t(currentPage - 1) * 10 + int64_t(i) + 1;
        // Everything the server sends is plain text here: a nickname can never colour a row.
        const std::string cells[4] = {online::shown(*name), online::shown(*score, 12), online::shown(*win, 12),
                                      online::shown(*loss, 12)};
        // Paired with cells by index, so both arrays must keep the order name, score, win, loss.
        Object* labels[4] = {LNobjs[i], LSobjs[i], LWobjs[i], LLobjs[i]};
        // The player's own row is green throughout; in the others only the rank number is given a
        // colour, white.
        const bool mine = *isMe == 1;
        ms::setText(Lobjs[i], (mine ? "[00ff00]" : "[ffffff]") + std::to_string(k) + ".[-]");
        for (int c4 = 0; c4 < 4; ++c4) ms::setText(labels[c4], mine ? "[00ff00]" + cells[c4] + "[-]" : cells[c4]);
    }
}

}  // namespace bp
