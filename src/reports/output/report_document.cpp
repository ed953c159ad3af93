/*
 * Builds one document per output type on TReportDocument: each subclass fixes its traits,
 * overrides where its format differs and owns a writer whose address it hands to the base. The
 * base methods are the HTML defaults: a bordered table tag, a plain table opening, HTML escaping
 * and text widths. ReportDocument(type) picks among const documents built once, so a document
 * holds no run state. Whatever a call writes goes into the pages of the TDocRun or TDocumentFile
 * it is given. Flat ODS gathers its sheet lists in TRepsOutput, and FileWritten empties them once
 * a file is done.
 */
#include "reports/output/report_document.h"

#include "reports/output/cell_writers.h"
#include "reports/output/document_blocks.h"
#include "reports/output/document_writers.h"
#include "reports/output/horizontal_pages.h"
#include "reports/output/html_document.h"
#include "reports/output/html_writer.h"
#include "reports/output/ods_document.h"
#include "reports/output/ods_writer.h"
#include "reports/output/output_state.h"
#include "reports/output/rtf_writer.h"
#include "reports/output/sheet_html_writer.h"
#include "reports/output/sheet_options.h"
#include "reports/output/text_writer.h"

namespace {

using namespace orvReps_DocWriters;

// Lines of characters: no head, no tail, no tables.
class TTextDocument : public TReportDocument {
 public:
  // The base only stores the address of writer_, which is built after the base, so the base
  // constructor must not call through it.
  TTextDocument() : TReportDocument(rtText, {.Lines = true, .CharUnits = true}, &writer_) {}

 private:
  TTextWriter writer_;
};

// What both HTML formats share: the body's margins, line breaks, character references and
// the head of html_document.h.
class THtmlDocumentBase : public TReportDocument {
 public:
  QString DefaultBodyTag() const override { return QStringLiteral("LeftMargin=0 TopMargin=0"); }
  QString TextLineEnd() const override { return QStringLiteral("<BR>"); }
  // Characters without a code in the page become character references.
  void SetEncoding(TRepLines& lines, bool dos) const override { lines.SetEncoding(true, dos); }

  // The head is read from the settings HeadSettings returns; their print titles are cleared once
  // the head holds them, so a later head starts without them.
  void AddHeadAndTail(TDocumentFile& f) const override {
    THtmlDocSettings& s = f.HeadSettings();
    InsertHead(*f.Pages, HtmlHead(*f.Out, Type(), s, f.FirstPage));
    s.PrintTitlesXml.clear();
    // The tail goes on page 0 as frame output, after the lines the page already holds.
    f.Pages->AddOutput(0, DocTail(), okFrame);
  }

 protected:
  using TReportDocument::TReportDocument;
};

class THtmlDocument : public THtmlDocumentBase {
 public:
  THtmlDocument()
      : THtmlDocumentBase(rtHTML,
                          {.Markup = true,
                           .Tags = true,
                           .Styled = true,
                           .CollapsedBorders = true,
                           .OuterTextsApart = true,
                           .FlowingCells = true},
                          &writer_) {}

 private:
  THtmlWriter writer_;
};

// Spreadsheet HTML: a workbook of HTML tables, each starting with the sheet's columns.
class TSheetHtmlDocument : public THtmlDocumentBase {
 public:
  TSheetHtmlDocument()
      : THtmlDocumentBase(rtHExcel,
                          {.Markup = true,
                           .Tags = true,
                           .Sheets = true,
                           .Styled = true,
                           .CountedPrintTitles = true,
                           .NumberFormats = nfStyle},
                          &writer_) {}

  // Unlike the base default there is no border=1: cell styles draw the borders.
  QString DefaultTableTag() const override {
    return QStringLiteral("style=\"border:none\" cellspacing=0 cellpadding=0 BorderColor=Black");
  }
  // The base writes the table start first, and the column elements of the page's mask columns must
  // follow it directly.
  void OpenTable(TDocRun& run, int page, int columnsOfPage) const override {
    THtmlDocumentBase::OpenTable(run, page, columnsOfPage);
    run.Pages->AddOutput(page, HExcelColumns(*run.Pages->Slot(columnsOfPage).MaskCols), okFrame);
  }
  // Row breaks and print titles need the sheet's row numbers.
  bool CountsRows(const TSheetRows&) const override { return true; }

