#ifndef PRINTFEATURE_H
#define PRINTFEATURE_H

namespace lamira
{

/// The kind of a path, one byte; the values are those of the front-end protocol's polygon types.
enum class PrintFeatureType : unsigned char
{
    NoneType = 0,
    OuterWall = 1,
    InnerWall = 2,
    Skin = 3,
    Support = 4,
    SkirtBrim = 5,
    Infill = 6,
    SupportInfill = 7,
    MoveCombing = 8,
    MoveRetraction = 9,
    SupportInterface = 10,
    NumPrintFeatureTypes = 11, //!< the number of kinds, not a kind
};

} // namespace lamira

#endif // PRINTFEATURE_H
