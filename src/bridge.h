#ifndef BRIDGE_H
#define BRIDGE_H

#include "utils/polygon.h"

namespace lamira
{

class Settings;
class SliceDataStorage;
class SupportLayer;

/*
 * Whether a skin area is a bridge over air and, if so, the direction (whole degrees in [0, 360), 0
 * along +Y, growing towards +X) in which its lines must run to span the gap; -1 when the skin is not
 * treated as a bridge.
 *
 * layer_nr is the layer below the skin that is to carry it; meshes without that layer carry nothing.
 * support_layer is the support of that layer, or null. supported_regions is replaced by the parts of
 * skin_outline that rest on the model or on that support. Reads settings' "bridge_settings_enabled"
 * and "bridge_skin_support_threshold". Only reads the storage, so it may run on many threads at once.
 */
int bridgeAngle(const Settings& settings, const Polygons& skin_outline, const SliceDataStorage& storage,
                const unsigned layer_nr, const SupportLayer* support_layer, Polygons& supported_regions);

} // namespace lamira

#endif // BRIDGE_H
