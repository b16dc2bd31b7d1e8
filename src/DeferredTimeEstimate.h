#ifndef DEFERREDTIMEESTIMATE_H
#define DEFERREDTIMEESTIMATE_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PrintFeature.h"
#include "timeEstimate.h"

namespace lamira
{

/// A call to the print-time estimator, kept to be made later in the same order.
struct EstimatorCall
{
    enum class Kind : uint8_t
    {
        Plan,         //!< plan(position, value, feature)
        AddTime,      //!< addTime(value)
        Acceleration, //!< setAcceleration(value)
        MaxXyJerk,    //!< setMaxXyJerk(value)
        MaxZFeedrate  //!< setMaxZFeedrate(value)
    };
    Kind kind;
    PrintFeatureType feature;                  //!< Plan only
    double value;                              //!< mm/s (Plan, jerk, Z feed rate), s (AddTime) or mm/s^2
    TimeEstimateCalculator::Position position; //!< Plan only

    void applyTo(TimeEstimateCalculator& estimator) const;
};

/// The G-code text written between two layer time comments and the estimator calls made meanwhile.
struct DeferredBatch
{
    std::string text;
    std::vector<EstimatorCall> calls;
    bool ends_layer = false; //!< the layer's estimate and its time comment follow the text
};

/*
 * A thread that applies batches one after another in the order they are handed in: the thread that
 * decides the G-code hands in what it wrote and asked of the estimator, and goes on with the next
 * layer while the batch is estimated and written out. At most max_pending batches wait; handIn
 * blocks while they do, so that a slow consumer cannot make the text pile up in memory.
 */
class DeferredTimeEstimate
{
  public:
    using Apply = std::function<void(DeferredBatch&)>;

    /// Starts the thread; apply runs on it for every batch.
    explicit DeferredTimeEstimate(Apply apply, size_t max_pending = 16);
    /// Ends the thread; batches not applied by then (after an error) are dropped.
    ~DeferredTimeEstimate();

    DeferredTimeEstimate(const DeferredTimeEstimate&) = delete;
    DeferredTimeEstimate& operator=(const DeferredTimeEstimate&) = delete;

    /// Queues batch behind the ones handed in before.
    void handIn(DeferredBatch&& batch);
    /// Returns when every batch handed in is applied; the thread has ended then.
    void finish();

  private:
    const Apply apply;
    const size_t max_pending;
    std::mutex mutex;
    std::condition_variable changed; //!< a batch was queued or taken, or the end was asked for
    std::deque<DeferredBatch> pending;
    bool closing = false;    //!< no batch follows the queued ones
    bool discarding = false; //!< drop the queued batches
    std::thread worker;

    void run();
    /// The next batch to apply, false once closing and none is left (or discarding).
    bool take(DeferredBatch& batch);
    void close(bool discard);
};

} // namespace lamira

#endif // DEFERREDTIMEESTIMATE_H
