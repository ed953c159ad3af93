// Cross-tabs in a part's passes: case columns bound and copied per case, records placed into
// their cases, captions from the cases' head values, and the cases a grid lacks.
#include "reports/run/cross_tab_pass.h"

#include "reports/lang/routines.h"
#include "reports/model/cross_tabs.h"
#include "reports/model/preview_saves.h"
#include "reports/output/format_strings.h"
#include "reports/output/formulas_colours_sheets.h"
#include "reports/run/run.h"
#include "reports/run/pack_pass.h"
#include "reports/run/read_pass.h"
#include "reports/run/keys.h"

#include <QtCore/QScopedValueRollback>

#include <climits>

namespace orvReps_MAINPrepare {

namespace {

// Splits a comma list, trims each item and drops the empty ones, so "a, ,b," gives the two items
// "a" and "b".
QStringList FieldItems(const QString& list) {
  QStringList items;
  orvReps_Lib::SplitList(items, list, QLatin1Char(','));
  for (QString& s : items) s = orvReps_Lib::Trimmed(s);
  items.removeAll(QString());
  return items;
}

bool HasRecord(const TReportPart& p, int index) {
  // An index outside the part's data sources counts as no record instead of reaching GetItem; a
  // source has a record only while it is active and not at Eof.
  const TRepsData* d = index >= 0 && index < p.Datas.Count() ? p.Datas.GetItem(index) : nullptr;
  return d && d->IsActive() && !d->Eof();
}

// The head, body and ORDERBY fields must be columns of the part; an ORDERBY field must also
// be a head field, and one beyond the deciding ones is read with every record.
void BindCross(TRF& rf, TReportPart& p, THors& h) {
  // Every head field is collected here, but only the first MainHeadCount of them decide the cases;
  // the rest are still hidden below.
  std::vector<TCol*> heads;
  for (const QString& name : FieldItems(h.HeadFieldsText)) {
    TCol* c = p.Cols.FindCol(name);
    if (!c) RaiseRepsError(rf, recNoFieldInHor, {name}, false);
    heads.push_back(c);
  }
  if (heads.empty()) RaiseRepsError(rf, recNoFieldsInHor, {h.HeadFieldsText}, false);
  std::vector<TCol*> bodies;
  for (const QString& name : FieldItems(h.BodyFieldsText)) {
    TCol* c = p.Cols.FindCol(name);
    if (!c) RaiseRepsError(rf, recNoFieldInHor, {name}, false);
    bodies.push_back(c);
  }
  // The deciding count is kept between 1 and the number of head fields: with three heads, 0
  // becomes 1 and 5 becomes 3.
  h.MainHeadCount = std::clamp(h.MainHeadCount, 1, static_cast<int>(heads.size()));
  h.MatchCount = h.MainHeadCount;
  h.HeadCols.assign(heads.begin(), heads.begin() + h.MainHeadCount);
  // The cross-tab follows the data source of its first head field; PlaceCrossRecord places records
  // only when that source is the one being read.
  h.DataIndex = heads.front()->DataIndex;
  h.OrderByIdx.clear();
  for (const QString& name : FieldItems(h.OrderByText)) {
    TCol* c = p.Cols.FindCol(name);
    if (!c) RaiseRepsError(rf, recNoFieldInHorOrderBy, {name}, false);
    if (std::find(heads.begin(), heads.end(), c) == heads.end())
      RaiseRepsError(rf, recBadFieldInHorOrderBy, {name}, false);
    // An ORDERBY head that is not a deciding one is appended to HeadCols, so HeadCols can outgrow
    // MatchCount. With heads A, B, C, one deciding head and ORDERBY C, HeadCols becomes [A, C] and
    // OrderByIdx [1]. A repeated ORDERBY name reuses the position it already has.
    auto at = std::find(h.HeadCols.begin(), h.HeadCols.end(), c);
    if (at == h.HeadCols.end()) at = h.HeadCols.insert(h.HeadCols.end(), c);
    h.OrderByIdx.push_back(static_cast<qint32>(at - h.HeadCols.begin()));
  }
  // One value slot for each HeadCols entry, indexed in the same order that ReadHeadValues fills.
  h.Values.assign(h.HeadCols.size(), Variant());
  // All head fields become kind 2, including those left out of HeadCols; ReadHeadValues refreshes
  // every kind-2 column before it runs FORMULA.
  for (TCol* c : heads) {
    c->Kind = 2;
    c->Visible = c->SavedVisible = false;
  }
  // The columns are made afresh by every preparation: so are the cases.
  h.Clear();
  h.Started = false;
  h.CurCase = nullptr;
  h.RowCases.clear();
  h.RecordCases.clear();
  h.BlockPlacement = h.ArrangeXYXY;
  // After Clear, the first case added holds the body columns themselves; every later case is made
  // by NewCase from a template case.
  THor& first = h.Add();
  for (TCol* c : bodies) {
    if (c->Hor) continue;  // named twice
    c->Kind = 3;
    c->Hor = &first;
    // CaseColIndex is the column's position within its case; it indexes both DefaultCaptions and a
    // CASE's caption list.
    c->CaseColIndex = static_cast<qint32>(first.Cols.size());
    // A body column with CalcKind 0 becomes 5, and TakeRecord writes the record's field value into
    // the target of every column of that kind.
    if (c->CalcKind == 0) c->CalcKind = 5;
    // A FOREACHREC column is computed for each record its case takes, not for every record.
    if (c->CalcKind == 4) {
      c->CalcKind = 7;
      p.CalcCols.Remove(c);
      first.CalcCols.push_back(c);
    }
    c->Visible = false;
    c->CaseFilled = false;
    first.Cols.push_back(c);
  }
  // The count of distinct body columns, because names given twice were skipped.
  h.BodyColCount = static_cast<qint32>(first.Cols.size());
}

std::unique_ptr<TFormatCommands> PlainFormat(TRepsOutput& out, const QString& text) {
  // The caller owns the compiled format; every option flag is passed as false.
  return std::unique_ptr<TFormatCommands>(
      orvReps_FormatString::CompileFormatString(text, out, false, false, false, false, false));
}

// The case's head values as its captions read them: the value of each deciding condition.
std::vector<Variant> CaseHeadValues(const THor& c) {
  // An equality condition yields its first listed value and any other condition yields Value1; for
  // example, "=1,2" yields 1.
  std::vector<Variant> values;
  for (const TCrossCaseCond& cond : c.Conds)
    values.push_back(cond.Sign == hsEqual && !cond.Values.empty() ? cond.Values.front()
                                                                   : cond.Value1);
  return values;
}

// Only a bracket or a backslash makes the expansion change a text.
bool Expands(const QString& text) {
  return text.contains(QLatin1Char('[')) || text.contains(QLatin1Char('\\'));
}

}  // namespace

void WithCaseHeadValues(THors& h, const THor& c, const std::function<void()>& fn) {
  // Each head column's ValueTarget is pointed at a slot in held, which is sized before any address
  // is taken so that the pointers stay valid. Heads beyond the case's conditions read Null.
  const std::vector<Variant> values = CaseHeadValues(c);
  std::vector<Variant> held(h.HeadCols.size());
  std::vector<Variant*> saved;
  for (size_t i = 0; i < h.HeadCols.size(); ++i) {
    saved.push_back(h.HeadCols[i]->ValueTarget);
    held[i] = i < values.size() ? values[i] : Variant::Null();
    h.HeadCols[i]->ValueTarget = &held[i];
  }
  struct TRestore {
    THors& H;
    std::vector<Variant*>& Saved;
    // The destructor puts the saved targets back even when fn throws, so the head columns never
    // keep pointing at the local slots.
    ~TRestore() {
      for (size_t i = 0; i < H.HeadCols.size(); ++i) H.HeadCols[i]->ValueTarget = Saved[i];
    }
  } restore{h, saved};
  fn();
}

namespace {

// Declared ahead of CaptionCase, which passes it to WithCaseHeadValues.
void CaptionColumns(TRF& rf, THors& h, THor& c, bool useDefault);

// Every column of the case gets its caption with the head columns showing the case's values.
void CaptionCase(TRF& rf, THors& h, THor& c, bool useDefault) {
  WithCaseHeadValues(h, c, [&] { CaptionColumns(rf, h, c, useDefault); });
}

void CaptionColumns(TRF& rf, THors& h, THor& c, bool useDefault) {
  for (TCol* col : c.Cols) {
    // A negative CaseColIndex is treated as 0.
    const size_t k = size_t(std::max(col->CaseColIndex, 0));
    // With useDefault set, the cross-tab's shared caption for this column position is used;
    // otherwise the column's own HeadFormat is used.
    TFormatCommands* format = useDefault && k < h.DefaultCaptions.size()
                                  ? h.DefaultCaptions[k].get()
                                  : col->HeadFormat.get();
    // The caption as written, expanded with this case's head values.
    std::unique_ptr<TFormatCommands> own;
    // A column also counts as default when its HeadFormat is the shared pointer itself, as
    // CreateCases assigns when a CASE gives no caption. Such text containing a bracket or
    // backslash is compiled again for this case from CaptionSource through FormatArg, and own
    // frees that format at the end of the iteration.
    const bool isDefault = k < h.DefaultCaptions.size() && format == h.DefaultCaptions[k].get();
    if (isDefault && Expands(col->CaptionSource)) {
      own = PlainFormat(rf.Out(), rf.FormatArg(col->CaptionSource));
      format = own.get();
    }
    QString text;
    if (format) {
      // CaseCaptions is true only while the format runs; the rollback restores it even if Execute
      // throws.
      const QScopedValueRollback<bool> fromColumns(rf.Row.CaseCaptions, true);
      format->Execute(text, INT_MAX, INT_MAX, INT_MAX, true, col, -1);
    }
    col->DisplayName = text;
    col->HeadText = text;
    // Only HeadText is escaped for output; DisplayName keeps the unescaped caption.
    rf.EscapeOutText(col->HeadText);
  }
}


// The case's columns are printed from now on.
void ShowCase(TReportPart& p, THor& c) {
  // Without a current save head, only the flags change; only columns whose saved visibility is on
  // are added to the head's list.
  TSaveHead* head = CurrentSaveHead(p);
  for (TCol* col : c.Cols) {
    col->CaseFilled = true;
    col->Visible = col->SavedVisible;
    if (head && col->Visible) head->Cols.Add(col);
  }
}

void ConvertCondition(TCrossCaseCond& cond, const TCrossCaseStringCond& text, const TCol* head) {
  // Values are parsed with the head column's data type, and as strings when there is no head
  // column or no data field.
  const int type = head && head->DataField ? head->DataField->DataType : ftString;
  const auto value = [&](const QString& t) {
    Variant v;
    orvReps_Lib::PrefixedTextToVariant(v, t.trimmed(), type, true);
    return v;
  };
  cond.Sign = text.Sign;
  if (text.Sign == hsEqual || text.Sign == hsNoEqual) {
    QStringList items;
    orvReps_Lib::SplitList(items, text.Text1, QLatin1Char(','));
    for (const QString& item : items) cond.Values.push_back(value(item));
    // A single "=" value becomes hsAutoEqual with Value1 set: "=5" gives AutoEqual 5, while "=5,6"
    // stays hsEqual with Values [5, 6].
    if (text.Sign == hsEqual && cond.Values.size() == 1) {
      cond.Sign = hsAutoEqual;
      cond.Value1 = cond.Values.front();
    }
  } else if (text.Sign != hsElse && text.Sign != hsElseAuto) {
    cond.Value1 = value(text.Text1);
    if (text.Sign >= hsInt11) cond.Value2 = value(text.Text2);
  }
}

// Disjoint cases let the search stop at the first match: every case tests equality only and
// none repeats a value of an earlier one.
bool CasesDisjoint(THors& h) {
  for (int i = 0; i < h.Count(); ++i) {
    const THor& c = h.GetItem(i);
    for (const TCrossCaseCond& cond : c.Conds)
      if (cond.Sign != hsAutoEqual && cond.Sign != hsEqual) return false;
    // Each value of case i is tried against every earlier case. A hit means that one record could
    // fall into two cases, so the search must not stop at the first match.
    for (int k = 0; k < i; ++k) {
      const THor& earlier = h.GetItem(k);
      for (const TCrossCaseCond& cond : c.Conds) {
        const std::vector<Variant> own =
            cond.Sign == hsAutoEqual ? std::vector<Variant>{cond.Value1} : cond.Values;
        for (const Variant& v : own)
          if (h.Matches(earlier, {v})) return false;
      }
    }
  }
  return true;
}

// Declared cases in their order: the first fills case 0, each further one follows the last.
void CreateCases(TRF& rf, TReportPart& p, THors& h) {
  h.HasElseWithCases = false;
  h.ElsePos = -1;
  bool firstUsed = false;
  int made = 0;
  for (const TSaveDetermineCrossCase& def : h.CaseDefs) {
    // An ELSE AutoCross definition makes no case of its own. ElsePos records how many cases came
    // before it: CASE a, ELSE, CASE b gives ElsePos 1.
    if (!def.Conds.empty() && def.Conds.front().Sign == hsElseAuto) {
      h.ElsePos = made;
      h.AutoCross = true;
      h.HasElseWithCases = h.CaseDefs.size() > 1;
      continue;
    }
    // The first declared case reuses case 0 from BindCross; each later one is a new case placed
    // after the current last case, which serves as its template.
    THor& c = firstUsed ? h.NewCase(p.Cols, p.CalcCols, h.GetItem(h.Count() - 1), true, {},
                                    false, true)
                        : h.GetItem(0);
    firstUsed = true;
    ++made;
    c.Declared = true;
    c.Conds.clear();
    for (size_t j = 0; j < def.Conds.size(); ++j) {
      TCrossCaseCond cond;
      // Condition j is parsed with head column j's type; conditions beyond HeadCols are parsed as
      // strings.
      ConvertCondition(cond, def.Conds[j], j < h.HeadCols.size() ? h.HeadCols[j] : nullptr);
      c.Conds.push_back(std::move(cond));
    }
    QStringList captions;
    orvReps_Lib::SplitList(captions, def.Captions, QLatin1Char(','));
    for (TCol* col : c.Cols) {
      const int k = col->CaseColIndex;
      // Column k takes the k-th comma-separated caption of its CASE and otherwise the shared
      // default caption.
      col->HeadFormat = k < captions.size()
                            ? std::shared_ptr<TFormatCommands>(PlainFormat(rf.Out(), captions[k]))
                            : h.DefaultCaptions[size_t(k)];
    }
    CaptionCase(rf, h, c, false);
    // Declared cases are visible from the start, unlike automatic ones, which wait for
    // RegisterCaseCols; no save head receives them here.
    for (TCol* col : c.Cols) {
      col->CaseFilled = true;
      col->Visible = col->SavedVisible;
    }
  }
  // Only ELSE AutoCross before any CASE: the first record's values make case 0.
  h.FirstCaseBlank = !firstUsed;
  h.FirstMatchOnly = CasesDisjoint(h);
}

void TakeRecord(TRF& rf, THors& h, THor& c) {
  TReportPart& p = *rf.CurPart;
  // RecCount counts this row's records in the case, so the case enters RowCases once, on its first
  // record. RecordCases lists every case that the current record reaches.
  if (c.RecCount++ == 0) h.RowCases.push_back(&c);
  h.CurCase = &c;
  h.RecordCases.push_back(&c);
  const bool record = HasRecord(p, h.DataIndex);
  for (TCol* col : c.Cols) {
    // A column reads a value only when its data source has a current record and the column has a
    // field; otherwise its value is Null.
    col->CaseRead = record && col->DataField;
    col->CaseValue = col->CaseRead ? col->DataField->GetValue() : Variant::Null();
    // Only CalcKind 5 columns write to their target here; other body columns keep the value in
    // CaseValue only.
    if (col->CalcKind != 5) continue;
    *col->ValueTarget = col->CaseValue;
    col->HasValue = col->CaseRead;
  }
  // Each FOREACHREC formula runs with its own column as CurCol, and the previous CurCol is put
  // back after the loop.
  TCol* const savedCol = rf.Row.CurCol;
  for (TCol* col : c.CalcCols) {
    if (col->CalcKind != 7 || !col->Formula) continue;
    rf.Row.CurCol = col;
    col->CaseValue = Variant::Null();
    col->Formula->Execute(col->CaseValue);
    col->CaseRead = col->HasValue = true;
    *col->ValueTarget = col->CaseValue;
  }
  rf.Row.CurCol = savedCol;
}

// The head values of the record; FORMULA computes the first one from the fresh values.
void ReadHeadValues(TRF& rf, THors& h) {
  TReportPart& p = *rf.CurPart;
  for (size_t i = 0; i < h.HeadCols.size(); ++i) {
    const TCol* c = h.HeadCols[i];
    // A head whose source has no current record reads Null.
    h.Values[i] = c->DataField && HasRecord(p, c->DataIndex) ? c->DataField->GetValue()
                                                            : Variant::Null();
  }
  if (!h.Formula || h.HeadCols.empty()) return;
  // For FORMULA, every kind-2 column of the part briefly holds the current record's value.
  // TRestore puts back the old values and CurCol even if the formula throws. Only Values[0] is
  // replaced.
  std::vector<std::pair<TCol*, Variant>> kept;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    if (c.Kind != 2) continue;
    kept.emplace_back(&c, c.Value);
    if (c.DataField && HasRecord(p, c.DataIndex)) c.Value = c.DataField->GetValue();
  }
  TCol* const savedCol = rf.Row.CurCol;
  rf.Row.CurCol = h.HeadCols.front();
  Variant v;
  struct TRestore {
    TRF& Rf;
    TCol* Col;
    std::vector<std::pair<TCol*, Variant>>& Kept;
    ~TRestore() {
      Rf.Row.CurCol = Col;
      for (auto& [c, value] : Kept) c->Value = value;
    }
  } restore{rf, savedCol, kept};
  h.Formula->Execute(v);
  h.Values[0] = v;
}

THor& NewAutomaticCase(TRF& rf, THors& h, int at) {
  if (h.Count() >= THors::kMaxCases)
    RaiseRepsError(rf, recGeneralError,
                   {QStringLiteral("Ошибка -Cross: число случаев превысило %1 (поля %2)")
                        .arg(THors::kMaxCases)
                        .arg(h.HeadFieldsText)},
                   false);
  TReportPart& p = *rf.CurPart;
  // At or past the end, the new case is appended with the last case as its template; otherwise the
  // case at that position is the template. Its conditions come from the record's head values in
  // h.Values.
  const bool after = at >= h.Count();
  THor& tmpl = h.GetItem(after ? h.Count() - 1 : at);
  THor& c = h.NewCase(p.Cols, p.CalcCols, tmpl, after, h.Values, false, false);
  CaptionCase(rf, h, c, true);
  return c;
}

void PlaceIntoCases(TRF& rf, THors& h) {
  // Cleared first so that RecordCases lists only the cases of this record.
  h.RecordCases.clear();
  if (!h.Started) {
    h.Started = true;
    // The first record of a cross-tab whose first case is blank fills case 0 with one AutoEqual
    // condition per head value; for example, head values ("A", 3) give the conditions =A and =3.
    // The record is taken before the captions are made.
    if (h.FirstCaseBlank) {
      THor& first = h.GetItem(0);
      first.Conds.clear();
      for (const Variant& v : h.Values) first.Conds.push_back({hsAutoEqual, v, {}, {}});
      h.FirstCaseBlank = false;
      TakeRecord(rf, h, first);
      CaptionCase(rf, h, first, true);
      return;
    }
  }
  THors::TSearch found = h.Search(h.Values);
  for (THor* c : found.Taken) TakeRecord(rf, h, *c);
  // A record that matched no case and whose search gives no position (NewAt below 0) makes no new
  // case.
  if (found.Found || found.NewAt < 0) return;
  TakeRecord(rf, h, NewAutomaticCase(rf, h, found.NewAt));
}

}  // namespace

