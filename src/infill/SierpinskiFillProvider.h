#ifndef INFILL_SIERPINSKIFILLPROVIDER_H
#define INFILL_SIERPINSKIFILLPROVIDER_H

#include "infill/SierpinskiFill.h"
#include "utils/optional.h"

namespace lamira
{

/// Supplies the cross-infill fractal of a mesh or of the support; owns the fractal.
class SierpinskiFillProvider
{
  public:
    optional<SierpinskiFill> fill_pattern_for_all_layers; //!< absent until built

    SierpinskiFillProvider() = default;
    SierpinskiFillProvider(const SierpinskiFillProvider&) = delete;
    SierpinskiFillProvider& operator=(const SierpinskiFillProvider&) = delete;

    /// Releases the fractal and the density provider it owns.
    ~SierpinskiFillProvider() = default;
};

} // namespace lamira

#endif // INFILL_SIERPINSKIFILLPROVIDER_H
