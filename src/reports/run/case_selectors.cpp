// Special fields: a column property key applied to the cross-tab case columns that a
// selector picks, again at every layout of the part's columns.
#include "reports/run/case_selectors.h"

#include "platform/rtl/sysutils.h"
#include "reports/lang/key_catalog.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/model/cross_tabs.h"
#include "reports/model/grouping_levels.h"
#include "reports/output/cell_writers.h"
#include "reports/output/formulas_colours_sheets.h"
#include "reports/run/part_preparation.h"
#include "reports/run/run.h"

namespace orvReps_Hot {

namespace {

// Looks the path up in the key catalog at every call; ApplySpecKey keeps its results in statics.
int Key(const char* path) { return orvReps_KeyDefs::KeyByPath(QString::fromLatin1(path)); }

// Flag bits that pick the property layers. Bits 3 to 6 carry border sides instead (see
// ApplySpecKey).
constexpr qint32 kHeadBit = 1, kTotalBit = 2, kBodyBit = 4;

// The cross-tab whose cases repeat the field, and the field's place within a case.
THors* CrossOfField(TReportPart& p, const TSpecSelector& sel, int& j) {
  // Only the first case of each list defines field positions; lists with no cases are skipped.
  // Alias and field name are compared upper-cased, and j receives the field's index.
  if (!p.Cross.HasCross) return nullptr;
  for (const auto& h : p.Cross.Hors) {
    if (h->Count() == 0) continue;
    const std::vector<TCol*>& cols = h->GetItem(0).Cols;
    for (size_t k = 0; k < cols.size(); ++k)
      if (orvReps_Lib::UpperCase(cols[k]->Alias) == sel.Alias &&
          orvReps_Lib::UpperCase(cols[k]->FieldName) == sel.FieldName) {
        j = static_cast<int>(k);
        return h.get();
      }
  }
  return nullptr;
}

Variant FirstHeadValue(const THor& c) {
  // A case with no conditions gives Null; an equality case compares by the first value in its
  // list.
  if (c.Conds.empty()) return Variant::Null();
  const TCrossCaseCond& cond = c.Conds.front();
  return cond.Sign == hsEqual && !cond.Values.empty() ? cond.Values.front() : cond.Value1;
}

// The case column j of a case of h, visible, in column order from the first or the last.
TCol* NthVisible(TReportPart& p, const THors& h, int j, int n, bool fromLast) {
  const int count = p.Cols.Count();
  // Counts only visible kind-3 columns of this cross-tab at position j, in the current column
  // order. An n of 0 or less never reaches zero, so the result is nullptr.
  for (int k = 0; k < count; ++k) {
    TCol& c = p.Cols.GetItem(fromLast ? count - 1 - k : k);
    if (c.Kind != 3 || !c.Visible || !c.Hor || c.Hor->Owner != &h || c.CaseColIndex != j)
      continue;
    if (--n == 0) return &c;
  }
  return nullptr;
}

template <typename Apply>
void ForLayers(TCol& c, qint32 flags, Apply apply) {
  if (flags & kHeadBit) {
    apply(c.HeadProps);
    for (TCellProp& pr : c.LevelHeadProps) apply(pr);
  }
  if (flags & kTotalBit) {
    apply(c.TotalProps);
    for (TCellProp& pr : c.LevelTotalProps) apply(pr);
  }
  if (flags & kBodyBit) apply(c.BodyProps);
}

// Where a COLORDER special field moves its column: after the plain column named before it,
// after the column the special field before it moved, or first.
void MoveByOrder(TReportPart& p, const TSpecField& f, TCol& c, int& lastMoved) {
  int target = 0;
  if (!f.Start) {
    target = lastMoved >= 0 ? lastMoved + 1 : p.Cols.Count();
  } else if (!f.BaseText.trimmed().isEmpty()) {
    const int at = p.Cols.IndexOfRefFrom(orvReps_Lib::UpperCase(f.BaseText.trimmed()), 0);
    target = at >= 0 ? at + 1 : p.Cols.Count();
  }
  const int from = p.Cols.IndexOf(&c);
  if (from < 0) return;
  // Removing the column first shifts later indexes down by one: from 2 to target 5 moves it to
  // index 4, just before the column that was at 5.
  if (target != from) p.Cols.Move(from, from < target ? target - 1 : target);
  // The next field without Start lands after this one.
  lastMoved = p.Cols.IndexOf(&c);
}

// The key's setting is its second argument; HIDE has none.
void ApplySpecKey(TRF& rf, const TSpecField& f, int key, int item, TCol& c, int& lastMoved) {
  static const int kHide = Key("HIDE"), kColsLevel = Key("COLSLEVEL"), kColor = Key("COLOR"),
                   kBgColor = Key("BGCOLOR"), kBorder = Key("BORDER"), kCols = Key("COLS"),
                   kCellFormat = Key("CELLFORMAT"), kCellWrap = Key("CELLWRAP"),
                   kColOrder = Key("COLORDER");
  if (key == kHide) {
    c.Visible = c.SavedVisible = false;
    return;
  }
  if (key == kColOrder) {
    MoveByOrder(*rf.CurPart, f, c, lastMoved);
    return;
  }
  // The setting is the pars item two places after the key, passed through FormatArg.
  const QString arg = rf.FormatArg(rf.Pars->GetItemText(item + 2));
  if (key == kCols) {
    // The hide kind is resolved against whether the document hides rows. Hide keeps the column
    // visible but Hidden, del makes it invisible, show clears both; the Saved copies change along
    // with the live fields.
    switch (orvReps_Groups::ResolveHideType(orvReps_Values::HideKindByName(arg.trimmed()),
                                            rf.Out().Document().HidesRows())) {
      case rhtHide:
        c.Visible = c.SavedVisible = c.Hidden = c.SavedHidden = true;
        break;
      case rhtDel: c.Visible = c.SavedVisible = false; break;
      case rhtShow:
        c.Visible = c.SavedVisible = true;
        c.Hidden = c.SavedHidden = false;
        break;
      default: break;
    }
  } else if (key == kCellFormat || key == kCellWrap) {
    // Applies only when the field's flags include the bit of the column's value type.
    if (!(f.Flags & orvReps_MAINPrepare::CellTypeBit(c.ValueType))) return;
    const bool wrap = orvReps_Lib::SameText(arg.trimmed(), QStringLiteral("WRAP"));
    const bool styleFormats = rf.Out().Document().NumberFormats() == nfStyle;
    ForLayers(c, f.Flags, [&](TCellProp& pr) {
      if (key == kCellWrap) {
        pr.Wrap = wrap ? 1 : 2;
      } else if (styleFormats) {
        // Spreadsheet HTML writes the format as a style; a prefix EXCEL: is the same format.
        const bool excel = orvReps_Lib::StartsText(QStringLiteral("EXCEL:"), arg);
        pr.NumFormat.clear();
        orvReps_Values::EscapeExcelFormat(pr.NumFormat, excel ? arg.mid(6) : arg);
      }
    });
  } else if (key == kColsLevel) {
    // A setting that is not an integer gives level -1.
    c.OutlineLevel = c.SavedOutlineLevel = StrToIntDef(arg.trimmed(), -1);
  } else if (key == kColor || key == kBgColor || key == kBorder) {
    const TStyleKind kind = key == kColor     ? TStyleKind::Color
                            : key == kBgColor ? TStyleKind::BgColor
                                              : TStyleKind::Border;
    // Bits 3 to 6 of the flags give the border sides as a four-bit mask.
    const int sides = (f.Flags >> 3) & 15;
    ForLayers(c, f.Flags, [&](TCellProp& pr) {
      orvReps_MAINPrepare::ApplyStyleValue(rf.Out(), pr, kind, arg, sides);
    });
  }
}

// The first call stores each column's properties by the column's address; later calls restore
// them. Each evaluation therefore starts from the layout's own properties, and keys do not build
// up across layouts.
void Snapshot(TReportPart& p) {
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    auto [at, added] = p.ColKeys.SpecSnapshots.try_emplace(&c);
    TSpecSnapshot& s = at->second;
    if (added) {
      s = {c.BodyProps, c.HeadProps, c.TotalProps, c.LevelHeadProps, c.LevelTotalProps};
      continue;
    }
    c.BodyProps = s.Body;
    c.HeadProps = s.Head;
    c.TotalProps = s.Total;
    c.LevelHeadProps = s.LevelHead;
    c.LevelTotalProps = s.LevelTotal;
  }
}

}  // namespace

