#include "reports/run/report_steps.h"

#include "reports/lang/routines.h"
#include "reports/output/document_blocks.h"
#include "reports/output/document_writers.h"
#include "reports/output/format_strings.h"
#include "reports/output/horizontal_pages.h"
#include "reports/output/html_document.h"
#include "reports/output/ods_document.h"
#include "reports/output/formulas_colours_sheets.h"
#include "reports/output/report_document.h"
#include "reports/output/rtf_document.h"
#include "reports/output/virtual_rows.h"
#include "reports/run/mark_pass.h"
#include "reports/run/read_pass.h"
#include "reports/run/sheet_files.h"
#include "reports/run/span_pass.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopedValueRollback>

#include <climits>
#include <utility>

namespace {

// Per column its visibility, hiding and outline level: a change needs the pages laid out again.
std::vector<qint32> ShownColumns(const TCols& cols) {
  std::vector<qint32> shown;
  shown.reserve(size_t(cols.Count()));
  for (int i = 0; i < cols.Count(); ++i) {
    const TCol& c = cols.GetItem(i);
    shown.push_back((c.Visible ? 1 : 0) | (c.Hidden ? 2 : 0) | (c.OutlineLevel + 1) << 2);
  }
  return shown;
}

// A complete record for the style sheet: the run's font, no margins.
TCellProp BaseCellProp(const TRepsOutput& out) {
  TCellProp p;
  p.FontName = out.DefFontName;
  p.Margins = {0, 0, 0, 0};
  return p;
}

// What the split reads of the part: mask rounding, growth, frozen and print-title columns.
THPagesPartSettings PartPageSettings(const TReportPart& p) {
  THPagesPartSettings s;
  s.RoundToMask = p.ColKeys.MaskSpanUsed;
  s.MaskUnit = p.ColKeys.MaskWidths.empty() ? 0 : p.ColKeys.MaskWidths.front();
  s.Growth = p.ColKeys.AddWidthUsed;
  static_cast<TSheetCols&>(s) = p.SheetOptions;
  return s;
}

// What an RTF section setup reads of the run besides the paper.
TRtfSectionView RtfView(const TRunOutputStage& output) {
  TRtfSectionView view;
  view.Zoom = output.SheetOptions.Zoom;
  view.ViewKind = output.ViewMode;
  view.BlackAndWhite = output.SheetOptions.BlackAndWhite;
  return view;
}

}  // namespace

// The run's document over the run's horizontal pages. The first output of a file claims the
// result file; a file break, the end of the report or a sheet break joins the pages and
// writes page 1 with its head.
struct TReportSteps::TDocOut {
  explicit TDocOut(TRF& rf) : Rf(rf), Pages(rf.HPages()), Serial(Pages.Serial) {}
  TRF& Rf;
  THRepsPages& Pages;
  const quint64 Serial;
  // The document of the run's output type, taken when the document starts.
  const TReportDocument* Doc = nullptr;
  QString FileName;  // claimed by the file's first output
  THtmlDocSettings Sheet;
  QString PendingSheetName;
  bool SheetsWritten = false;
  TPartOut* Part = nullptr;
  TOdsSheetState Ods;
  // RTF: the sections of the file so far, and the page setup of the first, which the head
  // carries.
  int Sections = 0;
  TPaperListProp HeadPaper;

  void StartFile();
  void CloseAndJoin();
  THtmlDocSettings& HeadSettings();
  void WriteFile();
  void WriteSheetFile(int level);
  void Abandon();
};

// One part's table on the horizontal pages: its slots, the rows' view of the part, the
// writers' state and the widths the split started from (a rebuild after a mid-part join
// starts from them again, so growth is not applied twice).
struct TReportSteps::TPartOut {
  THPageSlots Slots;
  TPageRowsPart Rows;
  TDocRun Doc;
  THPagesPartSettings Settings;
  std::vector<qint32> Widths;
  // What the pages were laid out with besides the widths: each column's shown, hidden and
  // outline flags (a hide-if rule changes them per table).
  std::vector<qint32> Shown;
  TReportPart* Part = nullptr;
  bool NeedsSplit = false;
  bool SectionStarted = false;  // RTF
};

