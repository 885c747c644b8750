#pragma once
#include "serial/SerialPort.h"
