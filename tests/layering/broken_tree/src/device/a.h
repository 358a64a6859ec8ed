#pragma once
#include <QWidget>
#include "device/b.h"
