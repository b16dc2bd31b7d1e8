#ifndef PATHPLANNING_TIMEMATERIALESTIMATES_H
#define PATHPLANNING_TIMEMATERIALESTIMATES_H

namespace lamira
{

/// Estimated printing time (s), split into extrusion and travel, and material (mm^3) of a path or plan.
class TimeMaterialEstimates
{
  public:
    double extrude_time = 0.0;            //!< s
    double unretracted_travel_time = 0.0; //!< s
    double retracted_travel_time = 0.0;   //!< s
    double material = 0.0;                //!< mm^3

    TimeMaterialEstimates() = default;
    TimeMaterialEstimates(double extrude_time, double unretracted_travel_time, double retracted_travel_time,
                          double material);

    TimeMaterialEstimates operator+(const TimeMaterialEstimates& other) const;
    TimeMaterialEstimates& operator+=(const TimeMaterialEstimates& other);
    TimeMaterialEstimates operator-(const TimeMaterialEstimates& other) const;
    TimeMaterialEstimates& operator-=(const TimeMaterialEstimates& other);

    double getTotalTime() const;
    double getTotalUnretractedTime() const;
    double getTravelTime() const;
    double getExtrudeTime() const;
    double getMaterial() const;

    void reset();
};

} // namespace lamira

#endif // PATHPLANNING_TIMEMATERIALESTIMATES_H
