#include "reports/run/span_pass.h"

#include "reports/lang/routines.h"
#include "reports/lang/run_interface.h"
#include "reports/lang/argument_words.h"
#include "reports/model/cross_tabs.h"
#include "reports/output/format_strings.h"
#include "reports/output/horizontal_pages.h"
#include "reports/output/styles.h"
#include "reports/output/virtual_rows.h"
#include "reports/run/run.h"
#include "reports/run/case_selectors.h"
#include "reports/run/cross_tab_pass.h"

#include <climits>

namespace orvReps_Span {

namespace {

bool Missing(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

bool Listed(const TCol& c, const QString& list) {
  bool include = false;
  return orvReps_Values::MatchInList(0, 0, c.Alias, c.FieldName, list, include) >= 0 && include;
}

// A reference by name, alias and field upper-cased.
struct TNameRef {
  QString Alias, Name;
  explicit TNameRef(const QString& ref) {
    orvReps_Values::SplitAliasName(ref, Alias, Name);
    Alias = orvReps_Lib::UpperCase(Alias);
    Name = orvReps_Lib::UpperCase(Name);
  }
  bool Names(const TCol& c) const {
    return orvReps_Lib::UpperCase(c.Alias) == Alias && orvReps_Lib::UpperCase(c.FieldName) == Name;
  }
};

// The cross-tab whose body fields the reference names (its index among the part's), -1 none.
int CrossOfRef(const TReportPart& p, const QString& ref) {
  const TNameRef r(ref);
  for (int i = 0; i < p.Cols.Count(); ++i) {
    const TCol& c = p.Cols.GetItem(i);
    if (!c.Hor || !r.Names(c)) continue;
    for (size_t k = 0; k < p.Cross.Hors.size(); ++k)
      if (p.Cross.Hors[k].get() == c.Hor->Owner) return int(k);
  }
  return -1;
}

// A reference by name: a case column of a cross-tab (the first of that field for the start
// of the range, the last for its end), else the part's column.
TCol* ByName(const TCols& cols, const QString& ref, bool first) {
  const TNameRef r(ref);
  const auto same = [&r](const TCol& c) { return r.Names(c); };
  TCol* found = nullptr;
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    if (!c.Hor || !same(c)) continue;
    if (!found || !first) found = &c;
    if (first) break;
  }
  if (found) return found;
  for (int i = 0; i < cols.Count(); ++i)
    if (same(cols.GetItem(i))) return &cols.GetItem(i);
  return nullptr;
}

TCol* BySpecial(TRF& rf, const QString& ref, bool first) {
  orvReps_Hot::TSpecSelector sel;
  orvReps_Hot::ParseSpec(rf.Out(), ref, sel);
  const std::vector<TCol*> cols = orvReps_Hot::SelectSpec(rf, sel);
  if (cols.empty()) return nullptr;
  return first ? cols.front() : cols.back();
}

int VisibleCount(const TCols& cols) {
  int n = 0;
  for (int i = 0; i < cols.Count(); ++i)
    if (cols.GetItem(i).Visible) ++n;
  return n;
}

TCol* NthVisible(const TCols& cols, int n) {
  for (int i = 0; i < cols.Count(); ++i)
    if (cols.GetItem(i).Visible && --n == 0) return &cols.GetItem(i);
  return nullptr;
}

[[noreturn]] void BadUnion(TRF& rf, const TUnionCol& u) {
  // The error names the key's line: the build runs long after the key.
  const qint32 pc = rf.Pars ? rf.Pars->PC : 0;
  if (rf.Pars && u.ItemIndex >= 0) rf.Pars->PC = u.ItemIndex;
  const QString line =
      rf.Pars ? QStringLiteral(" (строка %1)").arg(rf.Pars->GetItemLine(u.ItemIndex)) : QString();
  struct TBack {
    TRF& Rf;
    qint32 Pc;
    ~TBack() {
      if (Rf.Pars) Rf.Pars->PC = Pc;
    }
  } back{rf, pc};
  RaiseRepsError(rf, recBadColSpan, {u.FromRef, u.ToRef + line}, false);
  throw;  // not reached
}

void Resolve(TRF& rf, TUnionCol& u, bool check) {
  TReportPart& p = *rf.CurPart;
  u.FirstCol = u.LastCol = nullptr;
  u.Valid = false;
  u.EffPropsRef = &u.EffProps;
  if (u.FromNum >= 0 || u.ToNum >= 0) {
    // Numbers count the columns printed on each page: the row builder finds them.
    const int n = VisibleCount(p.Cols);
    const auto bad = [n](qint32 k) { return k < 1 || k > n; };
    if (check && (bad(u.FromNum) || bad(u.ToNum) || u.ToNum < u.FromNum)) BadUnion(rf, u);
    // The whole table's columns by number give the union its look.
    u.FirstCol = NthVisible(p.Cols, u.FromNum);
    u.LastCol = NthVisible(p.Cols, u.ToNum);
    u.Valid = true;
    return;
  }
  // Repeated over the cross-tab's cases once they exist.
  if (u.CaseLevel >= 0) return;
  if (u.IsSpecial()) {
    TCol* const saved = rf.Row.CurCol;
    u.FirstCol = u.FromRef.contains(QLatin1Char('~')) ? BySpecial(rf, u.FromRef, true)
                                                      : ByName(p.Cols, u.FromRef, true);
    u.LastCol = u.ToRef.contains(QLatin1Char('~')) ? BySpecial(rf, u.ToRef, false)
                                                   : ByName(p.Cols, u.ToRef, false);
    rf.Row.CurCol = saved;
    // Case columns come with the data: before the preview a union of them waits.
    u.Valid = u.FirstCol && u.LastCol;
  } else {
    u.FirstCol = ByName(p.Cols, u.FromRef, true);
    u.LastCol = ByName(p.Cols, u.ToRef, false);
    if (!u.FirstCol || !u.LastCol) {
      // Names that match no column head the part's first column.
      TCol* first = p.Cols.Count() > 0 ? &p.Cols.GetItem(0) : nullptr;
      if (!u.FirstCol) u.FirstCol = first;
      if (!u.LastCol) u.LastCol = first;
    }
    u.Valid = u.FirstCol && u.LastCol;
  }
  if (u.Valid && p.Cols.IndexOf(u.LastCol) < p.Cols.IndexOf(u.FirstCol)) {
    if (check) BadUnion(rf, u);
    u.Valid = false;
  }
}

// The union's own properties over its first visible column's head, its right side from its
// last visible column where it gives none.
void PrepareUnionCellProps(TRF& rf, TUnionCol& u) {
  TReportPart& p = *rf.CurPart;
  const TCol* first = nullptr;
  const TCol* last = nullptr;
  bool before = false;
  if (u.FirstCol && u.LastCol) {
    const int from = p.Cols.IndexOf(u.FirstCol), to = p.Cols.IndexOf(u.LastCol);
    for (int i = 0; i < p.Cols.Count(); ++i) {
      const TCol& c = p.Cols.GetItem(i);
      if (!c.Visible) continue;
      if (i < from) before = true;
      if (i >= from && i <= to) {
        if (!first) first = &c;
        last = &c;
      }
    }
  }
  const TCellProp& base = first ? first->HeadProps : p.DefaultProps;
  TCellProp right = last ? last->HeadProps : base;
  TCellProp& e = u.EffProps;
  orvReps_Styles::MergeCellProp(rf.Out(), rf.Out().Canvas.get(), e, base, u.Props);
  if (u.Props.BorderWidths[2] < 0) e.BorderWidths[2] = right.BorderWidths[2];
  if (u.Props.BorderColors[2] == clNoColor) e.BorderColors[2] = right.BorderColors[2];
  if (u.Props.BorderStyles[2] == 0) e.BorderStyles[2] = right.BorderStyles[2];
  if (u.Props.Margins[2] < 0) e.Margins[2] = right.Margins[2];
  e.Wrap = u.Props.Wrap;
  if (rf.Out().Document().CollapsesBorders()) {
    // Collapsed borders: the cell to the left and the heads below draw the shared lines.
    if (before) e.BorderWidths[0] = 0;
  }
}

// HTML collapses borders: a union's bottom line is drawn as the top line of what lies below
// it over each of its columns, the next union placed there or else the column's own head.
void MoveBottomDown(TReportPart& p, const std::vector<TUnionCol*>& placed, size_t i) {
  TUnionCol& u = *placed[i];
  const auto width = u.EffProps.BorderWidths[3];
  u.EffProps.BorderWidths[3] = 0;
  const auto raise = [width](TCellProp& props) {
    props.BorderWidths[1] = qMax(props.BorderWidths[1], width);
  };
  const auto raiseHead = [&p, width](TCellProp& props) {
    if (props.BorderWidths[1] >= width) return;
    p.Unions.UnionRaisedTops.emplace_back(&props, props.BorderWidths[1]);
    props.BorderWidths[1] = width;
  };
  const int from = p.Cols.IndexOf(u.FirstCol), to = p.Cols.IndexOf(u.LastCol);
  for (int k = qMax(from, 0); k <= to; ++k) {
    TUnionCol* below = nullptr;
    for (size_t j = i + 1; j < placed.size() && !below; ++j) {
      const TUnionCol& b = *placed[j];
      if (b.Valid && p.Cols.IndexOf(b.FirstCol) <= k && k <= p.Cols.IndexOf(b.LastCol))
        below = placed[j];
    }
    if (below) {
      raise(below->EffProps);
      continue;
    }
    TCol& c = p.Cols.GetItem(k);
    raiseHead(c.HeadProps);
    for (TCellProp& level : c.LevelHeadProps) raiseHead(level);
  }
}

// Over a cross-tab case the text reads the case's head values from their columns.
QString UnionText(TRepsOutput& out, const TUnionCol& u, bool caseValues = false) {
  QString text;
  if (u.Text) u.Text->Execute(text, out.PageWidth, INT_MAX, INT_MAX, caseValues, nullptr, -1);
  out.EscapeOutText(text);
  return text;
}

// One copy of the union per case of its cross-tab, over that case's columns (swapped when
// the first comes after the last), its text read with the case's head values; a case that
// only fills the grid gets no text, as its captions get none.
void ResolveCaseUnions(TRF& rf, TUnionCol& u) {
  TReportPart& p = *rf.CurPart;
  THors& h = *p.Cross.Hors[size_t(u.CaseLevel)];
  const TNameRef from(u.FromRef), to(u.ToRef);
  u.CaseCount = 0;
  auto it = u.CaseCopies.begin();
  for (int k = 0; k < h.Count(); ++k) {
    const THor& c = h.GetItem(k);
    if (it == u.CaseCopies.end()) it = u.CaseCopies.emplace(it);
    TUnionCol& copy = *it++;
    ++u.CaseCount;
    copy.FromRef = u.FromRef;
    copy.ToRef = u.ToRef;
    copy.Text = u.Text;
    copy.Sep = u.Sep;
    copy.SubRows = u.SubRows;
    copy.Props = u.Props;
    copy.ItemIndex = u.ItemIndex;
    copy.EffPropsRef = &copy.EffProps;
    copy.FirstCol = copy.LastCol = nullptr;
    for (TCol* col : c.Cols) {
      if (!copy.FirstCol && from.Names(*col)) copy.FirstCol = col;
      if (!copy.LastCol && to.Names(*col)) copy.LastCol = col;
    }
    copy.Valid = copy.FirstCol && copy.LastCol;
    if (copy.Valid && p.Cols.IndexOf(copy.LastCol) < p.Cols.IndexOf(copy.FirstCol))
      std::swap(copy.FirstCol, copy.LastCol);
    copy.CellText.clear();
    if (c.Active)
      orvReps_MAINPrepare::WithCaseHeadValues(
          h, c, [&] { copy.CellText = UnionText(rf.Out(), copy, true); });
  }
}

bool ValueChanged(const TCol& c, const TColRowSpan& s) {
  if (s.IncludeNull && c.Value.IsNull()) return false;
  if (Missing(c.PrevValue)) return true;
  return !orvReps_Packs::SameValue(c.Value, c.PrevValue);
}

QString RunHidden(TRF& rf, TCol& c) {
  QString s;
  if (!c.RowSpan.HiddenText) return s;
  TCol* const saved = rf.Row.CurCol;
  rf.Row.CurCol = &c;
  c.RowSpan.HiddenText->Execute(s, INT_MAX, INT_MAX, c.Width, true, &c, -1);
  rf.Row.CurCol = saved;
  rf.EscapeOutText(s);
  return s;
}

// The sheet lines a body row takes: a spreadsheet cell split at its line breaks (CELLSPLIT)
// pushes the row down by its pieces; a span cell is never split.
qint32 MaxSheetLines(TRF& rf) {
  if (!rf.Out().Document().HasSheets()) return 1;
  TReportPart& p = *rf.CurPart;
  int lines = 1;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    // A repeated value in a hidden span shows no text of its own.
    if (!c.Visible || c.RowSpan.Mode == 1 || (c.RowSpan.Mode == 2 && !c.RowSpan.NewSpan))
      continue;
    const TCellProp& props = c.CurProps ? *c.CurProps : c.BodyProps;
    if (props.SplitMode < 2) continue;
    const QString text = rf.ColValueToText(c, i, *c.ValueTarget, -1);
    lines = qMax(lines, orvReps_Values::SplitToStrings(
                            nullptr, text, QStringLiteral("<BR>"), rf.Out().RepType,
                            props.SplitLimit == INT_MAX ? 0 : props.SplitLimit));
  }
  return lines;
}

}  // namespace

