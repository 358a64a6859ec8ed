#pragma once
#include "service/d.h"
