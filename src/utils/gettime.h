#ifndef UTILS_GETTIME_H
#define UTILS_GETTIME_H

namespace lamira
{

/// Seconds since the epoch by the wall clock, with microsecond resolution.
double getTime();

/// A wall-clock stopwatch. Elapsed times follow the wall clock, so they can be negative when the
/// system clock is set back.
class TimeKeeper
{
  public:
    double start_time; //!< seconds since the epoch at the last (re)start

    /// Starts the stopwatch.
    TimeKeeper();

    /// Seconds since the last start; starts again.
    double restart();
};

} // namespace lamira

#endif // UTILS_GETTIME_H
