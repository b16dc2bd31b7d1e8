#ifndef TESTS_LOOPSONEVERYTHREAD_H
#define TESTS_LOOPSONEVERYTHREAD_H

#include <cstdint>

#include "parallelWork.h"

namespace lamira
{

/// For its lifetime every parallel loop runs on all threads, however little work it has: test
/// fixtures are far smaller than the work a thread is normally started for.
class LoopsOnEveryThread
{
  public:
    LoopsOnEveryThread() : previous_min_work(ParallelWork::setMinWorkPerThread(1)) {}
    ~LoopsOnEveryThread() { ParallelWork::setMinWorkPerThread(previous_min_work); }
    LoopsOnEveryThread(const LoopsOnEveryThread&) = delete;
    LoopsOnEveryThread& operator=(const LoopsOnEveryThread&) = delete;

  private:
    const uint64_t previous_min_work;
};

} // namespace lamira

#endif // TESTS_LOOPSONEVERYTHREAD_H
