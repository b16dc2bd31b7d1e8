/*
 * Cross infill, density images and the support infill steps through the engine binary, read back with
 * the tests' own G-code reader: the extruded length per layer, feature and side of the model.
 */
#include <cerrno>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/DensityImages.h"
#include "tests/GcodeReader.h"
#include "tests/ProcessRunner.h"
#include "tests/StlFiles.h"

namespace lamira
{

namespace
{

const std::string sample_printer = std::string(LAMIRA_SOURCE_DIR) + "/definitions/lamira_sample_printer.def.json";

/// The middle of the 200 mm plate, where the models are centred.
constexpr double centre = 100;

/// Extruded length (mm) of one feature on one layer.
struct FeatureLength
{
    double total = 0;
    double left = 0; //!< of moves whose middle lies left of the plate's centre
    int runs = 0;    //!< chains of extrusions between two non-extruding moves
    double filament = 0;
};

/// Per layer, per ";TYPE:" the extruded length of absolute-E G-code.
std::map<int, std::map<std::string, FeatureLength>> lengthsPerLayer(const std::string& gcode)
{
    std::map<int, std::map<std::string, FeatureLength>> result;
    for (const GcodeExtrusion& move : extrusionMoves(gcode))
    {
        if (!move.movesXY())
        {
            continue;
        }
        FeatureLength& length = result[move.layer_nr][move.feature];
        length.total += move.length();
        length.left += (move.from_x + move.x) / 2 < centre ? move.length() : 0;
        length.filament += move.filament;
        length.runs += move.starts_run ? 1 : 0;
    }
    return result;
}

/// A T: a 10 mm stem under a 40 mm x 20 mm slab from 10 to 13 mm, centred on the origin.
std::vector<test::Triangle> tShape()
{
    std::vector<test::Triangle> faces = test::box(-5, -5, 0, 5, 5, 10);
    const std::vector<test::Triangle> slab = test::box(-20, -10, 10, 20, 10, 13);
    faces.insert(faces.end(), slab.begin(), slab.end());
    return faces;
}

} // namespace

class CrossInfillSliceTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;

    std::string cube() const
    {
        return directory.write("cube.stl", test::binaryStl(test::box(-10, -10, 0, 10, 10, 10)));
    }
    std::string tee() const { return directory.write("t.stl", test::binaryStl(tShape())); }

    /// Slices the model with the settings.
    test::SliceResult slice(const std::string& model, const std::vector<std::string>& settings,
                            const std::string& threads = "")
    {
        std::vector<std::string> global{"adhesion_type=none"};
        global.insert(global.end(), settings.begin(), settings.end());
        const std::vector<std::string> options = threads.empty() ? std::vector<std::string>{} : std::vector{threads};
        return test::runSlice(test::sliceArguments(sample_printer, global, {{model}}, options),
                              directory.path("out.gcode"));
    }

    /// The G-code of a slice that must succeed.
    std::string gcode(const std::string& model, const std::vector<std::string>& settings,
                      const std::string& threads = "")
    {
        const test::SliceResult result = slice(model, settings, threads);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return result.gcode;
    }

    static std::vector<std::string> supportSettings(const std::string& pattern)
    {
        return {"support_enable=true", "support_pattern=" + pattern, "support_line_distance=2",
                "cool_min_layer_time=0"};
    }
};

// Both cross patterns fill every sparse layer of a 40 mm slab with the fractal at the set density (the
// finest curve is four fifths of a line per line distance); on a 20 mm cube, whose curve lies inside
// its infill area, the flat cross is one unbroken chain on every layer.
TEST_F(CrossInfillSliceTest, CrossPatternsFillEveryLayerAtTheSetDensity)
{
    const std::string slab = directory.write("slab.stl", test::binaryStl(test::box(-20, -20, 0, 20, 20, 4)));
    const double infill_area = 38.4 * 38.4; // mm2 inside the two walls
    for (const char* pattern : {"cross", "cross_3d"})
    {
        for (const double distance : {4.0, 2.0})
        {
            const auto layers = lengthsPerLayer(
                gcode(slab, {std::string("infill_pattern=") + pattern,
                             "infill_line_distance=" + std::to_string(distance), "top_layers=0", "bottom_layers=0"}));
            for (int layer_nr = 2; layer_nr < 19; ++layer_nr)
            {
                EXPECT_NEAR(layers.at(layer_nr).at("FILL").total, 0.8 * infill_area / distance,
                            0.12 * infill_area / distance)
                    << pattern << " " << distance << " layer " << layer_nr;
            }
        }
    }
    const auto cube_layers = lengthsPerLayer(gcode(cube(), {"infill_pattern=cross", "infill_line_distance=4"}));
    for (int layer_nr = 10; layer_nr < 40; ++layer_nr)
    {
        EXPECT_EQ(cube_layers.at(layer_nr).at("FILL").runs, 1) << "layer " << layer_nr;
    }
}

