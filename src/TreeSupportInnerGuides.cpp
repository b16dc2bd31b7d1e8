#include "TreeSupportInnerGuides.h"

#include <algorithm>
#include <utility>

#include <omp.h>

#include "utils/assertion.h"

namespace lamira
{

namespace
{

/// The layers, counted from the asked one downwards, made by one request.
constexpr size_t layers_per_request = 8;

} // namespace

TreeInnerGuides::TreeInnerGuides(TreeObstacles obstacles, const std::vector<std::vector<Polygons>>& avoidance,
                                 const std::vector<Polygons>& collision_step_0)
    : obstacles(std::move(obstacles)), avoidance(&avoidance), collision_step_0(&collision_step_0),
      guides(avoidance.size()), made(avoidance.size())
{
    for (size_t step = 0; step < avoidance.size(); step++)
    {
        guides[step].resize(avoidance[step].size());
        made[step].assign(avoidance[step].size(), false);
    }
}

bool TreeInnerGuides::available(size_t step, size_t layer_nr) const
{
    return step < guides.size() && layer_nr < guides[step].size();
}

void TreeInnerGuides::prepare(const std::vector<size_t>& steps, size_t layer_nr)
{
    std::vector<std::pair<size_t, size_t>> missing; // (radius step, layer)
    for (const size_t step : steps)
    {
        LAMIRA_ASSERT(available(step, layer_nr) && "an inner guide beyond the avoidance rows is asked for");
        if (made[step][layer_nr])
        {
            continue;
        }
        for (size_t below = 0; below < layers_per_request && below <= layer_nr; below++)
        {
            const size_t layer = layer_nr - below;
            if (!made[step][layer])
            {
                made[step][layer] = true;
                missing.emplace_back(step, layer);
            }
        }
    }
    if (missing.empty())
    {
        return;
    }
    // Few entries: only as many threads as entries are woken.
    const int threads = static_cast<int>(std::min<size_t>(std::max(omp_get_max_threads(), 1), missing.size()));
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (threads > 1)
    for (int idx = 0; idx < static_cast<int>(missing.size()); idx++)
    {
        const size_t step = missing[idx].first;
        const size_t layer = missing[idx].second;
        const Polygons& area = (*avoidance)[step][layer];
        // Nothing is left of an empty avoidance area (the layers above every node).
        if (area.empty())
        {
            continue;
        }
        // The collision row of radius step 0 is kept on every layer; the other steps' are grown again.
        if (step == 0)
        {
            guides[step][layer] = area.difference((*collision_step_0)[layer]);
        }
        else
        {
            guides[step][layer] = area.difference(obstacles.collision(step, layer));
        }
    }
}

const Polygons& TreeInnerGuides::at(size_t step, size_t layer_nr) const
{
    LAMIRA_ASSERT(available(step, layer_nr) && "a node rests on the model without a guide");
    LAMIRA_ASSERT(made[step][layer_nr] && "an inner guide is read before it is made");
    return guides[step][layer_nr];
}

const Polygons& TreeInnerGuides::get(size_t step, size_t layer_nr)
{
    prepare({step}, layer_nr);
    return at(step, layer_nr);
}

} // namespace lamira