void BindCrossColumns(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  if (!p.Cross.HasCross) return;
  for (const auto& h : p.Cross.Hors) {
    // HORIZONTAL has no step after its sub-keys: what it would derive is derived here.
    orvReps_KeyProcs::FinishCross(p, *h);
    BindCross(rf, p, *h);
  }
}

QString CrossCaption(TRF&, const TCol& col) {
  // Produces one "[*alias.field]" item per head column, joined by spaces; heads T.A and T.B give
  // "[*T.A] [*T.B]".
  QString text;
  for (const TCol* head : col.Hor->Owner->HeadCols) {
    if (!text.isEmpty()) text += QLatin1Char(' ');
    text += QStringLiteral("[*%1.%2]").arg(head->Alias, head->FieldName);
  }
  return text;
}

void CreateCrossCases(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  if (!p.Cross.HasCross) return;
  for (const auto& hp : p.Cross.Hors) {
    THors& h = *hp;
    THor& first = h.GetItem(0);
    h.DefaultCaptions.clear();
    // Each default caption is compiled once from case 0's column name and shared, through
    // shared_ptr, with case 0's HeadFormat; later cases compare against these pointers.
    for (TCol* col : first.Cols) {
      col->HeadFormat = PlainFormat(rf.Out(), col->DisplayName);
      h.DefaultCaptions.push_back(col->HeadFormat);
    }
    h.FirstMatchOnly = h.FirstCaseBlank = false;
    // An automatic cross-tab without CASE definitions has its first record make case 0, and its
    // cases are taken as disjoint.
    if (h.AutoCross && h.CaseDefs.empty()) {
      h.FirstMatchOnly = h.FirstCaseBlank = true;
    } else {
      CreateCases(rf, p, h);
    }
    // Cases count as ordered only when automatic, disjoint, without grid filling and without an
    // ELSE beside declared cases.
    h.Ordered = h.AutoCross && h.FirstMatchOnly && !h.FillEmpty && !h.HasElseWithCases;
    orvReps_Packs::InitCrossColPacks(p.Packs, h);
  }
}

