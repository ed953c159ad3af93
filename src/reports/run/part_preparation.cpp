// Part preparation: the steps that turn a part's recorded settings into the model the record
// loop and the writers read, in their fixed order.
#include "reports/run/part_preparation.h"
#include "reports/run/pack_pass.h"
#include "reports/run/span_pass.h"
#include "reports/run/keys.h"

#include "platform/rtl/sysutils.h"

#include "reports/lang/key_catalog.h"
#include "reports/lang/key_script.h"
#include "reports/lang/routines.h"
#include "reports/lang/argument_words.h"
#include "reports/output/cell_writers.h"
#include "reports/output/format_strings.h"
#include "reports/output/styles.h"
#include "reports/run/keys_columns.h"
#include "reports/run/cross_tab_pass.h"
#include "reports/run/run.h"
#include "reports/run/mark_pass.h"

#include <algorithm>
#include <cmath>

namespace orvReps_MAINPrepare {

namespace {

using orvReps_KeyProcs::Ticks;

int Key(const char* path) { return orvReps_KeyDefs::KeyByPath(QString::fromLatin1(path)); }

QString AfterQualifier(const QString& name) {
  const int dot = name.indexOf(QLatin1Char('.'));
  return orvReps_Lib::UpperCase((dot >= 0 ? name.mid(dot + 1) : name).trimmed());
}

int FieldIndexOf(const TRepsData& data, const QString& upperName) {
  for (int i = 0; i < data.Fields.Count(); ++i)
    if (orvReps_Lib::UpperCase(data.Fields.Item(i).Name) == upperName) return i;
  return -1;
}

QString DataName(const TRepsData& d, int index) {
  return d.Name.isEmpty() ? QString(QChar(char16_t(65 + index))) : d.Name;
}

bool LevelShowsHeadTotals(const TGroupBy& g) { return g.HeadShowTotal; }

QStringList FieldItems(const QString& list) {
  QStringList items;
  orvReps_Lib::SplitList(items, list, QLatin1Char(','));
  for (QString& s : items) s = orvReps_Lib::Trimmed(s);
  items.removeAll(QString());
  return items;
}

// One COLORDER item as the item reader gives it.
struct TOrderItem {
  QString Name;
  int Row = 0, Cross = -1, ColSpan = 1, RowSpan = 1;
};

std::vector<TOrderItem> OrderItems(const QString& order) {
  std::vector<TOrderItem> items;
  TOrderItem it;
  int row = 0, pos = 1;
  while (orvReps_Values::ParseColOrderItem(it.Name, row, it.ColSpan, it.RowSpan, it.Cross, order,
                                           pos)) {
    it.Row = row;
    items.push_back(it);
  }
  return items;
}

bool IsBodyField(const TReportPart& p, const THors& h, const TCol* c) {
  for (const QString& name : FieldItems(h.BodyFieldsText))
    if (p.Cols.FindCol(name) == c) return true;
  return false;
}

// Where each cross-tab's case columns were placed: 0 not yet, 1 with its head column, 2 by
// a Cross item.
using TCrossStates = std::vector<int>;

// The columns of case 0 go to pos onward in body order; pos ends after the last.
void PlaceCrossColumns(TCols& cols, const THors& h, int& pos) {
  if (h.Count() == 0) return;
  for (TCol* c : h.GetItem(0).Cols) {
    const int from = cols.IndexOf(c);
    if (from < pos) {
      cols.Move(from, pos - 1);
    } else {
      cols.Move(from, pos);
      pos = std::min(pos + 1, cols.Count());
    }
  }
}

// A COLORDER item: the column moves to pos, and a cross-tab headed by it follows it. A
// Cross:n item names one of that cross-tab's body fields, or with no name places all of them.
void PlaceOrderItem(TRF& rf, const TOrderItem& item, std::vector<const TCol*>& placed, int& pos,
                    TCrossStates& states) {
  TReportPart& p = *rf.CurPart;
  TCol* c = item.Name.isEmpty() ? nullptr : p.Cols.FindCol(item.Name);
  if (c && std::find(placed.begin(), placed.end(), c) != placed.end()) return;
  if (c) placed.push_back(c);
  if (item.Cross > 0) {
    const int count = p.Cross.HasCross ? static_cast<int>(p.Cross.Hors.size()) : 0;
    if (item.Cross > count)
      RaiseRepsError(rf, recBadNumInCross,
                     {QString::number(item.Cross), QStringLiteral("1"), QString::number(count)},
                     false);
    THors& h = *p.Cross.Hors[size_t(item.Cross - 1)];
    if (!item.Name.isEmpty() && (!c || !IsBodyField(p, h, c)))
      RaiseRepsError(rf, recBadBodyColInCross, {QString::number(item.Cross), item.Name}, false);
    states[size_t(item.Cross - 1)] = 2;
    if (!c) {
      PlaceCrossColumns(p.Cols, h, pos);
      return;
    }
  }
  if (!c) return;
  p.Cols.Move(p.Cols.IndexOf(c), pos);
  ++pos;
  if (item.Cross > 0 || !p.Cross.HasCross) return;
  for (size_t k = 0; k < p.Cross.Hors.size(); ++k) {
    const THors& h = *p.Cross.Hors[k];
    if (states[k] < 2 && !h.HeadCols.empty() && h.HeadCols.front() == c) {
      PlaceCrossColumns(p.Cols, h, pos);
      states[k] = 1;
    }
  }
}

// Numbering columns that COLORDER does not name lead the order, in the order they were
// declared; a part with numbering columns has an order even without COLORDER.
QString OrderWithNumbering(TRF& rf, const std::vector<TOrderItem>& items) {
  TReportPart& p = *rf.CurPart;
  QString lead;
  for (const TRunCalcFields::TNumberingCol& n : rf.Calc.NumberingCols) {
    const TCol* c = p.Cols.FindCol(n.Ref);
    if (!c) continue;
    const bool named = std::any_of(items.begin(), items.end(), [&](const TOrderItem& it) {
      return it.Cross <= 0 && !it.Name.isEmpty() && p.Cols.FindCol(it.Name) == c;
    });
    if (!named) lead += c->Alias + QLatin1Char('.') + c->FieldName + QLatin1Char(',');
  }
  return lead + rf.Prep.ColOrder;
}

// The head cells of a head of several rows. Every item but the first "*" names a column or a
// cross-tab; a named head column stands for the first cross-tab it heads that has no cell
// yet. Columns the order does not name get cells of their own at the "*" (without one, at
// the end of the first row).
void BuildHeadLayout(TRF& rf, const std::vector<TOrderItem>& items, const TCrossStates& states) {
  TReportPart& p = *rf.CurPart;
  p.ColKeys.HeadCells = std::make_unique<TCellDescs>();
  TCellDescs& cells = *p.ColKeys.HeadCells;
  std::vector<bool> hasCell(states.size(), false);
  const auto headedCross = [&](const TCol* c) {
    for (size_t k = 0; k < states.size(); ++k)
      if (!hasCell[k] && !p.Cross.Hors[k]->HeadCols.empty() &&
          p.Cross.Hors[k]->HeadCols.front() == c)
        return int(k);
    return -1;
  };
  int star = -1;
  TOrderItem starItem;
  starItem.RowSpan = 1000000;
  for (const TOrderItem& it : items) {
    if (it.Name == QLatin1String("*") && it.Cross <= 0 && star < 0) {
      star = cells.Count();
      starItem = it;
      continue;
    }
    TCol* c = it.Name.isEmpty() ? nullptr : p.Cols.FindCol(it.Name);
    if (it.Cross > 0) {
      hasCell[size_t(it.Cross - 1)] = true;
      cells.Add(c, it.Row, it.ColSpan, it.RowSpan, it.Cross - 1, c ? c->CaseColIndex : -1);
    } else if (!c) {
      RaiseRepsError(rf, recNoFieldInSchemeBody, {it.Name}, false);
    } else if (const int k = headedCross(c); k >= 0) {
      hasCell[size_t(k)] = true;
      cells.Add(nullptr, it.Row, it.ColSpan, it.RowSpan, k, -1);
    } else {
      cells.Add(c, it.Row, it.ColSpan, it.RowSpan, -1, c->CaseColIndex);
    }
  }
  if (p.ColKeys.AddCols || star >= 0) {
    if (star < 0) {
      star = cells.Count();
      for (int i = 0; i < cells.Count(); ++i)
        if (cells.GetItem(i).Level >= 1) {
          star = i;
          break;
        }
    }
    const auto hasOwnCell = [&](const TCol* c) {
      for (int i = 0; i < cells.Count(); ++i)
        if (cells.GetItem(i).Col == c) return true;
      return false;
    };
    for (int i = 0; i < p.Cols.Count(); ++i) {
      TCol* c = &p.Cols.GetItem(i);
      const int k = headedCross(c);
      if (c->Kind == 3 || (!c->Visible && k < 0) || hasOwnCell(c)) continue;
      if (k >= 0) {
        hasCell[size_t(k)] = true;
        cells.Add(nullptr, starItem.Row, starItem.ColSpan, starItem.RowSpan, k, -1);
      } else {
        cells.Add(c, starItem.Row, starItem.ColSpan, starItem.RowSpan, -1, -1);
      }
      cells.Move(cells.Count() - 1, star++);
    }
  }
  cells.LayoutLevels();
}

// A cross-tab that COLORDER did not place follows its head column; counted among the placed
// columns when its head column is.
void PlaceCrossAfterHead(TCols& cols, const THors& h, int& placedCount) {
  if (h.HeadCols.empty() || h.Count() == 0) return;
  const int head = cols.IndexOf(h.HeadCols.front());
  int fromBeyond = 0;
  for (const TCol* c : h.GetItem(0).Cols) fromBeyond += cols.IndexOf(c) >= placedCount;
  int at = head + 1;
  PlaceCrossColumns(cols, h, at);
  if (head < placedCount) placedCount += fromBeyond;
}

void ApplyColumnOrder(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  const QString order = OrderWithNumbering(rf, OrderItems(rf.Prep.ColOrder));
  p.ColKeys.HeadLayout = false;
  TCrossStates states(p.Cross.HasCross ? p.Cross.Hors.size() : 0, 0);
  const std::vector<TOrderItem> items = OrderItems(order);
  std::vector<const TCol*> placed;
  int pos = 0, star = -1;
  for (const TOrderItem& it : items) {
    if (it.Name == QLatin1String("*") && it.Cross <= 0)
      star = pos;
    else
      PlaceOrderItem(rf, it, placed, pos, states);
  }
  p.ColKeys.HeadLayout = !items.empty() && items.back().Row > 0;
  // The columns not placed, in their order, go where the "*" stood.
  if (star >= 0)
    for (int i = pos; i < p.Cols.Count(); ++i) p.Cols.Move(i, star++);
  for (size_t k = 0; k < states.size(); ++k)
    if (states[k] == 0) PlaceCrossAfterHead(p.Cols, *p.Cross.Hors[k], pos);
  if (star < 0 && !order.isEmpty() && !p.ColKeys.AddCols) {
    for (int i = pos; i < p.Cols.Count(); ++i) {
      TCol& c = p.Cols.GetItem(i);
      c.Visible = c.SavedVisible = false;
    }
  }
  p.ColKeys.HeadCells.reset();
  if (p.ColKeys.HeadLayout) BuildHeadLayout(rf, items, states);
}
void ResolveUnionCols(TRF& rf) { orvReps_Span::ResolveUnionCols(rf); }

// RTF margins and alignments are the text's own: a cell turned by 90 degrees turns them with
// its text. The columns' records are built afresh by each preparation; the levels' own ones
// only by their keys, so they turn once.
void RotateRtfMargins(TReportPart& p) {
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    for (TCellProp* prop : {&c.BodyProps, &c.HeadProps, &c.TotalProps})
      orvReps_Styles::RotateCellMargins(*prop);
    for (TCellProp& prop : c.LevelHeadProps) orvReps_Styles::RotateCellMargins(prop);
    for (TCellProp& prop : c.LevelTotalProps) orvReps_Styles::RotateCellMargins(prop);
  }
  if (p.LevelPropsTurned) return;
  p.LevelPropsTurned = true;
  for (int l = 0; l < p.GroupBys.Count(); ++l) {
    TGroupBy& g = p.GroupBys.GetItem(l);
    orvReps_Styles::RotateCellMargins(g.NumColsProps);
    orvReps_Styles::RotateCellMargins(g.LegendProps);
  }
}

double PointNumber(const QString& text) {
  TFormatSettings point = FormatSettings();
  point.DecimalSeparator = QLatin1Char('.');
  return StrToFloat(text.trimmed(), point);
}

}  // namespace

