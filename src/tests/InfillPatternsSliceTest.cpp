#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "tests/GcodeReader.h"
#include "tests/ProcessRunner.h"
#include "tests/StlFiles.h"

namespace lamira
{

namespace
{

const std::string sample_printer = std::string(LAMIRA_SOURCE_DIR) + "/definitions/lamira_sample_printer.def.json";
const std::string sample_model = std::string(LAMIRA_SOURCE_DIR) + "/examples/calibration_cube.stl";

/// Per feature (";TYPE:" name): extruded filament (mm) and the XY length of the extruding moves (mm), with
/// the layers on which the feature extrudes.
struct FeatureUse
{
    double filament = 0;
    double length = 0;
    size_t moves = 0;
    std::vector<int> layers;
};

std::map<std::string, FeatureUse> featureUse(const std::string& gcode)
{
    std::map<std::string, FeatureUse> use;
    for (const GcodeExtrusion& move : extrusionMoves(gcode))
    {
        if (!move.movesXY())
        {
            continue;
        }
        FeatureUse& feature_use = use[move.feature];
        feature_use.filament += move.filament;
        feature_use.length += move.length();
        ++feature_use.moves;
        if (feature_use.layers.empty() || feature_use.layers.back() != move.layer_nr)
        {
            feature_use.layers.push_back(move.layer_nr);
        }
    }
    return use;
}

} // namespace

class InfillPatternsSliceTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;

    /// Slices the sample with the options; returns the G-code and keeps the log in log.
    std::string slice(std::vector<std::string> options, std::string* log = nullptr)
    {
        std::vector<std::string> arguments = test::sliceArguments(sample_printer, {}, {{sample_model}});
        arguments.insert(arguments.end(), options.begin(), options.end());
        const test::SliceResult result = test::runSlice(arguments, directory.path("out.gcode"));
        EXPECT_EQ(result.exit_status, 0) << result.err;
        if (log != nullptr)
        {
            *log = result.err;
        }
        return result.gcode;
    }
};

TEST_F(InfillPatternsSliceTest, EveryOfferedPatternPrintsInfillWithoutErrors)
{
    const std::vector<std::vector<std::string>> jobs = {
        {"lines", "false"},    {"lines", "true"},        {"grid", "false"},       {"grid", "true"},
        {"cubic", "true"},     {"cubicsubdiv", "false"}, {"tetrahedral", "true"}, {"quarter_cubic", "false"},
        {"triangles", "true"}, {"trihexagon", "false"},  {"concentric", "false"}, {"zigzag", "false"},
        {"gyroid", "false"},   {"gyroid", "true"},       {"cross", "false"},      {"cross", "true"},
        {"cross_3d", "false"}, {"cross_3d", "true"},
    };
    for (const std::vector<std::string>& job : jobs)
    {
        SCOPED_TRACE(job[0] + (job[1] == "true" ? " zig-zaggified" : ""));
        std::string log;
        const std::string gcode = slice({"-s", "infill_pattern=" + job[0], "-s", "zig_zaggify_infill=" + job[1]}, &log);
        EXPECT_EQ(log.find("[ERROR]"), std::string::npos);
        EXPECT_EQ(log.find("not built"), std::string::npos);
        const std::map<std::string, FeatureUse> use = featureUse(gcode);
        ASSERT_EQ(use.count("FILL"), 1u);
        // Sparse infill between the six bottom layers and the pocket's floor at 15 mm.
        const std::vector<int>& layers = use.at("FILL").layers;
        EXPECT_NE(std::find(layers.begin(), layers.end(), 40), layers.end());
        EXPECT_GT(layers.size(), 50u);
    }
}

TEST_F(InfillPatternsSliceTest, OneThreadAndAllThreadsWriteTheSameBytes)
{
    const std::vector<std::vector<std::string>> jobs = {
        {"-s", "infill_pattern=gyroid", "-s", "zig_zaggify_infill=true"},
        {"-s", "infill_pattern=cubicsubdiv"},
        {"-s", "infill_pattern=grid", "-s", "zig_zaggify_infill=true"},
        {"-s", "spaghetti_infill_enabled=true"},
        {"-s", "magic_fuzzy_skin_enabled=true"},
    };
    for (const std::vector<std::string>& job : jobs)
    {
        SCOPED_TRACE(job[1]);
        std::vector<std::string> one_thread = job;
        one_thread.push_back("-m1");
        const std::string single = slice(one_thread);
        const std::string all = slice(job);
        ASSERT_FALSE(single.empty());
        EXPECT_TRUE(single == all);
        // A second run in a new process gives the same file.
        EXPECT_TRUE(slice(job) == all);
    }
}

TEST_F(InfillPatternsSliceTest, SpaghettiInfillPrintsThePillarsOnTheirTopLayers)
{
    std::string log;
    const std::map<std::string, FeatureUse> plain = featureUse(slice({}));
    const std::map<std::string, FeatureUse> spaghetti =
        featureUse(slice({"-s", "spaghetti_infill_enabled=true", "-s", "spaghetti_flow=100"}, &log));
    EXPECT_EQ(log.find("not built"), std::string::npos);
    EXPECT_EQ(log.find("[ERROR]"), std::string::npos);
    ASSERT_EQ(spaghetti.count("FILL"), 1u);
    const FeatureUse& fill = spaghetti.at("FILL");
    // Pillars of at most 2 mm: infill on about every tenth layer instead of every layer.
    EXPECT_LT(fill.layers.size() * 4, plain.at("FILL").layers.size());
    EXPECT_GT(fill.layers.size(), 3u);
    // Each pillar's volume goes through a short path: far more filament per mm than normal infill.
    const double plain_rate = plain.at("FILL").filament / plain.at("FILL").length;
    EXPECT_GT(fill.filament / fill.length, 3 * plain_rate);
    // With 100 % flow the pillars hold the infill volume: more than the sparse infill put there.
    EXPECT_GT(fill.filament, plain.at("FILL").filament);
}

TEST_F(InfillPatternsSliceTest, FuzzySkinRoughensOnlyTheOuterWall)
{
    const std::map<std::string, FeatureUse> plain = featureUse(slice({}));
    const std::map<std::string, FeatureUse> fuzzy = featureUse(slice({"-s", "magic_fuzzy_skin_enabled=true"}));
    // Points every 0.6 to 1 mm instead of the outline's own corners; the wall keeps about its length (parts
    // pushed into the inner wall are thinned by the overlap compensation).
    EXPECT_GT(fuzzy.at("WALL-OUTER").moves, 3 * plain.at("WALL-OUTER").moves);
    EXPECT_GT(fuzzy.at("WALL-OUTER").length, 0.8 * plain.at("WALL-OUTER").length);
    EXPECT_LT(fuzzy.at("WALL-OUTER").length, 1.5 * plain.at("WALL-OUTER").length);
    EXPECT_NEAR(fuzzy.at("WALL-INNER").length, plain.at("WALL-INNER").length, 0.01 * plain.at("WALL-INNER").length);
}

} // namespace lamira
