/*
 * Builds the head of HTML and spreadsheet-HTML reports, and writes the sheet files and the
 * frameset file of a multi-sheet workbook. HtmlHead assembles the head text: title, charset, style
 * sheet and, for rtHExcel, an XML island inside a conditional comment that holds worksheet
 * options, protection, the sheet list and print titles. WriteSheetFile and WriteFrameset insert
 * that head as head lines before page 1's buffered body, write page 1 through
 * THRepsPages::WriteResultFile, then clear its lines. Each sheet file adds its name to
 * out.SheetNames and its print titles to the settings. WriteFrameset reads both and then resets
 * the names, so every sheet is written before the frameset.
 */
#include "reports/output/html_document.h"

#include "reports/lang/routines.h"
#include "reports/output/cell_writers.h"
#include "reports/output/horizontal_pages.h"
#include "reports/output/output_state.h"
#include "reports/output/formulas_colours_sheets.h"
#include "reports/output/styles.h"

#include <QtCore/QFileInfo>

namespace {

const QLatin1String kCrLf("\r\n");

QString TF(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

// Bit positions in the protection set. WorksheetProtection reads the allow flags as
// proAllowFormatCells + i for its 11 names, so proAllowFormatCells through proAllowUsePivotTables
// must stay consecutive and in the order of that name table.
enum {
  proContents,
  proReadOnly,
  proRemarks,
  proChangeStyles,
  proStructure,
  proWindows,
  proSelectUnlock,
  proNoSelection,
  proAllowFormatCells,
  proAllowSizeCols,
  proAllowSizeRows,
  proAllowInsertCols,
  proAllowInsertRows,
  proAllowInsertHyperlinks,
  proAllowDeleteCols,
  proAllowDeleteRows,
  proAllowSort,
  proAllowFilter,
  proAllowUsePivotTables,
  proAllowObjects,
  proAllowScenarios
};

// Example: set 0b101 gives 1 for bits 0 and 2 and 0 for bit 1.
bool Has(quint32 set, int bit) { return (set >> bit) & 1u; }

// Element("Scale", 80) gives "<x:Scale>80</x:Scale>".
QString Element(const char* name, int value) {
  const QString n = QString::fromLatin1(name);
  return QLatin1String("<x:") + n + QLatin1Char('>') + QString::number(value) +
         QLatin1String("</x:") + n + QLatin1Char('>');
}

// The worksheet options before the panes, frozen panes included.
QString WorksheetOptions(const THtmlDocSettings& s) {
  QString w;
  // A negative fit value means not given; fit-to-page is switched on when either dimension is
  // given.
  if (s.FitWidth >= 0 || s.FitHeight >= 0) w += QLatin1String("<x:FitToPage/>");
  w += QLatin1String("<x:Print><x:ValidPrinterInfo/>");
  if (s.BlackAndWhite) w += QLatin1String("<x:BlackAndWhite/>");
  if (s.PrintScale >= 0) w += Element("Scale", s.PrintScale);
  if (s.PaperSizeIndex >= 0) w += Element("PaperSizeIndex", s.PaperSizeIndex);
  if (s.FitWidth >= 0) w += Element("FitWidth", s.FitWidth);
  if (s.FitHeight >= 0) w += Element("FitHeight", s.FitHeight);
  w += QLatin1String("</x:Print>");
  // ViewKind 1 shows the page-break view, and the zoom is then written as PageBreakZoom instead of
  // Zoom.
  if (s.ViewKind == 1) {
    w += QLatin1String("<x:ShowPageBreakZoom/>");
    if (s.Zoom >= 0) w += Element("PageBreakZoom", s.Zoom);
  } else if (s.Zoom >= 0) {
    w += Element("Zoom", s.Zoom);
  }
  if (!s.ShowGrid) w += QLatin1String("<x:DoNotDisplayGridlines/>");
  if (!s.ShowHeadings) w += QLatin1String("<x:DoNotDisplayHeadings/>");
  if (!s.ShowOutline) w += QLatin1String("<x:DoNotDisplayOutline/>");
  if (s.SummaryAbove) w += QLatin1String("<x:NoSummaryRowsBelowDetail/>");
  if (!s.SummaryRight) w += QLatin1String("<x:NoSummaryColumnsRightDetail/>");
  const int r = s.FreezeRows, c = s.FreezeCols;
  if (r > 0 || c > 0) {
    w += QLatin1String("<x:FreezePanes/>");
    if (r > 0) w += Element("SplitHorizontal", r) + Element("TopRowBottomPane", r);
    if (c > 0) w += Element("SplitVertical", c) + Element("LeftColumnRightPane", c);
    // The active pane number follows the frozen split: 0 when rows and columns are both frozen, 2
    // for rows only, 1 for columns only. Example: r=3, c=0 writes SplitHorizontal 3,
    // TopRowBottomPane 3 and ActivePane 2.
    const int a = r > 0 && c > 0 ? 0 : r > 0 ? 2 : 1;
    w += Element("ActivePane", a) + QLatin1String("<x:Panes>") + kCrLf + QLatin1String("<x:Pane>") +
         Element("Number", a) +
         QLatin1String("<x:ActiveRow>0</x:ActiveRow><x:ActiveCol>0</x:ActiveCol></x:Pane>") +
         QLatin1String("</x:Panes>");
  }
  return w;
}

// Text of the XML island: escaped for XML, and no "--", which would end the comment that
// hides the island from browsers.
QString IslandText(const QString& text) {
  QString t = text;
  orvReps_CellWriters::XmlAttrEscape(t);
  // Runs after the XML escape, so the added '&' is not escaped again. Example: "a--b" becomes
  // "a-&#45;b".
  t.replace(QLatin1String("--"), QLatin1String("-&#45;"));
  return t;
}

}  // namespace

namespace orvReps_DocWriters {

// The three Protect elements take True or False from bits proContents, proAllowObjects and
// proAllowScenarios. When both selection bits are set, NoSelection wins over UnlockedCells.
QString WorksheetProtection(quint32 p) {
  QString t = QLatin1String("<x:ProtectContents>") + TF(Has(p, proContents)) +
              QLatin1String("</x:ProtectContents><x:ProtectObjects>") +
              TF(Has(p, proAllowObjects)) +
              QLatin1String("</x:ProtectObjects><x:ProtectScenarios>") +
              TF(Has(p, proAllowScenarios)) + QLatin1String("</x:ProtectScenarios>");
  if (Has(p, proNoSelection) || Has(p, proSelectUnlock))
    t += QLatin1String("<x:EnableSelection>") +
         (Has(p, proNoSelection) ? QLatin1String("NoSelection") : QLatin1String("UnlockedCells")) +
         QLatin1String("</x:EnableSelection>");
  static const char* const allow[] = {
      "AllowFormatCells", "AllowSizeCols",         "AllowSizeRows",      "AllowInsertCols",
      "AllowInsertRows",  "AllowInsertHyperlinks", "AllowDeleteCols",    "AllowDeleteRows",
      "AllowSort",        "AllowFilter",           "AllowUsePivotTables"};
  // 11 is the size of allow[]; each set bit adds one empty Allow element.
  for (int i = 0; i < 11; ++i)
    if (Has(p, proAllowFormatCells + i))
      t += QLatin1String("<x:") + QLatin1String(allow[i]) + QLatin1String("/>");
  return t;
}

QString WorkbookProtection(quint32 p) {
  return QLatin1String("<x:ProtectStructure>") + TF(Has(p, proStructure)) +
         QLatin1String("</x:ProtectStructure><x:ProtectWindows>") + TF(Has(p, proWindows)) +
         QLatin1String("</x:ProtectWindows>");
}

// several marks a document with more than one sheet. sheetFile marks one sheet file of a frameset,
// and frameset marks the frameset file itself. The frameset gets no style sheet, worksheet options
// or body, and ends with </HTML> right after the head.
QString HtmlHead(TRepsOutput& out, TRepType type, THtmlDocSettings& s, const TMaskSubCols* page,
                 bool several, bool sheetFile, bool frameset) {
  const bool sheet = type == rtHExcel;
  QString t;
  // The title is text: a name typed into it must not close the element or open another.
  QString titleText = s.Title;
  // Spaces are passed as the replacement text to the escape, so a title with line breaks stays on
  // the one TITLE line.
  orvReps_CellWriters::HtmlEscape(titleText, QStringLiteral(" "), false);
  const QString title = s.Title.isEmpty()
                            ? QString()
                            : QLatin1String("<TITLE>") + titleText + QLatin1String("</TITLE>");
  t += sheet ? QLatin1String(
                   "<HTML xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                   "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">")
             : QLatin1String("<HTML>");
  t += kCrLf + QLatin1String("<HEAD>") + s.HeadTag + title + kCrLf;
  if (frameset) t += QLatin1String("<meta name=\"Excel Workbook Frameset\">") + kCrLf;
  // The declared charset follows Dos, matching TRepLines, whose dos flag selects code page 866
  // instead of 1251.
  t += QLatin1String("<META http-equiv=Content-Type CONTENT=\"text/html; charset=") +
       (s.Dos ? QLatin1String("cp866") : QLatin1String("windows-1251")) + QLatin1String("\">");
  if (frameset && !sheetFile)
    t += QLatin1String("<link rel=File-List href=\"") + IslandText(s.FilesDirName) +
         QLatin1String("/\">");
  t += kCrLf;
  // Page styles are added once for a single document and again for every sheet file, but not for
  // the frameset.
  if (!several || sheetFile) orvReps_Styles::AddHtmlPageStyles(out);
  if (!frameset) {
    QString css;
    orvReps_Styles::WriteStyleSheet(out.Styles, css, out, type, page, nullptr, nullptr);
    if (!css.isEmpty()) t += css + kCrLf;
  }
  if (sheet) {
    QString w;
    if (!frameset) w = WorksheetOptions(s);
    QString b;
    // Workbook tabs are hidden unless ShowTabs is set; when ShowTabs was not given, they show only
    // for a document of several sheets.
    if (!(s.TabsGiven ? s.ShowTabs : several)) b += QLatin1String("<x:HideWorkbookTabs/>");
    if (!s.ShowHorScroll) b += QLatin1String("<x:HideHorizontalScrollBar/>");
    if (!s.ShowVerScroll) b += QLatin1String("<x:HideVerticalScrollBar/>");
    t += QLatin1String("<!--[if gte mso 9]><xml>") + kCrLf;
    // A sheet file carries no workbook block; the frameset lists every sheet together with the
    // file it comes from.
    if (!sheetFile) {
      QString list;
      if (frameset) {
        // Sheet files are numbered from 1, the same n that WriteSheetFile gives SheetFileName.
        for (int i = 0; i < s.SheetNames.size(); ++i)
          list += QLatin1String("<x:ExcelWorksheet><x:Name>") + IslandText(s.SheetNames[i]) +
                  QLatin1String("</x:Name><x:WorksheetSource HRef=\"") +
                  IslandText(SheetFileName(s.FilesDirName, i + 1)) +
                  QLatin1String("\"/></x:ExcelWorksheet>");
      } else {
        list = QLatin1String("<x:ExcelWorksheet><x:Name>") + IslandText(s.SheetName) +
               QLatin1String("</x:Name>");
      }
      t += QLatin1String("<x:ExcelWorkbook><x:ExcelWorksheets>") + list + kCrLf;
    }
    if (!frameset) {
      t += QLatin1String("<x:WorksheetOptions>") + kCrLf + w + QLatin1String("<x:Panes><x:Pane>") +
           kCrLf +
           QLatin1String(
               "<x:Number>3</x:Number><x:ActiveRow>0</x:ActiveRow><x:ActiveCol>0</x:ActiveCol>") +
           kCrLf + QLatin1String("</x:Pane></x:Panes>") + kCrLf + WorksheetProtection(s.Protect) +
           kCrLf + QLatin1String("</x:WorksheetOptions>") + kCrLf;
      if (!s.RowBreaksXml.isEmpty())
        t += QLatin1String("<x:PageBreaks><x:RowBreaks>") + s.RowBreaksXml +
             QLatin1String("</x:RowBreaks></x:PageBreaks>") + kCrLf;
    }
    if (!sheetFile) {
      // A single document closes here the ExcelWorksheet element opened above; the frameset's list
      // entries are closed already.
      t += (frameset ? QString() : QStringLiteral("</x:ExcelWorksheet>")) +
           QLatin1String("</x:ExcelWorksheets>") + kCrLf + b + WorkbookProtection(s.Protect) +
           kCrLf + QLatin1String("</x:ExcelWorkbook>") + kCrLf;
      // A single-sheet document builds its print titles once, with no sheet name and index 1.
      // Multi-sheet documents build them per sheet in WriteSheetFile, and the frameset writes the
      // collected list.
      if (!s.MultiSheet && (!s.PrintTitleCols.isEmpty() || !s.PrintTitleRows.isEmpty()) &&
          s.PrintTitlesXml.isEmpty())
        BuildPrintTitles(s, nullptr, 1);
      if (!s.PrintTitlesXml.isEmpty()) t += s.PrintTitlesXml + kCrLf;
    }
    t += QLatin1String("</xml><![endif]-->") + kCrLf;
  }
  t += QLatin1String("</HEAD>") + kCrLf;
  if (frameset)
    t += QLatin1String("</HTML>") + kCrLf;
  else
    t += QLatin1String("<BODY ") + s.BodyTag + QLatin1String(">") + kCrLf;
  return t;
}

QString DocTail() { return QStringLiteral("</BODY></HTML>"); }

// Appends one Print_Titles name per call. Example: sheet name Bob's, columns $A:$B, rows $1:$2
// give the formula ='Bob''s'!$A:$B,'Bob''s'!$1:$2. Without a sheet name the formula starts with
// "!".
void BuildPrintTitles(THtmlDocSettings& s, const QString* sheetName, int sheetNumber) {
  const bool cols = !s.PrintTitleCols.isEmpty(), rows = !s.PrintTitleRows.isEmpty();
  if (!cols && !rows) return;
  // A quoted sheet name doubles its own apostrophes, or the formula ends at the first one.
  const QString q = sheetName
                        ? QLatin1Char('\'') +
                              QString(*sheetName).replace(QLatin1Char('\''), QLatin1String("''")) +
                              QLatin1Char('\'')
                        : QString();
  QString formula;
  if (cols) formula += q + QLatin1Char('!') + s.PrintTitleCols;
  if (cols && rows) formula += QLatin1Char(',');
  if (rows) formula += q + QLatin1Char('!') + s.PrintTitleRows;
  s.PrintTitlesXml += QLatin1String("<x:ExcelName><x:Name>Print_Titles</x:Name><x:SheetIndex>") +
                      QString::number(sheetNumber) + QLatin1String("</x:SheetIndex><x:Formula>=") +
                      IslandText(formula) + QLatin1String("</x:Formula></x:ExcelName>");
}

// Each call appends one break. The list reaches the head only for non-frameset heads that have
// breaks.
void AddRowBreak(THtmlDocSettings& s, int row) {
  s.RowBreaksXml += QLatin1String("<x:RowBreak><x:Row>") + QString::number(row) +
                    QLatin1String("</x:Row></x:RowBreak>");
}

// Example: ("dir", 2) gives "dir/f2.htm"; the slash is added only when the folder lacks it.
QString SheetFileName(const QString& folder, int n) {
  QString name = folder;
  if (!name.endsWith(QLatin1Char('/'))) name += QLatin1Char('/');
  return name + QLatin1Char('f') + QString::number(n) + QLatin1String(".htm");
}

QString HExcelColumns(const TMaskSubCols& page) {
  QString t;
  for (int i = 0; i < page.Count(); ++i) {
    const TMaskSubCol& m = page.GetItem(i);
    QString style;
    if (!m.Visible) style += QLatin1String("display:none;");
    if (m.Level > 0) style += QLatin1String("mso-outline-level:") + QString::number(m.Level) + ';';
    // A negative Width leaves the column at its default width. Example: Width 10 writes
    // mso-width-alt:24.37587.
    if (m.Width >= 0)
      style += QLatin1String("mso-width-source:userset;mso-width-alt:") +
               orvReps_Lib::FloatToStrDot(m.Width * 2.437587) + QLatin1Char(';');
    // A column with no style is written as a bare <col>.
    t += style.isEmpty() ? QStringLiteral("<col>")
                         : QLatin1String("<col style='") + style + QLatin1String("'>");
  }
  return t;
}

namespace {

// The head text as lines in front of page 1's buffered body.

}  // namespace

void InsertHead(THRepsPages& pages, const QString& head) {
  QString text = head;
  // The trailing CR LF is dropped so the split does not make an empty last head line.
  if (text.endsWith(kCrLf)) text.chop(2);
  TRepLines& lines = pages.GetItem(0).Lines;
  // Each piece goes in as a head line at HeadPos; WriteTo writes the head lines before the body.
  for (const QString& line : text.split(kCrLf)) lines.InsertHeadLine(line);
}

void WriteSheetFile(TSheetFileHost& h) {
  TRepsOutput& out = *h.Out;
  THtmlDocSettings& s = *h.Settings;
  // The name list is made on the first sheet and kept until WriteFrameset resets it.
  if (!out.SheetNames) out.SheetNames = std::make_unique<TSheetNames>();
  // Without a pending name, the sheet is named by its number after the sheets written so far. The
  // pending name is cleared so the next sheet does not reuse it.
  QString name = h.PendingSheetName && !h.PendingSheetName->isEmpty()
                     ? *h.PendingSheetName
                     : QStringLiteral("Лист") + QString::number(out.SheetNames->Count() + 1);
  if (h.PendingSheetName) h.PendingSheetName->clear();
  QString used;
  out.SheetNames->AddUnique(used, name);
  // The count after adding serves as both the print-title sheet index and the file number.
  const int n = out.SheetNames->Count();
  BuildPrintTitles(s, &used, n);
  const QString path = SheetFileName(h.FilesDir(), n);
  // The open table is closed first, so it ends inside this sheet's body, before the document tail.
  if (h.CloseTable) h.CloseTable();
  THRepsPages& pages = *h.Pages;
  // Page 0 must exist for InsertHead and AddOutput.
  if (pages.Count() == 0) pages.AddPage();
  InsertHead(pages, HtmlHead(out, rtHExcel, s, nullptr, true, true, false));
  pages.AddOutput(0, DocTail(), 3);
  pages.WriteResultFile(path, pages.GetItem(0).Lines, false);
  // Cleared so the next sheet, or the frameset, starts on an empty page 1.
  pages.GetItem(0).Lines.ClearAll();
  // Claimed only once it is written: a failed sheet is not listed as made.
  if (h.AddFileToLast) h.AddFileToLast(path);
}

void WriteFrameset(TSheetFileHost& h) {
  TRepsOutput& out = *h.Out;
  THtmlDocSettings& s = *h.Settings;
  const QString file = h.ResultFile();
  const QString dir = h.FilesDir();
  s.SheetNames.clear();
  if (out.SheetNames)
    for (int i = 0; i < out.SheetNames->Count(); ++i) s.SheetNames << out.SheetNames->Name(i);
  // Only the folder's last name goes into the links, so the frameset refers to sheet files such as
  // name/f1.htm by relative path.
  s.FilesDirName = QFileInfo(dir).fileName();
  THRepsPages& pages = *h.Pages;
  if (pages.Count() == 0) pages.AddPage();
  InsertHead(pages, HtmlHead(out, rtHExcel, s, nullptr, true, false, true));
  pages.WriteResultFile(file, pages.GetItem(0).Lines, false);
  pages.GetItem(0).Lines.ClearAll();
  // After the frameset the folder is forgotten and the names reset, so a following workbook
  // numbers its sheets from 1 again.
  if (h.ForgetFilesDir) h.ForgetFilesDir();
  out.SheetNames.reset();
}

}  // namespace orvReps_DocWriters