void ApplyStyleValue(const TRepsOutput& out, TCellProp& p, TStyleKind kind, const QString& text,
                     int sides) {
  const auto measure = [&] {
    return ClampToInt16(
        orvReps_CellWriters::ParseMeasure(text.trimmed(), muPoint, muTwip, out.CharWidth));
  };
  switch (kind) {
    case TStyleKind::Color: p.Color = orvReps_Values::ColorByName(text.trimmed()); return;
    case TStyleKind::BgColor: p.BgColor = orvReps_Values::ColorByName(text.trimmed()); return;
    case TStyleKind::Font: p.FontName = text; return;
    case TStyleKind::Size:
      p.FontSize = static_cast<qint32>(std::nearbyint(PointNumber(text) * 2));
      return;
    case TStyleKind::Style: orvReps_Styles::SetFontStyleText(p, text); return;
    case TStyleKind::Rotate:
      p.Rotation = static_cast<qint16>(StrToIntDef(text.trimmed(), 0));
      return;
    default: break;
  }
  for (int side = 0; side < 4; ++side) {
    if (!(sides & (1 << side))) continue;
    switch (kind) {
      case TStyleKind::Border: p.BorderWidths[side] = measure(); break;
      case TStyleKind::BorderColor:
        p.BorderColors[side] = orvReps_Values::ColorByName(text.trimmed());
        break;
      case TStyleKind::BorderStyle:
        p.BorderStyles[side] = orvReps_Values::BorderStyleByName(text.trimmed());
        break;
      case TStyleKind::Marg: p.Margins[side] = measure(); break;
      default: break;
    }
  }
}

