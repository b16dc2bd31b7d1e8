/*
 * Holds a job's settings tree and takes one mesh group at a time through to G-code.
 * processMeshGroup chooses between nothing to print, wire printing and solid slicing, and the last
 * two call notePrinted once their geometry is known but before writing G-code. The flags that
 * notePrinted gathers last as long as the scene, so the groups have to be processed in order, the
 * last one last. Timing, area generation and G-code output go through the shared FffProcessor
 * instance.
 */
#include "Scene.h"

#include <cassert>
#include <cstdlib>

#include "Application.h"
#include "FffProcessor.h"
#include "Weaver.h"
#include "Wireframe2gcode.h"
#include "communication/Communication.h"
#include "emptyPrint.h"
#include "machineFit.h"
#include "progress/Progress.h"
#include "sliceDataStorage.h"
#include "utils/gettime.h"
#include "utils/logoutput.h"

namespace lamira
{

Scene::Scene(size_t mesh_group_count) : mesh_groups(mesh_group_count), current_mesh_group(nullptr)
{
    for (MeshGroup& mesh_group : mesh_groups)
    {
        mesh_group.settings.setParent(&settings);
    }
    if (!mesh_groups.empty())
    {
        current_mesh_group = &mesh_groups.front();
    }
}

void Scene::ensureExtruderTrains(size_t count)
{
    assert(count <= MAX_EXTRUDERS && "a scene holds at most MAX_EXTRUDERS extruder trains");
    while (extruders.size() < count)
    {
        // The size before appending becomes the new train's number, so number and index agree:
        // with one train and a count of 3, trains 1 and 2 are added.
        extruders.emplace_back(extruders.size(), &settings);
    }
}

std::string Scene::getAllSettingsString() const
{
    std::string output = settings.getAllSettingsString();
    for (size_t extruder_nr = 0; extruder_nr < extruders.size(); extruder_nr++)
    {
        output += " -e" + std::to_string(extruder_nr) + extruders[extruder_nr].settings.getAllSettingsString();
    }
    for (size_t group_nr = 0; group_nr < mesh_groups.size(); group_nr++)
    {
        const MeshGroup& mesh_group = mesh_groups[group_nr];
        // Mesh numbers restart in each group, so two groups of one mesh give -g, -e, -l "0", then
        // --next, -e, -l "0", each followed by its settings.
        output += group_nr == 0 ? " -g" : " --next";
        output += mesh_group.settings.getAllSettingsString();
        for (size_t mesh_nr = 0; mesh_nr < mesh_group.meshes.size(); mesh_nr++)
        {
            const Settings& mesh_settings = mesh_group.meshes[mesh_nr].settings;
            output += " -e" + std::to_string(mesh_settings.get<size_t>("extruder_nr"));
            output += " -l \"" + std::to_string(mesh_nr) + "\"" + mesh_settings.getAllSettingsString();
        }
    }
    return output + "\n";
}

bool Scene::hasPrintedMesh(const MeshGroup& mesh_group)
{
    for (const Mesh& mesh : mesh_group.meshes)
    {
        if (!mesh.settings.get<bool>("infill_mesh") && !mesh.settings.get<bool>("anti_overhang_mesh"))
        {
            return true;
        }
    }
    return false;
}

void Scene::notePrinted(const MeshGroup& mesh_group, bool has_printed_mesh, bool prints)
{
    had_printed_mesh |= has_printed_mesh;
    printed_anything |= prints;
    // The last group is recognised by its address, so callers must pass the element of mesh_groups
    // itself, not a copy. Both flags are cumulative: if group 0 printed, an empty last group
    // passes; if group 0 had a printed mesh but yielded nothing, a last group of infill meshes
    // alone still triggers the refusal.
    if (had_printed_mesh && !printed_anything && !mesh_groups.empty() && &mesh_group == &mesh_groups.back())
    {
        refuseEmptyPrint(mesh_groups);
    }
}

void Scene::processWireframe(MeshGroup& mesh_group)
{
    log("Starting Weftra Weaver...\n");
    Weaver weaver;
    weaver.weave(&mesh_group);
    // processMeshGroup has already found a printed mesh, hence true; an empty bottom outline
    // counts as printing nothing.
    notePrinted(mesh_group, true, !weaver.wireFrame.bottom_outline.empty());
    refuseWireFrameBeyondMachine(weaver.wireFrame);
    log("Starting Weftra Gcode generation...\n");
    Wireframe2gcode gcode_writer(weaver, FffProcessor::instance.gcode_writer.gcode);
    gcode_writer.writeGCode();
    log("Finished Weftra Gcode generation...\n");
}

bool Scene::processSolid(MeshGroup& mesh_group)
{
    FffProcessor& processor = FffProcessor::instance;
    SliceDataStorage storage;
    if (!processor.polygon_generator.generateAreas(storage, &mesh_group, processor.time_keeper))
    {
        return false;
    }
    notePrinted(mesh_group, true, FffPolygonGenerator::hasPrintedLayer(storage));
    Progress::messageProgressStage(Progress::Stage::EXPORT, &processor.time_keeper);
    processor.gcode_writer.writeGCode(storage, processor.time_keeper);
    return true;
}

void Scene::processMeshGroup(MeshGroup& mesh_group)
{
    FffProcessor::instance.time_keeper.restart();
    TimeKeeper group_timer;
    if (!hasPrintedMesh(mesh_group))
    {
        // This group may be the last, so it must be noted too, or a job whose earlier groups
        // yielded nothing would end without the refusal.
        notePrinted(mesh_group, false, false);
        Progress::messageProgress(Progress::Stage::FINISH, 1, 1);
        log("Total time elapsed %5.2fs.\n", group_timer.restart());
        return;
    }
    if (mesh_group.settings.get<bool>("wireframe_enabled"))
    {
        processWireframe(mesh_group);
    }
    else if (!processSolid(mesh_group))
    {
        // The slicer has logged why the group cannot be printed; no G-code is written for it.
        std::exit(2);
    }
    Progress::messageProgress(Progress::Stage::FINISH, 1, 1);
    Communication* communication = Application::getInstance().communication;
    communication->flushGCode();
    communication->sendOptimizedLayerData();
    log("Total time elapsed %5.2fs.\n", group_timer.restart());
}

} // namespace lamira
