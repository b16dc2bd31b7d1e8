/*
 * Keeps settings as text under their keys and converts a value each time it is read. The typed
 * readers here get their text through get<std::string>, which asks getFromChain to look in this
 * object, then in the extruder train the job limits the key to, then in the parent. A key found
 * nowhere ends the process. Text of the wrong form is treated by type: counts and lengths end the
 * process, lists and graphs drop the bad element with an error, a matrix gives a warning, and
 * enumerations quietly take a default.
 */
#include "settings/Settings.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>

#include "Application.h"
#include "ExtruderTrain.h"
#include "Slice.h"
#include "settings/SettingText.h"
#include "utils/logoutput.h"

namespace lamira
{

Settings::Settings() : parent(nullptr) {}

// A second add for the same key replaces the earlier value.
void Settings::add(const std::string& key, const std::string& value)
{
    settings[key] = value;
}

// Looks at this object's own entries only, so a get can succeed through the parent or a limiting
// train although has returns false.
bool Settings::has(const std::string& key) const
{
    return settings.find(key) != settings.end();
}

// The parent is held by plain pointer and must outlive the reads made through it. The chain has to
// end in an object without a parent, because lookups follow it until they find the key or reach
// null.
void Settings::setParent(Settings* new_parent)
{
    parent = new_parent;
}

/// The extruder train the current job limits key to, or null.
static const ExtruderTrain* limitingTrain(const std::string& key)
{
    // Limits belong to the slice in progress, so without one no key is limited.
    const Slice* slice = Application::getInstance().current_slice;
    if (!slice)
    {
        return nullptr;
    }
    const auto limit = slice->scene.limit_to_extruder.find(key);
    return limit == slice->scene.limit_to_extruder.end() ? nullptr : limit->second;
}

// Being noreturn, this lets the two lookup functions end in a call to it without returning a
// string.
[[noreturn]] static void missingSetting(const std::string& key)
{
    exitWithError(2, "Trying to retrieve setting with no value given: '%s'\n", key.c_str());
}

// An own value wins over the limit, and the limit wins over the parent. If a mesh lacks a key
// limited to some train, the read moves to that train and its parents, and the mesh's own parent
// is not asked.
std::string Settings::getFromChain(const std::string& key, bool may_limit) const
{
    const auto own = settings.find(key);
    if (own != settings.end())
    {
        return own->second;
    }
    if (may_limit)
    {
        const ExtruderTrain* train = limitingTrain(key);
        if (train)
        {
            // Only once per read: a train that lacks the key must not send the read back to itself.
            return train->settings.getFromChain(key, false);
        }
    }
    if (parent)
    {
        // may_limit is handed on unchanged: once a read has been sent to a limiting train, it
        // stays false for all of that train's ancestors.
        return parent->getFromChain(key, may_limit);
    }
    missingSetting(key);
}

// Only this object's own limit check is skipped. If the key is not here, the parent reads it with
// limiting allowed, so the value can still come from a limiting train.
std::string Settings::getWithoutLimiting(const std::string& key) const
{
    const auto own = settings.find(key);
    if (own != settings.end())
    {
        return own->second;
    }
    if (parent)
    {
        return parent->getFromChain(key, true);
    }
    missingSetting(key);
}

std::string Settings::getAllSettingsString() const
{
    std::string result;
    for (const auto& [key, value] : settings)
    {
        result += " -s " + key + "=\"" + value + "\"";
    }
    return result;
}

/// Ends the process for setting text that cannot be read as the asked type.
[[noreturn]] static void unreadableSetting(const std::string& key, const std::string& text, const char* expected)
{
    exitWithError(2, "Setting '%s' must hold %s, but holds \"%s\".\n", key.c_str(), expected, text.c_str());
}

/// strtol of text, held to the signed 32-bit range.
static int32_t readInt32(const std::string& text)
{
    // strtol gives 0 for text without a number and stops at the limits of long when the number is
    // too large, so the two clamps below hold whether long has 32 or 64 bits.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT32_MAX)
    {
        return INT32_MAX;
    }
    if (value < INT32_MIN)
    {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

/// A whole number of 0 .. 2^32 - 1 (a minus sign is refused rather than wrapped); trailing text ignored.
static uint32_t readCount(const std::string& key, const std::string& text)
{
    // The 32-bit maximum applies to size_t reads too, so both count types accept the same texts.
    // Text without a leading number ends the process here instead of reading as 0.
    const std::optional<uint64_t> count = wholeNumber(text, UINT32_MAX);
    if (!count)
    {
        unreadableSetting(key, text, "a whole number from 0 to 4294967295");
    }
    return static_cast<uint32_t>(*count);
}

// The other readers build on this one, so limiting to an extruder applies to them as well.
template <> std::string Settings::get<std::string>(const std::string& key) const
{
    return getFromChain(key, true);
}

// Text that does not begin with a number reads as 0, and anything after the number is ignored, so
// "0.4mm" is 0.4. strtod also accepts "inf" and "nan", which is why the length and ratio readers
// check their result.
template <> double Settings::get<double>(const std::string& key) const
{
    return std::strtod(get<std::string>(key).c_str(), nullptr);
}

template <> coord_t Settings::get<coord_t>(const std::string& key) const
{
    const double millimetres = get<double>(key);
    // Adding half a micrometre in the direction of the sign makes the truncating cast round to
    // nearest. -0.4 mm becomes -400.5 and then -400; adding +0.5 instead would end at -399.
    const double micrometres = millimetres * 1000.0 + std::copysign(0.5, millimetres);
    // Beyond about 9.2e15 mm (or not a number) there is no coord_t.
    if (!(std::fabs(micrometres) < 9.2e18))
    {
        // 9.2e18 lies just under 2^63, and converting a double outside the integer's range is
        // undefined. The comparison is negated because a NaN fails every comparison and would slip
        // past a plain "too large" test.
        unreadableSetting(key, get<std::string>(key), "a finite length in millimetres");
    }
    return static_cast<coord_t>(micrometres);
}

template <> size_t Settings::get<size_t>(const std::string& key) const
{
    return readCount(key, get<std::string>(key));
}

template <> unsigned int Settings::get<unsigned int>(const std::string& key) const
{
    return readCount(key, get<std::string>(key));
}

// Apart from the four words, a text is true only if it begins with a non-zero whole number: "1" is
// true, while "0", "false" and "TRUE" are false.
template <> bool Settings::get<bool>(const std::string& key) const
{
    const std::string text = get<std::string>(key);
    if (text == "on" || text == "yes" || text == "true" || text == "True")
    {
        return true;
    }
    return std::strtol(text.c_str(), nullptr, 10) != 0;
}

// Settings hold angles in degrees, so 180 becomes pi here.
template <> AngleRadians Settings::get<AngleRadians>(const std::string& key) const
{
    return AngleRadians(get<double>(key) * M_PI / 180.0);
}

template <> AngleDegrees Settings::get<AngleDegrees>(const std::string& key) const
{
    return AngleDegrees(get<double>(key));
}

template <> Temperature Settings::get<Temperature>(const std::string& key) const
{
    return Temperature(get<double>(key));
}

template <> Velocity Settings::get<Velocity>(const std::string& key) const
{
    // Speeds, accelerations and jerks: no head moves at a negative or unbounded rate.
    return Velocity(getNonNegativeNumber(key));
}

// Settings give ratios in percent: 50 becomes 0.5. A negative percentage passes, which getFlow
// relies on.
template <> Ratio Settings::get<Ratio>(const std::string& key) const
{
    const double percent = get<double>(key);
    if (!std::isfinite(percent))
    {
        refuse(key, "a finite percentage");
    }
    return Ratio(percent / 100.0);
}

// Stricter than a plain Velocity read, which lets 0 through.
Velocity Settings::getMovingSpeed(const std::string& key) const
{
    const Velocity speed = get<Velocity>(key);
    if (!(speed > 0.0))
    {
        refuse(key, "a speed above 0 mm/s");
    }
    return speed;
}

Ratio Settings::getFlow(const std::string& key) const
{
    // A negative flow is written as it is: the export warns of every move that extrudes backwards.
    return get<Ratio>(key);
}

// Reads the text again so that the message quotes what the setting holds, not the converted
// number. It does not return, and callers depend on that: get<Ratio> would otherwise go on to use
// a percentage that is not finite.
void Settings::refuse(const std::string& key, const char* expected) const
{
    unreadableSetting(key, get<std::string>(key), expected);
}

void Settings::refuse(const std::string& key, const std::string& expected) const
{
    refuse(key, expected.c_str());
}

template <> Duration Settings::get<Duration>(const std::string& key) const
{
    return Duration(get<double>(key));
}

template <> LayerIndex Settings::get<LayerIndex>(const std::string& key) const
{
    // Layers are counted from 1 in the setting and from 0 in the code, so "5" gives layer 4. The
    // subtraction is done in 64 bits because the lowest 32-bit value minus 1 would overflow; the
    // next line clamps that case.
    const int64_t layer_nr = static_cast<int64_t>(readInt32(get<std::string>(key))) - 1;
    return LayerIndex(static_cast<int32_t>(layer_nr < INT32_MIN ? INT32_MIN : layer_nr));
}

template <> ExtruderTrain& Settings::get<ExtruderTrain&>(const std::string& key) const
{
    // A negative number stands for no particular train, and the extruder_nr setting found from
    // this object is used instead.
    int64_t extruder_nr = std::strtol(get<std::string>(key).c_str(), nullptr, 10);
    if (extruder_nr < 0)
    {
        extruder_nr = get<size_t>("extruder_nr");
    }
    Slice* slice = Application::getInstance().current_slice;
    // Without a slice the count is 0, so every number is refused below and slice is not null when
    // the train is returned.
    const size_t extruder_count = slice ? slice->scene.extruders.size() : 0;
    if (static_cast<uint64_t>(extruder_nr) >= extruder_count)
    {
        exitWithError(2, "Setting '%s' names extruder train %lld, but the job has %zu extruder trains.\n", key.c_str(),
                      static_cast<long long>(extruder_nr), extruder_count);
    }
    // The caller gets the slice's own train and not a copy, so changes made through the reference
    // reach the whole job.
    return slice->scene.extruders[static_cast<size_t>(extruder_nr)];
}

template <> FMatrix3x3 Settings::get<FMatrix3x3>(const std::string& key) const
{
    const std::string text = get<std::string>(key);
    FMatrix3x3 result;
    if (text.empty())
    {
        // Empty text gives the default matrix without a warning; text of the wrong form gives the
        // same matrix with one.
        return result;
    }
    const std::optional<std::array<double, 9>> numbers = matrixNumbers(text);
    if (!numbers)
    {
        logWarning("Mesh transformation matrix could not be parsed!\n\tFormat should be [[f,f,f], [f,f,f], [f,f,f]] "
                   "allowing whitespace anywhere in between.\n\tWhile what was given was \"%s\".\n",
                   text.c_str());
        return result;
    }
    // Each bracketed row of the text fills one column of m.
    for (int column = 0; column < 3; column++)
    {
        for (int row_nr = 0; row_nr < 3; row_nr++)
        {
            // In "[[a,b,c],[d,e,f],[g,h,i]]", b is number 1 and goes to m[1][0], while d is number
            // 3 and goes to m[0][1].
            result.m[row_nr][column] = (*numbers)[column * 3 + row_nr];
        }
    }
    return result;
}

template <> std::vector<double> Settings::get<std::vector<double>>(const std::string& key) const
{
    std::vector<double> result;
    // The elements own their text, so the loop does not depend on the temporary setting string.
    for (const ListNumber& number : listNumbers(get<std::string>(key)))
    {
        if (!number.readable)
        {
            logError("Couldn't read floating point value (%s) in setting '%s'. Ignored.\n", number.text.c_str(),
                     key.c_str());
            // A dropped number leaves no gap: the later ones move up one index.
            continue;
        }
        result.push_back(number.value);
    }
    return result;
}

template <> std::vector<int> Settings::get<std::vector<int>>(const std::string& key) const
{
    std::vector<int> result;
    for (const double value : get<std::vector<double>>(key))
    {
        // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The range is checked
        // on the rounded double, before the cast, because casting a value outside int is
        // undefined.
        const double rounded = std::round(value);
        if (!(rounded >= INT_MIN && rounded <= INT_MAX))
        {
            // A number too large for int ends the process, whereas one too large for double was
            // already dropped with an error by the list read.
            unreadableSetting(key, get<std::string>(key), "a list of whole numbers in the 32-bit range");
        }
        result.push_back(static_cast<int>(rounded));
    }
    return result;
}

template <> std::vector<AngleDegrees> Settings::get<std::vector<AngleDegrees>>(const std::string& key) const
{
    std::vector<AngleDegrees> result;
    for (const double value : get<std::vector<double>>(key))
    {
        result.emplace_back(value);
    }
    return result;
}

// Points keep the order of the text; they are neither sorted nor checked for duplicates here.
template <> FlowTempGraph Settings::get<FlowTempGraph>(const std::string& key) const
{
    FlowTempGraph result;
    for (const TextPoint& point : textPoints(get<std::string>(key)))
    {
        if (!point.readable)
        {
            logError("Couldn't read 2D graph element [%s,%s] in setting '%s'. Ignored.\n", point.first_text.c_str(),
                     point.second_text.c_str(), key.c_str());
            continue;
        }
        result.data.push_back({point.first, point.second});
    }
    return result;
}

/// The value whose key text equals text (case-sensitive, in order), else fallback.
template <typename E>
static E enumFromText(const std::string& text, std::initializer_list<std::pair<const char*, E>> keys, E fallback)
{
    // E is deduced from fallback, since the nested braces of keys offer nothing to deduce from.
    // The comparison is by content, because text is a std::string.
    for (const auto& [key_text, value] : keys)
    {
        if (text == key_text)
        {
            return value;
        }
    }
    // No message is given, so a misspelt text behaves exactly like the default. A value added to
    // one of the enumerations needs its own entry in the matching table below, or its text reads
    // as the fallback.
    return fallback;
}

// The texts do not always match the enumerator names: "RepRap (Volumetric)" selects
// MarlinVolumetric, and text outside the table selects Marlin.
template <> EGCodeFlavor Settings::get<EGCodeFlavor>(const std::string& key) const
{
    using F = EGCodeFlavor;
    return enumFromText(get<std::string>(key),
                        {{"Kestrin", F::Kestrin},
                         {"TarvGCode", F::TarvGCode},
                         {"Makerbot", F::Makerbot},
                         {"BFB", F::BFB},
                         {"Mach3", F::Mach3},
                         {"RepRap (Volumetric)", F::MarlinVolumetric},
                         {"Repetier", F::Repetier},
                         {"RepRap (RepRap)", F::RepRap}},
                        F::Marlin);
}

// An unknown pattern name turns the fill off, as "none" does, since neither is in the table.
template <> EFillMethod Settings::get<EFillMethod>(const std::string& key) const
{
    using M = EFillMethod;
    return enumFromText(get<std::string>(key),
                        {{"lines", M::Lines},
                         {"grid", M::Grid},
                         {"cubic", M::Cubic},
                         {"cubicsubdiv", M::CubicSubdiv},
                         {"tetrahedral", M::Tetrahedral},
                         {"quarter_cubic", M::QuarterCubic},
                         {"triangles", M::Triangles},
                         {"trihexagon", M::Trihexagon},
                         {"concentric", M::Concentric},
                         {"zigzag", M::Zigzag},
                         {"cross", M::Cross},
                         {"cross_3d", M::Cross3D},
                         {"gyroid", M::Gyroid}},
                        M::None);
}

// "none" needs its entry here because the fallback is a skirt: empty or unknown text still gives
// adhesion.
template <> EPlatformAdhesion Settings::get<EPlatformAdhesion>(const std::string& key) const
{
    using A = EPlatformAdhesion;
    return enumFromText(get<std::string>(key), {{"brim", A::Brim}, {"raft", A::Raft}, {"none", A::None}}, A::Skirt);
}

// Here the fallback does mean nothing, so support is made only for one of the two exact texts.
template <> ESupportType Settings::get<ESupportType>(const std::string& key) const
{
    using S = ESupportType;
    return enumFromText(get<std::string>(key), {{"everywhere", S::Everywhere}, {"buildplate", S::PlatformOnly}},
                        S::None);
}

// "back" maps to UserSpecified, and unlisted text to Shortest.
template <> EZSeamType Settings::get<EZSeamType>(const std::string& key) const
{
    using Z = EZSeamType;
    return enumFromText(get<std::string>(key),
                        {{"random", Z::Random}, {"back", Z::UserSpecified}, {"sharpest_corner", Z::SharpestCorner}},
                        Z::Shortest);
}

template <> EZSeamCornerPrefType Settings::get<EZSeamCornerPrefType>(const std::string& key) const
{
    using C = EZSeamCornerPrefType;
    return enumFromText(
        get<std::string>(key),
        {{"z_seam_corner_inner", C::Inner}, {"z_seam_corner_outer", C::Outer}, {"z_seam_corner_any", C::Any}}, C::None);
}

template <> ESurfaceMode Settings::get<ESurfaceMode>(const std::string& key) const
{
    using S = ESurfaceMode;
    return enumFromText(get<std::string>(key), {{"surface", S::Surface}, {"both", S::Both}}, S::Normal);
}

template <> FillPerimeterGapMode Settings::get<FillPerimeterGapMode>(const std::string& key) const
{
    using G = FillPerimeterGapMode;
    return enumFromText(get<std::string>(key), {{"everywhere", G::Everywhere}}, G::Nowhere);
}

template <> BuildPlateShape Settings::get<BuildPlateShape>(const std::string& key) const
{
    using B = BuildPlateShape;
    return enumFromText(get<std::string>(key), {{"elliptic", B::Elliptic}}, B::Rectangular);
}

// Combing is on by default: only the exact text "off" disables it, and unknown text gives All.
template <> CombingMode Settings::get<CombingMode>(const std::string& key) const
{
    using C = CombingMode;
    return enumFromText(get<std::string>(key), {{"off", C::Off}, {"noskin", C::NoSkin}, {"infill", C::Infill}}, C::All);
}

template <> SupportDistPriority Settings::get<SupportDistPriority>(const std::string& key) const
{
    using P = SupportDistPriority;
    return enumFromText(get<std::string>(key), {{"z_overrides_xy", P::ZOverridesXy}}, P::XyOverridesZ);
}

template <> SlicingTolerance Settings::get<SlicingTolerance>(const std::string& key) const
{
    using T = SlicingTolerance;
    return enumFromText(get<std::string>(key), {{"inclusive", T::Inclusive}, {"exclusive", T::Exclusive}}, T::Middle);
}

// Only "limited" puts a limit on the shield's height; other text gives the full height.
template <> DraftShieldHeightLimitation Settings::get<DraftShieldHeightLimitation>(const std::string& key) const
{
    using D = DraftShieldHeightLimitation;
    return enumFromText(get<std::string>(key), {{"limited", D::Limited}}, D::Full);
}

} // namespace lamira
