#ifndef WRITTENLAYERPLANS_H
#define WRITTENLAYERPLANS_H

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <omp.h>
#include <utility>
#include <vector>

#include "LayerPlan.h"

namespace lamira
{

/*
 * Layer plans whose G-code has been written, waiting to be deleted. Freeing a plan's paths is a
 * good part of the consumer's work, which is serial; the producing threads delete the plans in
 * parallel instead, between the layers they plan. Thread-safe.
 */
class WrittenLayerPlans
{
  public:
    WrittenLayerPlans() = default;
    ~WrittenLayerPlans() { deleteAll(); }
    WrittenLayerPlans(const WrittenLayerPlans&) = delete;
    WrittenLayerPlans& operator=(const WrittenLayerPlans&) = delete;

    /// Takes ownership of a plan allocated with new.
    void add(LayerPlan* layer_plan)
    {
        std::lock_guard<std::mutex> guard(mutex);
        plans.push_back(layer_plan);
    }

    /// Deletes the plans added so far, outside the lock.
    void deleteAll()
    {
        for (LayerPlan* layer_plan : take())
        {
            delete layer_plan;
        }
    }

    /// Deletes the plans added so far on all threads, one plan a thread at a time: for the plans left
    /// when the producers have finished.
    void deleteAllInParallel()
    {
        const std::vector<LayerPlan*> taken = take();
        const int64_t count = static_cast<int64_t>(taken.size());
        const int thread_count = static_cast<int>(std::clamp<int64_t>(count, 1, omp_get_max_threads()));
#pragma omp parallel for schedule(dynamic, 1) num_threads(thread_count)
        for (int64_t plan_nr = 0; plan_nr < count; plan_nr++)
        {
            delete taken[static_cast<size_t>(plan_nr)];
        }
    }

  private:
    std::mutex mutex;

    std::vector<LayerPlan*> take()
    {
        std::vector<LayerPlan*> taken;
        std::lock_guard<std::mutex> guard(mutex);
        std::swap(taken, plans);
        return taken;
    }

    std::vector<LayerPlan*> plans; //!< owned
};

} // namespace lamira

#endif // WRITTENLAYERPLANS_H
