/*
 * Overrides the three reporting hooks with empty bodies, so a scanline pass can call them
 * unconditionally.
 */
#include "infill/NoZigZagConnectorProcessor.h"

namespace lamira
{

void NoZigZagConnectorProcessor::registerVertex(const Point&) {}

void NoZigZagConnectorProcessor::registerScanlineSegmentIntersection(const Point&, int) {}

void NoZigZagConnectorProcessor::registerPolyFinished() {}

} // namespace lamira