void ParseSpec(TRepsOutput& out, const QString& text, TSpecSelector& sel) {
  QString qualifier, param, value;
  orvReps_Values::ParseFieldRef(text, sel.Alias, sel.FieldName, qualifier, sel.Selector, param,
                                value);
  // An empty alias means "A"; alias and field name are upper-cased to match CrossOfField.
  sel.Alias = orvReps_Lib::UpperCase(sel.Alias.isEmpty() ? QStringLiteral("A") : sel.Alias);
  sel.FieldName = orvReps_Lib::UpperCase(sel.FieldName);
  const QString s = sel.Selector.trimmed();
  bool number = false;
  sel.Number = s.toInt(&number);
  // "L" is tested before the number. Examples: "3" gives skNumber with Number 3, "=5" gives
  // skValue, and any other text is compiled as a formula.
  if (orvReps_Lib::SameText(s, QStringLiteral("L"))) {
    sel.Kind = skLast;
  } else if (number) {
    sel.Kind = skNumber;
  } else if (s.startsWith(QLatin1Char('='))) {
    sel.Kind = skValue;
    orvReps_Lib::LiteralToVariant(sel.Value, s.mid(1));
  } else {
    sel.Kind = skFormula;
    sel.Formula = orvReps_CellWriters::CompileFormula(out, sel.Selector);
  }
}

