#ifndef PROGRESSESTIMATOR_H
#define PROGRESSESTIMATOR_H

namespace lamira
{

/// Turns the step count of a task into the fraction of it done, between 0 and 1.
class ProgressEstimator
{
  public:
    /// The fraction done after step steps.
    virtual double progress(int step) = 0;

    virtual ~ProgressEstimator() = default;
};

} // namespace lamira

#endif // PROGRESSESTIMATOR_H
