// The program's one application object. Its constructor makes it the current
// application before the entry point runs.
#include "probe/probe_app.h"

static ProbeApp probeApp;
