/*
 * Turns the arguments of a slice command into one job, runs it and writes out the G-code.
 * sliceNext walks the arguments from left to right with a JobBuilder, whose target decides which
 * settings the next "-j" or "-s" fills, so the order of options matters: "-g", "-e", "-l" and
 * "--next" each move the target. Definition files are read through loadJSON, which reaches the job
 * through the Application's current slice. After parsing, the last mesh group is finalized, the
 * slice computed and the output closed.
 */
#include "communication/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <omp.h>

#include "Application.h"
#include "FffProcessor.h"
#include "MeshGroup.h"
#include "Slice.h"
#include "utils/logoutput.h"

namespace lamira
{

CommandLine::CommandLine(const std::vector<std::string>& arguments) : arguments(arguments) {}

bool CommandLine::hasSlice() const
{
    // The arguments double as the pending job: sliceNext clears them, so this turns false after
    // one job and the Application's loop ends.
    return !arguments.empty();
}

bool CommandLine::isSequential() const
{
    return true;
}

void CommandLine::sendProgress(const float&) const {}
void CommandLine::sendLayerComplete(const LayerIndex&, const coord_t&, const coord_t&) {}
void CommandLine::sendPolygons(const PrintFeatureType&, const Polygons&, const coord_t&, const coord_t&,
                               const Velocity&)
{
}
void CommandLine::sendPolygon(const PrintFeatureType&, const ConstPolygonRef&, const coord_t&, const coord_t&,
                              const Velocity&)
{
}
void CommandLine::sendLineTo(const PrintFeatureType&, const Point&, const coord_t&, const coord_t&, const Velocity&) {}
void CommandLine::sendCurrentPosition(const Point&) {}
void CommandLine::setExtruderForSend(const ExtruderTrain&) {}
void CommandLine::setLayerForSend(const LayerIndex&) {}
void CommandLine::sendOptimizedLayerData() {}
void CommandLine::beginGCode() {}
void CommandLine::flushGCode() {}
void CommandLine::sendGCodePrefix(const std::string&) const {}
void CommandLine::sendFinishedSlicing() const {}

void CommandLine::sendPrintTimeMaterialEstimates() const
{
    double total_seconds = 0.0;
    for (const Duration time : FffProcessor::instance.gcode_writer.gcode.getTotalPrintTimePerFeature())
    {
        total_seconds += time;
    }
    log("Total print time: %5.3fs\n", total_seconds);
}

namespace
{

/// The state of one job while its options are parsed.
struct JobBuilder
{
    Slice& slice;
    size_t mesh_group_nr = 0;
    Settings* target; //!< where "-j" and "-s" write

    // The target starts at the global settings, so a "-j" or "-s" given before any "-g", "-e",
    // "-l" or "--next" applies to the whole scene.
    explicit JobBuilder(Slice& slice) : slice(slice), target(&slice.scene.settings) {}