std::vector<TCol*> SelectSpec(TRF& rf, const TSpecSelector& sel) {
  std::vector<TCol*> found;
  TReportPart& p = *rf.CurPart;
  int j = 0;
  THors* h = CrossOfField(p, sel, j);
  if (!h) return found;
  switch (sel.Kind) {
    case skValue:
      for (int i = 0; i < h->Count(); ++i) {
        THor& c = h->GetItem(i);
        // Cases with fewer columns than j are skipped; FirstMatchOnly stops at the first match.
        if (size_t(j) >= c.Cols.size() || !(FirstHeadValue(c) == sel.Value)) continue;
        found.push_back(c.Cols[size_t(j)]);
        if (h->FirstMatchOnly) break;
      }
      break;
    case skNumber:
    case skLast:
      // "L" means the first from the end, and a number means the nth visible column from the
      // start.
      if (TCol* c = NthVisible(p, *h, j, sel.Kind == skLast ? 1 : sel.Number, sel.Kind == skLast))
        found.push_back(c);
      break;
    case skFormula: {
      // The formula runs with CurCol set to each case's column, and only numeric true results
      // select it. A null formula selects nothing, and CurCol is put back afterwards.
      TCol* const saved = rf.Row.CurCol;
      for (int i = 0; i < h->Count() && sel.Formula; ++i) {
        THor& c = h->GetItem(i);
        if (size_t(j) >= c.Cols.size()) continue;
        rf.Row.CurCol = c.Cols[size_t(j)];
        Variant v;
        sel.Formula->Execute(v);
        if (v.IsNumeric() && v.ToBool()) found.push_back(c.Cols[size_t(j)]);
      }
      rf.Row.CurCol = saved;
      break;
    }
  }
  return found;
}

void EvalSpecFields(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  if (p.ColKeys.SpecFields.empty() || !p.Cross.HasCross) return;
  // Restores the stored properties before any key is applied again.
  Snapshot(p);
  const TRepsPars& pars = *rf.Pars;
  int lastMoved = -1;
  for (const TSpecField& f : p.ColKeys.SpecFields) {
    // Entries outside the key history are skipped; the key and its arguments come from the
    // recorded pars item.
    if (f.Entry < 0 || f.Entry >= static_cast<int>(pars.KeyHistory.size())) continue;
    const int item = pars.KeyHistory[size_t(f.Entry)].ItemIndex;
    const int key = pars.Item(item).Key;
    TSpecSelector sel;
    ParseSpec(rf.Out(), f.Text, sel);
    for (TCol* c : SelectSpec(rf, sel)) {
      // CurCol points at the column while the key is applied, so formatted arguments can refer to
      // it; it is cleared after each field.
      rf.Row.CurCol = c;
      ApplySpecKey(rf, f, key, item, *c, lastMoved);
    }
    rf.Row.CurCol = nullptr;
  }
}

}  // namespace orvReps_Hot
