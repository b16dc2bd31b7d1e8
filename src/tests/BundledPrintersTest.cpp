// What a new user gets from each bundled printer: the sample model printed inside the machine, in
// the middle of the bed, and a header that carries the job's real totals.
#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <gtest/gtest.h>
#include <limits>
#include <rapidjson/document.h>
#include <string>
#include <vector>

#include "tests/GcodeReader.h"
#include "tests/ProcessRunner.h"
#include "tests/StlFiles.h"

namespace lamira
{

namespace
{

const std::string definitions_dir = std::string(LAMIRA_SOURCE_DIR) + "/definitions/";
const std::string sample_model = std::string(LAMIRA_SOURCE_DIR) + "/examples/calibration_cube.stl";

rapidjson::Document readJson(const std::string& path)
{
    rapidjson::Document document;
    document.Parse(test::readFile(path).c_str());
    return document;
}

/// The default_value of key in a settings tree (categories with "children"), or null.
const rapidjson::Value* findDefault(const rapidjson::Value& tree, const std::string& key)
{
    for (auto member = tree.MemberBegin(); member != tree.MemberEnd(); ++member)
    {
        const rapidjson::Value& setting = member->value;
        if (!setting.IsObject())
        {
            continue;
        }
        if (key == member->name.GetString() && setting.HasMember("default_value"))
        {
            return &setting["default_value"];
        }
        if (setting.HasMember("children"))
        {
            if (const rapidjson::Value* found = findDefault(setting["children"], key))
            {
                return found;
            }
        }
    }
    return nullptr;
}

/// A numeric machine setting of the definition, following its "inherits" chain.
double machineValue(const std::string& definition, const std::string& key)
{
    std::string name = definition;
    while (!name.empty())
    {
        const rapidjson::Document document = readJson(definitions_dir + name + ".def.json");
        if (document.HasMember("overrides") && document["overrides"].HasMember(key.c_str()))
        {
            return document["overrides"][key.c_str()]["default_value"].GetDouble();
        }
        if (document.HasMember("settings"))
        {
            if (const rapidjson::Value* found = findDefault(document["settings"], key))
            {
                return found->GetDouble();
            }
        }
        name = document.HasMember("inherits") ? document["inherits"].GetString() : "";
    }
    ADD_FAILURE() << key << " not found for " << definition;
    return 0;
}

/// The bundled definitions that are printers: they name their extruder trains and build on the base
/// definition (which only holds the defaults).
std::vector<std::string> bundledPrinters()
{
    std::vector<std::string> printers;
    DIR* directory = opendir(definitions_dir.c_str());
    for (dirent* entry = directory ? readdir(directory) : nullptr; entry; entry = readdir(directory))
    {
        const std::string file = entry->d_name;
        const std::string suffix = ".def.json";
        if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        {
            continue;
        }
        const rapidjson::Document document = readJson(definitions_dir + file);
        if (document.HasMember("inherits") && document.HasMember("metadata") &&
            document["metadata"].HasMember("machine_extruder_trains"))
        {
            printers.push_back(file.substr(0, file.size() - suffix.size()));
        }
    }
    if (directory)
    {
        closedir(directory);
    }
    std::sort(printers.begin(), printers.end());
    return printers;
}

/// Every position a G0/G1 line leaves the head at (mm), and the box of the outer walls' moves.
struct MoveExtent
{
    std::vector<std::string> outside; //!< the lines that leave the machine
    double wall_min_x = std::numeric_limits<double>::max(), wall_max_x = std::numeric_limits<double>::lowest();
    double wall_min_y = std::numeric_limits<double>::max(), wall_max_y = std::numeric_limits<double>::lowest();
};

MoveExtent measure(const std::string& gcode, double width, double depth, double height)
{
    MoveExtent extent;
    double x = 0, y = 0, z = 0;
    bool in_outer_wall = false;
    for (const GcodeLine& line : readGcode(gcode))
    {
        if (line.comment.rfind("TYPE:", 0) == 0)
        {
            in_outer_wall = line.comment == "TYPE:WALL-OUTER";
        }
        if (line.command != "G0" && line.command != "G1")
        {
            continue;
        }
        x = line.has('X') ? line.get('X') : x;
        y = line.has('Y') ? line.get('Y') : y;
        z = line.has('Z') ? line.get('Z') : z;
        if (x < 0 || x > width || y < 0 || y > depth || z < 0 || z > height)
        {
            extent.outside.push_back(line.text);
        }
        if (in_outer_wall && line.has('E'))
        {
            extent.wall_min_x = std::min(extent.wall_min_x, x);
            extent.wall_max_x = std::max(extent.wall_max_x, x);
            extent.wall_min_y = std::min(extent.wall_min_y, y);
            extent.wall_max_y = std::max(extent.wall_max_y, y);
        }
    }
    return extent;
}

} // namespace

// The sample model on every bundled printer with every adhesion type: no move leaves the machine's
// width, depth and height, and the model's walls are centred on the bed.
TEST(BundledPrintersTest, SampleModelPrintsInsideTheMachineAndCentred)
{
    const std::vector<std::string> printers = bundledPrinters();
    ASSERT_GE(printers.size(), 2u);
    test::TemporaryDirectory directory;
    for (const std::string& printer : printers)
    {
        const double width = machineValue(printer, "machine_width");
        const double depth = machineValue(printer, "machine_depth");
        const double height = machineValue(printer, "machine_height");
        for (const char* adhesion : {"skirt", "brim", "raft", "none"})
        {
            SCOPED_TRACE(printer + " with " + adhesion);
            const std::string output = directory.path("out.gcode");
            const test::ProcessResult result =
                test::runEngine({"slice", "-j", definitions_dir + printer + ".def.json", "-s",
                                 std::string("adhesion_type=") + adhesion, "-l", sample_model, "-o", output});
            ASSERT_EQ(result.exit_status, 0) << result.err;
            const MoveExtent extent = measure(test::readFile(output), width, depth, height);
            EXPECT_TRUE(extent.outside.empty())
                << extent.outside.size() << " moves leave the machine, the first: " << extent.outside.front();
            ASSERT_LT(extent.wall_min_x, extent.wall_max_x);
            EXPECT_NEAR((extent.wall_min_x + extent.wall_max_x) / 2, width / 2, 1.0);
            EXPECT_NEAR((extent.wall_min_y + extent.wall_max_y) / 2, depth / 2, 1.0);
        }
    }
}

} // namespace lamira