 private:
  THExcelWriter writer_;
};

class TOdsDocument : public TReportDocument {
 public:
  TOdsDocument()
      : TReportDocument(rtFlatODS,
                        {.Markup = true,
                         .Tags = true,
                         .Sheets = true,
                         .Styled = true,
                         .TextStyles = true,
                         .TotalsOnlyHeads = true,
                         .StrictSyntax = true,
                         .Utf8 = true,
                         .TablesOnly = true,
                         .SheetState = true,
                         .NumberFormats = nfDataStyles},
                        &writer_) {}

  // HTML table attributes would make the document malformed.
  QString DefaultTableTag() const override { return {}; }
  // Texts are rows of their own; an HTML tag would make the document malformed.
  QString TextLineEnd() const override { return {}; }
  void SetEncoding(TRepLines& lines, bool dos) const override {
    lines.SetEncoding(false, dos, true);
  }

  // The sheet count is the size of OdsSheetSettings: each finished sheet leaves one entry there,
  // so the head covers exactly the sheets written so far.
  void AddHeadAndTail(TDocumentFile& f) const override {
    TRepsOutput& out = *f.Out;
    const THtmlDocSettings& s = f.HeadSettings();
    InsertHead(*f.Pages,
               OdsHead(out, s, int(out.OdsSheetSettings.size()), s.ViewKind, f.FirstPage));
    f.Pages->AddOutput(0, OdsTail(), okFrame);
  }
  // The next file starts its sheets afresh.
  void FileWritten(TRepsOutput& out) const override {
    // All four lists grow by one entry per finished sheet; leaving any of them would give the next
    // file's head sheets that file does not contain.
    for (QStringList* l :
         {&out.OdsSheetSettings, &out.OdsPageLayouts, &out.OdsHeaderTexts, &out.OdsFooterTexts})
      l->clear();
    out.SheetNames.reset();
  }

  void OpenTable(TDocRun& run, int page, int columnsOfPage) const override {
    // Title rows are armed on the first page only, before its table opens.
    if (page == 0) ArmTitleRows(run);
    // No table is opened without both output state and ODS sheet state; without a sheet-name
    // callback the sheet is named "Sheet 1".
    if (run.Part->Out && run.Part->Ods)
      run.Pages->AddOutput(
          page,
          OdsTableOpen(*run.Part->Out, *run.Part->Ods, run.TableTag,
                       run.OdsSheetName ? run.OdsSheetName() : QStringLiteral("Sheet 1"),
                       run.Pages->Slot(columnsOfPage).MaskCols.get()),
          okContent);
  }
  void CloseTable(TDocRun& run, int page) const override {
    // Without sheet state nothing is closed, matching OpenTable, which opened nothing then.
    if (!run.Part->Ods) return;
    run.Pages->AddOutput(page, OdsTableClose(*run.Part->Ods), okFrame);
    // The sheet is finished after its table end is written, so its view and page settings are left
    // once per closed table.
    if (run.OdsFinishSheet) run.OdsFinishSheet();
  }

  // A line break ends the current text paragraph and opens a new one inside the same cell.
  QString LineBreakTag() const override { return QStringLiteral("</text:p><text:p>"); }
  bool BlanksAsEntities() const override { return false; }
  void Escape(QString& text, const QString& lineBreakTag, bool) const override {
    orvReps_CellWriters::OdsEscape(text, lineBreakTag);
  }
  void EscapeInto(QString& out, const QString& text, const QString& lineBreakTag,
                  bool) const override {
    orvReps_CellWriters::OdsEscapeInto(out, text, lineBreakTag);
  }
  // Print-title rows given by number are marked where those rows are written.
  bool CountsRows(const TSheetRows& so) const override {
    // Example: area 11 with first row 3 counts rows; area 11 with row 0, or any other area, does
    // not.
    return so.PrintTitleFirstArea == 11 && so.PrintTitleFirstRow > 0;
  }

 private:
  TOdsWriter writer_;
};

class TRtfDocument : public TReportDocument {
 public:
  TRtfDocument()
      : TReportDocument(rtRTF,
                        {.Markup = true,
                         .Styled = true,
                         .Sections = true,
                         .TextMargins = true,
                         .FontTable = true,
                         .FlowingCells = true,
                         .StrictSyntax = true},
                        &writer_) {}

  // Each text line ends a paragraph, and content after a page break starts with one too.
  QString TextLineEnd() const override { return QStringLiteral("\\par"); }
  QString AfterPageBreak() const override { return QStringLiteral("\\par"); }
  void SetEncoding(TRepLines& lines, bool dos) const override {
    lines.SetEncoding(false, dos, false, true);
  }