// Each level's head and total cells: level 0's, then the level's own HEAD and TAIL style
// parameters, the newest of each kind winning.
void PrepareLevelCellProps(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  TRepsOutput& out = rf.Out();
  const int levels = p.GroupBys.Count();
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    c.LevelHeadProps.assign(size_t(levels), c.HeadProps);
    c.LevelTotalProps.assign(size_t(levels), c.TotalProps);
  }
  for (int l = 0; l < levels; ++l) {
    const TGroupBy& g = p.GroupBys.GetItem(l);
    for (int i = 0; i < p.Cols.Count(); ++i) {
      TCol& c = p.Cols.GetItem(i);
      if (l > 0) {
        c.LevelHeadProps[size_t(l)] = c.LevelHeadProps[0];
        c.LevelTotalProps[size_t(l)] = c.LevelTotalProps[0];
      }
      if (!p.StyledOutput) continue;
      const auto apply = [&](const std::vector<TLevelStyleKey>& keys, TCellProp& props) {
        bool done[10] = {};
        for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
          const int kind = static_cast<int>(k->Kind);
          if (done[kind]) continue;
          const QString list = rf.FormatArg(rf.Pars->GetItemText(k->ArgPos));
          bool include = true;
          if (orvReps_Values::MatchInList(0, 0, c.Alias, c.FieldName, list, include) < 0 ||
              !include)
            continue;
          done[kind] = true;
          ApplyStyleValue(out, props, k->Kind, rf.FormatArg(rf.Pars->GetItemText(k->ArgPos + 1)),
                          k->Sides);
        }
      };
      apply(g.HeadStyleKeys, c.LevelHeadProps[size_t(l)]);
      apply(g.TailStyleKeys, c.LevelTotalProps[size_t(l)]);
      if (l == 0) {
        c.HeadProps = c.LevelHeadProps[0];
        c.TotalProps = c.LevelTotalProps[0];
      }
    }
  }
  // At the front: a default changed since the first font came keeps font number 0.
  out.RegisterDefaultFont();
}

