#ifndef INFILL_DENSITYPROVIDER_H
#define INFILL_DENSITYPROVIDER_H

#include "utils/AABB3D.h"

namespace lamira
{

/// The infill density asked for inside a box of the model, from 0 (empty) to 1 (solid). Read-only
/// once built, so it may be asked from several threads at once.
class DensityProvider
{
  public:
    /// The requested density (ratio 0..1) inside aabb.
    virtual float operator()(const AABB3D& aabb) const = 0;

    virtual ~DensityProvider() = default;
};

} // namespace lamira

#endif // INFILL_DENSITYPROVIDER_H