    MeshGroup& currentMeshGroup() { return slice.scene.mesh_groups[mesh_group_nr]; }
};

[[noreturn]] void failWith(const char* message, const std::string& detail)
{
    logError(message, detail.c_str());
    std::exit(1);
}

[[noreturn]] void failWithUsage(const char* message, const std::string& detail)
{
    logError(message, detail.c_str());
    Application::getInstance().printCall();
    Application::getInstance().printHelp();
    std::exit(1);
}

/// The extruder number of "-e<n>": decimal digits only, below MAX_EXTRUDERS; otherwise the
/// process ends.
size_t extruderNumber(const std::string& argument)
{
    const std::string digits = argument.substr(2);
    // The limit of four digits keeps std::stoul from throwing on overflow, and the test for an
    // empty string keeps it from throwing on a bare "-e"; the || below skips the conversion unless
    // all tests hold. "-e007" passes as 7, while "-e12a" and "-e-1" fail.
    const bool all_digits =
        !digits.empty() && digits.size() <= 4 && digits.find_first_not_of("0123456789") == std::string::npos;
    if (!all_digits || std::stoul(digits) >= MAX_EXTRUDERS)
    {
        failWith("Invalid extruder train in %s: expected -e with a number from 0 to 15.\n", argument);
    }
    return std::stoul(digits);
}

/// "-m<n>": n threads, at least 1.
void setThreadCount(const std::string& argument)
{
    // strtol gives 0 without digits and stops at the limits of long, so "-m", "-m0" and "-m-3" all
    // end up as 1, "-m8" as 8, and a huge number is held to INT_MAX before the cast to int.
    const long count = std::strtol(argument.c_str() + 2, nullptr, 10);
    omp_set_num_threads(static_cast<int>(std::max(1L, std::min(count, static_cast<long>(INT_MAX)))));
}

/// "-o file": the job's G-code goes to file; the process ends when it cannot be opened.
void openOutput(const std::string& name)
{
    std::string error;
    if (!FffProcessor::instance.gcode_writer.setTargetFile(name.c_str(), error))
    {
        logError("%s\n", error.c_str());
        failWith("Failed to open %s for output.\n", name);
    }
}

/// "-s key=value" on the settings target.
void addSetting(Settings& target, const std::string& key_value)
{
    const size_t equals = key_value.find('=');
    if (equals == std::string::npos)
    {
        failWith("Missing value in setting argument: -s %s", key_value);
    }
    // The cut is at the first '=', so the value may hold more of them: "a=b=c" adds "b=c" under
    // "a". "a=" is accepted and adds an empty value.
    target.add(key_value.substr(0, equals), key_value.substr(equals + 1));
}

/// "-l model": loads the model into the current mesh group; the model becomes the target.
void loadModel(JobBuilder& job, const std::string& filename)
{
    // The rotation is read from the target as it stands before the load, so a "-s
    // mesh_rotation_matrix=..." has to come ahead of its "-l".
    const FMatrix3x3 transformation = job.target->get<FMatrix3x3>("mesh_rotation_matrix");
    errno = 0;
    MeshGroup& mesh_group = job.currentMeshGroup();
    if (!loadMeshIntoMeshGroup(&mesh_group, filename.c_str(), transformation, job.slice.scene.extruders[0].settings))
    {
        logError("Failed to load model: %s. (error number %d)\n", filename.c_str(), errno);
        std::exit(1);
    }
    job.target = &mesh_group.meshes.back().settings;
}

/// "--next": places the current mesh group and moves on to the next.
void nextMeshGroup(JobBuilder& job)
{
    TimeKeeper& time_keeper = FffProcessor::instance.time_keeper;
    // Must run before the index moves on, since currentMeshGroup follows mesh_group_nr. The last
    // group has no "--next" after it and is finalized in sliceNext instead.
    job.currentMeshGroup().finalize();
    log("Loaded from disk in %5.3fs\n", time_keeper.restart());
    job.mesh_group_nr++;
    time_keeper.restart();
    job.target = &job.currentMeshGroup().settings;
}

/// The extruder trains that the global "machine_extruder_count" asks for.
void createCountedExtruderTrains(Scene& scene)
{
    const size_t count = scene.settings.get<size_t>("machine_extruder_count");
    if (count > MAX_EXTRUDERS)
    {
        logError("machine_extruder_count is %zu, but the engine supports at most %zu extruder trains.\n", count,
                 MAX_EXTRUDERS);
        std::exit(1);
    }
    scene.ensureExtruderTrains(count);
}

/// For the options that take the next argument as their value, the message when it is missing.
const char* missingValueMessage(char option)
{
    switch (option)
    {
    case 'j':
        return "Missing JSON file with -j argument.";
    case 'l':
        return "Missing model file with -l argument.";
    case 'o':
        return "Missing output file with -o argument.";
    case 's':
        return "Missing setting name and value with -s argument.";
    default:
        return nullptr;
    }
}

/// The number of mesh groups: one, and one more for every "--next".
size_t countMeshGroups(const std::vector<std::string>& arguments)
{
    size_t count = 1;
    for (size_t argument_nr = 2; argument_nr < arguments.size(); argument_nr++)
    {
        // This is the same prefix test as in sliceNext, so the parser cannot step past the last
        // group: two "--next" give 3 groups, and mesh_group_nr ends at 2.
        if (arguments[argument_nr].rfind("--next", 0) == 0)
        {
            count++;
        }
    }
    return count;
}

} // namespace

void CommandLine::sliceNext()
{
    FffProcessor::instance.time_keeper.restart();
    Slice slice(countMeshGroups(arguments));
    // Set before parsing because loadExtruderTrains reaches the scene through this pointer.
    Application::getInstance().current_slice = &slice;
    Scene& scene = slice.scene;
    // loadModel reads extruders[0], so that train has to exist even when no option asks for one.
    scene.ensureExtruderTrains(1);
    JobBuilder job(slice);

    for (size_t argument_nr = 2; argument_nr < arguments.size(); argument_nr++)
    {
        const std::string& argument = arguments[argument_nr];
        if (argument.empty() || argument[0] != '-')
        {
            failWithUsage("Unknown option: %s\n", argument);
        }
        if (argument.rfind("--", 0) == 0)
        {
            if (argument.rfind("--next", 0) == 0)
            {
                nextMeshGroup(job);
            }
            else
            {
                logError("Unknown option: %s\n", argument.c_str());
            }
            continue;
        }
        const char option = argument.size() > 1 ? argument[1] : '\0';
        const char* const missing = missingValueMessage(option);
        std::string value;
        if (missing)
        {
            if (argument_nr + 1 >= arguments.size())
            {
                logError("%s", missing);
                std::exit(1);
            }
            // Steps over the value, so the loop does not take it for an option; a value may
            // therefore begin with '-'.
            value = arguments[++argument_nr];
        }
        switch (option)
        {
        case 'e':
        {
            const size_t extruder_nr = extruderNumber(argument);
            scene.ensureExtruderTrains(extruder_nr + 1);
            job.target = &scene.extruders[extruder_nr].settings;
            break;
        }
        case 'g':
            job.target = &job.currentMeshGroup().settings;
            break;
        case 'j':
            if (loadJSON(value, *job.target) != 0)
            {
                failWith("Failed to load JSON file: %s\n", value);
            }
            // The count is read only after a load into the global settings; a later "-s
            // machine_extruder_count=..." creates no trains by itself.
            if (job.target == &scene.settings)
            {
                createCountedExtruderTrains(scene);
            }
            break;
        case 'l':
            loadModel(job, value);
            break;
        case 'm':
            setThreadCount(argument);
            break;
        case 'o':
            openOutput(value);
            break;
        case 'p':
            enableProgressLogging();
            break;
        case 's':
            addSetting(*job.target, value);
            break;
        case 'v':
            increaseVerboseLevel();
            break;
        default:
            failWithUsage("Unknown option: -%s\n", argument.substr(1, 1));
        }
    }
    arguments.clear();

    job.currentMeshGroup().finalize();
    log("Loaded from disk in %5.3fs\n", FffProcessor::instance.time_keeper.restart());
    slice.compute();
    FffProcessor::instance.gcode_writer.finalize();
    std::string error;
    if (!FffProcessor::instance.gcode_writer.closeOutput(error))
    {
        failWith("%s\n", error);
    }
    // slice is a local object, so the pointer must not outlive this call.
    Application::getInstance().current_slice = nullptr;
}

} // namespace lamira
