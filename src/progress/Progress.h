#ifndef PROGRESS_PROGRESS_H
#define PROGRESS_PROGRESS_H

#include <string>

namespace lamira
{

class TimeKeeper;

/// Progress of processing one mesh group, as one overall fraction over weighted stages.
class Progress
{
  public:
    /// The stages of one mesh group, in processing order.
    enum class Stage : unsigned int
    {
        START = 0,
        SLICING = 1,
        PARTS = 2,
        INSET_SKIN = 3,
        SUPPORT = 4,
        EXPORT = 5,
        FINISH = 6,
    };
    static constexpr unsigned int stage_count = 7;

    static const std::string names[stage_count];  //!< the name of each stage
    static const double times[stage_count];       //!< relative weight of each stage in the total time
    static double accumulated_times[stage_count]; //!< weight of all stages before each one (after init)
    static double total_timing;                   //!< sum of all weights (after init; -1 before)

    /// Computes accumulated_times and total_timing; called once at program start.
    static void init();

    /// The overall fraction of the mesh group at a fraction (0 to 1) of one stage; anything else aborts.
    static float calcOverallProgress(Stage stage, float stage_progress);

    /// Reports step done of total (0 <= done <= total, total > 0) to the front end and the log.
    static void messageProgress(Stage stage, int done, int total);

    /// Logs that a stage begins and how long the one before took; nothing when time_keeper is null.
    static void messageProgressStage(Stage stage, TimeKeeper* time_keeper);
};

} // namespace lamira

#endif // PROGRESS_PROGRESS_H
