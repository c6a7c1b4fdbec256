// Demo players for a fresh database, so a new install has opponents to find and a board to climb.
#pragma once

#include <cstdint>

#include "server/db.h"

namespace bp::server {

// Adds `count` demo players when the store holds no players yet; returns how many were added.
std::int64_t seedDemoPlayers(Db& db, std::int64_t count, std::int64_t startScore, std::uint64_t seed, std::int64_t now);

}  // namespace bp::server
