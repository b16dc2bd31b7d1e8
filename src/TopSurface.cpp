#include "TopSurface.h"
