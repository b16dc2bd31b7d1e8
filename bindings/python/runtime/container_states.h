#ifndef LAMIRA_PYRUNTIME_CONTAINER_STATES_H
#define LAMIRA_PYRUNTIME_CONTAINER_STATES_H

// What iterators need to know about the native containers they point into,
// by the containers' addresses: a container's life changes when it is deleted
// (a container made later at the same address starts a life of its own), its
// erasures when it loses elements whose positions iterators may hold. Called
// with the interpreter's lock held, like everything of the module.

#include <cstdint>

namespace swig
{

struct container_state
{
    uint64_t life;
    uint64_t erasures;
};

// The state of the container now; a container not seen before gets one.
container_state container_state_of(const void* container);

// Elements of the container were erased: positions at them are no longer valid.
void container_erased(const void* container);

// The container is about to be deleted: no position in it is valid any more.
void container_deleted(const void* container);

} // namespace swig

#endif
