/*
 * Keeps the shared switch that decides whether new description tables read through COPY.
 */
#include "db/description_table.h"

bool& TDescTable::ReadsThroughCopy() {
  static bool copy = true;
  return copy;
}

ORV_DESCRIBE(TDescTable) {}
