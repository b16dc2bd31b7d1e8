#include "DeferredTimeEstimate.h"

namespace lamira
{

void EstimatorCall::applyTo(TimeEstimateCalculator& estimator) const
{
    switch (kind)
    {
    case Kind::Plan:
        estimator.plan(position, value, feature);
        break;
    case Kind::AddTime:
        estimator.addTime(value);
        break;
    case Kind::Acceleration:
        estimator.setAcceleration(value);
        break;
    case Kind::MaxXyJerk:
        estimator.setMaxXyJerk(value);
        break;
    case Kind::MaxZFeedrate:
        estimator.setMaxZFeedrate(value);
        break;
    }
}

} // namespace lamira
