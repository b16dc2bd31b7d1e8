// Reading a Slice message into the job's scene.
#include "communication/NexilCommunicationPrivate.h"

#include "Application.h"
#include "ExtruderTrain.h"
#include "Slice.h"
#include "mesh.h"
#include "utils/FMatrix3x3.h"
#include "utils/LittleEndian.h"
#include "utils/logoutput.h"

namespace lamira
{

/// The bytes of one triangle in Object.vertices: 9 floats.
static constexpr size_t triangle_size = 36;

// Valid only during sliceNext, which sets current_slice before it calls the readers.
static Scene& currentJobScene()
{
    return Application::getInstance().current_slice->scene;
}

static void addSettings(const google::protobuf::RepeatedPtrField<proto::Setting>& settings_messages, Settings& settings)
{
    for (const proto::Setting& setting : settings_messages)
    {
        settings.add(setting.name(), setting.value());
    }
}

// Has to run before readExtruderSettingsMessage, which takes the number of trains from these
// settings.
void NexilCommunication::Private::readGlobalSettingsMessage(const proto::SettingList& global_settings_message)
{
    addSettings(global_settings_message.settings(), currentJobScene().settings);
}

void NexilCommunication::Private::readExtruderSettingsMessage(
    const google::protobuf::RepeatedPtrField<proto::Extruder>& extruder_messages)
{
    Scene& scene = currentJobScene();
    const size_t extruder_count = scene.settings.get<size_t>("machine_extruder_count");
    // Checked before any train is created, so an oversized count never reaches
    // ensureExtruderTrains.
    if (extruder_count > MAX_EXTRUDERS)
    {
        exitWithError(2, "machine_extruder_count is %zu, but the engine supports at most %zu extruder trains.\n",
                      extruder_count, MAX_EXTRUDERS);
    }
    // Trains are made by count and not by message, so a train for which no message arrives still
    // exists, without settings of its own from the front end.
    scene.ensureExtruderTrains(extruder_count);
    for (const proto::Extruder& extruder_message : extruder_messages)
    {
        const int32_t extruder_nr = extruder_message.id();
        // With 2 trains the ids 0 and 1 pass, while 2 and -1 are skipped.
        if (extruder_nr < 0 || static_cast<size_t>(extruder_nr) >= extruder_count)
        {
            logWarning("Received extruder index that is out of range: %i\n", extruder_nr);
            continue;
        }
        addSettings(extruder_message.settings().settings(), scene.extruders[static_cast<size_t>(extruder_nr)].settings);
    }
}

/// Adds the whole triangles of vertices to the mesh, millimetres rounded to micrometres. A
/// coordinate that is no finite number of millimetres ends the process with status 1.
static void addTriangles(const std::string& vertices, Mesh& mesh)
{
    const FMatrix3x3 millimetres_to_micrometres; // the identity: coordinates are only rounded
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(vertices.data());
    // The division drops an incomplete tail: 100 bytes give 2 triangles, and the last 28 bytes are
    // ignored.
    const size_t triangle_count = vertices.size() / triangle_size;
    for (size_t triangle_nr = 0; triangle_nr < triangle_count; triangle_nr++)
    {
        Point3 corners[3];
        for (size_t corner = 0; corner < 3; corner++)
        {
            // A vertex takes 12 bytes, three floats of 4. Corner 1 of triangle 2 starts at byte 2
            // * 36 + 12 = 84.
            const unsigned char* vertex = bytes + triangle_nr * triangle_size + corner * 12;
            const float x = readLittleEndianFloat(vertex);
            const float y = readLittleEndianFloat(vertex + 4);
            const float z = readLittleEndianFloat(vertex + 8);
            // Tested before the conversion, because turning a NaN or an out-of-range float into an
            // integer is undefined in C++.
            if (!transformsToCoordinates(millimetres_to_micrometres, x, y, z))
            {
                exitWithError(1,
                              "Object %s: triangle %zu has a vertex coordinate that is not a finite number of "
                              "millimetres.\n",
                              mesh.mesh_name.c_str(), triangle_nr);
            }
            corners[corner] = millimetres_to_micrometres.apply(x, y, z);
        }
        mesh.addFace(corners[0], corners[1], corners[2]);
    }
}

void NexilCommunication::Private::readMeshGroupMessage(const proto::ObjectList& mesh_group_message)
{
    // Returning before the count goes up keeps the groups dense: lists of 2, 0 and 3 objects fill
    // groups 0 and 1.
    if (mesh_group_message.objects().empty())
    {
        return;
    }
    Scene& scene = currentJobScene();
    MeshGroup& mesh_group = scene.mesh_groups[mesh_group_count];
    addSettings(mesh_group_message.settings(), mesh_group.settings);
    for (const proto::Object& object : mesh_group_message.objects())
    {
        // Fewer than 36 bytes hold no whole triangle. The group itself still counts, even when all
        // its objects are skipped here.
        if (object.vertices().size() < triangle_size)
        {
            logWarning("Got an empty mesh. Ignoring it!\n");
            continue;
        }
        mesh_group.meshes.emplace_back();
        // This reference holds only until the next emplace_back, which may move the meshes.
        Mesh& mesh = mesh_group.meshes.back();
        addSettings(object.settings(), mesh.settings);
        // The object's own settings are added first, so that extruder_nr can come from them. The
        // chosen train then becomes the parent for settings the object does not give.
        mesh.settings.setParent(&mesh.settings.get<ExtruderTrain&>("extruder_nr").settings);
        // Set before the triangles are read, as the error message there names the object.
        mesh.mesh_name = object.name();
        addTriangles(object.vertices(), mesh);
        // Called once the mesh has all its faces.
        mesh.finish();
    }
    mesh_group_count++;
    mesh_group.finalize();
}

} // namespace lamira
