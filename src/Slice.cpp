#include "Slice.h"

namespace lamira
{

Slice::Slice(size_t mesh_group_count) : scene(mesh_group_count) {}

} // namespace lamira
