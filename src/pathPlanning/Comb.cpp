#include "pathPlanning/Comb.h"

namespace lamira
{

Comb::Comb(const SliceDataStorage& storage, const LayerIndex layer_nr, const Polygons&, const Polygons&, coord_t,
           coord_t, coord_t)
    : storage(storage), layer_nr(layer_nr)
{
}

bool Comb::calc(const ExtruderTrain&, Point, Point, CombPaths&, bool, bool, coord_t)
{
    return false;
}

} // namespace lamira
