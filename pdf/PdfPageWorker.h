// A second thread for a document: compressing and decompressing page recordings and
// compressing content streams, which depend on nothing but their own bytes, and
// translating a finished page while the caller draws the next (the caller then leaves
// the document alone until it has awaited the translation). Jobs run one at a time in
// the order they were given, so a result never depends on timing; the thread shares
// nothing with its caller but the queue (under a lock) and what each job was given.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

class TPdfPageWorker {
 public:
  // Starts the thread; std::system_error when the system refuses one.
  TPdfPageWorker();
  // Drops the jobs not yet started, waits for the one running, and ends the thread.
  ~TPdfPageWorker();
  TPdfPageWorker(const TPdfPageWorker&) = delete;
  TPdfPageWorker& operator=(const TPdfPageWorker&) = delete;

  // Queues `job` (which must own everything it touches) and returns its result to come;
  // an exception the job raises is raised again by the future's get(). The job and what
  // it captured are destroyed as soon as it has run: the future keeps only the result.
  // (A packaged task would keep the job, and a page's whole recording with it, alive in
  // the shared state for as long as anyone holds the future.)
  template <class F>
  std::future<std::invoke_result_t<F&>> Submit(F job) {
    using R = std::invoke_result_t<F&>;
    auto promise = std::make_shared<std::promise<R>>();
    auto result = promise->get_future();
    Push([promise, job = std::move(job)]() mutable {
      try {
        if constexpr (std::is_void_v<R>) {
          job();
          promise->set_value();
        } else {
          promise->set_value(job());
        }
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
    return result;
  }

  // Waits for `result` (a future or shared future of a job of this worker); while it is not
  // ready, the calling thread runs queued jobs itself instead of waiting for the worker
  // to get a core. Jobs are independent, so who runs one changes nothing in its result.
  template <class Future>
  void Await(const Future& result) {
    const auto spinUntil = std::chrono::steady_clock::now() + kSpin;
    while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      if (RunOne()) continue;
      // The job is running: it usually ends within the spin, sooner than a sleeping
      // thread is woken.
      if (std::chrono::steady_clock::now() >= spinUntil) {
        result.wait();
        return;
      }
      Pause();
    }
  }

  // The thread count a document uses when its owner has not chosen: QKPDF_THREADS when it
  // holds 1 or 2 (larger numbers count as 2), otherwise 0 (automatic: a worker once a
  // document has more than a few pages and the machine has a second core).
  static int ThreadsFromEnvironment();
  // Whether the automatic choice gives `pages` pages a worker.
  static bool AutomaticWorkerFor(int pages);

 private:
  // How long a thread that waits for a job (or for a job's end) keeps checking before it
  // sleeps: pages come a fraction of a millisecond apart, and waking a sleeping thread
  // takes about as long on a virtual machine.
  static constexpr std::chrono::microseconds kSpin{500};
  static void Pause();

  void Push(std::function<void()> job);
  // Runs the oldest queued job on the calling thread; false when none is queued.
  bool RunOne();
  void Loop();

  std::mutex FMutex;
  std::condition_variable FWake;
  std::deque<std::function<void()>> FJobs;
  std::atomic<size_t> FQueued{0};  // FJobs.size(), read without the lock while spinning
  bool FStopping = false;
  std::thread FThread;
};
