#pragma once
// Column unions and row spans in a run: the union's columns and cell found for the part's
// columns, and each spanning column's spans recorded by the preview and replayed while the
// body rows are written.
class TRF;
class TCol;
class TReportPart;

namespace orvReps_Span {

// Preparation: every union's columns; a union past the last column or ending before it
// starts stops the run (recBadColSpan).
void ResolveUnionCols(TRF& rf);
// Before the columns are laid out for a pass: the unions found again among the columns now
// printed (cross-tab cases exist after the preview), their texts and cell properties.
void RefreshUnions(TRF& rf);
// Preparation: the ROWSPAN definitions given to the columns, newest first.
void DistributeRowSpans(TRF& rf);
// Preview, every row: which columns start a span.
void EvalRowSpanConds(TReportPart& p);
// Preview, every visible row: the row joins its column's span or starts one.
void UpdateRowSpanTexts(TRF& rf);
// End of the preview: each column stands at its first span.
void StartRowSpans(TReportPart& p);
// Output, before a body row is written: the cells of a new span cover its rows; repeated
// texts give way to the hidden text, inner borders go.
void PrepareRowSpanCells(TRF& rf);
// Output, after a body row is written.
void AdvanceRowSpans(TReportPart& p);
// The text a body cell shows: its own, or the span's in its place.
bool SpanTextReplaces(const TCol& col);

}  // namespace orvReps_Span