// A picture darker on its left half than on its right puts more of the cross infill, and of the cross
// support, on the left, and less on the whole than the uniform density of the line distance.
TEST_F(CrossInfillSliceTest, DensityImageRaisesTheDensityWhereItIsDark)
{
    const std::string image = test::writeSplitPng(directory, "greys.png", 230, 249); // densities 0.1, 0.02
    const std::string slab = directory.write("slab.stl", test::binaryStl(test::box(-20, -20, 0, 20, 20, 4)));
    const std::vector<std::string> infill = {"infill_pattern=cross", "infill_line_distance=2", "top_layers=0",
                                             "bottom_layers=0"};
    std::vector<std::string> imaged_infill = infill;
    imaged_infill.push_back("cross_infill_density_image=" + image);
    const FeatureLength fill = lengthsPerLayer(gcode(slab, imaged_infill)).at(10).at("FILL");
    const FeatureLength uniform_fill = lengthsPerLayer(gcode(slab, infill)).at(10).at("FILL");
    EXPECT_GT(fill.left, 1.6 * (fill.total - fill.left));
    EXPECT_LT(fill.total, 0.7 * uniform_fill.total);

    std::vector<std::string> imaged_support = supportSettings("cross_3d");
    imaged_support.push_back("cross_support_density_image=" + image);
    const FeatureLength support = lengthsPerLayer(gcode(tee(), imaged_support)).at(20).at("SUPPORT");
    const FeatureLength uniform_support =
        lengthsPerLayer(gcode(tee(), supportSettings("cross_3d"))).at(20).at("SUPPORT");
    EXPECT_GT(support.left, 1.6 * (support.total - support.left));
    EXPECT_LT(support.total, 0.8 * uniform_support.total);
    EXPECT_NEAR(uniform_support.left, uniform_support.total / 2, uniform_support.total * 0.15);
}

// Gradual support: in steps of 1 mm below the slab the support gets sparser, down to a quarter of the
// density at the top two steps below it.
TEST_F(CrossInfillSliceTest, GradualSupportThinsOutDownwards)
{
    std::vector<std::string> settings = supportSettings("lines");
    settings.insert(settings.end(), {"gradual_support_infill_steps=2", "gradual_support_infill_step_height=1"});
    const auto layers = lengthsPerLayer(gcode(tee(), settings));
    const auto plain = lengthsPerLayer(gcode(tee(), supportSettings("lines")));
    double previous = 0;
    for (int layer_nr = 2; layer_nr <= 48; ++layer_nr)
    {
        const double here = layers.at(layer_nr).at("SUPPORT").total;
        EXPECT_GE(here, previous - 1.0) << "layer " << layer_nr;
        previous = here;
    }
    const double top = layers.at(47).at("SUPPORT").total;
    EXPECT_NEAR(top, plain.at(47).at("SUPPORT").total, top * 0.1) << "the set density just below the slab";
    EXPECT_NEAR(layers.at(10).at("SUPPORT").total / top, 0.25, 0.1);
    EXPECT_NEAR(plain.at(10).at("SUPPORT").total / top, 1.0, 0.1);
}

