#include "record/r.h"
#include "imaging/pic.h"
