/*
 * Turns a flow into a printing temperature by walking the points in stored order and interpolating
 * in the first segment whose end reaches the flow, so the points must be in rising order of flow.
 */
#include "settings/FlowTempGraph.h"

#include <cstddef>

#include "utils/logoutput.h"

namespace lamira
{

double FlowTempGraph::getTemp(const double flow, const double print_temp, const bool flow_dependent) const
{
    if (!flow_dependent || data.empty())
    {
        return print_temp;
    }
    if (data.size() == 1)
    {
        return data.front().temp;
    }
    if (flow < data.front().flow)
    {
        logWarning("Warning! Flow too low!\n");
        return data.front().temp;
    }
    for (size_t datum_idx = 1; datum_idx < data.size(); datum_idx++)
    {
        const Datum& before = data[datum_idx - 1];
        const Datum& datum = data[datum_idx];
        if (datum.flow < flow)
        {
            continue;
        }
        if (datum.flow == before.flow)
        {
            return datum.temp; // two points at one flow: no slope between them
        }
        // Between the points (2, 200) and (6, 220), a flow of 3 gives 200 + 20 * 1 / 4 = 205.
        return before.temp + (datum.temp - before.temp) * (flow - before.flow) / (datum.flow - before.flow);
    }
    logWarning("Warning! Flow too high!\n");
    return data.back().temp;
}

} // namespace lamira