void CheckPartDatas(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  if (p.Datas.Count() == 0) RaiseRepsError(rf, recNoBasicTable, {}, false);
  if (p.Datas.Count() > 1) ResolveLinkFields(rf);
  for (int d = 0; d < p.Datas.Count(); ++d)
    if (!p.Datas.GetItem(d) || !p.Datas.GetItem(d)->IsActive())
      RaiseRepsError(rf, recNoOpenRepQ, {}, false);
  TRepsData& main = *p.Datas.GetItem(0);
  // A main source whose statement waits stands on its first record once that runs; only a
  // replacement of an empty part needs to know now whether it has any.
  const bool waits = main.ReadPending() && !p.Replace.ReplaceOnEmpty;
  if (!waits) p.MainDataEmpty = main.Eof() && main.Bof();
  for (int d = waits ? 1 : 0; d < p.Datas.Count(); ++d) p.Datas.GetItem(d)->First();
}

// A link field that names no field is refused here: reading it later would fail in the
// middle of the output.
void ResolveLinkFields(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  p.LinkFieldIndices.assign(static_cast<size_t>(qMax(0, p.Datas.Count() - 1)), {});
  const TRepsData& main = *p.Datas.GetItem(0);
  for (int i = 1; i < p.Datas.Count(); ++i) {
    if (i - 1 >= static_cast<int>(p.Links.size())) continue;
    const TRepsLinkPair& link = p.Links[size_t(i) - 1];
    const TRepsData& linked = *p.Datas.GetItem(i);
    auto& pairs = p.LinkFieldIndices[size_t(i) - 1];
    const int n = static_cast<int>(qMin(link.Fields1.size(), link.Fields2.size()));
    for (int j = 0; j < n; ++j) {
      const int a = FieldIndexOf(main, AfterQualifier(link.Fields1[j]));
      const int b = FieldIndexOf(linked, AfterQualifier(link.Fields2[j]));
      const auto refuse = [&](const QString& field, const TRepsData& d, int index) {
        RaiseRepsError(rf, recGeneralError,
                       {QStringLiteral("Ошибка: поле связи %1 не найдено в источнике данных %2")
                            .arg(field.trimmed(), DataName(d, index))},
                       false);
      };
      if (a < 0) refuse(link.Fields1[j], main, 0);
      if (b < 0) refuse(link.Fields2[j], linked, i);
      pairs.emplace_back(a, b);
    }
  }
}

bool LinkMatches(const TReportPart& p, int index) {
  if (index < 1 || index - 1 >= static_cast<int>(p.LinkFieldIndices.size())) return true;
  const TRepsData& main = *p.Datas.GetItem(0);
  const TRepsData& linked = *p.Datas.GetItem(index);
  for (const auto& [a, b] : p.LinkFieldIndices[size_t(index) - 1])
    if (!(main.Fields.Item(a).GetValue() == linked.Fields.Item(b).GetValue())) return false;
  return true;
}

void PrepareRefreshFlags(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  const int levels = p.GroupBys.Count();
  for (int i = 0; i < levels; ++i) {
    TGroupBy& g = p.GroupBys.GetItem(i);
    g.RefreshesPart = g.RefreshesDatas = false;
  }
  p.RefreshPartEachRow = p.RefreshPartByLevel = false;
  p.RefreshDatasEachRow = p.RefreshDatasByLevel = false;
  const auto mark = [&](const TRepsData& d, bool part) {
    if (!d.RefreshSQL) return;
    if (d.RefreshLevel < 0) {
      (part ? p.RefreshPartEachRow : p.RefreshDatasEachRow) = true;
      return;
    }
    if (d.RefreshLevel >= levels)
      RaiseRepsError(rf, recBadRefreshByGroupNum, {QString::number(d.RefreshLevel)}, false);
    TGroupBy& g = p.GroupBys.GetItem(d.RefreshLevel);
    (part ? g.RefreshesPart : g.RefreshesDatas) = true;
    (part ? p.RefreshPartByLevel : p.RefreshDatasByLevel) = true;
  };
  for (int d = 0; d < p.Datas.Count(); ++d) mark(*p.Datas.GetItem(d), true);
  for (int d = 0; d < rf.Reading.RepsDatas.Count(); ++d)
    mark(*rf.Reading.RepsDatas.GetItem(d), false);
}

// A case column keeps its caption text as written: expanded now, a reference to a head field
// would show the first record's value on every case.
QString CaptionText(TRF& rf, TCol& c) {
  static const int kCap = Key("CAP"), kColTitle = Key("COLTITLE");
  c.CaptionSource.clear();
  for (const int key : {kCap, kColTitle}) {
    const int i = FindKeyForColumn(rf, TColumnKeyQuery{c.Alias, c.FieldName, key});
    if (i < 0) continue;
    const QString raw = rf.Pars->GetItemText(rf.Pars->KeyHistory[i].ItemIndex + 2);
    if (c.Hor) c.CaptionSource = raw;
    return rf.FormatArg(raw);
  }
  if (c.DataIndex == -1)
    if (const auto* n = rf.Calc.NumberingOf(c.FieldName)) return n->Caption;
  if (c.Hor) return CrossCaption(rf, c);
  return c.FieldName;
}

void PrepareCaptions(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    c.DisplayName = CaptionText(rf, c);
    c.HeadFormat = std::shared_ptr<TFormatCommands>(orvReps_FormatString::CompileFormatString(
        c.DisplayName, rf.Out(), rf.Out().IsMarkupType(), false, false, false,
        rf.Out().Document().WritesUtf8()));
  }
  CreateCrossCases(rf);
}

