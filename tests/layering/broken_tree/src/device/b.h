#pragma once
#include "device/a.h"