// ---- Document --------------------------------------------------------------------------------

void TReportSteps::TDocOut::StartFile() {
  Rf.EnsureResultFile();
  FileName = Rf.Output.ResultFile;
}

// Every page's table is closed, then pages 2..n go below page 1; their first table call is
// replayed there so that each piece of the table stands in a table of its own.
void TReportSteps::TDocOut::CloseAndJoin() {
  if (!Part) return;
  TDocRun& d = Part->Doc;
  orvReps_DocWriters::CloseTables(d);
  // The part's later rows need its pages again: the split is made afresh before them.
  if (Pages.Count() > 1) Part->NeedsSplit = true;
  Pages.JoinPages(
      [&d](bool open, int page) {
        orvReps_DocWriters::TableClose(d, 0);
        if (open) orvReps_DocWriters::TableOpen(d, 0, page);
      },
      false);
}

THtmlDocSettings& TReportSteps::TDocOut::HeadSettings() {
  THtmlDocSettings& s = Sheet;
  const TReportPart& p = *Rf.CurPart;
  s.Title = Rf.Produced.Title;
  s.Dos = Pages.Dos;
  s.HeadTag = p.HeadTag;
  s.BodyTag = p.BodyTag;
  s.ViewKind = Rf.Output.ViewMode > 0 ? Rf.Output.ViewMode : -1;
  if (Part) s.RowBreaksXml = Part->Doc.RowBreaksXml;
  static_cast<TSheetView&>(s) = Rf.Output.SheetOptions;
  s.PaperSizeIndex = Rf.Output.PageSettings.Paper.PaperSizeIndex;
  // The page styles of the head follow the sheet's page setup.
  Rf.Out().Paper = Pages.Paper;
  s.FreezeCols = Pages.FreezeCols;
  // Rows given by area are the rows the head wrote above it on this sheet.
  const TSheetRows& po = p.SheetOptions;
  s.FreezeRows =
      po.FreezeArea != 11 ? (Part ? Part->Doc.TitleRows.FreezeRows : 0) : po.FreezeRowCount;
  s.PrintTitleCols = Pages.PrintTitleCols;
  s.PrintTitleRows = po.PrintTitleFirstArea != 11
                         ? (Part ? orvReps_DocWriters::CountedTitleRows(Part->Doc) : QString())
                         : po.PrintTitleRowsText;
  return s;
}

void TReportSteps::TDocOut::WriteFile() {
  if (!Pages.FileStarted) {
    Pages.FileStarted = true;
    StartFile();
  }
  CloseAndJoin();
  if (SheetsWritten) {
    // The rest of the workbook is its last sheet; the main file lists the sheets.
    // Its name comes from the level that breaks to sheets, as the earlier sheets' did.
    int level = -1;
    if (Part)
      for (int i = 0; i < Part->Rows.Groups->Count() && level < 0; ++i)
        if (Part->Rows.Groups->GetItem(i).SheetName) level = i;
    WriteSheetFile(level);
    THtmlDocSettings& s = HeadSettings();
    auto host = orvReps_SheetFiles::Host(Rf, Pages, s, PendingSheetName, {});
    orvReps_DocWriters::WriteFrameset(host);
    SheetsWritten = false;
    s.PrintTitlesXml.clear();
  } else {
    TDocumentFile file;
    file.Out = &Rf.Out();
    file.Pages = &Pages;
    file.Title = Rf.Produced.Title;
    file.HeadSettings = [this]() -> THtmlDocSettings& { return HeadSettings(); };
    file.FirstPage = Part ? Part->Slots[0].MaskCols.get() : nullptr;
    file.RtfView = RtfView(Rf.Output);
    file.HeadPaper = Sections > 0 ? HeadPaper : Pages.Paper;
    Doc->AddHeadAndTail(file);
    Sections = 0;
    Pages.WriteFirstPage(FileName, Rf.Output.AppendMode);
    Pages.GetItem(0).Lines.ClearAll();
    Doc->FileWritten(Rf.Out());
  }
  Pages.GetItem(0).TableOpen = false;
  Pages.FileStarted = false;
  FileName.clear();
}

