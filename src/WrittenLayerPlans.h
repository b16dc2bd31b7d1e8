#ifndef WRITTENLAYERPLANS_H
#define WRITTENLAYERPLANS_H

#include <mutex>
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
        std::vector<LayerPlan*> taken;
        {
            std::lock_guard<std::mutex> guard(mutex);
            std::swap(taken, plans);
        }
        for (LayerPlan* layer_plan : taken)
        {
            delete layer_plan;
        }
    }

  private:
    std::mutex mutex;
    std::vector<LayerPlan*> plans; //!< owned
};

} // namespace lamira

#endif // WRITTENLAYERPLANS_H
