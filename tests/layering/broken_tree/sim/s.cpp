#include "imaging/view.h"
