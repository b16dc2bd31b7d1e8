#include "Weaver.h"

namespace lamira
{

void Weaver::weave(MeshGroup* /*mesh_group*/)
{
    // Wire printing is not built yet: the wire frame stays empty.
}

} // namespace lamira