void StartCrossRow(TReportPart& p) {
  if (!p.Cross.HasCross) return;
  for (const auto& hp : p.Cross.Hors) {
    THors& h = *hp;
    // The counts of the previous row's cases are cleared so that the next row counts from zero.
    for (THor* c : h.RowCases) c->RecCount = 0;
    h.RowCases.clear();
    // The record that ended the previous row begins this one in its cases.
    if (!p.Pass.PendingRecord) continue;
    for (THor* c : h.RecordCases)
      if (c->RecCount++ == 0) h.RowCases.push_back(c);
  }
}

void PlaceCrossRecord(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  if (!p.Cross.HasCross) return;
  for (const auto& hp : p.Cross.Hors) {
    THors& h = *hp;
    // Only the cross-tabs over the source that has just read a record, and only those with at
    // least one case.
    if (h.DataIndex != p.Pass.CurDataIndex || h.Count() == 0) continue;
    ReadHeadValues(rf, h);
    PlaceIntoCases(rf, h);
  }
}

void ResetCrossCounters(TReportPart& p) {
  if (!p.Cross.HasCross) return;
  for (const auto& hp : p.Cross.Hors) {
    THors& h = *hp;
    // Unlike StartCrossRow, this also forgets RecordCases and CurCase, so no pending record
    // carries over into the next row.
    h.CurCase = nullptr;
    for (THor* c : h.RowCases) c->RecCount = 0;
    h.RowCases.clear();
    h.RecordCases.clear();
  }
}