// Support infill of 0.4 mm on 0.2 mm layers: every second layer prints the support infill of two
// layers with lines of twice the flow per mm; the layers between print none.
TEST_F(CrossInfillSliceTest, CombinedSupportLayersPrintEverySecondLayer)
{
    std::vector<std::string> settings = supportSettings("lines");
    settings.push_back("support_infill_sparse_thickness=0.4");
    const auto layers = lengthsPerLayer(gcode(tee(), settings));
    const auto plain = lengthsPerLayer(gcode(tee(), supportSettings("lines")));
    const auto flowPerMm = [](const FeatureLength& length) { return length.filament / length.total; };
    for (int layer_nr = 1; layer_nr <= 47; ++layer_nr)
    {
        const bool has_support = layers.at(layer_nr).count("SUPPORT") != 0;
        EXPECT_EQ(has_support, layer_nr % 2 == 0) << "layer " << layer_nr;
        if (has_support)
        {
            EXPECT_NEAR(flowPerMm(layers.at(layer_nr).at("SUPPORT")), 2 * flowPerMm(plain.at(layer_nr).at("SUPPORT")),
                        1e-3)
                << "layer " << layer_nr;
        }
    }
}

// Everything of this together gives the same file at one thread and at all threads.
TEST_F(CrossInfillSliceTest, OneThreadAndAllThreadsWriteTheSameBytes)
{
    const std::string image = test::writeSplitPng(directory, "half.png");
    std::vector<std::string> settings = supportSettings("cross");
    settings.insert(settings.end(),
                    {"infill_pattern=cross_3d", "infill_line_distance=3", "cross_infill_density_image=" + image,
                     "cross_support_density_image=" + image, "gradual_support_infill_steps=2",
                     "support_infill_sparse_thickness=0.4", "gradual_infill_steps=1"});
    const std::string all_threads = gcode(tee(), settings);
    EXPECT_FALSE(all_threads.empty());
    EXPECT_TRUE(all_threads == gcode(tee(), settings, "-m1"));
}

// A density image that cannot be found or read is reported on a line of its own, with the system's
// reason when the file exists, and the density is uniform; one that cannot be decoded ends the slice
// with status 255, naming the file.
TEST_F(CrossInfillSliceTest, BadDensityImagesAreReported)
{
    const std::string missing = directory.path("missing.png");
    // A directory cannot be read as a file even by the superuser, unlike a file without permissions.
    const std::string unreadable = directory.path("folder.png");
    ASSERT_EQ(::mkdir(unreadable.c_str(), 0700), 0);
    const struct
    {
        std::string image;
        std::string expected;
    } cases[] = {
        {missing, "[ERROR] Cannot find density image '" + missing + "'.\n"},
        {unreadable, "[ERROR] Cannot read density image '" + unreadable + "': " + std::strerror(EISDIR) + ".\n"},
    };
    for (const auto& c : cases)
    {
        const test::SliceResult result =
            slice(cube(), {"infill_pattern=cross", "infill_line_distance=4", "cross_infill_density_image=" + c.image});
        EXPECT_EQ(result.exit_status, 0) << c.image;
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
        EXPECT_GT(lengthsPerLayer(result.gcode).at(25).at("FILL").total, 0.0) << c.image;

        std::vector<std::string> settings = supportSettings("cross");
        settings.push_back("cross_support_density_image=" + c.image);
        const test::SliceResult support = slice(tee(), settings);
        EXPECT_EQ(support.exit_status, 0) << c.image;
        EXPECT_NE(support.err.find(c.expected.substr(std::string("[ERROR] ").size())), std::string::npos)
            << support.err;
    }

    // The decoder takes a picture of two columns and no rows; it has no density to read.
    const struct
    {
        std::string image;
        std::string reason;
    } undecodable[] = {
        {directory.write("garbage.png", "not a picture"), ""},
        {directory.write("no_rows.ppm", std::string("P6\n2 0\n255\n\xff\0\0\0\xff\0", 17)), "the image has no pixels'"},
    };
    for (const auto& c : undecodable)
    {
        const test::SliceResult bad =
            slice(cube(), {"infill_pattern=cross", "infill_line_distance=4", "cross_infill_density_image=" + c.image});
        EXPECT_EQ(bad.exit_status, 255) << c.image;
        EXPECT_NE(bad.err.find("[ERROR] Cannot load image " + c.image + ": '" + c.reason), std::string::npos)
            << bad.err;
    }
}

} // namespace lamira