void PrepareMultiRecordRows(TRF& rf) {
  // Packed and cross-tab columns are what make a row take several records.
  TReportPart& p = *rf.CurPart;
  p.MultiRecordRows = false;
  for (int i = 0; i < p.Cols.Count() && !p.MultiRecordRows; ++i) {
    const TCol& c = p.Cols.GetItem(i);
    p.MultiRecordRows = c.Hor || c.Packed;
  }
  orvReps_Packs::PreparePacks(rf);
}

void PrepareCalcStages(TReportPart& p) {
  bool used[5] = {};
  for (int i = 0; i < p.Cols.Count(); ++i) {
    const qint32 stage = p.Cols.GetItem(i).CalcKind;
    if (stage >= 2 && stage <= 4) used[stage] = true;
  }
  p.CalcStage2Used = p.CalcStage2Used && used[2];
  p.CalcStage3Used = p.CalcStage3Used && used[3];
  p.CalcStage4Used = p.CalcStage4Used && used[4];
}

// Frozen and print-title rows given by area count the rows written above the level that
// shows the area; only spreadsheets have them.
void PrepareSheetAreas(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  const bool sheet = rf.Out().Document().HasSheets();
  TSheetRows& s = p.SheetOptions;
  s = rf.Output.SheetOptions;
  if (!sheet) {
    s.FreezeArea = s.PrintTitleFirstArea = 11;
    s.FreezeRowCount = 0;
    s.PrintTitleRowsText.clear();
  }
  if (p.Build.TableWanted) {
    if (s.FreezeArea != 11) p.GroupBys.FindLevelByShowKind(s.FreezeLevel, s.FreezeArea, false);
    if (s.PrintTitleFirstArea != 11)
      p.GroupBys.FindLevelByShowKind(s.PrintTitleFirstLevel, s.PrintTitleFirstArea, true);
    if (s.PrintTitleLastArea != 11)
      p.GroupBys.FindLevelByShowKind(s.PrintTitleLastLevel, s.PrintTitleLastArea, true);
  }
}

// Formulas, marks, packs, skip conditions and re-queries run for every record a pass reads.
bool RunsCodePerRecord(const TReportPart& p) {
  if (p.CalcStage1Used || p.CalcStage2Used || p.CalcStage3Used || p.CalcStage4Used ||
      p.MarkSet.HasMarks || p.Packs.PacksOn || p.RefreshPartEachRow || p.RefreshPartByLevel ||
      p.RefreshDatasEachRow || p.RefreshDatasByLevel)
    return true;
  for (int i = 0; i < p.Datas.Count(); ++i)
    if (p.Datas.GetItem(i) && p.Datas.GetItem(i)->SkipCode) return true;
  return false;
}

void DerivePassFlags(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  p.LevelStatsNeeded = p.ColKeys.ColsIfUsed || p.LevelRows.HasRowsIf;
  for (int i = 0; i < p.GroupBys.Count() && !p.LevelStatsNeeded; ++i) {
    const TGroupBy& g = p.GroupBys.GetItem(i);
    bool rowsLess = false;
    for (const auto* rules : {g.HeadRowsLess, g.TailRowsLess})
      for (int k = 0; k < 2; ++k)
        for (int s = 0; s < 2; ++s) rowsLess = rowsLess || rules[k][s].Threshold != 0;
    // USETOTAL needs the group's totals only for a text before or after the head.
    p.LevelStatsNeeded = LevelShowsHeadTotals(g) || (g.UseTotal && g.HasHeadTexts()) || rowsLess;
  }
  const bool collects = p.LevelStatsNeeded || p.ColKeys.AutoWidthUsed || p.Cross.HasCross ||
                        p.RowSpansUsed || p.Packs.HasPackVars;
  p.PreviewNeeded = collects || rf.Out().Document().WritesTags();
  p.PreviewReads = collects || (p.PreviewNeeded && RunsCodePerRecord(p));
}

