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
};

} // namespace lamira

#endif // SETTINGS_FLOWTEMPGRAPH_H
