#ifndef SETTINGS_ENUMSETTINGS_H
#define SETTINGS_ENUMSETTINGS_H

namespace lamira
{

/*
 * The enumerated settings. Settings::get compares the whole setting text, case-sensitively, with
 * the key text of each value (given beside it); any other text gives the value marked default.
 */

/// G-code dialect ("machine_gcode_flavor").
enum class EGCodeFlavor
{
    Marlin = 0,           //!< default
    TarvGCode = 1,        //!< "TarvGCode"
    Makerbot = 2,         //!< "Makerbot"
    BFB = 3,              //!< "BFB"
    Mach3 = 4,            //!< "Mach3"
    MarlinVolumetric = 5, //!< "RepRap (Volumetric)"
    Kestrin = 6,          //!< "Kestrin"
    Repetier = 7,         //!< "Repetier"
    RepRap = 8,           //!< "RepRap (RepRap)"
};

/// Infill and skin pattern.
enum class EFillMethod
{
    Lines = 0,        //!< "lines"
    Grid = 1,         //!< "grid"
    Cubic = 2,        //!< "cubic"
    CubicSubdiv = 3,  //!< "cubicsubdiv"
    Tetrahedral = 4,  //!< "tetrahedral"
    QuarterCubic = 5, //!< "quarter_cubic"
    Triangles = 6,    //!< "triangles"
    Trihexagon = 7,   //!< "trihexagon"
    Concentric = 8,   //!< "concentric"
    Zigzag = 9,       //!< "zigzag"
    Cross = 10,       //!< "cross"
    Cross3D = 11,     //!< "cross_3d"
    Gyroid = 12,      //!< "gyroid"
    Troct = 13,       //!< no setting text selects it
    None = 14,        //!< default
};

/// Build-plate adhesion ("adhesion_type").
enum class EPlatformAdhesion
{
    Skirt = 0, //!< default
    Brim = 1,  //!< "brim"
    Raft = 2,  //!< "raft"
    None = 3,  //!< "none"
};

/// Where support is generated ("support_type").
enum class ESupportType
{
    None = 0,         //!< default
    PlatformOnly = 1, //!< "buildplate"
    Everywhere = 2,   //!< "everywhere"
};

/// Where the seam of a wall starts ("z_seam_type").
enum class EZSeamType
{
    Random = 0,         //!< "random"
    Shortest = 1,       //!< default
    UserSpecified = 2,  //!< "back"
    SharpestCorner = 3, //!< "sharpest_corner"
};

/// Which corners the seam prefers ("z_seam_corner").
enum class EZSeamCornerPrefType
{
    None = 0,  //!< default
    Inner = 1, //!< "z_seam_corner_inner"
    Outer = 2, //!< "z_seam_corner_outer"
    Any = 3,   //!< "z_seam_corner_any"
};

/// How a mesh's surface is printed ("magic_mesh_surface_mode").
enum class ESurfaceMode
{
    Normal = 0,  //!< default
    Surface = 1, //!< "surface"
    Both = 2,    //!< "both"
};

/// Where gaps between walls are filled.
enum class FillPerimeterGapMode
{
    Nowhere = 0,    //!< default
    Everywhere = 1, //!< "everywhere"
};

/// Shape of the build plate.
enum class BuildPlateShape
{
    Rectangular = 0, //!< default
    Elliptic = 1,    //!< "elliptic"
};

/// Where travel moves comb ("retraction_combing").
enum class CombingMode
{
    Off = 0,    //!< "off"
    All = 1,    //!< default
    NoSkin = 2, //!< "noskin"
    Infill = 3, //!< "infill"
};

/// Which support distance wins where they disagree.
enum class SupportDistPriority
{
    XyOverridesZ = 0, //!< default
    ZOverridesXy = 1, //!< "z_overrides_xy"
};

/// Where the layer planes cut the mesh ("slicing_tolerance").
enum class SlicingTolerance
{
    Middle = 0,    //!< default
    Inclusive = 1, //!< "inclusive"
    Exclusive = 2, //!< "exclusive"
};

/// Whether the draft shield has a height limit.
enum class DraftShieldHeightLimitation
{
    Full = 0,    //!< default
    Limited = 1, //!< "limited"
};

} // namespace lamira

#endif // SETTINGS_ENUMSETTINGS_H