namespace {

// A "[*" reference whose record is looked up by a key ("[*A.NAME?ID=5]": the source walks
// from its first record) or whose text is made at run time (it may become one).
bool HasKeyLookup(const QString& text) {
  for (qsizetype at = text.indexOf(QLatin1String("[*")); at >= 0;
       at = text.indexOf(QLatin1String("[*"), at + 2)) {
    int depth = 0;
    for (qsizetype i = at; i < text.size(); ++i) {
      const QChar c = text[i];
      if (c == QLatin1Char('[')) {
        if (++depth > 1) return true;
      } else if (c == QLatin1Char(']')) {
        break;
      } else if (c == QLatin1Char('?')) {
        return true;
      }
    }
  }
  return false;
}

// The word of an item as a key is matched: variables put in, upper case.
QString ItemWord(const TRepsPars& pars, int i) {
  return orvReps_Lib::UpperCase(pars.GetItemText(i).trimmed());
}

bool AsksCountOrLookup(const QString& text) {
  return text.contains(QLatin1String("RecordCount"), Qt::CaseInsensitive) || HasKeyLookup(text);
}

// An argument that may name a data letter of a part (FindData: one character) once the run
// has put its variables and format strings in.
bool MayNameDataLetter(const TRepsPars& pars, int i) {
  if (i >= pars.Count()) return false;
  if (pars.Item(i).HasVars) return true;
  const QString text = pars.GetItemText(i);
  return text.contains(QLatin1Char('[')) || text.trimmed().size() <= 1;
}

// Whether anything of the script may need the part's main source again after its reading has
// passed a record: its count (RecordCount), a walk from its first record (a key lookup in a
// format string; REC, INSERT, INSERTINTOTABLE, FIELDSFROM, CASESBYTABLE and a dialog TABLE
// naming a data letter), or a second build of the part (another REPBUILD before a REPNEW that
// closes the sources, or a jump that may run one again). Every file the script includes
// counts, as written and word by word with its escapes and variables put in; when in doubt,
// yes.
bool ScriptMayReadAgain(const TRF& rf) {
  const TRepsPars* pars = rf.Pars;
  if (!pars) return AsksCountOrLookup(rf.Script.Text);
  for (int f = 0; f < pars->Files.Count(); ++f)
    if (AsksCountOrLookup(pars->Files.Item(f).Text)) return true;
  static const QStringList walks = {QStringLiteral("-REC"),
                                    QStringLiteral("-INSERT"),
                                    QStringLiteral("-INSERTINTOTABLE"),
                                    QStringLiteral("FIELDSFROM"),
                                    QStringLiteral("CASESBYTABLE"),
                                    QStringLiteral("TABLE")};
  static const QStringList jumps = {QStringLiteral("-WHILE"), QStringLiteral("-GOTO"),
                                    QStringLiteral("-SUB")};
  for (int i = 0; i < pars->Count(); ++i) {
    const QString text = pars->GetItemText(i);
    if (AsksCountOrLookup(text)) return true;
    const QString word = orvReps_Lib::UpperCase(text.trimmed());
    if (jumps.contains(word) || (walks.contains(word) && MayNameDataLetter(*pars, i + 1)))
      return true;
  }
  // The keys still to run: a REPNEW without NOCLOSE frees the part's sources.
  for (int i = std::max(pars->PC, 0); i < pars->Count(); ++i) {
    const QString word = ItemWord(*pars, i);
    if (word == QLatin1String("-REPBUILD")) return true;
    if (word == QLatin1String("-REPNEW") && ItemWord(*pars, i + 1) != QLatin1String("NOCLOSE"))
      break;
  }
  return false;
}

}  // namespace

// The main source's statement, put off at its opening, runs now: as a stream read once from
// start to end where nothing needs its count or a record already passed (no preview pass, no
// other source, no re-query, nothing in the script that walks it again: a stream would read
// the rest into memory for a count and cannot go back), else staged.
void StartMainRead(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  TRepsData& main = *p.Datas.GetItem(0);
  if (!main.ReadPending()) return;
  const bool forward = p.Datas.Count() == 1 && !p.PreviewReads && !main.RefreshSQL &&
                       !p.RefreshDatasEachRow && !p.RefreshDatasByLevel && !ScriptMayReadAgain(rf);
  // A failure of the statement is its opening key's, as if it had run there: the run ends
  // with it.
  const int pc = rf.Pars ? rf.Pars->PC : 0;
  if (rf.Pars && main.OpenKeyPC >= 0) rf.Pars->PC = main.OpenKeyPC;
  main.StartRead(forward);
  if (rf.Pars) rf.Pars->PC = pc;
  p.MainDataEmpty = main.Eof() && main.Bof();
}

void InitHasDataFlags(TReportPart& p) {
  TRepsData& main = *p.Datas.GetItem(0);
  main.HasData = !main.Eof();
  for (int i = 1; i < p.Datas.Count(); ++i) {
    TRepsData& d = *p.Datas.GetItem(i);
    d.HasData = !d.Eof() && LinkMatches(p, i);
  }
}

