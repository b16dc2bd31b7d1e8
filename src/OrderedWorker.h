#ifndef ORDEREDWORKER_H
#define ORDEREDWORKER_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace lamira
{

/*
 * A thread of its own that applies items one after another in the order they are handed in, while
 * the thread handing them in goes on with its own work: a stage of a pipeline whose steps must stay
 * in order. At most max_pending items wait; handIn blocks while they do, so that the items cannot
 * pile up in memory when the worker falls behind.
 */
template <typename Item> class OrderedWorker
{
  public:
    using Apply = std::function<void(Item&)>;

    /// Starts the thread; apply runs on it for every item.
    explicit OrderedWorker(Apply apply, size_t max_pending = 16)
        : apply(std::move(apply)), max_pending(max_pending < 1 ? 1 : max_pending)
    {
        worker = std::thread([this]() { run(); });
    }

    /// Ends the thread; items not applied by then (after an error) are dropped.
    ~OrderedWorker() { close(true); }

    OrderedWorker(const OrderedWorker&) = delete;
    OrderedWorker& operator=(const OrderedWorker&) = delete;

    /// Queues item behind the ones handed in before.
    void handIn(Item&& item)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this]() { return pending.size() < max_pending; });
            pending.push_back(std::move(item));
        }
        changed.notify_all();
    }

    /// Returns when every item handed in is applied; the thread has ended then.
    void finish() { close(false); }

  private:
    const Apply apply;
    const size_t max_pending;
    std::mutex mutex;
    std::condition_variable changed; //!< an item was queued or taken, or the end was asked for
    std::deque<Item> pending;
    bool closing = false;    //!< no item follows the queued ones
    bool discarding = false; //!< drop the queued items
    std::thread worker;

    void run()
    {
        Item item;
        while (take(item))
        {
            apply(item);
        }
    }

    /// The next item to apply; false once closing and none is left (or discarding).
    bool take(Item& item)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this]() { return !pending.empty() || closing; });
            if (discarding || pending.empty())
            {
                return false;
            }
            item = std::move(pending.front());
            pending.pop_front();
        }
        changed.notify_all();
        return true;
    }

    void close(bool discard)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            closing = true;
            discarding = discarding || discard;
        }
        changed.notify_all();
        if (worker.joinable())
        {
            worker.join();
        }
    }
};

} // namespace lamira

#endif // ORDEREDWORKER_H
