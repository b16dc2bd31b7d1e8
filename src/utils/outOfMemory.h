#ifndef UTILS_OUTOFMEMORY_H
#define UTILS_OUTOFMEMORY_H

namespace lamira
{

/*
 * A job that runs out of memory ends with status 1 and "[ERROR] not enough memory for <work>.",
 * whichever thread meets it, without leaving its temporary G-code file: a failed allocation never
 * throws std::bad_alloc out of the engine's code, and a std::bad_alloc that ends a thread or a
 * parallel region is reported the same way instead of aborting.
 */

/// Installs the handlers (the new handler and the terminate handler) for the process.
void handleOutOfMemory();

/// Names the work that a lack of memory is reported for, from now on; work must stay valid.
void setMemoryWork(const char* work);

/// Ends the process as for a lack of memory during the current work.
[[noreturn]] void exitOutOfMemory();

} // namespace lamira

#endif // UTILS_OUTOFMEMORY_H
