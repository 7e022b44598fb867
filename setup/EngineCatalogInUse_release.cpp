// Built without test hooks: the installer only ever sees this release's own catalog.

#include "setup/EngineCatalog.h"

namespace vd
{
EngineCatalog EngineCatalog::inUse() { return builtIn(); }
} // namespace vd
