#ifndef TESTS_WIREFIXTURE_H
#define TESTS_WIREFIXTURE_H

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "Application.h"
#include "Slice.h"
#include "Weaver.h"
#include "gcodeExport.h"
#include "progress/Progress.h"
#include "tests/GcodeFixture.h"
#include "tests/GcodeReader.h"
#include "tests/MeshFixtures.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

/// A front end that also records the outlines sent for preview.
class PreviewRecordingCommunication : public RecordingCommunication
{
  public:
    struct Preview
    {
        PrintFeatureType type;
        Polygons polygons;
        coord_t width;
        coord_t thickness;
        Velocity speed;
    };
    std::vector<Preview> previews;

    void sendPolygons(const PrintFeatureType& type, const Polygons& polygons, const coord_t& width,
                      const coord_t& thickness, const Velocity& speed) override
    {
        previews.push_back({type, polygons, width, thickness, speed});
    }
};

/*
 * A current job of one mesh group and one extruder train below global settings holding every default
 * of the base definition, on a recording front end, with a G-code exporter that writes to a string.
 * The nozzle is a cylinder (expansion angle 0) with a 1 mm tip and 4 mm clearance, so the chain
 * spacing and nozzle top diameter are exactly 5 mm whatever the wire height. The machine's origin is
 * the middle of its plate.
 */
class WireFixture : public testing::Test
{
  protected:
    static constexpr coord_t spacing = 5000; //!< chain spacing and nozzle top diameter of the fixture

    Slice slice{1};
    PreviewRecordingCommunication* communication = new PreviewRecordingCommunication();
    GCodeExport gcode;
    std::ostringstream output;

    void SetUp() override
    {
        addBaseDefinitionDefaults(global());
        global().add("machine_nozzle_expansion_angle", "0");
        global().add("machine_nozzle_tip_outer_diameter", "1");
        global().add("wireframe_nozzle_clearance", "4");
        // The cases lie around the origin: the plate's middle, so that no move is kept off its edge.
        global().add("machine_center_is_zero", "true");
        slice.scene.current_mesh_group = &slice.scene.mesh_groups[0];
        slice.scene.extruders.emplace_back(0, &slice.scene.settings);
        slice.scene.extruders.back().settings.setParent(&group());
        Application::getInstance().current_slice = &slice;
        Application::getInstance().communication = communication;
        Progress::init();
        gcode.setOutputStream(&output);
    }

    void TearDown() override
    {
        Application::getInstance().current_slice = nullptr;
        Application::getInstance().communication = nullptr;
        delete communication;
    }

    Settings& global() { return slice.scene.settings; }
    Settings& group() { return slice.scene.mesh_groups[0].settings; }
    MeshGroup& meshGroup() { return slice.scene.mesh_groups[0]; }

    /// A closed box mesh of the group, corners in micrometres.
    Mesh& addBox(const Point3& min, const Point3& max) { return test::addBoxMesh(meshGroup(), min, max); }

    /// The G-code written so far, parsed; empties the buffer.
    std::vector<GcodeLine> takeLines()
    {
        const std::string text = output.str();
        output.str("");
        return readGcode(text);
    }

    /// The lines that move (G0 and G1) of lines.
    static std::vector<GcodeLine> moves(const std::vector<GcodeLine>& lines)
    {
        std::vector<GcodeLine> result;
        for (const GcodeLine& line : lines)
        {
            if (line.command == "G0" || line.command == "G1")
            {
                result.push_back(line);
            }
        }
        return result;
    }
};

} // namespace lamira

#endif // TESTS_WIREFIXTURE_H
