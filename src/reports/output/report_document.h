#pragma once
// One document per output format: the head and tail of its files, the tables it opens and
// closes on a page, how it escapes texts, and what the rest of the run asks of the format in
// place of its type. A run takes the document of its type once, when REPFORMAT (or the start
// of the run) sets the type; ReportDocument(type) is the only place that looks at the type.
#include "reports/lang/argument_words.h"
#include "reports/model/layout_types.h"
#include "reports/output/rtf_document.h"

#include <QtCore/QString>

#include <functional>

class TFormatWriter;
class TTextSize;
class THRepsPages;
class TRepLines;
class TRepsOutput;
struct TDocRun;
struct THtmlDocSettings;
struct TSheetRows;

// A level's break: page, sheet or file.
using TBreakProc = void (*)(TDocRun& run, int level, bool endOfPart);

// What the head and tail of a finished file read of the run.
struct TDocumentFile {
  TRepsOutput* Out = nullptr;
  THRepsPages* Pages = nullptr;
  QString Title;
  // The head's settings brought up to the sheet being finished; asked only by the formats
  // whose head shows them.
  std::function<THtmlDocSettings&()> HeadSettings;
  // Page 1's mask columns when a part wrote there.
  const TMaskSubCols* FirstPage = nullptr;
  // RTF: the view and the paper of the file's first section, which the head carries.
  TRtfSectionView RtfView;
  TPaperListProp HeadPaper;
};

// How a spreadsheet cell's number format is given.
enum TNumberFormats : qint8 {
  nfNone,        // not at all
  nfStyle,       // spreadsheet HTML: as a style ("EXCEL:" prefix optional)
  nfDataStyles,  // flat ODS: "XML:" and "FORMAT:" data styles
};

class TReportDocument {
 public:
  struct TTraits {
    bool Markup = false;              // styled cells and escaped texts
    bool Tags = false;                // markup in tags: the HTML formats and flat ODS
    bool Lines = false;               // plain lines of characters, rules and separators
    bool Sheets = false;              // rows on spreadsheet sheets
    bool CharUnits = false;           // widths in characters rather than twips
    bool Styled = false;              // columns get cell styles
    bool CollapsedBorders = false;    // neighbouring cell borders collapse into one
    bool Sections = false;            // a part on other paper starts a section of its own
    bool TextMargins = false;         // margins and alignment belong to the text, not the cell
    bool FontTable = false;           // the head lists every font and colour the cells use
    bool TextStyles = false;          // font runs are named text styles of the head
    bool OuterTextsApart = false;     // NEWHEADBY: outer texts of upper levels outside tables
    bool FlowingCells = false;        // the reader wraps cell texts itself: no CELLWRAP or split
    bool TotalsOnlyHeads = false;     // a group head shows totals and its caption column only
    bool StrictSyntax = false;        // a stray brace or ampersand breaks the file
    bool Utf8 = false;                // the file is XML in UTF-8
    bool TablesOnly = false;          // the body holds tables only: no text stands between them
    bool SheetState = false;          // rows keep the sheet's state: groups, breaks, title marks
    bool CountedPrintTitles = false;  // print-title rows counted as they are written
    TNumberFormats NumberFormats = nfNone;
  };

  TReportDocument(TRepType type, const TTraits& traits, const TFormatWriter* writer = nullptr)
      : type_(type), traits_(traits), writer_(writer) {}
  virtual ~TReportDocument() = default;
  TReportDocument(const TReportDocument&) = delete;
  TReportDocument& operator=(const TReportDocument&) = delete;

  TRepType Type() const { return type_; }
  // Rows, style sheets and FRAME definitions; nullptr where nothing is written.
  const TFormatWriter* Writer() const { return writer_; }
  // The break of a level's BREAK kind (1 page, 2 sheet, 3 file); nullptr where there is none.
  TBreakProc BreakProc(qint32 kind, bool hasSheetName) const;