void TReportSteps::TDocOut::WriteSheetFile(int level) {
  if (level >= 0 && Part) {
    const TGroupBy& g = Part->Rows.Groups->GetItem(level);
    if (g.SheetName) {
      PendingSheetName.clear();
      g.SheetName->Execute(PendingSheetName, Rf.Out().PageWidth, Part->Slots[0].TableWidth, -1,
                           false, nullptr, level);
    }
  }
  CloseAndJoin();
  THtmlDocSettings& s = HeadSettings();
  TDocRun* d = Part ? &Part->Doc : nullptr;
  auto host = orvReps_SheetFiles::Host(Rf, Pages, s, PendingSheetName, [d] {
    if (d) orvReps_DocWriters::TableClose(*d, 0);
  });
  orvReps_DocWriters::WriteSheetFile(host);
  SheetsWritten = true;
  // The next sheet starts with the part's frozen columns and no print-title names.
  Pages.FreezeCols = Pages.DefFreezeCols;
  Pages.GetItem(0).TableOpen = false;
}

void TReportSteps::TDocOut::Abandon() {
  // Nothing of this report reached its file (it is written whole, at the end): a previous
  // report there stays; only the empty file a default name made goes.
  if (!FileName.isEmpty() && Pages.FileStarted && QFileInfo(FileName).size() == 0)
    QFile::remove(FileName);
  if (Pages.Count() > 0) Pages.GetItem(0).Lines.ClearAll();
  Pages.FileStarted = false;
  FileName.clear();
}

// ---- Steps -----------------------------------------------------------------------------------

TReportSteps::TReportSteps() = default;
TReportSteps::~TReportSteps() = default;

TReportSteps::TPartOut& TReportSteps::Part(TRF& rf) {
  if (doc_ && doc_->Serial != rf.HPages().Serial) ForgetDocument();
  auto it = parts_.find(rf.CurPart);
  if (it == parts_.end()) {
    PreparePart(rf);
    it = parts_.find(rf.CurPart);
  }
  TPartOut& po = *it->second;
  if (doc_->Part != &po || po.NeedsSplit) UsePart(rf, po);
  return po;
}

// The part becomes the one the pages write: its case, STICK and slots. Another part's pages
// are joined first: a part starts its split on one page.
void TReportSteps::UsePart(TRF& rf, TPartOut& po) {
  THRepsPages& pages = doc_->Pages;
  if (doc_->Part && doc_->Part != &po && pages.Count() > 1) doc_->CloseAndJoin();
  const TReportPart& p = *po.Part;
  doc_->Part = &po;
  pages.CaseMode = p.CaseMode;
  pages.Stick = p.StickTail ? smTail : !p.LineBreaks ? smAll : smLines;
  if (po.NeedsSplit) Rebuild(po, pages);
  pages.UseSlots(po.Slots);
  (void)rf;
}

// Splits the part's columns over the pages again and builds each page's rows.
void TReportSteps::Rebuild(TPartOut& po, THRepsPages& pages) {
  TCols& cols = *po.Rows.Cols;
  for (int i = 0; i < cols.Count() && i < static_cast<int>(po.Widths.size()); ++i)
    cols.GetItem(i).Width = po.Widths[size_t(i)];
  po.NeedsSplit = false;
  orvReps_LevelRows::LayOutHead(po.Rows);
  pages.Build(cols, po.Slots, po.Settings, [&po](int page) {
    THPageSlot& slot = po.Slots[size_t(page)];
    slot.GrpRows.Sync(po.Rows.Groups->Count());
    orvReps_LevelRows::BuildPageBodyRows(po.Rows, page, slot);
    orvReps_LevelRows::BuildLevelRows(po.Rows, page, slot);
  });
}

