#ifndef GCODELAYERTHREADER_H
#define GCODELAYERTHREADER_H

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <omp.h>
#include <vector>

#include "utils/assertion.h"
#include "utils/logoutput.h"
#include "utils/optional.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace lamira
{

/*
 * An ordered producer/consumer over the item indices [start_item_idx, end_item_idx) (layer
 * numbers). Every thread of an OpenMP parallel region produces items (in parallel, in any order) and
 * consumes them; items are consumed strictly in index order, by one thread at a time, and at most
 * max_task_count items are in production or produced but not yet consumed. A thread with nothing
 * to do waits until an item is produced or consumed (at most 0.5 s) instead of spinning.
 *
 * All bookkeeping is done inside the process-wide unnamed critical section, which the log functions
 * also take: produce_item and consume_item run outside it and may log. The consumer holds
 * consume_lock, so consume_item never runs on two threads at once. Only one threader runs at a time.
 */
template <typename T> class GcodeLayerThreader
{
  public:
    GcodeLayerThreader(int start_item_idx, int end_item_idx, std::function<T*(int)> produce_item,
                       std::function<void(T*)> consume_item, const int max_task_count = 30);
    ~GcodeLayerThreader();

    GcodeLayerThreader(const GcodeLayerThreader&) = delete;
    GcodeLayerThreader& operator=(const GcodeLayerThreader&) = delete;

    /// Produces and consumes every item with the default number of OpenMP threads.
    void run();
    /// The same with at most thread_count threads (at least one).
    void run(int thread_count);

  private:
    const int start_item_idx;
    const int end_item_idx;
    const int item_count;
    const int max_task_count;
    const std::function<T*(int)> produce_item;
    const std::function<void(T*)> consume_item;
    std::vector<T*> produced;              //!< slot i: the produced item start_item_idx + i until consumed
    int last_produced_idx;                 //!< the highest item index handed out for production
    optional<int> to_be_consumed_item_idx; //!< slot produced and next in order, not yet being consumed
    omp_lock_t consume_lock;               //!< held by the thread that consumes
    int last_consumed_idx;                 //!< slot of the last consumed item
    int active_task_count;                 //!< items claimed for production and not yet consumed
    std::mutex progress_mutex;             //!< guards progress_count
    std::condition_variable progress_made; //!< notified when progress_count grows
    uint64_t progress_count;               //!< items produced plus items consumed so far

    /// The loop of one thread of the parallel region.
    void runThread();
    /// One step of one thread: consume the next item, or produce one, or wait for progress.
    void act();
    void produce(int item_idx);
    void consume(int slot);
    uint64_t progressSeen();
    /// Counts one production or consumption and wakes the waiting threads.
    void reportProgress();
    /// Returns when progress_count differs from seen, or after 0.5 s.
    void waitForProgress(uint64_t seen);

    // The OpenMP runtime is not built for ThreadSanitizer, which therefore does not see its
    // synchronisation; these make the critical section, the lock and the region's end visible.
    static void acquired(void* token);
    static void released(void* token);
    static int critical_token;
};

template <typename T> int GcodeLayerThreader<T>::critical_token = 0;

template <typename T> void GcodeLayerThreader<T>::acquired(void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(token);
#else
    (void)token;
#endif
}

template <typename T> void GcodeLayerThreader<T>::released(void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(token);
#else
    (void)token;
#endif
}

template <typename T>
GcodeLayerThreader<T>::GcodeLayerThreader(int start_item_idx, int end_item_idx, std::function<T*(int)> produce_item,
                                          std::function<void(T*)> consume_item, const int max_task_count)
    : start_item_idx(start_item_idx), end_item_idx(end_item_idx),
      item_count(end_item_idx > start_item_idx ? end_item_idx - start_item_idx : 0), max_task_count(max_task_count),
      produce_item(std::move(produce_item)), consume_item(std::move(consume_item)),
      produced(static_cast<size_t>(item_count), nullptr), last_produced_idx(start_item_idx - 1), last_consumed_idx(-1),
      active_task_count(0), progress_count(0)
{
    omp_init_lock(&consume_lock);
}

template <typename T> GcodeLayerThreader<T>::~GcodeLayerThreader()
{
    omp_destroy_lock(&consume_lock);
}

template <typename T> void GcodeLayerThreader<T>::run()
{
    run(omp_get_max_threads());
}

template <typename T> void GcodeLayerThreader<T>::run(int thread_count)
{
    // The region shares nothing but this atomic, whose release and acquire order every member
    // written before the run for all threads.
    static std::atomic<GcodeLayerThreader*> running{nullptr};
    GcodeLayerThreader* none = nullptr;
    LAMIRA_ASSERT(running.compare_exchange_strong(none, this, std::memory_order_acq_rel) &&
                  "only one layer threader runs at a time");
#pragma omp parallel num_threads(std::max(1, thread_count))
    {
        running.load(std::memory_order_acquire)->runThread();
    }
    acquired(this);
    running.store(nullptr, std::memory_order_release);
}

template <typename T> void GcodeLayerThreader<T>::runThread()
{
    if (omp_get_thread_num() == 0)
    {
        log("Multithreading GcodeLayerThreader with %i threads.\n", omp_get_num_threads());
    }
    while (true)
    {
        bool finished;
#pragma omp critical
        {
            acquired(&critical_token);
            finished = last_produced_idx >= end_item_idx - 1 && !to_be_consumed_item_idx;
            released(&critical_token);
        }
        if (finished)
        {
            break;
        }
        act();
    }
    released(this);
}

template <typename T> void GcodeLayerThreader<T>::act()
{
    // Taken before looking for work: any progress after the look changes the count, so that the
    // wait below cannot miss the wake-up it needs.
    const uint64_t seen = progressSeen();
    int slot_to_consume = -1;
#pragma omp critical
    {
        acquired(&critical_token);
        if (to_be_consumed_item_idx && omp_test_lock(&consume_lock))
        {
            acquired(&consume_lock);
            slot_to_consume = *to_be_consumed_item_idx;
            to_be_consumed_item_idx = optional<int>();
        }
        released(&critical_token);
    }
    if (slot_to_consume >= 0)
    {
        consume(slot_to_consume);
        released(&consume_lock);
        omp_unset_lock(&consume_lock);
        reportProgress();
        return;
    }

    int item_idx = end_item_idx;
#pragma omp critical
    {
        acquired(&critical_token);
        // Claim an item only while one is left, so that the count stays the number in flight.
        if (active_task_count < max_task_count && last_produced_idx < end_item_idx - 1)
        {
            item_idx = ++last_produced_idx;
            active_task_count++;
        }
        released(&critical_token);
    }
    if (item_idx < end_item_idx)
    {
        produce(item_idx);
        return;
    }
    waitForProgress(seen);
}

template <typename T> void GcodeLayerThreader<T>::produce(int item_idx)
{
    T* item = produce_item(item_idx);
    LAMIRA_ASSERT(item && "every item index must produce an item");
#pragma omp critical
    {
        acquired(&critical_token);
        const int slot = item_idx - start_item_idx;
        produced[slot] = item;
        if (slot == last_consumed_idx + 1 && slot < item_count)
        {
            LAMIRA_ASSERT(!to_be_consumed_item_idx && "the just produced item shouldn't be consumable already!");
            to_be_consumed_item_idx = slot;
        }
        released(&critical_token);
    }
    reportProgress();
}

template <typename T> void GcodeLayerThreader<T>::consume(int slot)
{
    consume_item(produced[slot]);
    produced[slot] = nullptr;
#pragma omp critical
    {
        acquired(&critical_token);
        LAMIRA_ASSERT(slot == last_consumed_idx + 1 && "item_idx == last_consumed_idx + 1");
        last_consumed_idx = slot;
        if (slot + 1 < item_count && produced[slot + 1])
        {
            LAMIRA_ASSERT(!to_be_consumed_item_idx &&
                          "The next produced item shouldn't already be noted as being consumable because of the lock!");
            to_be_consumed_item_idx = slot + 1;
        }
        active_task_count--;
        LAMIRA_ASSERT(active_task_count >= 0);
        released(&critical_token);
    }
}

template <typename T> uint64_t GcodeLayerThreader<T>::progressSeen()
{
    std::lock_guard<std::mutex> guard(progress_mutex);
    return progress_count;
}

template <typename T> void GcodeLayerThreader<T>::reportProgress()
{
    {
        std::lock_guard<std::mutex> guard(progress_mutex);
        progress_count++;
    }
    progress_made.notify_all();
}

template <typename T> void GcodeLayerThreader<T>::waitForProgress(uint64_t seen)
{
    std::unique_lock<std::mutex> guard(progress_mutex);
    progress_made.wait_for(guard, std::chrono::milliseconds(500), [this, seen]() { return progress_count != seen; });
}

} // namespace lamira

#endif // GCODELAYERTHREADER_H
