#ifndef SETTINGS_SETTINGS_H
#define SETTINGS_SETTINGS_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "settings/EnumSettings.h"
#include "settings/FlowTempGraph.h"
#include "settings/types/AngleDegrees.h"
#include "settings/types/AngleRadians.h"
#include "settings/types/Duration.h"
#include "settings/types/LayerIndex.h"
#include "settings/types/Ratio.h"
#include "settings/types/Temperature.h"
#include "settings/types/Velocity.h"
#include "utils/Coord_t.h"
#include "utils/FMatrix3x3.h"

namespace lamira
{

class ExtruderTrain;

/*
 * Setting values as text, with a parent consulted for keys missing here.
 *
 * A read takes this object's own value; else, when the current job limits the key to an extruder
 * train, that train's value (the limit is applied once per read); else the nearest value up the
 * parent chain. Numbers are read as far as the text holds one: text that starts with none reads as
 * 0 (false for a flag). A key found nowhere, a count that is not a whole number from 0 to 2^32 - 1,
 * a length beyond the range of coord_t, an extruder train the job lacks, or a value that a checked
 * read refuses, ends the process with status 2 after an error line naming the key.
 *
 * Reads are const and may run on many threads; add and setParent only on the main thread while no
 * parallel work runs. Every read parses the text again: read once before a loop.
 */
class Settings
{
  public:
    Settings();

    /// Sets key on this object; the last add of a key wins.
    void add(const std::string& key, const std::string& value);

    /// The value of key, converted to A (see the specialisations below).
    template <typename A> A get(const std::string& key) const;

    /// The speed of key at which the nozzle moves: above 0 mm/s.
    Velocity getMovingSpeed(const std::string& key) const;

    /// The flow factor of key for an extrusion: any finite percentage (a negative one extrudes backwards).
    Ratio getFlow(const std::string& key) const;

    /// A length from 0 mm to the coordinate range of models (100000 mm).
    coord_t getNonNegativeLength(const std::string& key) const;

    /// A length from 0.001 mm (one that can divide or step) to the coordinate range of models.
    coord_t getPositiveLength(const std::string& key) const;

    /// A length from minimum to maximum (micrometres), both included.
    coord_t getLengthWithin(const std::string& key, coord_t minimum, coord_t maximum) const;

    /// A length of at most the coordinate range of models, or of at most maximum (micrometres); a
    /// negative one is taken as 0.
    coord_t getLengthNegativeAsZero(const std::string& key) const;
    coord_t getLengthNegativeAsZero(const std::string& key, coord_t maximum) const;

    /// A distance between lines of width line_width: 0 for no lines, else at least half the width
    /// (closer lines would lie more than twice on top of each other) and within the coordinate range.
    coord_t getLineDistance(const std::string& key, coord_t line_width) const;

    /// As getLineDistance, but a negative distance is taken as 0 (no lines).
    coord_t getLineDistanceNegativeAsZero(const std::string& key, coord_t line_width) const;

    /// A finite angle that lies from minimum to maximum degrees (both included) give or take whole
    /// turns: angles are read modulo 360 degrees, so 370 passes for 10 and -30 for 330.
    AngleRadians getAngleWithin(const std::string& key, double minimum, double maximum) const;
    AngleDegrees getDegreesWithin(const std::string& key, double minimum, double maximum) const;

    /// A percentage from minimum to maximum percent, both included; minimum may be minus infinity.
    Ratio getPercentWithin(const std::string& key, double minimum, double maximum) const;

    /// A whole number from 0 to maximum (at most 2^32 - 1).
    size_t getCountUpTo(const std::string& key, size_t maximum) const;

    /// A duration in seconds below infinity and not NaN; a negative one (minus infinity too) is taken as
    /// 0, as every duration is.
    Duration getPause(const std::string& key) const;

    /// A finite number of 0 or more.
    double getNonNegativeNumber(const std::string& key) const;

    /// A finite number.
    double getFiniteNumber(const std::string& key) const;