void TReportSteps::StartDocument(TRF& rf) {
  if (doc_ && doc_->Serial != rf.HPages().Serial) ForgetDocument();
  if (doc_) return;
  const TReportPart& p = *rf.CurPart;
  doc_ = std::make_unique<TDocOut>(rf);
  TDocOut& doc = *doc_;
  doc.Doc = &rf.Out().Document();
  // ROWHEIGHT: the rule of the stage and sheet row that a flat-ODS row line lands on.
  doc.Ods.RowHeight = [&rf](int line) {
    if (!rf.Output.RowSizeRulesPresent) return -1.0;
    const int row = (rf.Output.FirstPageRowCount ? rf.Output.FirstPageRowCount() : 0) + 1 + line;
    double height = -1;
    return rf.FindRowSizeRule(rf.Output.OutputStage, row, rf.Output.StageStartRow + 1, height)
               ? height
               : -1.0;
  };
  THRepsPages& pages = doc.Pages;
  pages.SetOutput(doc.Doc->Type(), p.DosOutput);
  const TRepsPageSettings& s = rf.Output.PageSettings;
  pages.PageWidth = s.UsableWidth == INT_MAX ? 0 : s.UsableWidth;
  static_cast<THPageLimits&>(pages) = s.ForPages();
  pages.FreezeCols = pages.DefFreezeCols = -1;
  pages.PrintTitleCols.clear();
  pages.FileStarted = false;
  pages.OnStartFile = [&doc] { doc.StartFile(); };
  pages.OnWriteFile = [&doc] { doc.WriteFile(); };
  pages.OnForgetResultFile = [&doc] { doc.Rf.Output.ResultFile.clear(); };
  pages.OnWriteSheetFile = [&doc](int level) { doc.WriteSheetFile(level); };
  if (pages.Count() == 0) pages.AddPage();
  rf.Output.FirstPageRowCount = [&rf] {
    THRepsPages& pages = rf.HPages();
    return pages.Count() > 0 ? pages.State(0).RowCount : 0;
  };
}

// The first part of an RTF file sets the head's page setup. A later part with the same paper
// goes on in its section, on a new page when the part before asked for one at its end; a part
// with other paper starts a section of its own.
void TReportSteps::StartRtfSection(TRF& rf) {
  if (!rf.Out().Document().HasSections()) return;
  TPartOut& po = Part(rf);
  if (po.SectionStarted) return;
  po.SectionStarted = true;
  TDocOut& doc = *doc_;
  THRepsPages& pages = doc.Pages;
  TPaperListProp paper = rf.Output.PageSettings.ForPages().Paper;
  // A reader's own paper would be Letter: a report without a page setup prints on A4.
  if (paper.PaperWidth < 1 && paper.PaperHeight <= 0) DefaultPaper(paper);
  if (doc.Sections == 0) {
    doc.HeadPaper = paper;
  } else if (orvReps_DocWriters::SameRtfPaper(paper, pages.Paper)) {
    if (pages.RtfPageBreakPending) pages.AddOutput(0, QStringLiteral("\\pard\\page"), okPageBreak);
  } else {
    pages.AddOutput(0, QStringLiteral("\\pard\\sect\\sectd"), okSection);
    pages.AddOutput(0, orvReps_DocWriters::RtfSectionSetup(RtfView(rf.Output), paper), okSection);
  }
  ++doc.Sections;
  pages.Paper = paper;
  pages.RtfPageBreakPending = false;
}

// A run that ended without closing its document left it behind: its pages died with it.
void TReportSteps::ForgetDocument() {
  doc_.reset();
  parts_.clear();
}

