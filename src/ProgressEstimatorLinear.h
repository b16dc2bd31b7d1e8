#ifndef PROGRESSESTIMATORLINEAR_H
#define PROGRESSESTIMATORLINEAR_H

#include "ProgressEstimator.h"

namespace lamira
{

/// A task of equally expensive steps.
class ProgressEstimatorLinear : public ProgressEstimator
{
  public:
    unsigned int total_steps; //!< number of steps of the whole task

    explicit ProgressEstimatorLinear(unsigned int total_steps) : total_steps(total_steps) {}

    /// step / total_steps in double precision.
    double progress(int step) override { return static_cast<double>(step) / static_cast<double>(total_steps); }
};

} // namespace lamira

#endif // PROGRESSESTIMATORLINEAR_H
