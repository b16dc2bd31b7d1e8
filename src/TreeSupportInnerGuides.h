#ifndef TREESUPPORTINNERGUIDES_H
#define TREESUPPORTINNERGUIDES_H

#include <cstddef>
#include <vector>

#include "TreeSupportObstacles.h"
#include "utils/polygon.h"

namespace lamira
{

/*
 * The inner guide areas of tree support: per radius step and layer the avoidance area minus the
 * collision area, which steers the branches that rest on the model. Branches rest on the model on
 * few layers, so an entry is made only when dropping asks for it, together with the entries of the
 * next layers below of the same radius step (a branch on the model mostly stays on it), in parallel.
 * The avoidance table and the collision row of radius step 0 are read, not copied: they have to
 * outlive this object unchanged.
 */
class TreeInnerGuides
{
  public:
    /// No inner guide at all: branches never rest on the model.
    TreeInnerGuides() = default;

    /// The inner guides of every radius step up to the layers its avoidance row holds; collision_step_0
    /// is the collision row of radius step 0 on every layer, which obstacles would grow again.
    TreeInnerGuides(TreeObstacles obstacles, const std::vector<std::vector<Polygons>>& avoidance,
                    const std::vector<Polygons>& collision_step_0);

    /// Whether the entry of radius step step on layer layer_nr exists.
    bool available(size_t step, size_t layer_nr) const;

    /// Makes the entries of the given radius steps on layer layer_nr that are not made yet, each with
    /// the entries of a few layers below it. Every step has to be available on layer_nr. Not to be called while
    /// another thread reads the entries.
    void prepare(const std::vector<size_t>& steps, size_t layer_nr);

    /// An entry made by prepare; any thread may read it.
    const Polygons& at(size_t step, size_t layer_nr) const;

    /// The entry of radius step step on layer layer_nr, made first when needed.
    const Polygons& get(size_t step, size_t layer_nr);

  private:
    TreeObstacles obstacles;
    const std::vector<std::vector<Polygons>>* avoidance = nullptr;
    const std::vector<Polygons>* collision_step_0 = nullptr;
    std::vector<std::vector<Polygons>> guides;   //!< like avoidance; empty until made
    std::vector<std::vector<bool>> made;         //!< which entries of guides are made
};

} // namespace lamira

#endif // TREESUPPORTINNERGUIDES_H