void ResolveUnionCols(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  p.Unions.UnionRaisedTops.clear();  // the columns are new
  for (TUnionCol& u : p.Unions.UnionCols) {
    u.CaseLevel = -1;
    u.CaseCount = 0;
    if (p.Cross.HasCross && u.FromNum < 0 && u.ToNum < 0 && !u.IsSpecial()) {
      const int from = CrossOfRef(p, u.FromRef);
      if (from >= 0 && CrossOfRef(p, u.ToRef) == from) u.CaseLevel = from;
    }
    Resolve(rf, u, true);
  }
}

void RefreshUnions(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  for (auto it = p.Unions.UnionRaisedTops.rbegin(); it != p.Unions.UnionRaisedTops.rend(); ++it)
    it->first->BorderWidths[1] = it->second;
  p.Unions.UnionRaisedTops.clear();
  for (TUnionCol& u : p.Unions.UnionCols) {
    Resolve(rf, u, false);
    if (u.CaseLevel >= 0)
      ResolveCaseUnions(rf, u);
    else
      u.CellText = UnionText(rf.Out(), u);
  }
  // The unions as the heads place them, prepared from the last to the first.
  std::vector<TUnionCol*> placed;
  orvReps_Span::ForEachPlacedUnion(p.Unions.UnionCols,
                                   [&placed](TUnionCol& u) { placed.push_back(&u); });
  for (size_t i = placed.size(); i-- > 0;)
    if (placed[i]->Valid) PrepareUnionCellProps(rf, *placed[i]);
  // Once every union stands on the heads' own lines.
  if (rf.Out().Document().CollapsesBorders())
    for (size_t i = placed.size(); i-- > 0;)
      if (placed[i]->Valid) MoveBottomDown(p, placed, i);
}

