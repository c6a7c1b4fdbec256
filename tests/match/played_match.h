// A match played whole through the headless runner in a scratch game of its own: its exit code,
// the summary line it printed, what it wrote on the error stream and the replay it left behind.
#pragma once
#include "engine/core/engine.h"
#include "match/match_runner.h"
#include "match/replay_recorder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

namespace bp::testing {

struct PlayedMatch {
    int code = -1;
    nlohmann::json summary;  // discarded when the run printed none or no JSON
    std::string replay;      // the bytes the match left behind
    std::string err;
};

inline PlayedMatch playHeadless(MatchOptions o) {
    ScratchGame g;
    EXPECT_TRUE(g.ok()) << g.error();
    std::ostringstream out, err;
    o.summary = true;
    PlayedMatch p;
    p.code = runHeadlessMatch(g.engine(), o, out, err);
    p.err = err.str();
    if (!out.str().empty()) p.summary = nlohmann::json::parse(out.str(), nullptr, false);
    p.replay = finishedMatchReplay(g.engine());
    return p;
}

}  // namespace bp::testing
