/*
 * Turns progress within one stage into a fraction of the whole by weighting the stages, and
 * reports it. init has to run first, as calcOverallProgress uses the sums it fills in.
 * messageProgress reports steps inside a stage, while messageProgressStage marks and times the
 * change to a new one. The tables are indexed by the Stage value, so their order must follow that
 * enum.
 */
#include "progress/Progress.h"

#include <cstdlib>

#include "Application.h"
#include "communication/Communication.h"
#include "utils/gettime.h"
#include "utils/logoutput.h"
#include "utils/outOfMemory.h"

namespace lamira
{

const std::string Progress::names[Progress::stage_count] = {"start",   "slice",  "layerparts", "inset+skin",
                                                            "support", "export", "process"};
const double Progress::times[Progress::stage_count] = {0.0, 5.269, 1.533, 71.811, 51.009, 154.62, 0.1};
double Progress::accumulated_times[Progress::stage_count] = {-1, 0, 0, 0, 0, 0, 0};
double Progress::total_timing = -1;

/// A broken caller invariant; checked in every build type.
static void requireStageProgress(bool holds, const char* expression)
{
    if (holds)
    {
        return;
    }
    logError("Assertion failed: %s\n", expression);
    std::abort();
}

void Progress::init()
{
    double accumulated = 0.0;
    for (unsigned int stage = 0; stage < stage_count; stage++)
    {
        // Stored before the stage's own weight is added, so SLICING begins at 0 and PARTS at
        // 5.269; the final sum is 284.342.
        accumulated_times[stage] = accumulated;
        accumulated += times[stage];
    }
    total_timing = accumulated;
}

float Progress::calcOverallProgress(Stage stage, float stage_progress)
{
    requireStageProgress(stage_progress <= 1.0, "stage_progress <= 1.0");
    requireStageProgress(stage_progress >= 0.0, "stage_progress >= 0.0");
    const unsigned int index = static_cast<unsigned int>(stage);
    // INSET_SKIN half done gives (0.5 * 71.811 + 6.802) / 284.342, about 0.15.
    return static_cast<float>((stage_progress * times[index] + accumulated_times[index]) / total_timing);
}

void Progress::messageProgress(Stage stage, int done, int total)
{
    // A total of 0 aborts, because the NaN or infinity it gives fails the range checks.
    const float overall = calcOverallProgress(stage, static_cast<float>(done) / static_cast<float>(total));
    Communication* communication = Application::getInstance().communication;
    if (communication)
    {
        communication->sendProgress(overall);
    }
    logProgress(names[static_cast<unsigned int>(stage)].c_str(), done, total, overall);
}

/// What each stage is named in the error for a lack of memory.
static const char* const stage_work[Progress::stage_count] = {
    "starting the job", "slicing the model",  "the layer parts",  "walls and skin",
    "support",          "writing the G-code", "finishing the job"};

void Progress::messageProgressStage(Stage stage, TimeKeeper* time_keeper)
{
    // Comes before the null check, so the stage is recorded even without a time keeper.
    setMemoryWork(stage_work[static_cast<unsigned int>(stage)]);
    if (!time_keeper)
    {
        return;
    }
    const unsigned int index = static_cast<unsigned int>(stage);
    if (index == 0)
    {
        time_keeper->restart();
        log("Starting %s...\n", names[0].c_str());
        return;
    }
    // The time is credited to the stage at index - 1, so stages have to be announced in order with
    // none skipped.
    log("Progress: %s accomplished in %5.3fs\n", names[index - 1].c_str(), time_keeper->restart());
    if (index <= static_cast<unsigned int>(Stage::EXPORT))
    {
        log("Starting %s...\n", names[index].c_str());
    }
}

} // namespace lamira