// Separators of text output, border widths of the styled ones.
void PrepareSeparators(TRF& rf) {
  static const int kLeft = Key("SEPLEFT"), kRight = Key("SEPRIGHT"), kBottom = Key("SEPBOTTOM");
  TReportPart& p = *rf.CurPart;
  const TReportDocument& doc = rf.Out().Document();
  if (doc.WritesLines()) {
    // A blank when SEPSTR gives none.
    const QString sep = rf.Output.SepStr.isEmpty() ? QStringLiteral(" ") : rf.Output.SepStr;
    TCol* lastKept = nullptr;
    bool lastRightGiven = false;
    for (int i = 0; i < p.Cols.Count(); ++i) {
      TCol& c = p.Cols.GetItem(i);
      QString v;
      c.LeftSep = KeyValueForColumn(rf, {c.Alias, c.FieldName, kLeft}, v) ? v : QString();
      const bool rightGiven = KeyValueForColumn(rf, {c.Alias, c.FieldName, kRight}, v);
      c.RightSep = rightGiven ? v : sep;
      c.BottomSep = KeyValueForColumn(rf, {c.Alias, c.FieldName, kBottom}, v) ? v : QString();
      // Case columns are shown once records reach them: a column they follow is not last.
      if (c.Visible || c.Hor) {
        lastKept = &c;
        lastRightGiven = rightGiven;
      }
    }
    if (lastKept && !lastRightGiven && lastKept->Kind == 0) lastKept->RightSep.clear();
    for (int i = 0; i < p.Cols.Count(); ++i) {
      TCol& c = p.Cols.GetItem(i);
      c.LeftSepWidth = static_cast<qint32>(c.LeftSep.size());
      c.RightSepWidth = static_cast<qint32>(c.RightSep.size());
    }
    return;
  }
  if (!doc.WritesMarkup()) return;
  const auto sideMax = [](const TCol& c, int side) {
    qint16 w = c.BodyProps.BorderWidths[side];
    for (const auto* list : {&c.LevelHeadProps, &c.LevelTotalProps})
      for (const TCellProp& pr : *list) w = qMax(w, pr.BorderWidths[side]);
    return w;
  };
  TCol* prev = nullptr;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    c.LeftSep.clear();
    c.RightSep.clear();
    c.LeftSepWidth = sideMax(c, 0);
    c.RightSepWidth = sideMax(c, 2);
    if (!doc.CollapsesBorders() || !c.Visible) continue;
    // Neighbouring borders of an HTML table collapse into the wider one.
    if (prev) {
      const auto collapse = [](TCellProp& left, TCellProp& right) {
        left.BorderWidths[2] = qMax(left.BorderWidths[2], right.BorderWidths[0]);
        right.BorderWidths[0] = 0;
      };
      collapse(prev->BodyProps, c.BodyProps);
      for (size_t l = 0; l < c.LevelHeadProps.size() && l < prev->LevelHeadProps.size(); ++l) {
        collapse(prev->LevelHeadProps[l], c.LevelHeadProps[l]);
        collapse(prev->LevelTotalProps[l], c.LevelTotalProps[l]);
      }
    }
    prev = &c;
  }
  if (!doc.CollapsesBorders()) return;
  for (int l = p.GroupBys.Count() - 1; l >= 0; --l) {
    const TGroupBy& g = p.GroupBys.GetItem(l);
    // A text before the tail stands between the body and the total row: no shared border.
    for (int i = 0; i < p.Cols.Count() && !g.Texts[2][0]; ++i) {
      TCol& c = p.Cols.GetItem(i);
      if (size_t(l) >= c.LevelTotalProps.size()) continue;
      qint16& top = c.LevelTotalProps[size_t(l)].BorderWidths[1];
      const qint16 bottom = c.BodyProps.BorderWidths[3];
      top = bottom < top ? qint16(top - bottom) : qint16(0);
    }
    if (g.IsNewHeadLevel) break;
  }
}

void PrepareKeyFields(TRF& rf) {
  static const int kKey = Key("KEYFIELDS"), kNoKey = Key("NOKEYFIELDS");
  TReportPart& p = *rf.CurPart;
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    c.IsKeyField = false;
    if (!p.MultiRecordRows) continue;
    c.IsKeyField = rf.Prep.KeyFieldsGiven ? KeyListedColumn(rf, {c.Alias, c.FieldName, kKey})
                                          : c.Kind == 0 && c.DataIndex >= 0 && !c.Packed;
    if (rf.Prep.NoKeyFieldsGiven && KeyListedColumn(rf, {c.Alias, c.FieldName, kNoKey}))
      c.IsKeyField = false;
  }
}

void PrepareCellProps(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  TRepsOutput& out = rf.Out();
  PrepareTextRows(rf);
  PrepareKeyFields(rf);
  PrepareTogether(rf);
  PrepareLevelCellProps(rf);
  PrepareSeparators(rf);
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    if (c.LevelHeadProps.empty()) continue;
    c.HeadProps = c.LevelHeadProps[0];
    c.TotalProps = c.LevelTotalProps[0];
  }
  if (p.StyledOutput)
    for (int i = 0; i < p.Cols.Count(); ++i) {
      TCol& c = p.Cols.GetItem(i);
      for (size_t l = 0; l < c.LevelHeadProps.size(); ++l) {
        out.Styles.FindOrAddCellStyle(c.LevelHeadProps[l], QStringLiteral("r"));
        out.Styles.FindOrAddCellStyle(c.LevelTotalProps[l], QStringLiteral("r"));
      }
    }
  TCellProp& d = p.DefaultProps;
  d = TCellProp();
  d.Color = 0;
  d.BgColor = 16777215;
  d.FontName = out.DefFontName;
  d.FontSize = out.DefFontSize;
  orvReps_Styles::SetFontStyleBits(d, out.DefFontStyle);
  d.BorderWidths = {0, 0, 0, 0};
  d.Margins = {10, 0, 10, 0};
  d.HAlign = 2;
  d.VAlign = 3;
  d.TextSize = nullptr;
  if (d.SplitMode == 0) d.SplitMode = 1;
  orvReps_Span::DistributeRowSpans(rf);
  if (out.Document().TurnsMarginsWithText()) RotateRtfMargins(*rf.CurPart);
}

