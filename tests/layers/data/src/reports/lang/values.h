#pragma once
#include "reports/model/cols.h"
