// Pictures made away from the frame: a batch of independent jobs run on a few threads of their
// own while the window keeps drawing (the loading scene moves), and a process-wide account of
// how much of what was started is done, which the loading scene shows and waits for.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace bp {

class JobBatch {
public:
    // Starts the jobs at once on up to `threads` threads (at least one); each job runs exactly once.
    JobBatch(std::vector<std::function<void()>> jobs, int threads);
    ~JobBatch();  // waits for the jobs in flight; those not started yet are dropped
    JobBatch(const JobBatch&) = delete;
    JobBatch& operator=(const JobBatch&) = delete;

    size_t size() const { return jobs_.size(); }
    size_t finished() const { return finished_.load(std::memory_order_acquire); }
    bool done() const { return finished() == jobs_.size(); }
    // Blocks until every job has run (the caller lends a hand meanwhile).
    void wait();

private:
    void work();
    std::vector<std::function<void()>> jobs_;
    std::atomic<size_t> next_{0}, finished_{0};
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};

// The threads a batch may use: the cores this process may run on, less one for the frame, at
// least one and at most eight.
int backgroundThreads();

// How far the pictures started in the background are: 1 when nothing is in flight (headless,
// or all done). Batches count themselves in while they live.
float backgroundProgress();
void countBatch(const std::shared_ptr<JobBatch>& batch);

}  // namespace bp
