#pragma once
// The standard and the extra controls, for callers that want them all; each family has its
// own header.
#include "images.h"
#include "panels.h"
#include "scrollboxes.h"
#include "shapes.h"
#include "splitters.h"
#include "stdctrls.h"
#include "timers.h"
