// A match played whole through the headless runner in a scratch game of its own: its exit code,
// the summary line it printed, what it wrote on the error stream and the replay it left behind.
#pragma once
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/store/settings_store.h"
#include "foundation/settings_keys.h"
#include "match/fresh_match.h"
#include "match/match_runner.h"
#include "match/replay_recorder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <sstream>
#include <string>

namespace bp::testing {

struct PlayedMatch {
    int code = -1;
    nlohmann::json summary;  // discarded when the run printed none or no JSON
    std::string replay;      // the bytes the match left behind
    std::string err;
    int gold = 0;  // the store's gold once the run is over
};

// `setUp` changes the scratch game's store before the run starts.
inline PlayedMatch playHeadless(MatchOptions o, const std::function<void(SettingsStore&)>& setUp = {}) {
    ScratchGame g;
    EXPECT_TRUE(g.ok()) << g.error();
    if (setUp) setUp(*g.engine().store);
    std::ostringstream out, err;
    o.summary = true;
    PlayedMatch p;
    p.code = runHeadlessMatch(g.engine(), o, out, err);
    p.err = err.str();
    if (!out.str().empty()) p.summary = nlohmann::json::parse(out.str(), nullptr, false);
    p.replay = finishedMatchReplay(g.engine());
    p.gold = g.engine().store->getInt(keys::currentGold_);
    return p;
}

// The names of the UI's parts that put something on the screen now (drawnUiParts).
inline std::set<std::string> shownUiParts(Scene& s) {
    std::set<std::string> names;
    for (ObjectId id : drawnUiParts(s))
        if (Object* o = resolveObject(id)) names.insert(o->name());
    return names;
}

}  // namespace bp::testing