  void AddHeadAndTail(TDocumentFile& f) const override {
    // The first part's section setup is a line of its own after the head's.
    InsertHead(*f.Pages, RtfHead(*f.Out, f.Title, f.Pages->Dos) + QLatin1String("\r\n") +
                             RtfSectionSetup(f.RtfView, f.HeadPaper));
    f.Pages->AddOutput(0, RtfTail(), okFrame);
  }

  // RTF has no table element: content is marked as in a table, and the page's columns are not
  // asked.
  void OpenTable(TDocRun& run, int page, int) const override {
    run.Pages->AddOutput(page, QStringLiteral("\\intbl"), okContent);
  }
  void CloseTable(TDocRun& run, int page) const override {
    run.Pages->AddOutput(page, QStringLiteral("\\pard"), okFrame);
  }

  int TextWidth(const TTextSize& size, int rotation, const QString& text) const override {
    return orvReps_CellWriters::RtfTextWidth(size, rotation, text);
  }
  void Escape(QString& text, const QString&, bool) const override {
    orvReps_CellWriters::RtfEscape(text);
  }
  // RTF escaping ignores the line-break tag and the entities flag: the text is copied and escaped
  // in place.
  void EscapeInto(QString& out, const QString& text, const QString&, bool) const override {
    out = text;
    orvReps_CellWriters::RtfEscape(out);
  }

 private:
  TRtfWriter writer_;
};

}  // namespace

TBreakProc TReportDocument::BreakProc(qint32 kind, bool hasSheetName) const {
  // Kinds outside 1 to 3 give nullptr without asking the writer; so does a document without a
  // writer, such as the excel, reps and none documents.
  if (kind < 1 || kind > 3) return nullptr;
  const TFormatWriter* w = Writer();
  return w ? w->BreakProc(kind, hasSheetName) : nullptr;
}

// The HTML table default; the sheet HTML and ODS documents replace it.
QString TReportDocument::DefaultTableTag() const {
  return QStringLiteral(
      "style=\"border:none\" border=1 cellspacing=0 cellpadding=0 BorderColor=Black");
}

int TReportDocument::RowsIn(const QString& text) const {
  // Without tags every text counts as one row, whatever it holds.
  if (!traits_.Tags) return 1;
  return orvReps_Values::RowCountOfMarkup(traits_.Utf8, text);
}

void TReportDocument::OpenTable(TDocRun& run, int page, int) const {
  // The run's table tag is put in as it stands; an empty tag gives "<table >".
  run.Pages->AddOutput(page, QLatin1String("<table ") + run.TableTag + QLatin1Char('>'), okContent);
}

void TReportDocument::CloseTable(TDocRun& run, int page) const {
  run.Pages->AddOutput(page, orvReps_DocWriters::TableClose(), okFrame);
}

void TReportDocument::SetEncoding(TRepLines& lines, bool dos) const {
  lines.SetEncoding(false, dos);
}

int TReportDocument::TextWidth(const TTextSize& size, int rotation, const QString& text) const {
  return orvReps_CellWriters::HtmlTextWidth(size, rotation, text);
}

void TReportDocument::Escape(QString& text, const QString& lineBreakTag, bool entities) const {
  orvReps_CellWriters::HtmlEscape(text, lineBreakTag, entities);
}

void TReportDocument::EscapeInto(QString& out, const QString& text, const QString& lineBreakTag,
                                 bool entities) const {
  orvReps_CellWriters::HtmlEscapeInto(out, text, lineBreakTag, entities);
}

namespace {

// One object for all, so that a lookup (several a row) checks one guard, not eight.
struct TDocuments {
  // None, excel and reps have no writer, so Writer() is nullptr and nothing is written for them.
  const TReportDocument none{rtNone, {.CharUnits = true}};
  // Excel's own format is written as spreadsheet HTML; its type still styles the columns.
  const TReportDocument excel{rtExcel, {.Styled = true}};
  // Empty traits: no markup, lines, sheets or styles.
  const TReportDocument reps{rtReps, {}};
  const TTextDocument text;
  const THtmlDocument html;
  const TSheetHtmlDocument sheet;
  const TOdsDocument ods;
  const TRtfDocument rtf;
};

}  // namespace

const TReportDocument& ReportDocument(TRepType type) {
  // Built on the first call; a function-local static is initialised once even when threads race to
  // it.
  static const TDocuments docs;
  switch (type) {
    case rtExcel: return docs.excel;
    case rtReps: return docs.reps;
    case rtText: return docs.text;
    case rtHTML: return docs.html;
    case rtHExcel: return docs.sheet;
    case rtFlatODS: return docs.ods;
    case rtRTF: return docs.rtf;
    // rtNone and every type not listed above get the document that writes nothing.
    default: return docs.none;
  }
}
