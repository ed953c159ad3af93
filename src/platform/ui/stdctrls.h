#pragma once
// The standard controls, for callers that want them all; each family has its own header.
#include "buttons.h"
#include "edits.h"
#include "groupboxes.h"
#include "labels.h"
#include "listboxes.h"
#include "memos.h"
#include "scrollbars.h"
