#pragma once
#include "../host.h"
#include "reports/run/runner.h"
#include "app/startlist.h"
