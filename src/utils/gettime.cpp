/*
 * Reads the wall clock as seconds in a double and measures intervals by subtracting two readings.
 */
#include "utils/gettime.h"

#include <sys/time.h>

namespace lamira
{

double getTime()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1000000.0;
}

TimeKeeper::TimeKeeper() : start_time(0.0)
{
    // Called only to set start_time; the returned value is dropped.
    restart();
}

double TimeKeeper::restart()
{
    const double elapsed = getTime() - start_time;
    start_time = getTime();
    return elapsed;
}

} // namespace lamira
