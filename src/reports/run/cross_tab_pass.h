#pragma once
// Cross-tabs in a part's passes: binding the head and body columns, the declared cases, the
// placing of every record into its case (new automatic cases as head values appear), the
// case columns' captions, sums and visibility, and the empty cases that fill a grid.
#include <functional>

class TRF;
class TReportPart;
class TCol;
class THor;
class THors;

namespace orvReps_MAINPrepare {

// Head columns become hidden kind-2 columns, body columns the columns of case 0; unknown
// fields stop the build with the cross-tab errors.
void BindCrossColumns(TRF& rf);
// After the captions: declared cases are made, automatic cross-tabs wait for the data.
void CreateCrossCases(TRF& rf);
// The caption of a body column that no CAP or COLTITLE names: the case's head values.
QString CrossCaption(TRF& rf, const TCol& col);
// Runs fn while the cross-tab's head columns show the case's head values, as the texts
// written for the case (its captions, the unions over it) read them.
void WithCaseHeadValues(THors& h, const THor& c, const std::function<void()>& fn);
// Every cross-tab of the row's data source takes the record read into its case.
void PlaceCrossRecord(TRF& rf);
// A new row: no case holds a record of it yet.
void StartCrossRow(TReportPart& p);
void ResetCrossCounters(TReportPart& p);
// The cases that took records of the row are shown from now on.
void RegisterCaseCols(TReportPart& p);
void FillEmptyCases(TReportPart& p);
void RestoreCrossColsVisible(TReportPart& p);

}  // namespace orvReps_MAINPrepare
