#include "FffProcessor.h"

namespace lamira
{

FffProcessor FffProcessor::instance;

} // namespace lamira