void TReportSteps::PreparePart(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  const TReportDocument& document = rf.Out().Document();
  orvReps_MAINPrepare::PreparePart(rf);
  StartDocument(rf);
  THRepsPages& pages = doc_->Pages;
  // A part starts its split on one page.
  if (pages.Count() > 1) doc_->CloseAndJoin();

  // Preparation set the separators (SEPSTR, a blank by default, for text).
  const bool text = document.WritesLines();
  for (int i = 0; i < p.Cols.Count(); ++i) {
    TCol& c = p.Cols.GetItem(i);
    c.HPage = 0;
    c.HeadText = c.DisplayName;
    rf.EscapeOutText(c.HeadText);
    c.CurProps = &c.BodyProps;
  }

  // A part that goes on in the sheet of the one before finds the rows above it written.
  const bool sheetGoesOn = doc_->Part && pages.LastOutKind != 0 && pages.LastOutKind != okSection;
  const TTitleRowCounts counted = doc_->Part ? doc_->Part->Doc.TitleRows : TTitleRowCounts();

  auto& slot = parts_[&p];
  if (slot) pages.DetachSlots(slot->Slots);
  slot = std::make_unique<TPartOut>();
  TPartOut& po = *slot;
  po.Part = &p;
  TPageRowsPart& rows = po.Rows;
  rows.RepType = document.Type();
  rows.Styles = &rf.Out().Styles;
  rows.Cols = &p.Cols;
  rows.Groups = &p.GroupBys;
  rows.SheetMasks = &p.SheetMasks;
  rows.MaskWidths = p.ColKeys.MaskWidths;
  rows.MaskLevels = p.ColKeys.MaskLevels.get();
  rows.MaskVisible = p.ColKeys.MaskVisible.get();
  rows.Unions = &p.Unions.UnionCols;
  orvReps_Span::RefreshUnions(rf);
  rows.TitleProps = BaseCellProp(rf.Out());
  rows.Out = &rf.Out();
  rows.Ods = &doc_->Ods;
  // One row of cases and one head row keep the plain placement.
  rows.HeadCells = p.ColKeys.HeadLayout ? p.ColKeys.HeadCells.get() : nullptr;
  rows.CrossTabOrMultiHead = rows.HeadCells != nullptr;
  if (p.Cross.HasCross)
    for (const auto& h : p.Cross.Hors) {
      rows.Crosses.push_back(h.get());
      if (!h->SingleRow) rows.CrossTabOrMultiHead = true;
    }
  if (text) rows.RowBottomLine = p.Layout.UnderlineMask;
  po.Settings = PartPageSettings(p);
  pages.ApplyColumnMasks(p.Cols);
  for (int i = 0; i < p.Cols.Count(); ++i) po.Widths.push_back(p.Cols.GetItem(i).Width);
  po.Shown = ShownColumns(p.Cols);
  Rebuild(po, pages);
  // Columns restored for a pass or for a new head: split afresh with their widths. A new
  // head's rows go into tables of their own, so the open ones are closed and joined first.
  rf.Output.LayOutPages = [this, &rf] {
    TPartOut& out = Part(rf);
    const TCols& cols = *out.Rows.Cols;
    std::vector<qint32> widths;
    for (int i = 0; i < cols.Count(); ++i) widths.push_back(cols.GetItem(i).Width);
    std::vector<qint32> shown = ShownColumns(cols);
    const bool newHead = rf.CurPart->RowState.RowNewTableLevel >= 0;
    if (!newHead && widths == out.Widths && shown == out.Shown) return;
    // The split starts from one page.
    if (newHead || doc_->Pages.Count() > 1) doc_->CloseAndJoin();
    out.Widths = std::move(widths);
    out.Shown = std::move(shown);
    out.NeedsSplit = true;
    UsePart(rf, out);
  };

  TDocRun& d = po.Doc;
  d.Pages = &pages;
  d.Part = &rows;
  d.IsGraphic = doc_->Doc->WritesMarkup();
  d.TableTag = p.TableTag;
  d.UnderlineEvery = text ? p.Layout.UnderlineEvery : 0;
  d.CopyOn = p.Layout.CopyOn;
  d.CopyLevel = p.Layout.CopyLevel;
  d.CopyCount = p.Layout.CopyCount;
  // Row breaks and row heights need the sheet's row numbers; a spreadsheet counts them in
  // every part, as a later part in the same sheet may break by rows.
  const TSheetRows& so = p.SheetOptions;
  // Flat ODS marks print-title rows given by number where those rows are written.
  d.CountsRows = rf.Output.RowSizeRulesPresent || document.CountsRows(so);
  if (so.PrintTitleFirstArea == 11) {
    d.TitleFirstRow = so.PrintTitleFirstRow;
    d.TitleLastRow = so.PrintTitleLastRow;
  }
  TTitleRowCounts& keys = d.TitleRowKeys;
  if (so.FreezeArea != 11) keys.Freeze = {so.FreezeArea, so.FreezeLevel};
  if (so.PrintTitleFirstArea != 11) {
    keys.TitleStart = {so.PrintTitleFirstArea, so.PrintTitleFirstLevel};
    keys.TitleEnd = so.PrintTitleLastArea != 11
                        ? TTitleRowLimit{so.PrintTitleLastArea, so.PrintTitleLastLevel}
                        : keys.TitleStart;
  }
  d.TitleRows = keys;
  if (sheetGoesOn) {
    d.TitleRows = counted;
    d.TitleRows.Freeze.Area = d.TitleRows.TitleStart.Area = d.TitleRows.TitleEnd.Area = saNone;
  }
  d.OnArea = [&rf](int area) { rf.SetOutputStage(area); };
  d.OdsSheetName = [&rf, &p] {
    TRepsOutput& out = rf.Out();
    if (!out.SheetNames) out.SheetNames = std::make_unique<TSheetNames>();
    QString name;
    int level = -1;
    for (int i = 0; i < p.GroupBys.Count() && level < 0; ++i)
      if (p.GroupBys.GetItem(i).SheetName) level = i;
    if (level >= 0) {
      // The sheet opens with its first row written: the data objects stand on a later record,
      // the columns on that row.
      const QScopedValueRollback<bool> columns(rf.Row.BreakTails, true);
      p.GroupBys.GetItem(level).SheetName->Execute(name, 10, 10, 10, false, nullptr, level);
    }
    // A sheet needs a name: a group without a value gets the one a sheet without a format has.
    if (name.trimmed().isEmpty())
      name = QStringLiteral("Sheet %1").arg(out.SheetNames->Count() + 1);
    QString used;
    out.SheetNames->AddUnique(used, name);
    return used;
  };
  d.OdsFinishSheet = [this, &rf] {
    const THtmlDocSettings& s = doc_->HeadSettings();
    TOdsSheetSetup setup;
    setup.View = s;
    setup.FreezeCols = qMax(0, s.FreezeCols);
    setup.FreezeRows = s.FreezeRows;
    setup.Paper = doc_->Pages.Paper;
    orvReps_DocWriters::OdsFinishSheet(rf.Out(), doc_->Ods, setup);
  };
  d.MarkArea = [&rf, &p](int level, int area) {
    if (p.MarkSet.HasLevelMarks) orvReps_Marks::ApplyColMarksForArea(rf, level, area);
  };
  d.SetValueText = [&rf](TCol& c) {
    if (orvReps_Span::SpanTextReplaces(c)) {
      c.Text = c.RowSpan.SpanText;
      return;
    }
    rf.Row.CurCol = &c;
    rf.SetBodyText(c);
    rf.Row.CurCol = nullptr;
  };
  d.SetTotalText = [&rf](TCol& c, int level) {
    rf.Row.CurCol = &c;
    c.TotalValue = c.GetTotalValue(level, rf.GetLevelRowCount(rf.Row.PartTotals, level, 0));
    c.TotalText = rf.ColValueToText(c, -1, c.Value, level, c.Width, false);
    rf.Row.CurCol = nullptr;
  };
  d.LevelValues = [&rf](int level, bool restore) {
    if (restore)
      orvReps_MAINPrepare::RestoreLevelValues(rf, level);
    else
      orvReps_MAINPrepare::SaveLevelValues(*rf.CurPart, level);
  };
  d.LegendText = [&rf, &p](int level, int) {
    const TGroupBy& g = p.GroupBys.GetItem(level);
    QString t = g.Legend ? g.LegendText : QString();
    rf.EscapeOutText(t);
    return t;
  };
  d.LegendStyle = [&rf, &p](int level, TCellProp& props) {
    TGroupBy& g = p.GroupBys.GetItem(level);
    rf.FindTitleCols(g);
    if (!g.LegendFirstCol) return;
    rf.ResolveTitleStyle(g);
    props = g.LegendResolvedProps;
  };
  d.NumberStyle = [&rf](TCellProp& out, const TCellProp& base, const TCellProp& over) {
    rf.MergeCellStyle(out, base, over, false);
  };
  // TEXTS and FRAMES of the level's areas, written as preparation decided for the output
  // type, else the standard group text before the head: "caption: value" for each group
  // column, joined by "; ".
  d.LevelText = [&rf, &p, text, &po](int level, int area, int slot, TAreaText& t) {
    const TGroupBy& g = p.GroupBys.GetItem(level);
    t.Mode = text ? 0 : 1;
    const int at = TGroupBy::TextSlotOfArea(area);
    if (at >= 0 && g.Texts[at][slot]) {
      t.Mode = g.TextRows[at];
      t.Text.clear();
      g.Texts[at][slot]->Execute(t.Text, rf.Out().PageWidth, po.Slots[0].TableWidth, -1, false,
                                 nullptr, level);
      return true;
    }
    if (area != saHText1 || !g.HeadShowing || !g.ShowGroup || g.GroupCols.empty()) return false;
    QStringList parts;
    for (TCol* c : g.GroupCols) {
      QString caption = c->DisplayName;
      rf.EscapeOutText(caption);
      parts << caption + QStringLiteral(": ") +
                   rf.ColValueToText(*c, -1, c->Value, -1, c->Width, false);
    }
    t.Text = parts.join(QStringLiteral("; "));
    t.Mode = 1;
    return true;
  };
  d.CopyText = [&rf, &p](int which, QString& t) {
    const auto& f = p.Layout.CopyTexts[which];
    if (!f) return false;
    t.clear();
    f->Execute(t, rf.Out().PageWidth, rf.Out().PageWidth, -1, false, nullptr, -1);
    return true;
  };
  doc_->Part = nullptr;
  UsePart(rf, po);
}