void DistributeRowSpans(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  for (auto d = rf.Cursors.RowSpanDefs.rbegin(); d != rf.Cursors.RowSpanDefs.rend(); ++d) {
    if (d->Mode == 0) continue;
    p.RowSpansUsed = true;
    for (int i = 0; i < p.Cols.Count(); ++i) {
      TCol& c = p.Cols.GetItem(i);
      TColRowSpan& s = c.RowSpan;
      if (s.Mode != 3 || !Listed(c, d->Fields)) continue;
      s.Mode = d->Mode;
      s.HideBorders = d->HideBorders;
      s.ChangeText = d->ChangeText;
      s.HiddenText.reset();
      if (d->ChangeText && !d->HiddenText.isEmpty())
        s.HiddenText = std::shared_ptr<TFormatCommands>(orvReps_FormatString::CompileFormatString(
            d->HiddenText, rf.Out(), false, false, false, false, rf.Out().Document().WritesUtf8()));
      s.HiddenStyleGiven = d->HiddenStyleGiven;
      s.HiddenProps = d->HiddenProps;
      s.TerminateLevel = d->TerminateLevel;
      s.EqualLevel = d->EqualLevel;
      s.IncludeNull = d->IncludeNull;
    }
  }
  rf.Cursors.RowSpanDefs.clear();
  rf.Cursors.CurRowSpan = nullptr;
  const int levels = p.GroupBys.Count();
  const int deepest = levels - 1;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TColRowSpan& s = p.Cols.GetItem(i).RowSpan;
    if (s.Mode == 3) s.Mode = 0;
  }
  if (!p.RowSpansUsed) return;
  // Within a group its own columns repeat their value.
  for (int l = 1; l < levels; ++l)
    for (TCol* c : p.GroupBys.GetItem(l).GroupCols)
      if (c && c->RowSpan.Spans() && (c->RowSpan.EqualLevel < 0 || c->RowSpan.EqualLevel > l))
        c->RowSpan.EqualLevel = l;
  // A new table (NEWHEADBY) always ends the spans, and so does a new sheet or file: a span
  // cannot reach into another table.
  int newTable = p.GroupBys.NewHeadLevel > 0 ? p.GroupBys.NewHeadLevel : 0;
  const bool sheets = rf.Out().Document().HasSheets();
  for (int l = 1; l < levels; ++l) {
    const qint32 kind = p.GroupBys.GetItem(l).BreakKind;
    if (kind == 3 || (sheets && kind == 2)) newTable = qMax(newTable, l);
  }
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TColRowSpan& s = p.Cols.GetItem(i).RowSpan;
    if (!s.Spans()) continue;
    s.BreakLevel = -1;
    if (s.TerminateLevel < 0 && s.TerminateLevel != INT_MIN)
      s.TerminateLevel = s.EqualLevel >= 0 ? s.EqualLevel : deepest;
    s.TerminateLevel = qMax(qMin(s.TerminateLevel, deepest), newTable);
    if (s.EqualLevel > deepest) s.EqualLevel = deepest;
  }
  // A level that writes a row of its own between body rows ends the spans below it.
  for (int l = 1; l < levels; ++l) {
    const TGroupBy& g = p.GroupBys.GetItem(l);
    const bool shows = g.HeadShowing || g.TailShowing || g.HeadShowTotal || g.TailShowHead ||
                       g.NumCols || g.IsNewHeadLevel || g.HasTexts;
    if (!shows) continue;
    for (int i = 0; i < p.Cols.Count(); ++i) {
      TColRowSpan& s = p.Cols.GetItem(i).RowSpan;
      if (s.Spans() && s.TerminateLevel < l) s.BreakLevel = l;
    }
  }
}

