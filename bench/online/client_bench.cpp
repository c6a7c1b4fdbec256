// What the client costs a frame: one poll of the HTTP client (and the checker's step) with
// 0, 1, 10 and 100 requests in flight to a loopback server that holds them all. A frame at 60 Hz
// has 16,667 us; this is the part of it the network takes.
#include "engine/net/http_client.h"
#include "engine/net/reachability.h"
#include "tests/online/rogue_server.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using bp::net::HttpClient;
using bp::net::Transfer;
using bp::testing::RogueServer;

void BM_FramePollWithRequestsInFlight(benchmark::State& state) {
    RogueServer server;
    server.on("/games/", RogueServer::stall());
    HttpClient http;
    bp::net::Reachability reach(http, server.url() + "/health");
    std::vector<Transfer> inFlight;
    for (int i = 0; i < state.range(0); ++i)
        inFlight.push_back(http.get(server.url() + "/games/Brawl_Pitch_2K/import/getBoard&page=" + std::to_string(i)));
    // Let every request reach the server and settle into waiting.
    for (int i = 0; i < 200; ++i) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    double now = 0;
    for (auto _ : state) {
        http.poll();
        reach.step(now);
        now += 1.0 / 60.0;
    }
    state.counters["in_flight"] = double(http.inFlight());
}
BENCHMARK(BM_FramePollWithRequestsInFlight)->Arg(0)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Starting and dropping a request, the other per-request cost a frame may carry.
void BM_StartAndAbortARequest(benchmark::State& state) {
    RogueServer server;
    server.on("/games/", RogueServer::stall());
    HttpClient http;
    for (auto _ : state) {
        Transfer t = http.get(server.url() + "/games/Brawl_Pitch_2K/import/getBoard&page=1");
        http.poll();
        t.release();
    }
}
BENCHMARK(BM_StartAndAbortARequest)->Unit(benchmark::kMicrosecond);

}  // namespace