    /// Ends the process (status 2) with an error naming key, its text and what it must hold instead.
    [[noreturn]] void refuse(const std::string& key, const char* expected) const;
    [[noreturn]] void refuse(const std::string& key, const std::string& expected) const;

    /// This object's own values as " -s key=\"value\"" options, in no particular order.
    std::string getAllSettingsString() const;

    /// Whether this object's own map holds key (parents and limits are not consulted).
    bool has(const std::string& key) const;

    /// Replaces the parent link (not owned; null at the root).
    void setParent(Settings* new_parent);

    /// The value text from this object's own map, else from the parent chain; the limit to an
    /// extruder train is skipped on this object only.
    std::string getWithoutLimiting(const std::string& key) const;

  private:
    Settings* parent;
    std::unordered_map<std::string, std::string> settings;

    /// The lookup of get<std::string>; may_limit is false once the limit step has been taken.
    std::string getFromChain(const std::string& key, bool may_limit) const;
};

template <> std::string Settings::get<std::string>(const std::string& key) const;
template <> double Settings::get<double>(const std::string& key) const;
template <> coord_t Settings::get<coord_t>(const std::string& key) const;           // mm, to micrometres
template <> size_t Settings::get<size_t>(const std::string& key) const;             // 0 .. 2^32 - 1
template <> unsigned int Settings::get<unsigned int>(const std::string& key) const; // as size_t
template <> bool Settings::get<bool>(const std::string& key) const;
template <> AngleRadians Settings::get<AngleRadians>(const std::string& key) const; // degrees
template <> AngleDegrees Settings::get<AngleDegrees>(const std::string& key) const;
template <> Temperature Settings::get<Temperature>(const std::string& key) const;
template <> Velocity Settings::get<Velocity>(const std::string& key) const;
template <> Ratio Settings::get<Ratio>(const std::string& key) const; // percent
template <> Duration Settings::get<Duration>(const std::string& key) const;
template <> LayerIndex Settings::get<LayerIndex>(const std::string& key) const; // counted from 1
template <> ExtruderTrain& Settings::get<ExtruderTrain&>(const std::string& key) const;
template <> FMatrix3x3 Settings::get<FMatrix3x3>(const std::string& key) const;
template <> std::vector<double> Settings::get<std::vector<double>>(const std::string& key) const;
template <> std::vector<int> Settings::get<std::vector<int>>(const std::string& key) const;
template <> std::vector<AngleDegrees> Settings::get<std::vector<AngleDegrees>>(const std::string& key) const;
template <> FlowTempGraph Settings::get<FlowTempGraph>(const std::string& key) const;
template <> EGCodeFlavor Settings::get<EGCodeFlavor>(const std::string& key) const;
template <> EFillMethod Settings::get<EFillMethod>(const std::string& key) const;
template <> EPlatformAdhesion Settings::get<EPlatformAdhesion>(const std::string& key) const;
template <> ESupportType Settings::get<ESupportType>(const std::string& key) const;
template <> EZSeamType Settings::get<EZSeamType>(const std::string& key) const;
template <> EZSeamCornerPrefType Settings::get<EZSeamCornerPrefType>(const std::string& key) const;
template <> ESurfaceMode Settings::get<ESurfaceMode>(const std::string& key) const;
template <> FillPerimeterGapMode Settings::get<FillPerimeterGapMode>(const std::string& key) const;
template <> BuildPlateShape Settings::get<BuildPlateShape>(const std::string& key) const;
template <> CombingMode Settings::get<CombingMode>(const std::string& key) const;
template <> SupportDistPriority Settings::get<SupportDistPriority>(const std::string& key) const;
template <> SlicingTolerance Settings::get<SlicingTolerance>(const std::string& key) const;
template <> DraftShieldHeightLimitation Settings::get<DraftShieldHeightLimitation>(const std::string& key) const;

} // namespace lamira

#endif // SETTINGS_SETTINGS_H
