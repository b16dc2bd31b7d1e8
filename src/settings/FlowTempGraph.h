#ifndef SETTINGS_FLOWTEMPGRAPH_H
#define SETTINGS_FLOWTEMPGRAPH_H

#include <vector>

namespace lamira
{

/// The (flow, temperature) points of a material, in the order the setting gives them.
class FlowTempGraph
{
  public:
    struct Datum
    {
        double flow; //!< mm^3/s
        double temp; //!< degrees Celsius
    };

    std::vector<Datum> data;

    /// The temperature for a flow (mm^3/s): print_temp unless flow_dependent and there are points;
    /// otherwise interpolated linearly between the points, clamped to the first and the last with a
    /// warning.
    double getTemp(const double flow, const double print_temp, const bool flow_dependent) const;
};

} // namespace lamira

#endif // SETTINGS_FLOWTEMPGRAPH_H