  bool WritesMarkup() const { return traits_.Markup; }
  bool WritesTags() const { return traits_.Tags; }
  bool WritesLines() const { return traits_.Lines; }
  bool HasSheets() const { return traits_.Sheets; }
  bool MeasuresInChars() const { return traits_.CharUnits; }
  bool StylesColumns() const { return traits_.Styled; }
  bool CollapsesBorders() const { return traits_.CollapsedBorders; }
  bool HasSections() const { return traits_.Sections; }
  // A cell turned by 90 degrees turns its margins and alignment with its text.
  bool TurnsMarginsWithText() const { return traits_.TextMargins; }
  // The head lists every font and colour the cells use: each is registered where it is met.
  bool ListsFonts() const { return traits_.FontTable; }
  // A font run is a named text style of the head ("t…"), registered whenever it is met.
  bool NamesTextStyles() const { return traits_.TextStyles; }
  // Markup in control words and groups rather than tags.
  bool WritesControlWords() const { return traits_.Markup && !traits_.Tags; }
  // With NEWHEADBY the levels above the new-table level write their outer texts outside the
  // tables that level opens.
  bool KeepsOuterTextsApart() const { return traits_.OuterTextsApart; }
  // The reader wraps cell texts to the cell: CELLWRAP and CELLSPLIT are not asked.
  bool FlowsCellText() const { return traits_.FlowingCells; }
  // A group head shows the level's totals and its caption column only, other cells empty.
  bool HeadsShowTotalsOnly() const { return traits_.TotalsOnlyHeads; }
  // Stored texts and data are escaped in every markup: what a user typed into a record must
  // not become markup in another user's document.
  bool EscapesStoredText() const { return traits_.Markup; }
  bool WritesUtf8() const { return traits_.Utf8; }
  // A text that stands outside the tables elsewhere (a COPY text) goes into a title row.
  bool HoldsTablesOnly() const { return traits_.TablesOnly; }
  // Rows keep the sheet's state as they are written (outline groups, a pending break, the
  // marks of print-title rows) and titles span no columns.
  bool KeepsSheetState() const { return traits_.SheetState; }
  bool CountsPrintTitleRows() const { return traits_.CountedPrintTitles; }
  TNumberFormats NumberFormats() const { return traits_.NumberFormats; }
  // A written result the host may open as a document.
  bool OpensAsDocument() const { return traits_.Lines || traits_.Markup; }
  // Rows can be written hidden (a spreadsheet's hidden rows) rather than left out.
  bool HidesRows() const { return PropRepType(type_).CanHideRows; }
  // The result file's extension, without the dot.
  QString FileExtension() const { return QString::fromLatin1(PropRepType(type_).Ext); }
  // Table rows in a written text: every row element opens one; a text line is one.
  int RowsIn(const QString& text) const;

  // What ends each line of a level text or COPY text; empty where texts are not lines of
  // their own.
  virtual QString TextLineEnd() const { return {}; }
  // What content starts with right after a page break.
  virtual QString AfterPageBreak() const { return {}; }
  // How the file encodes the lines of a page.
  virtual void SetEncoding(TRepLines& lines, bool dos) const;
  // The attributes a part's table and the document's body start with.
  virtual QString DefaultTableTag() const;
  virtual QString DefaultBodyTag() const { return {}; }
  // Head in front of page 1's lines and tail after them.
  virtual void AddHeadAndTail(TDocumentFile&) const {}
  // After the file is written: what the file gathered for its head starts afresh.
  virtual void FileWritten(TRepsOutput&) const {}
  // The table of a page opened and closed (columnsOfPage: whose columns it shows).
  virtual void OpenTable(TDocRun& run, int page, int columnsOfPage) const;
  virtual void CloseTable(TDocRun& run, int page) const;
  // What stands for a line break in an escaped text, and whether its blanks become entities.
  virtual QString LineBreakTag() const { return QStringLiteral("<br/>"); }
  virtual bool BlanksAsEntities() const { return true; }
  // The width in twips of a cell text in a font, turned by rotation degrees.
  virtual int TextWidth(const TTextSize& size, int rotation, const QString& text) const;
  // Escapes text for the document; lineBreakTag stands for line breaks, entities writes
  // blanks as entities.
  virtual void Escape(QString& text, const QString& lineBreakTag, bool entities) const;
  // out = text escaped; out must not be text.
  virtual void EscapeInto(QString& out, const QString& text, const QString& lineBreakTag,
                          bool entities) const;
  // Whether a part's rows count the sheet's rows as they are written.
  virtual bool CountsRows(const TSheetRows&) const { return false; }

 private:
  const TRepType type_;
  const TTraits traits_;
  const TFormatWriter* const writer_;
};

// The document of an output type (a type that writes none gets one that writes nothing).
const TReportDocument& ReportDocument(TRepType type);
