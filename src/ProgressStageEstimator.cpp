/*
 * Combines the progress of consecutive weighted stages into one fraction, with nextStage moving
 * finished weights into a running sum that progress adds to the current stage's share.
 */
#include "ProgressStageEstimator.h"

#include "utils/assertion.h"

namespace lamira
{

ProgressStageEstimator::ProgressStageEstimator(std::vector<double>& relative_time_estimates)
    : total_estimated_time(0), accumulated_estimate(0), current_stage_index(-1)
{
    stages.reserve(relative_time_estimates.size());
    for (const double weight : relative_time_estimates)
    {
        stages.push_back(ProgressStage{weight, nullptr});
        total_estimated_time += weight;
    }
}

ProgressStageEstimator::~ProgressStageEstimator()
{
    // Stages not yet entered hold null, which delete ignores.
    for (ProgressStage& stage : stages)
    {
        delete stage.stage;
    }
}

void ProgressStageEstimator::nextStage(ProgressEstimator* estimator)
{
    // The cast keeps the comparison signed; otherwise the initial -1 would count as a huge index.
    if (current_stage_index >= static_cast<int>(stages.size()) - 1)
    {
        return;
    }
    if (current_stage_index >= 0)
    {
        accumulated_estimate += stages[current_stage_index].relative_estimated_time;
    }
    current_stage_index++;
    stages[current_stage_index].stage = estimator;
}

double ProgressStageEstimator::progress(int step)
{
    LAMIRA_ASSERT(current_stage_index >= 0 && stages[current_stage_index].stage != nullptr);
    const ProgressStage& current = stages[current_stage_index];
    // With weights 1 and 3, halfway through the second stage gives (0.5 * 3 + 1) / 4 = 0.625.
    return (current.stage->progress(step) * current.relative_estimated_time + accumulated_estimate) /
           total_estimated_time;
}

} // namespace lamira
