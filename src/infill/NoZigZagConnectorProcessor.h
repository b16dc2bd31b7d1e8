#ifndef INFILL_NOZIGZAGCONNECTORPROCESSOR_H
#define INFILL_NOZIGZAGCONNECTORPROCESSOR_H

#include "infill/ZigzagConnectorProcessor.h"

namespace lamira
{

/// The connector processor of plain line patterns: it ignores every report and outputs nothing.
class NoZigZagConnectorProcessor : public ZigzagConnectorProcessor
{
  public:
    NoZigZagConnectorProcessor(const PointMatrix& rotation, Polygons& output)
        : ZigzagConnectorProcessor(rotation, output, false, false, false, 0, 5)
    {
    }

    void registerVertex(const Point& vertex) override;
    void registerScanlineSegmentIntersection(const Point& crossing, int scanline_idx) override;
    void registerPolyFinished() override;
};

} // namespace lamira

#endif // INFILL_NOZIGZAGCONNECTORPROCESSOR_H
