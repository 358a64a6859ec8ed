#pragma once
#include "screen/v.h"