namespace {

// ---- The steps of PreparePart, in their order ------------------------------------------------

void MarkStyledOutput(TRF& rf) { rf.CurPart->StyledOutput = rf.Out().Document().StylesColumns(); }

// Progress bookkeeping: the records of the main data source; one read forward has no count
// before its end.
void CountRecords(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  TRepsData* main = p.Datas.Count() > 0 ? p.Datas.GetItem(0) : nullptr;
  const bool counted = main && main->IsActive() && !main->CountWaits();
  if (counted) {
    p.RecordCount = main->RecordCount();
    rf.Prep.RecordTotal += p.RecordCount;
  }
  orvReps_Progress::StartPart(rf, main && main->IsActive() && !counted ? -1 : p.RecordCount,
                              rf.Produced.PrevContinued);
}

// The page width is the page driver's own: nothing of it is decided here.
void DecideTableWanted(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  p.Build.TableWanted = !rf.Prep.ReplacedByFrame && !(p.Replace.ReplaceOnEmpty && p.MainDataEmpty);
  p.NewTableLevel = -1;
  p.SeveralLevels = p.GroupBys.Count() > 1;
}

void ClearColumns(TReportPart& p) {
  p.ColKeys.SpecSnapshots.clear();
  p.Cols.Clear();
  p.CalcCols = TCalcCols();
}

void DecideTotalsWanted(TReportPart& p) {
  if (!p.ColKeys.TotalsWanted) p.ColKeys.TotalsWanted = p.ColKeys.ColsIfUsed;
  for (int i = 0; i < p.GroupBys.Count() && !p.ColKeys.TotalsWanted; ++i) {
    const TGroupBy& g = p.GroupBys.GetItem(i);
    p.ColKeys.TotalsWanted = g.TailShowing || g.HeadShowTotal || g.UseTotal;
  }
}

// The columns of every data source, then of the calculated fields.
void SetupAllColumns(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  bool anyTotal = false;
  for (int d = 0; d < p.Datas.Count(); ++d) SetupColumns(rf, d, p.Datas.GetItem(d), anyTotal);
  SetupColumns(rf, -1, nullptr, anyTotal);
  p.ColKeys.TotalsWanted = anyTotal || p.ColKeys.ColsIfUsed;
  p.Cols.ClampWidths(false);
}

// The texts of the levels above the new-head level depend on it: marked before them. A
// NEWHEADBY left from an earlier report may name no level of this one.
void MarkNewHeadLevel(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  if (!p.GroupBys.MarkNewHeadLevel(p.Cols, rf.LevelKeys.NewHeadBy) && rf.LevelKeys.NewHeadByGiven)
    RaiseRepsError(rf, recGeneralError,
                   {QStringLiteral("В -NewHeadBy задан неизвестный уровень группировки: %1")
                        .arg(rf.LevelKeys.NewHeadBy)},
                   false);
  p.LevelRows.NewHeadLevel = p.GroupBys.NewHeadLevel;
  p.LevelRows.HasNewHeadLevel = p.LevelRows.NewHeadLevel > 0;
}

void PrepareLevels(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  QString bad;
  if (!p.GroupBys.PrepareLevels(p.Cols, bad))
    RaiseRepsError(rf, recBadGroupFieldName, {bad}, false);
  p.GroupBys.PrepareRowRules(rf.Out().Document().HidesRows());
  p.Cols.SizeTotals(p.GroupBys.Count());
}

void MergeSheetFrameMasks(TRF& rf) {
  if (rf.Out().Document().HasSheets()) MergeFrameMasks(rf);
}

void BindFormatStrings(TRF& rf) {
  if (TFormatStringReestrs* reg = rf.Out().FormatRegistry()) reg->BindAll();
}

// THROUGH marks the columns repeated on every horizontal page later (page driver).
void ClearThroughMarks(TReportPart& p) {
  for (int i = 0; i < p.Cols.Count(); ++i) p.Cols.GetItem(i).OnAllPages = false;
}

void ResetLevelCounters(TRF& rf) { rf.ResetLevelCounters(false, true); }

void StartCopies(TReportPart& p) {
  if (p.Layout.CopyOn) p.Layout.Copies = std::make_unique<QStringList>();
}

void ClearColumnValues(TReportPart& p) {
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    c.Value = c.PrevValue = Variant::Null();
  }
}

void ClearEndOfData(TReportPart& p) { p.Build.EndOfData = false; }

void RewindDataIndexes(TReportPart& p) { p.Pass.CurDataIndex = p.Pass.MatchedDataIndex = 0; }

void ResetPrepArgs(TRF& rf) { rf.Prep.PrepArgsKeys = TprepArgsKeys(); }

void DecideSheetHeader(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  p.SheetHeader = rf.Out().Document().HasSheets() && (p.SheetOptions.FreezeRowCount > 0 ||
                                                      rf.Output.SheetOptions.PrintTitleLastRow > 0);
}

using TPrepareStep = void (*)(TRF&);

// A step that needs nothing but the part.
template <void (*Step)(TReportPart&)>
void OnPart(TRF& rf) {
  Step(*rf.CurPart);
}

// Each step reads what the ones before it decided: the order is the preparation's contract.
constexpr TPrepareStep PrepareSteps[] = {
    MarkStyledOutput,
    CheckPartDatas,
    DecideTableWanted,
    OnPart<ClearColumns>,
    OnPart<DecideTotalsWanted>,
    SetupAllColumns,
    MarkNewHeadLevel,
    BindLevelTexts,
    PrepareLevels,
    PrepareRefreshFlags,
    BindCrossColumns,
    ApplyColumnOrder,
    PrepareCaptions,
    PrepareMultiRecordRows,
    ResolveUnionCols,
    OnPart<PrepareCalcStages>,
    MergeSheetFrameMasks,
    PrepareCellProps,
    OnPart<orvReps_Marks::BindColumnMarks>,
    BindFormatStrings,
    OnPart<ClearThroughMarks>,
    PrepareSheetAreas,
    ResetLevelCounters,
    OnPart<StartCopies>,
    OnPart<ClearColumnValues>,
    OnPart<ClearEndOfData>,
    DerivePassFlags,
    StartMainRead,
    CountRecords,
    OnPart<InitHasDataFlags>,
    OnPart<RewindDataIndexes>,
    ResetPrepArgs,
    DecideSheetHeader,
};

}  // namespace

void PreparePart(TRF& rf) {
  const qint64 start = Ticks();
  for (const TPrepareStep step : PrepareSteps) step(rf);
  rf.Prep.PrepareTime += Ticks() - start;
}

}  // namespace orvReps_MAINPrepare
