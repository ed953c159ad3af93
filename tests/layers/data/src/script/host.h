#pragma once
#include "lib/bind.h"
#include "controls/grid.h"
#include "platform/ui/forms.h"
