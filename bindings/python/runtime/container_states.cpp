#include "container_states.h"

#include <unordered_map>

namespace swig
{

namespace
{

// A deleted container's entry stays: its address may come back for a new
// container, which must not take over the old one's life.
std::unordered_map<const void*, container_state>& states()
{
    static std::unordered_map<const void*, container_state> by_address;
    return by_address;
}

uint64_t next_number = 1;

container_state& entry(const void* container)
{
    auto found = states().find(container);
    if (found == states().end())
        found = states().emplace(container, container_state{next_number++, 0}).first;
    return found->second;
}

} // namespace

container_state container_state_of(const void* container)
{
    return entry(container);
}

void container_erased(const void* container)
{
    entry(container).erasures = next_number++;
}

void container_deleted(const void* container)
{
    entry(container) = container_state{next_number++, 0};
}

} // namespace swig
