#ifndef PATHPLANNING_COMBPATHS_H
#define PATHPLANNING_COMBPATHS_H

#include <vector>

#include "pathPlanning/CombPath.h"

namespace lamira
{

/// The legs of one combed travel route, in travel order.
class CombPaths : public std::vector<CombPath>
{
  public:
    bool through_air = false; //!< the route leaves the printed parts somewhere
};

} // namespace lamira

#endif // PATHPLANNING_COMBPATHS_H