void EvalRowSpanConds(TReportPart& p) {
  const int g = p.RowState.FirstChangedLevel;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    TColRowSpan& s = c.RowSpan;
    if (!s.Spans()) continue;
    s.Forced = false;
    if (s.Saved.Count() == 0) {
      s.NewSpan = true;
    } else if (g < 0) {
      s.NewSpan = s.EqualLevel < 0 && ValueChanged(c, s);
    } else if (g <= s.TerminateLevel) {
      s.NewSpan = true;
    } else {
      s.NewSpan = (s.EqualLevel < 0 || g <= s.EqualLevel) && ValueChanged(c, s);
      if (!s.NewSpan && s.BreakLevel >= 0 && g <= s.BreakLevel) s.NewSpan = s.Forced = true;
    }
  }
}

void UpdateRowSpanTexts(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  const qint32 lines = MaxSheetLines(rf);
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TColRowSpan& s = p.Cols.GetItem(i).RowSpan;
    if (!s.Spans()) continue;
    TSaveRowSpan* last = s.Saved.Last();
    if (!s.NewSpan && last) {
      last->Lines += lines;
      ++last->Count;
    } else {
      s.Saved.Add(s.Forced, lines);
    }
  }
}

void StartRowSpans(TReportPart& p) {
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TColRowSpan& s = p.Cols.GetItem(i).RowSpan;
    if (!s.Spans()) continue;
    s.Current = s.Saved.Count() > 0 ? 0 : -1;
    s.RowsLeft = s.Current >= 0 ? s.Saved.GetItem(0).Count : 0;
    s.NewSpan = true;
    s.Forced = false;
  }
}

