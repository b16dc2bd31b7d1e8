#ifndef UTILS_ORDEROPTIMIZER_H
#define UTILS_ORDEROPTIMIZER_H

#include <cmath>
#include <cstdint>
#include <limits>
#include <list>
#include <utility>
#include <vector>

#include "utils/IntPoint.h"

namespace lamira
{

/*
 * A greedy nearest-neighbour order of located items: from the start point, the nearest unpicked item
 * comes next and its location becomes the new point. Distances are whole micrometres (the root
 * truncated), and of equally near items the one added first wins.
 */
template <typename T> class OrderOptimizer
{
  public:
    std::vector<std::pair<Point, T>> items; //!< location and value, in the order added

    void addItem(const Point location, const T item) { items.emplace_back(location, item); }

    /// The print order as indices into items.
    std::vector<size_t> optimize(const Point start_position) const
    {
        std::list<size_t> unpicked;
        for (size_t item_idx = 0; item_idx < items.size(); item_idx++)
        {
            unpicked.push_back(item_idx);
        }
        std::vector<size_t> order;
        Point current = start_position;
        while (!unpicked.empty())
        {
            auto best = unpicked.begin();
            int64_t best_distance = std::numeric_limits<int64_t>::max();
            for (auto it = unpicked.begin(); it != unpicked.end(); ++it)
            {
                const Point offset = items[*it].first - current;
                const int64_t distance2 = offset.X * offset.X + offset.Y * offset.Y;
                const int64_t distance = static_cast<int64_t>(std::sqrt(static_cast<double>(distance2)));
                if (distance < best_distance)
                {
                    best_distance = distance;
                    best = it;
                }
            }
            order.push_back(*best);
            current = items[*best].first;
            unpicked.erase(best);
        }
        return order;
    }
};

} // namespace lamira

#endif // UTILS_ORDEROPTIMIZER_H
