#pragma once
// Packed fields in a run: which columns pack, what each record adds to them, the cell texts
// of a row, and the packed variables kept per group by the preview for the heads written
// later.
#include <vector>

class TRF;
class TReportPart;
class TCol;
class THors;
class TDefs;
struct TPackField;
struct TPartPacks;

namespace orvReps_Packs {

// The newest PACK of defs whose field list names the column packs it.
void BindPackToCol(const std::vector<TPackField>& defs, TPartPacks& packs, TCol& col);
// Numeric body columns of the cross-tab's cases that no PACK names are summed per case.
void InitCrossColPacks(TPartPacks& packs, THors& h);
// Once the columns exist: every PACK item names a column, every PACKVAR finds its COL
// column and its CLEARBY level; raises the report error otherwise.
void PreparePacks(TRF& rf);
// A packed column starts its row with the pending record's value.
void RestartPack(TRF& rf, TCol& col);
// The record just read (from source readIndex) joins the row.
void PackRecord(TRF& rf, int readIndex);
void AveragePacks(TReportPart& p);
// End of a body row: the packed cell texts; in the preview the packed variables take the
// row's values too (not from an empty row).
void FlushRowPacks(TRF& rf, bool emptyRow);
// Preview, at the close of groups of the level: the variables that level and deeper ones
// clear are kept and emptied.
void SavePackVars(TRF& rf, int level);
// Output pass, at a break of the level: the variables take the values their new groups will
// close with.
void DropPackVars(int level, TPartPacks& packs, TDefs& defs);

}  // namespace orvReps_Packs
