#ifndef FFFGCODEWRITER_H
#define FFFGCODEWRITER_H

#include <cstdint>
#include <fstream>
#include <mutex>
#include <vector>

#include "ExtruderTrain.h"
#include "FanSpeedLayerTimeSettings.h"
#include "LayerPlanBuffer.h"
#include "gcodeExport.h"
#include "settings/types/LayerIndex.h"
#include "utils/Coord_t.h"
#include "utils/IntPoint.h"

namespace lamira
{

class LayerPlan;
class SliceDataStorage;
class SliceMeshStorage;
class TimeKeeper;

/*
 * The G-code stage: turns the sliced areas of each mesh group into G-code through one GCodeExport
 * that lives for the whole process, so machine state and totals carry over between mesh groups.
 * Layer plans are produced in parallel and written strictly in layer order.
 */
class FffGcodeWriter
{
  public:
    coord_t max_object_height;         //!< highest model top of all mesh groups written so far
    GCodeExport gcode;                 //!< the process-wide formatter (built before the buffer that uses it)
    LayerPlanBuffer layer_plan_buffer; //!< the latest finished plans before they are written
    std::ofstream output_file;         //!< closed until setTargetFile opens it

    /// Per raft and filler layer (lowest first) the extruders in print order; layer n at size + n.
    std::vector<std::vector<unsigned int>> extruder_order_per_layer_negative_layers;
    /// Per layer from 0 the extruders in print order.
    std::vector<std::vector<unsigned int>> extruder_order_per_layer;
    /// Per extruder number the indices of the storage's meshes in print order.
    std::vector<std::vector<unsigned int>> mesh_order_per_extruder;
    /// Per extruder slot the layer on which it is primed; INT32_MAX: no layer.
    int32_t extruder_prime_layer_nr[MAX_EXTRUDERS];
    /// Per extruder number its cooling settings, rebuilt for every mesh group.
    std::vector<FanSpeedLayerTimeSettings> fan_speed_layer_time_settings_per_extruder;

    FffGcodeWriter();

    /// Opens filename for writing (replacing its content) and sends all G-code there.
    /// False when it cannot be opened.
    bool setTargetFile(const char* filename);

    /// Writes the G-code of one mesh group from the filled storage, reporting the stage "export".
    void writeGCode(SliceDataStorage& storage, TimeKeeper& time_keeper);

    /// Ends the job's G-code after the last mesh group: the header and the end code.
    void finalize();

    /// Fills the storage's ordinary and extruder-switch retraction records, one per extruder.
    void setConfigRetraction(SliceDataStorage& storage);

    /// Rebuilds fan_speed_layer_time_settings_per_extruder, one record per extruder.
    void setConfigFanSpeedLayerTime();

    /// The exporter's XY position after the last plan handed to the buffer. Safe to read from the
    /// layer producers while the consumer writes G-code.
    Point getLastConsumedPositionXY() const;

    /// The extruder that begins the print.
    unsigned int getStartExtruder(const SliceDataStorage& storage) const;

    /// A new plan of one layer, owned by the caller. Runs on many threads at once.
    LayerPlan* processLayer(const SliceDataStorage& storage, LayerIndex layer_nr, size_t total_layers) const;

  private:
    mutable std::mutex last_consumed_position_mutex;
    Point last_consumed_position;

    /// Hands one finished plan (in layer order) to the buffer.
    void consumeLayer(LayerPlan* layer_plan, size_t total_layers);

    /// The first layer to produce: below 0 when raft filler layers carry an extruder.
    LayerIndex firstLayerToProduce(SliceDataStorage& storage);

    // Stages of later steps, called in the order of writeGCode.
    void processStartingCode(const SliceDataStorage& storage, const size_t start_extruder_nr);
    void processNextMeshGroupCode(const SliceDataStorage& storage);
    void setInfillAndSkinAngles(SliceMeshStorage& mesh);
    std::vector<unsigned int> calculateMeshOrder(const SliceDataStorage& storage, const size_t extruder_nr) const;
    void calculateExtruderOrderPerLayer(const SliceDataStorage& storage);
    void findLayerSeamsForSpiralize(SliceDataStorage& storage, size_t total_layers);
    void processRaft(const SliceDataStorage& storage);
    bool fillerLayersUseAnExtruder(const SliceDataStorage& storage) const;
};

} // namespace lamira

#endif // FFFGCODEWRITER_H
