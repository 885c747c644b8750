#include "serial/Link.h"
#include "run/UpgradeRun.h"
