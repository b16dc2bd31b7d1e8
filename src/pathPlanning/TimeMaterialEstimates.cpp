/*
 * Adds, subtracts and totals three kinds of time and one amount of material. The binary operators
 * copy the left operand and hand over to the compound ones, so the field-by-field arithmetic
 * exists only there. Totals are computed from the public fields on each call, so a direct write to
 * a field needs no update elsewhere.
 */
#include "pathPlanning/TimeMaterialEstimates.h"

namespace lamira
{

TimeMaterialEstimates::TimeMaterialEstimates(double extrude_time, double unretracted_travel_time,
                                             double retracted_travel_time, double material)
    : extrude_time(extrude_time), unretracted_travel_time(unretracted_travel_time),
      retracted_travel_time(retracted_travel_time), material(material)
{
}

TimeMaterialEstimates TimeMaterialEstimates::operator+(const TimeMaterialEstimates& other) const
{
    TimeMaterialEstimates sum = *this;
    sum += other;
    return sum;
}

TimeMaterialEstimates& TimeMaterialEstimates::operator+=(const TimeMaterialEstimates& other)
{
    extrude_time += other.extrude_time;
    unretracted_travel_time += other.unretracted_travel_time;
    retracted_travel_time += other.retracted_travel_time;
    material += other.material;
    return *this;
}

TimeMaterialEstimates TimeMaterialEstimates::operator-(const TimeMaterialEstimates& other) const
{
    TimeMaterialEstimates difference = *this;
    difference -= other;
    return difference;
}

// Nothing is clamped: taking 8 s of extrusion from 5 s leaves -3 s.
TimeMaterialEstimates& TimeMaterialEstimates::operator-=(const TimeMaterialEstimates& other)
{
    extrude_time -= other.extrude_time;
    unretracted_travel_time -= other.unretracted_travel_time;
    retracted_travel_time -= other.retracted_travel_time;
    material -= other.material;
    return *this;
}

double TimeMaterialEstimates::getTotalTime() const
{
    return extrude_time + unretracted_travel_time + retracted_travel_time;
}

// Leaves out retracted travel: 10 s extruding, 3 s unretracted and 2 s retracted travel give 13
// here and 15 from getTotalTime.
double TimeMaterialEstimates::getTotalUnretractedTime() const
{
    return extrude_time + unretracted_travel_time;
}

double TimeMaterialEstimates::getTravelTime() const
{
    return retracted_travel_time + unretracted_travel_time;
}

double TimeMaterialEstimates::getExtrudeTime() const
{
    return extrude_time;
}

double TimeMaterialEstimates::getMaterial() const
{
    return material;
}

// The values come from the member initialisers in the header.
void TimeMaterialEstimates::reset()
{
    *this = TimeMaterialEstimates();
}

} // namespace lamira
