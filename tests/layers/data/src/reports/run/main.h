#pragma once
#include "reports/output/writer.h"
#include "../lang/values.h"
#include "screens/form.h"
