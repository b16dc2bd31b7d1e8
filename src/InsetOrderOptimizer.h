#ifndef INSETORDEROPTIMIZER_H
#define INSETORDEROPTIMIZER_H

namespace lamira
{

class SliceLayerPart;
class SliceMeshStorage;

/// The optimised order of the walls of one part. Not built yet: walls are printed in the plain order.
class InsetOrderOptimizer
{
  public:
    /// Whether the part's walls are worth ordering (never, until the ordering exists).
    static bool optimizingInsetsIsWorthwhile(const SliceMeshStorage& mesh, const SliceLayerPart& part);
};

} // namespace lamira

#endif // INSETORDEROPTIMIZER_H
