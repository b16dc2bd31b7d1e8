#ifndef DEFERREDTIMEESTIMATE_H
#define DEFERREDTIMEESTIMATE_H

#include <cstdint>
#include <string>
#include <vector>

#include "OrderedWorker.h"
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

/// The thread that estimates and writes out the batches, in the order handed in.
using DeferredTimeEstimate = OrderedWorker<DeferredBatch>;

} // namespace lamira

#endif // DEFERREDTIMEESTIMATE_H
