// The video an endless match shows every seventh goal is decided outside the game: whether there
// is one, how long it holds the match and whether it pays. A replay keeps the ad layer's answers
// as inputs, so the match plays back as it went however the ad layer would answer this time.
#include "engine/core/engine.h"
#include "engine/store/settings_store.h"
#include "foundation/settings_keys.h"
#include "match/match_runner.h"
#include "match/replay_file.h"
#include "match/replay_recorder.h"
#include "monetisation/ad_network.h"
#include "server/sanitized_build.h"
#include "tests/match/played_match.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <optional>

using namespace bp;

namespace {

using Played = bp::testing::PlayedMatch;

// One headless run in a scratch game of its own, with endless matches switched on in its store
// and the ad layer answering as `viewer` would (none: no ad layer installed at all).
Played play(MatchOptions o, std::optional<AdViewer> viewer) {
    if (viewer) adNetwork().install(*viewer, false);
    else adNetwork().uninstall();
    Played r = bp::testing::playHeadless(std::move(o), [](SettingsStore& st) { st.setInt(keys::endlessToggleStatus, 1); });
    if (r.summary.is_object()) r.summary.erase("wallSeconds");
    adNetwork().uninstall();
    return r;
}

// The ad layer's answers a replay kept, as "question:answer" in their order.
std::vector<std::string> adAnswers(const ReplayFile& f) {
    std::vector<std::string> out;
    for (auto& e : f.events)
        if (e.kind == ReplayInput::Ad) out.push_back(std::to_string(e.a) + ":" + std::to_string(e.b));
    return out;
}

constexpr uint64_t kSeed = 3;
constexpr double kSeconds = 240;  // far enough for one side's seventh goal and its video

}  // namespace

TEST(ReplayAds, AnEndlessMatchsVideoPlaysBackAsTheAdLayerAnsweredIt) {
    if (kSanitizedBuild) GTEST_SKIP() << "several endless matches take minutes under the sanitizers";
    MatchOptions o;
    o.mode = "cpu";
    o.seed = kSeed;
    o.maxSeconds = kSeconds;
    const Played watched = play(o, AdViewer::Watch);
    ASSERT_EQ(watched.code, 0) << watched.err;
    const int seventh = std::max(watched.summary["blueGoals"].get<int>(), watched.summary["redGoals"].get<int>());
    ASSERT_GE(seventh, 7) << "the match never reached its video: " << watched.summary.dump();

    ReplayFile kept;
    std::string why;
    ASSERT_TRUE(decodeReplay(watched.replay, kept, why)) << why;
    const std::vector<std::string> answers = adAnswers(kept);
    const std::string shown = std::to_string(int(AdQuestion::Show)) + ":1";
    const std::string completed =
        std::to_string(int(AdQuestion::ShowEnd)) + ":" + std::to_string(int(AdCompletion::Completed));
    EXPECT_EQ(std::count(answers.begin(), answers.end(), shown), 1) << ::testing::PrintToString(answers);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), completed), 1) << ::testing::PrintToString(answers);

    // The same match with a viewer who skips is another match: the video holds it for less time
    // and pays nothing. That is what a replay must not depend on.
    const Played skipped = play(o, AdViewer::Skip);
    ASSERT_EQ(skipped.code, 0) << skipped.err;
    EXPECT_NE(skipped.summary, watched.summary);
    EXPECT_EQ(watched.gold, skipped.gold + 120) << "only the video watched to its end pays";

    // Played back, the kept answers decide, whatever the ad layer here would say.
    struct Case {
        const char* name;
        std::optional<AdViewer> viewer;
    };
    for (const Case& c : {Case{"as recorded", AdViewer::Watch}, Case{"a viewer who skips", AdViewer::Skip},
                          Case{"every show failing", AdViewer::Fail}, Case{"no ads on this platform", AdViewer::Unsupported},
                          Case{"no ad layer at all", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        MatchOptions again;
        again.replay = &kept;
        const Played back = play(again, c.viewer);
        ASSERT_EQ(back.code, 0) << back.err;
        EXPECT_EQ(back.summary, watched.summary);
        EXPECT_EQ(back.gold, watched.gold);
    }

    // And the other way round: the skipped video's match, played back where videos are watched
    // to their end, is still the skipped one.
    ReplayFile skippedFile;
    ASSERT_TRUE(decodeReplay(skipped.replay, skippedFile, why)) << why;
    MatchOptions again;
    again.replay = &skippedFile;
    const Played back = play(again, AdViewer::Watch);
    EXPECT_EQ(back.summary, skipped.summary);
    EXPECT_EQ(back.gold, skipped.gold);
}

TEST(ReplayAds, AnswersOutOfRangeAreRefused) {
    MatchOptions o;
    o.mode = "cpu";
    o.seed = kSeed;
    o.maxSeconds = 1;
    const Played r = play(o, AdViewer::Watch);
    ASSERT_EQ(r.code, 0) << r.err;
    ReplayFile f;
    std::string why;
    ASSERT_TRUE(decodeReplay(r.replay, f, why)) << why;
    ASSERT_FALSE(adAnswers(f).empty()) << "the scene's start asks the ad layer";
    struct Case {
        const char* name;
        int question, answer;
        const char* says;
    };
    for (const Case& c : {Case{"question 0", 0, 1, "an unknown question to the ad layer"},
                          Case{"question 6", 6, 0, "an unknown question to the ad layer"},
                          Case{"a yes of 2", int(AdQuestion::Show), 2, "out of range"},
                          Case{"a show's end of 3", int(AdQuestion::ShowEnd), 3, "out of range"},
                          Case{"a negative answer", int(AdQuestion::Load), -1, "out of range"}}) {
        SCOPED_TRACE(c.name);
        ReplayFile bad = f;
        for (auto& e : bad.events)
            if (e.kind == ReplayInput::Ad) {
                e.a = c.question;
                e.b = c.answer;
                break;
            }
        ReplayFile out;
        EXPECT_FALSE(decodeReplay(encodeReplay(bad), out, why));
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
    // A file of the format before the answers were kept is refused with its reason, not played
    // without them.
    std::string older = r.replay;
    const uint16_t two = 2;
    std::memcpy(older.data() + 8, &two, sizeof two);
    ReplayFile out;
    EXPECT_FALSE(decodeReplay(older, out, why));
    EXPECT_NE(why.find("replay format 2; this build reads format 3"), std::string::npos) << why;
}