void TReportSteps::GroupHeadsStep(TRF& rf, int firstLevel) {
  TReportPart& p = *rf.CurPart;
  TPartOut& po = Part(rf);
  // The data objects stand on the next row's record already: heads read the part's fields
  // from the columns, as tails do.
  const bool wasBreakTails = std::exchange(rf.Row.BreakTails, true);
  for (int level = qMax(0, firstLevel); level < p.GroupBys.Count(); ++level) {
    rf.Row.CurLevel = level;
    orvReps_DocWriters::WriteGroupHead(po.Doc, level, false, true);
  }
  rf.Row.BreakTails = wasBreakTails;
  rf.Row.CurLevel = -1;
}

// The replacement of a part without its table: a TEXT of REPLACEREP outside the tables, a
// report frame as the other frames of the part are written.
void TReportSteps::WriteLeadingText(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  TPartOut& po = Part(rf);
  if (!p.Replace.Replacement) return;
  TAreaText t;
  t.Mode = 0;
  if (doc_->Doc->WritesMarkup() && rf.Prep.ReportFrames.FindByName(p.Replace.ReplacementText))
    t.Mode = 2;
  p.Replace.Replacement->Execute(t.Text, rf.Out().PageWidth, po.Slots[0].TableWidth, -1, false,
                                 nullptr, -1);
  orvReps_DocWriters::WriteTitleText(po.Doc, 0, t, false);
}

