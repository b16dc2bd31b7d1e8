/*
 * Answers with the same density whatever the box's size or place, so the value given at
 * construction is all that decides the result.
 */
#ifndef INFILL_UNIFORMDENSITYPROVIDER_H
#define INFILL_UNIFORMDENSITYPROVIDER_H

#include "infill/DensityProvider.h"

namespace lamira
{

/// One density for every box.
class UniformDensityProvider : public DensityProvider
{
  public:
    explicit UniformDensityProvider(float fixed_density) : fixed_density(fixed_density) {}

    float operator()(const AABB3D&) const override { return fixed_density; }

  private:
    float fixed_density; //!< ratio 0..1
};

} // namespace lamira

#endif // INFILL_UNIFORMDENSITYPROVIDER_H
