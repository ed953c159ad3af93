#pragma once
#include "core/orvcls.h"
#include "db/orvsetup.h"
#include "script/orvlib99.h"