void TReportSteps::WriteBodyRow(TRF& rf) {
  TReportPart& p = *rf.CurPart;
  TPartOut& po = Part(rf);
  if (!p.RowState.RowExists) return;
  const bool hidden = rf.Out().Document().HidesRows() && !p.RowState.RowVisible;
  // A row written hidden (or shown where the output cannot hide rows) is a row of the table
  // all the same: the spans cover it, as the preview counted them.
  const bool spans = p.RowSpansUsed;
  if (spans) orvReps_Span::PrepareRowSpanCells(rf);
  orvReps_DocWriters::WriteBodyRow(po.Doc, hidden);
  if (spans) orvReps_Span::AdvanceRowSpans(p);
}

void TReportSteps::WriteGroupTail(TRF& rf, int level) {
  TReportPart& p = *rf.CurPart;
  TPartOut& po = Part(rf);
  if (level < 0 || level >= p.GroupBys.Count()) return;
  rf.Row.CurLevel = level;
  rf.Row.PartTotals = level == 0;
  orvReps_DocWriters::WriteGroupTail(po.Doc, level, true);
  // At the end of a pass the levels close here; during the pass the break clears them too.
  if (rf.Reading.TailsWriting)
    for (int i = 0; i < p.Cols.Count(); ++i) {
      TCol& c = p.Cols.GetItem(i);
      if (level < static_cast<int>(c.Totals.size())) c.Totals[level] = TTtlSum{};
    }
  rf.Row.CurLevel = -1;
  rf.Row.PartTotals = false;
}

