/*
 * Runs a batch of jobs on its own threads, each worker claiming the next index from a shared
 * counter until none are left. Waiting runs the same loop on the caller and then joins;
 * destruction raises the stop flag first, so workers end after their current job.
 */
#include "engine/gfx/background_jobs.h"

#include <algorithm>
#include <mutex>
#include <sched.h>

namespace bp {

JobBatch::JobBatch(std::vector<std::function<void()>> jobs, int threads) : jobs_(std::move(jobs)) {
    // No more threads than jobs: three jobs with eight threads allowed start three.
    const int n = std::clamp(threads, 1, int(std::max<size_t>(1, jobs_.size())));
    for (int i = 0; i < n && !jobs_.empty(); ++i) threads_.emplace_back([this] { work(); });
}

JobBatch::~JobBatch() {
    stopping_ = true;
    for (auto& t : threads_)
        if (t.joinable()) t.join();
}

void JobBatch::work() {
    while (!stopping_) {
        const size_t i = next_.fetch_add(1);
        if (i >= jobs_.size()) return;
        jobs_[i]();
        finished_.fetch_add(1, std::memory_order_release);
    }
}

void JobBatch::wait() {
    work();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
}

int backgroundThreads() {
    cpu_set_t allowed;
    int cores = 2;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
    return std::clamp(cores - 1, 1, 8);
}

namespace {
std::mutex g_batchesMutex;
// Weak, so being counted does not keep a batch alive.
std::vector<std::weak_ptr<JobBatch>> g_batches;
}  // namespace

void countBatch(const std::shared_ptr<JobBatch>& batch) {
    std::lock_guard lock(g_batchesMutex);
    g_batches.push_back(batch);
}

float backgroundProgress() {
    std::lock_guard lock(g_batchesMutex);
    size_t total = 0, finished = 0;
    for (auto it = g_batches.begin(); it != g_batches.end();) {
        auto b = it->lock();
        // Finished batches leave the sum: 3 of 4 beside 10 of 10 gives 0.75.
        if (!b || b->done()) {
            it = g_batches.erase(it);
            continue;
        }
        total += b->size();
        finished += b->finished();
        ++it;
    }
    return total == 0 ? 1.f : float(finished) / float(total);
}

}  // namespace bp
