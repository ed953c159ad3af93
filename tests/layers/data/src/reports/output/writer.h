#pragma once
#include "reports/model/cols.h"
#include "reports/run/main.h"
#include "script/host.h"
