#pragma once
// A description table: the table dataset the setup tables are read through. Their rows come
// in COPY's text form: tens of thousands of rows at each login, the same rows with less work.
#include "db/query_datasets.h"

class TDescTable : public TOrvZeosTLocation {
  ORV_CLASS(TDescTable, TOrvZeosTLocation)
  using TCreateArg = TComponent;
  explicit TDescTable(TComponent* owner) : TOrvZeosTLocation(owner) {
    SetReadThroughCopy(ReadsThroughCopy());
  }
  // Tables made from now on read through COPY (the default) or as plain selects.
  static bool& ReadsThroughCopy();
};
