#pragma once
// The common controls with the standard and extra ones, for callers that want them all; each
// family has its own header.
#include "extctrls.h"
#include "listviews.h"
#include "pagecontrols.h"
#include "progressbars.h"
#include "statusbars.h"
#include "treeviews.h"
