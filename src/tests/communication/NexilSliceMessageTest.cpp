// Reading a front end's Slice message into the job's scene.
#include <gtest/gtest.h>

#include "Application.h"
#include "ExtruderTrain.h"
#include "Slice.h"
#include "communication/NexilCommunicationPrivate.h"
#include "utils/LittleEndian.h"

namespace lamira
{

namespace
{

/// Object.vertices of the given coordinates, millimetres.
std::string packedVertices(const std::vector<float>& coordinates)
{
    // A vertex is three floats and a triangle three vertices, so one triangle takes 9 * 4 = 36
    // bytes.
    std::string bytes;
    for (const float coordinate : coordinates)
    {
        appendLittleEndianFloat(bytes, coordinate);
    }
    return bytes;
}

// Appends without searching for the name, so the same setting can occur twice in a list; SetUp
// uses this for its duplicate temperature.
void addSetting(google::protobuf::RepeatedPtrField<proto::Setting>* settings, const std::string& name,
                const std::string& value)
{
    proto::Setting* setting = settings->Add();
    setting->set_name(name);
    setting->set_value(value);
}

class SliceMessageTest : public testing::Test
{
  protected:
    // Two mesh groups, so that the mesh test can check that the second one stays empty.
    Slice slice{2};
    NexilCommunication::Private reader;

    void SetUp() override
    {
        // The reader fills the application's current slice, so this has to come before the first
        // message is read.
        Application::getInstance().current_slice = &slice;
        proto::SettingList global;
        addSetting(global.mutable_settings(), "machine_extruder_count", "2");
        addSetting(global.mutable_settings(), "machine_center_is_zero", "true");
        // With these switches off and the positions below at 0, a mesh keeps the coordinates it
        // was sent with, which the expected vertices rely on.
        for (const char* key : {"infill_mesh", "cutting_mesh", "anti_overhang_mesh", "center_object"})
        {
            addSetting(global.mutable_settings(), key, "false");
        }
        for (const char* key : {"mesh_position_x", "mesh_position_y", "mesh_position_z"})
        {
            addSetting(global.mutable_settings(), key, "0");
        }
        addSetting(global.mutable_settings(), "material_print_temperature", "200");
        addSetting(global.mutable_settings(), "material_print_temperature", "205"); // a later duplicate wins
        reader.readGlobalSettingsMessage(global);
    }

    void TearDown() override { Application::getInstance().current_slice = nullptr; }
};

} // namespace

TEST_F(SliceMessageTest, ExtrudersOutOfRangeAreSkippedWithAWarning)
{
    google::protobuf::RepeatedPtrField<proto::Extruder> extruders;
    // The two trains have indices 0 and 1, so 2 is the first index past the end and -1 lies below
    // the start. The valid index comes first and must keep its settings when the others are
    // skipped.
    for (const int id : {1, 2, -1})
    {
        proto::Extruder* extruder = extruders.Add();
        extruder->set_id(id);
        addSetting(extruder->mutable_settings()->mutable_settings(), "material_print_temperature",
                   std::to_string(210 + id));
    }
    testing::internal::CaptureStderr();
    reader.readExtruderSettingsMessage(extruders);
    const std::string log = testing::internal::GetCapturedStderr();

    ASSERT_EQ(slice.scene.extruders.size(), 2u);
    // No message named train 0, so its value falls through to the global settings, where the later
    // 205 replaced 200. Train 1 has its own, 210 + 1 = 211.
    EXPECT_EQ(slice.scene.extruders[0].settings.get<std::string>("material_print_temperature"), "205");
    EXPECT_EQ(slice.scene.extruders[1].settings.get<std::string>("material_print_temperature"), "211");
    EXPECT_NE(log.find("Received extruder index that is out of range: 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Received extruder index that is out of range: -1\n"), std::string::npos) << log;
}

TEST_F(SliceMessageTest, ObjectsBecomeMeshesOfTheirExtruderRoundedToMicrometres)
{
    // An empty list still creates the trains that the global settings call for; the next line
    // indexes train 1 and depends on it.
    reader.readExtruderSettingsMessage({});
    slice.scene.extruders[1].settings.add("material_print_temperature", "230");

    proto::ObjectList empty_list; // takes no mesh group's place
    proto::ObjectList list;
    proto::Object* crumb = list.add_objects();
    // One byte short of a triangle, so no face can be read and the object is dropped.
    crumb->set_vertices(std::string(35, '\0'));
    proto::Object* triangle = list.add_objects();
    triangle->set_name("triangle");
    // One triangle and 4 bytes that do not make another.
    triangle->set_vertices(packedVertices({0.0005f, -0.0005f, 0.0004f, 10.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 1.0f}));
    addSetting(triangle->mutable_settings(), "extruder_nr", "1");

    testing::internal::CaptureStderr();
    reader.readMeshGroupMessage(empty_list);
    reader.readMeshGroupMessage(list);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_NE(log.find("Got an empty mesh. Ignoring it!\n"), std::string::npos) << log;
    // Two lists were read but one was counted: the empty one was passed over, and the meshes of
    // the other went into group 0.
    EXPECT_EQ(reader.mesh_group_count, 1u);
    EXPECT_TRUE(slice.scene.mesh_groups[1].meshes.empty());
    ASSERT_EQ(slice.scene.mesh_groups[0].meshes.size(), 1u);
    const Mesh& mesh = slice.scene.mesh_groups[0].meshes[0];
    EXPECT_EQ(mesh.mesh_name, "triangle");
    ASSERT_EQ(mesh.vertices.size(), 3u);
    // Values are rounded to the nearest micrometre, not cut off: 0.0005 mm is half a micrometre
    // and becomes 1, -0.0005 becomes -1 and 0.0004 becomes 0. Truncation would give 0 for all
    // three.
    EXPECT_EQ(mesh.vertices[0].position, Point3(1, -1, 0));
    EXPECT_EQ(mesh.vertices[1].position, Point3(10000, 0, 0));
    EXPECT_EQ(mesh.vertices[2].position, Point3(0, 10000, 0));
    // Settings the mesh lacks come from the train that prints it.
    EXPECT_EQ(mesh.settings.get<std::string>("material_print_temperature"), "230");
}

} // namespace lamira
