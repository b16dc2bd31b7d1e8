#ifndef PROGRESSSTAGEESTIMATOR_H
#define PROGRESSSTAGEESTIMATOR_H

#include <vector>

#include "ProgressEstimator.h"

namespace lamira
{

/*
 * A task made of consecutive stages of different weights. Each stage gets its own estimator when
 * it is entered; stages may themselves be stage estimators, which gives a tree.
 *
 * progress may be called only after the first nextStage. Not locked: call nextStage between
 * parallel loops and progress from one thread at a time.
 */
class ProgressStageEstimator : public ProgressEstimator
{
  public:
    struct ProgressStage
    {
        double relative_estimated_time; //!< weight of the stage
        ProgressEstimator* stage;       //!< owned; null until the stage is entered
    };

    std::vector<ProgressStage> stages;
    double total_estimated_time; //!< sum of all weights
    double accumulated_estimate; //!< sum of the weights of the stages already left
    int current_stage_index;     //!< -1 until the first stage is entered

    /// One stage per weight, in order, none entered yet.
    explicit ProgressStageEstimator(std::vector<double>& relative_time_estimates);

    ProgressStageEstimator(const ProgressStageEstimator&) = delete;
    ProgressStageEstimator& operator=(const ProgressStageEstimator&) = delete;

    /// Deletes the estimators of every entered stage.
    ~ProgressStageEstimator() override;

    /// Enters the next stage, taking ownership of estimator. Once every stage has been entered
    /// this does nothing and estimator stays the caller's.
    void nextStage(ProgressEstimator* estimator);

    /// The weighted fraction done, with step passed on to the current stage's estimator.
    double progress(int step) override;
};

} // namespace lamira

#endif // PROGRESSSTAGEESTIMATOR_H
