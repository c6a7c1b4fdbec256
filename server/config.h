// Settings of one server process, filled from the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "server/db.h"
#include "server/replay_verifier.h"
#include "server/wire.h"

namespace bp::server {

struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0 picks a free port
  DbOptions db{"brawlpitch.db"};
  int threads = 16;
  // Nonzero: the seeds startGame issues follow from this and the store's count of matches, so a
  // headless run with a seed plays its online matches the same way every time. Zero: drawn at random.
  std::uint64_t matchSeedStream = 0;
  std::size_t tokenOffset = wire::kDefaultTokenOffset;
  std::int64_t startScore = 1000;
  std::int64_t seasonStartDay = 20089;  // 2025-01-01, in days since 1970-01-01 (UTC)
  int seasonDays = 30;
  std::int64_t leagueStartDay = 20089;
  double ratePerSecond = 10;  // per identity (player, device, token); 0 turns the limit off
  double rateBurst = 100;
  double addressRatePerSecond = 50;  // every game request, per client address; 0: off
  double addressRateBurst = 500;
  // Refused tokens per client address: past the burst, every token check from that address is
  // refused until the bucket refills. 0.05 a second makes trying every device number take months.
  double guessRatePerSecond = 0.05;
  double guessBurst = 20;
  // A match started this recently that gets a result equal to the pair's previous one, sent without
  // a match id, is taken as a late resend of that previous result. 0 turns the rule off.
  int shortestMatchSeconds = 20;
  // A startGame for a pair whose newest match is open and this young answers with that match: it
  // is a resend whose reply got lost, and a second open match could catch a resent result.
  int startResendSeconds = 180;
  // Results re-played before they count: the game program that re-plays them and its limits
  // (no program: a replay is taken like a plain result). A result sent without a replay is
  // counted unverified, as the original wire format needs, unless refuseUnverified says otherwise.
  VerifierOptions verifier;
  bool refuseUnverified = false;
  std::size_t maxReplayBytes = wire::kMaxReplayBodyBytes;  // the replay itself, before base64url
  std::size_t maxTargetLength = 1024;
  std::size_t maxBodyLength = 4096;
  std::size_t maxHeaderBytes = 8192;
  int maxOpenMatches = 32;
  // The HTTP layer: the threads that carry the connections (and, on SQLite, answer the reads
  // themselves; 0: one per core the process may run on), and how long a connection may sit idle,
  // take to send one request, or take to read one reply.
  int networkThreads = 0;
  // PostgreSQL only: the threads that answer the reads, which wait for the database's reply (0:
  // eight per core the process may run on, at most 64). With SQLite the network threads do.
  int readThreads = 0;
  int idleTimeoutSeconds = 30;
  int requestTimeoutSeconds = 10;
  int writeTimeoutSeconds = 10;
  std::size_t maxConnections = 15000;
  std::size_t maxConnectionsPerAddress = 64;
  bool logRequests = false;
  std::function<std::int64_t()> clock;  // Unix seconds; the system clock when empty
};

}  // namespace bp::server