void RegisterCaseCols(TReportPart& p) {
  // Nothing is registered on the output pass, and a case already shown is skipped.
  if (!p.Cross.HasCross || p.Pass.OutputPass) return;
  for (const auto& hp : p.Cross.Hors)
    for (THor* c : hp->RowCases)
      if (!c->Shown()) ShowCase(p, *c);
}

void FillEmptyCases(TReportPart& p) {
  if (!p.Cross.HasFillEmptyCross) return;
  for (const auto& hp : p.Cross.Hors) {
    THors& h = *hp;
    if (h.SingleRow || !h.FillEmpty || h.Count() == 0) continue;
    // Shown active cases set the grid size; shown inactive ones are earlier fillers. With 5 shown
    // cases in a 3 by 2 grid, one filler is added, and a second call adds none because that filler
    // is then counted.
    int shown = 0, fillers = 0;
    for (int i = 0; i < h.Count(); ++i) {
      const THor& c = h.GetItem(i);
      if (!c.Shown()) continue;
      (c.Active ? shown : fillers) += 1;
    }
    int cols = 1, rows = 1;
    h.GetGridSize(shown, cols, rows);
    for (int k = shown + fillers; k < cols * rows; ++k) {
      THor& c = h.NewCase(p.Cols, p.CalcCols, h.GetItem(h.Count() - 1), true, {}, true, false);
      // Filler cases get empty captions.
      for (TCol* col : c.Cols) col->HeadText = col->DisplayName = QString();
      ShowCase(p, c);
    }
  }
}

void RestoreCrossColsVisible(TReportPart& p) {
  if (!p.Cross.HasCross) return;
  for (const auto& hp : p.Cross.Hors)
    for (int i = 0; i < hp->Count(); ++i) {
      THor& c = hp->GetItem(i);
      // Each case's columns are made visible or hidden according to whether the case is shown.
      c.RestoreColsVisible(c.Shown());
    }
}

}  // namespace orvReps_MAINPrepare
