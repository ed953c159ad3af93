#include "db/description_table.h"

ORV_DESCRIBE(TDescTable) {}
