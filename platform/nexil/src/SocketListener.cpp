/*
 * Gives the listener interface's virtual destructor its one out-of-line definition.
 */
#include "Nexil/SocketListener.h"

namespace Nexil
{

SocketListener::~SocketListener() = default;

} // namespace Nexil
