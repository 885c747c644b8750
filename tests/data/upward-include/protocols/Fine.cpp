#include "discovery/Probe.h"
#include "core/Ground.h"
#include "serial/Link.h"
