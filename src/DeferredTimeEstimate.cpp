#include "DeferredTimeEstimate.h"

#include <utility>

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

DeferredTimeEstimate::DeferredTimeEstimate(Apply apply, size_t max_pending)
    : apply(std::move(apply)), max_pending(max_pending < 1 ? 1 : max_pending)
{
    worker = std::thread([this]() { run(); });
}

DeferredTimeEstimate::~DeferredTimeEstimate()
{
    close(true);
}

void DeferredTimeEstimate::handIn(DeferredBatch&& batch)
{
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this]() { return pending.size() < max_pending; });
        pending.push_back(std::move(batch));
    }
    changed.notify_all();
}

void DeferredTimeEstimate::finish()
{
    close(false);
}

void DeferredTimeEstimate::close(bool discard)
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

bool DeferredTimeEstimate::take(DeferredBatch& batch)
{
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this]() { return !pending.empty() || closing; });
        if (discarding || pending.empty())
        {
            return false;
        }
        batch = std::move(pending.front());
        pending.pop_front();
    }
    changed.notify_all();
    return true;
}

void DeferredTimeEstimate::run()
{
    DeferredBatch batch;
    while (take(batch))
    {
        apply(batch);
    }
}

} // namespace lamira
