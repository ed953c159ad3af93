#pragma once
// Conditional marks in a run: the marks and cases bound to each column once the columns
// exist, the marks applied to every body row, and the level cases merged into group rows.
class TRF;
class TReportPart;

namespace orvReps_Marks {

void BindColumnMarks(TReportPart& p);
// Every body row, once its values are known: the columns' properties for the row and the
// row's action. A formula that fails raises its error.
void ApplyMarks(TRF& rf);
// The level cases bound to each column merged into its properties for a row of the area
// (a style area) and grouping level (-1 a body row).
void ApplyColMarksForArea(TRF& rf, int level, int area);

}  // namespace orvReps_Marks
