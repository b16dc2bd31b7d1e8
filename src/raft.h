#ifndef RAFT_H
#define RAFT_H

#include "utils/Coord_t.h"

namespace lamira
{

/// Layer arithmetic of the raft below the model, from the current mesh group's settings.
class Raft
{
  public:
    /// The height between the raft's top and the top of model layer 0 that filler layers cover;
    /// 0 without a raft and never negative.
    static coord_t getZdiffBetweenRaftAndLayer1();

    /// The number of filler layers between the raft and the model: the gap above divided by
    /// "layer_height", rounded to the nearest whole number (halves up); 0 without a raft.
    static unsigned int getFillerLayerCount();
};

} // namespace lamira

#endif // RAFT_H
