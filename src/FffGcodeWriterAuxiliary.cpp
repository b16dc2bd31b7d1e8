// Extruder switches within a layer plan, with the priming of an extruder on its first layer. The
// skirt, brim, prime tower and shields are not built yet: they plan nothing.
#include "Application.h"
#include "FffGcodeWriter.h"
#include "LayerPlan.h"
#include "Slice.h"
#include "sliceDataStorage.h"

namespace lamira
{

void FffGcodeWriter::setExtruder_addPrime(const SliceDataStorage& /*storage*/, LayerPlan& gcode_layer,
                                          const size_t extruder_nr) const
{
    if (!gcode_layer.setExtruder(extruder_nr))
    {
        return;
    }
    if (extruder_prime_layer_nr[extruder_nr] != gcode_layer.getLayerNr())
    {
        return;
    }
    // The extruder's first layer: travel to its prime position and prime there.
    const Settings& settings = Application::getInstance().current_slice->scene.extruders[extruder_nr].settings;
    Point prime_position(settings.get<coord_t>("extruder_prime_pos_x"), settings.get<coord_t>("extruder_prime_pos_y"));
    if (!settings.get<bool>("extruder_prime_pos_abs"))
    {
        prime_position += gcode_layer.getLastPlannedOrStartPosition();
    }
    gcode_layer.addTravel(prime_position, false);
    gcode_layer.planPrime();
}

void FffGcodeWriter::processSkirtBrim(const SliceDataStorage& /*storage*/, LayerPlan& /*gcode_layer*/,
                                      unsigned int /*extruder_nr*/) const
{
}

void FffGcodeWriter::addPrimeTower(const SliceDataStorage& /*storage*/, LayerPlan& /*gcode_layer*/,
                                   int /*prev_extruder*/) const
{
}

void FffGcodeWriter::processOozeShield(const SliceDataStorage& /*storage*/, LayerPlan& /*gcode_layer*/) const {}

void FffGcodeWriter::processDraftShield(const SliceDataStorage& /*storage*/, LayerPlan& /*gcode_layer*/) const {}

} // namespace lamira
