#ifndef PATHPLANNING_COMBPATH_H
#define PATHPLANNING_COMBPATH_H

#include <vector>

#include "utils/IntPoint.h"

namespace lamira
{

/// One leg of a combed travel route.
class CombPath : public std::vector<Point>
{
  public:
    bool cross_boundary = false; //!< the leg is a straight move that leaves a part or crosses a boundary
};

} // namespace lamira

#endif // PATHPLANNING_COMBPATH_H