void TReportSteps::CloseTables(TRF& rf) {
  if (doc_ && doc_->Serial != rf.HPages().Serial) ForgetDocument();
  if (!doc_) return;
  if (!rf.Reading.TailsWriting) {
    AbandonDocument();
    return;
  }
  TPartOut& po = Part(rf);
  doc_->CloseAndJoin();
  orvReps_DocWriters::FinishPart(po.Doc, true);
  ReleaseDocument();
}

// After a part's pass the pages go below page 1 again.
void TReportSteps::JoinPages(TRF& rf) {
  if (!doc_ || doc_->Serial != rf.HPages().Serial) return;
  if (doc_->Pages.Count() > 1) doc_->CloseAndJoin();
}

void TReportSteps::AbandonDocument() {
  if (doc_) doc_->Abandon();
  ReleaseDocument();
}

// The pages outlive the document (they are the run's): they forget its parts and hooks.
void TReportSteps::ReleaseDocument() {
  if (doc_) {
    THRepsPages& pages = doc_->Pages;
    for (auto& [part, po] : parts_) pages.DetachSlots(po->Slots);
    pages.OnStartFile = nullptr;
    pages.OnWriteFile = nullptr;
    pages.OnForgetResultFile = nullptr;
    pages.OnWriteSheetFile = nullptr;
    pages.Capture = nullptr;
    doc_->Rf.Output.FirstPageRowCount = nullptr;
  }
  doc_.reset();
  parts_.clear();
}

// A level's break follows its tail, before the next group opens.
void TReportSteps::LevelBreak(TRF& rf, int level) {
  // No table, no breaks between its groups.
  if (!rf.CurPart->Build.TableWanted) return;
  const TGroupBy& g = rf.CurPart->GroupBys.GetItem(level);
  if (TBreakProc proc = rf.Out().Document().BreakProc(g.BreakKind, g.SheetName != nullptr))
    proc(Part(rf).Doc, level, false);
}