void PrepareRowSpanCells(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  THRepsPages& pages = rf.HPages();
  const qint32 lines = MaxSheetLines(rf);
  for (int page = 0; page < pages.Count(); ++page)
    if (TVirRow* row = pages.Slot(page).BodyRow.get()) row->MinLines = lines;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    TColRowSpan& s = c.RowSpan;
    if (!s.Spans()) continue;
    s.TextShown = true;
    const bool continuing = !s.NewSpan;
    const TCellProp* props = c.CurProps ? c.CurProps : &c.BodyProps;
    bool ownProps = false;
    if (s.Mode == 1) {
      if (s.NewSpan) {
        if (s.Forced && s.HiddenText) {
          s.SpanText = RunHidden(rf, c);
          s.TextShown = false;
        }
        const qint32 rows = s.Current >= 0 ? s.Saved.GetItem(s.Current).Lines : 0;
        for (int page = 0; page < pages.Count(); ++page)
          if (TVirRow* row = pages.Slot(page).BodyRow.get())
            if (TVirCell* cell = row->FindCellByCol(&c)) {
              cell->Piece = 0;
              cell->SpanRows = rows;
            }
      }
    } else {
      if (s.HiddenText && (continuing || s.Forced)) {
        s.SpanText = RunHidden(rf, c);
        s.TextShown = false;
      } else if (continuing && s.ChangeText) {
        // A repeated value without a text of its own in its place shows nothing.
        s.SpanText.clear();
        s.TextShown = false;
      }
      if (s.HideBorders) {
        const int left = s.RowsLeft - 1;
        if (continuing || left > 0) {
          s.OwnProps = *props;
          if (continuing) s.OwnProps.BorderWidths[1] = 0;
          if (left > 0) s.OwnProps.BorderWidths[3] = 0;
          props = &s.OwnProps;
          ownProps = true;
        }
      }
    }
    if (s.HiddenStyleGiven && (continuing || s.Forced)) {
      TCellProp merged;
      orvReps_Styles::MergeCellProp(rf.Out(), rf.Out().Canvas.get(), merged, *props, s.HiddenProps);
      s.OwnProps = merged;
      props = &s.OwnProps;
      ownProps = true;
    }
    if (ownProps) {
      c.CurProps = props;
      c.RowProps = props;
    }
  }
}

void AdvanceRowSpans(TReportPart& p) {
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TColRowSpan& s = p.Cols.GetItem(i).RowSpan;
    if (!s.Spans()) continue;
    if (--s.RowsLeft < 1) {
      if (s.Current >= 0 && s.Current + 1 < s.Saved.Count()) {
        ++s.Current;
        s.RowsLeft = s.Saved.GetItem(s.Current).Count;
        s.Forced = s.Saved.GetItem(s.Current).Forced;
      } else {
        s.Current = -1;
        s.Forced = false;
      }
      s.NewSpan = true;
    } else {
      s.NewSpan = false;
    }
  }
}

bool SpanTextReplaces(const TCol& col) { return col.RowSpan.Spans() && !col.RowSpan.TextShown; }

}  // namespace orvReps_Span
