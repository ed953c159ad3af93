#pragma once
// What the sub-keys of PACK, MARK, COLSPAN and ROWSPAN fill: the definition their key made
// last. PACK and ROWSPAN definitions wait here for the part's preparation; a new report starts
// without any.
#include "reports/model/joined_cells.h"
#include "reports/model/marks.h"
#include "reports/model/packed_fields.h"

#include <vector>

struct TRunKeyCursors {
  // PACK definitions of the report, and the definition (PACK or PACKVAR) that sub-keys fill.
  std::vector<TPackField> PackDefs;
  TPackField* CurPack = nullptr;
  // The mark, case and cell properties that MARK's sub-keys fill.
  TMark* CurMark = nullptr;
  TMarkCaseRec* CurCase = nullptr;
  TCellProp* CurCaseProp = nullptr;
  // ROWSPAN definitions waiting for the part's preparation, and the ROWSPAN and COLSPAN that
  // sub-keys fill.
  std::vector<TRowSpanDef> RowSpanDefs;
  TRowSpanDef* CurRowSpan = nullptr;
  TUnionCol* CurUnion = nullptr;

  void Clear() { *this = {}; }
};
