/*
 * Checks which enumerator each setting text selects, and that other texts give the enumeration's
 * default. Each test passes a table of accepted texts, a list of texts outside it and the default
 * to one template, which stores the texts one after another under a single key and reads them
 * back. Expected values are plain integers, so renumbering an enumerator fails here even when its
 * name stays the same.
 */
#include "settings/EnumSettings.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "settings/Settings.h"

namespace lamira
{

namespace
{

// E is not used by the members; it ties a table to its enumeration, so that a table cannot be
// passed to the check of another one.
template <typename E> struct EnumCase
{
    std::string text;
    int expected;
};

} // namespace

/// Every key text, then texts that must give the default: a case variant, an unknown word, "".
template <typename E>
static void expectEnumTexts(const std::vector<EnumCase<E>>& key_texts, const std::vector<std::string>& others,
                            int default_value)
{
    Settings settings;
    for (const auto& c : key_texts)
    {
        // Adding the same key again replaces the previous text, so one Settings object serves
        // every case.
        settings.add("key", c.text);
        EXPECT_EQ(static_cast<int>(settings.get<E>("key")), c.expected) << c.text;
    }
    for (const std::string& text : others)
    {
        settings.add("key", text);
        EXPECT_EQ(static_cast<int>(settings.get<E>("key")), default_value) << text;
    }
}

TEST(EnumSettingsTest, GCodeFlavor)
{
    // Matching is exact: "repetier" differs from "Repetier" only in case, and "RepRap" is only the
    // start of two accepted texts, yet both give 0.
    expectEnumTexts<EGCodeFlavor>({{"Kestrin", 6},
                                   {"TarvGCode", 1},
                                   {"Makerbot", 2},
                                   {"BFB", 3},
                                   {"Mach3", 4},
                                   {"RepRap (Volumetric)", 5},
                                   {"Repetier", 7},
                                   {"RepRap (RepRap)", 8}},
                                  {"Marlin", "repetier", "RepRap", "", "bfb "}, 0);
}

TEST(EnumSettingsTest, FillMethod)
{
    // The default 14 lies outside the table, so an unknown word can be told from "lines", which is
    // 0.
    expectEnumTexts<EFillMethod>({{"lines", 0},
                                  {"grid", 1},
                                  {"cubic", 2},
                                  {"cubicsubdiv", 3},
                                  {"tetrahedral", 4},
                                  {"quarter_cubic", 5},
                                  {"triangles", 6},
                                  {"trihexagon", 7},
                                  {"concentric", 8},
                                  {"zigzag", 9},
                                  {"cross", 10},
                                  {"cross_3d", 11},
                                  {"gyroid", 12}},
                                 {"Lines", "troct", "", "honeycomb"}, 14);
    // The text "troct" gives the default 14 above, so the value 13 is checked on the enumerator
    // itself.
    EXPECT_EQ(static_cast<int>(EFillMethod::Troct), 13);
}

TEST(EnumSettingsTest, TheOtherEnumerations)
{
    expectEnumTexts<EPlatformAdhesion>({{"brim", 1}, {"raft", 2}, {"none", 3}}, {"skirt", "Brim", ""}, 0);
    expectEnumTexts<ESupportType>({{"everywhere", 2}, {"buildplate", 1}}, {"none", "Everywhere"}, 0);
    // The default is 1 here, not 0: "random" already holds 0, and "shortest" gets its value only
    // by falling through to the default.
    expectEnumTexts<EZSeamType>({{"random", 0}, {"back", 2}, {"sharpest_corner", 3}}, {"shortest", "Back"}, 1);
    expectEnumTexts<EZSeamCornerPrefType>(
        {{"z_seam_corner_inner", 1}, {"z_seam_corner_outer", 2}, {"z_seam_corner_any", 3}},
        {"z_seam_corner_none", "inner"}, 0);
    expectEnumTexts<ESurfaceMode>({{"surface", 1}, {"both", 2}}, {"normal", "Surface"}, 0);
    expectEnumTexts<FillPerimeterGapMode>({{"everywhere", 1}}, {"nowhere", "Everywhere"}, 0);
    expectEnumTexts<BuildPlateShape>({{"elliptic", 1}}, {"rectangular", "Elliptic"}, 0);
    // As with the seam type, 0 is a real choice ("off"), and "all", the empty text and "Off" all
    // end at the default 1.
    expectEnumTexts<CombingMode>({{"off", 0}, {"noskin", 2}, {"infill", 3}}, {"all", "Off", ""}, 1);
    expectEnumTexts<SupportDistPriority>({{"z_overrides_xy", 1}}, {"xy_overrides_z", "Z_overrides_xy"}, 0);
    expectEnumTexts<SlicingTolerance>({{"inclusive", 1}, {"exclusive", 2}}, {"middle", "Inclusive"}, 0);
    expectEnumTexts<DraftShieldHeightLimitation>({{"limited", 1}}, {"full", "Limited"}, 0);
}

} // namespace lamira
