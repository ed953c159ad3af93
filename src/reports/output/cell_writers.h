#pragma once
// Cell and run writers: escaping for each output type, table cells, font runs, RTF and HTML
// pieces, the property setters of keys, measure units, the version text, formula
// compilation, query creation and the frame writer.
#include "reports/output/output_state.h"

#include <QtCore/QString>

#include <memory>

class TDataSet;

// Queries of a report run come from a factory of the data layer.
class IRepQuery {
 public:
  virtual ~IRepQuery() = default;
  // The dataset the query stands for, owned by the query.
  virtual TDataSet* DataSet() = 0;
  virtual void SetActive(bool active) = 0;
  virtual void SetAutoCalcFields(bool on) = 0;
  // Each gives false when the query does not offer the interface.
  virtual bool SetListId(const QString& id) = 0;
  virtual bool SetTimeout(int seconds) = 0;
  virtual bool SetProcName(const QString& name) = 0;
};

class IRepQueryFactory {
 public:
  virtual ~IRepQueryFactory() = default;
  // kind 1 a table-location dataset, 3 a query.
  virtual std::unique_ptr<IRepQuery> Create(int kind) = 0;
};

namespace orvReps_CellWriters {

// Setters used by keys.
void SetCellColor(TRepsOutput& out, TCellProp& prop, const QString& text);
void SetCellBgColor(TRepsOutput& out, TCellProp& prop, const QString& text);
void SetCellFontName(TCellProp& prop, const QString& name);
void SetCellFontSize(TCellProp& prop, const QString& text);
void SetCellBorderWidths(TCellProp& prop, const QString& text, int mask, int charWidth);
void SetCellMargins(TCellProp& prop, const QString& text, int mask, int charWidth);
void SetCellBorderColors(TRepsOutput& out, TCellProp& prop, const QString& text, int mask);
void SetCellBorderStyles(TCellProp& prop, const QString& text, int mask);
void RemoveAttr(QString& text, const QString& attrName);

// Escaping.
void GetLineBreakTag(const TRepsOutput& out, bool allowBreaks, bool& allowed, QString& tag,
                     bool& htmlEntities);
void HtmlEscape(QString& text, const QString& lineBreak, bool nbspBlanks);
// The same escaping of text written into out (not text itself), in out's own room when it has
// some.
void HtmlEscapeInto(QString& out, const QString& text, const QString& lineBreak, bool nbspBlanks);
// Flat ODS text: HTML escaping, characters XML forbids become "?", a "<BR>" left in the
// text becomes a paragraph break.
void OdsEscape(QString& text, const QString& lineBreak);
void OdsEscapeInto(QString& out, const QString& text, const QString& lineBreak);
// Attribute values of the document writers (always in double quotes): "&", "<", ">" and '"'
// as references, line breaks and tabs as character references, characters XML forbids as "?".
void XmlAttrEscape(QString& text);
void RtfEscape(QString& text);
// A font name from a script inside a style sheet or style attribute: characters that would
// end the value, the rule or the element become CSS escapes; a plain name stays as it is.
QString CssFontName(const QString& name);
// A font name in an RTF font table: braces and backslashes escaped; the entry's ";" and control
// characters, which no name can hold there, dropped.
QString RtfFontName(const QString& name);
void RepairHtmlEntityEnd(QString& text);
// The RTF counterpart: a lone backslash at the end goes, and so does the start of a cut "\par "
// ("\p", "\pa"); a whole "\par" gets its blank back.
void RepairRtfEnd(QString& text);

// Cells.
void HtmlCell(QString& out, const QString& text, const QString& attrs, const TCellProp& props,
              TRepStyles& styles);
void HtmlExcelCell(QString& out, const QString& text, const QString& attrs, const TCellProp& props,
                   TRepStyles& styles);
// A cell style named "td" gives its cells no class or style name. Compared in place: every
// cell asks.
inline bool IsUnnamedCellStyle(const QString& name) {
  return name.size() == 2 && name[0] == u't' && name[1] == u'd';
}
// The typed value a flat-ODS cell carries beside its text: 5 boolean, 6 float, 11 date-time,
// 0 none.
struct TOdsValue {
  qint32 Type = 0;
  QString Text;
};
void OdsCell(TRepsOutput& run, QString& out, const QString& text, const QString& attrs,
             int coveredAfter, const TCellProp& props, TRepStyles& styles, int coveredBefore,
             const TOdsValue& value);

// Font runs.
bool ParseFontRunSpec(TRepsOutput& out, ITextMetrics* canvas, TCellProp& props, const QString& spec,
                      bool doRegister, TRepColors* colors, TTextSizes* textSizes, TRepType repType,
                      QString& styleName);
void FontRunMarkup(TRepsOutput& out, ITextMetrics* canvas, QString& result, const QString& spec,
                   const QString& text, bool doRegister, TRepColors* colors, TTextSizes* textSizes,
                   TRepType repType);
void FontRunRtf(TRepsOutput& out, ITextMetrics* canvas, QString& result, const QString& spec,
                const QString& text, bool doRegister);
void FontRunRtfLocal(TRepsOutput& out, ITextMetrics* canvas, QString& result, const QString& spec,
                     const QString& text, const TRepColors& colors, const QStringList& fontNames,
                     qint32& newColor, QString& newFont, TTextSizes* textSizes, TRepType repType);
void FontRunParts(TRepsOutput& out, ITextMetrics* canvas, const QString& spec, QString& open,
                  QString& close, bool doRegister, const TRepColors* colors,
                  const QStringList* fontNames, qint32& newColor, QString& newFont);
void HtmlFontRun(QString& open, QString& close, const TCellProp& props);
void OdsFontRun(QString& open, QString& close, const QString& styleName);
void RtfFontRun(TRepsOutput& out, QString& open, QString& close, const TCellProp& props);
void RtfFontRunIdx(QString& open, QString& close, const TCellProp& props, int colorIdx,
                   int fontIdx);
void RtfStyleWords(QString& out, qint32 style);

// RTF and HTML pieces.
void RtfFontPrefix(const TTextSizes& textSizes, QString& out, const QString& fontName, int fontSize,
                   qint32 style);
void RtfMargins(QString& out, const std::array<qint16, 4>& margins);
void RtfPageMargin(QString& out, QChar letter, int value);
void RtfHeaderFooter(QString& out, const QString& word, int distance, const QString& text);
void HtmlAlignTag(QString& out, const QString& word);
void RtfAlignWord(QString& out, const QString& word);
qint32 SwapRedBlue(qint32 color);

// Text widths in twips.
qint32 RtfTextWidth(const TTextSize& entry, int rotation, const QString& text);
qint32 HtmlTextWidth(const TTextSize& entry, int rotation, const QString& text);

// Measure units. A conversion through characters needs a positive character width: one of
// 0 or less raises EConvertError.
double ConvertMeasure(double value, TMeasUnit from, TMeasUnit to, int charWidth);
double ParseMeasure(const QString& text, TMeasUnit defaultUnit, TMeasUnit targetUnit,
                    int charWidth);
void AddMeasure(QString& text, double value, TMeasUnit from, TMeasUnit to, int charWidth);
void SetMeasureUnits(TRepsOutput& out);
QString GetVersionText();

// Formulas; errors end the run through RaiseRepsError (recErrInFormula).
// A formula that does not compile raises recErrInFormula; where, when given, names the key
// and its line in the message.
std::unique_ptr<TCompileCode> CompileFormula(TRepsOutput& out, const QString& text,
                                             const QString& where = {});
void CompileCondition(Variant& result, TRepsOutput& out, const QString& text);

// Queries.
std::unique_ptr<IRepQuery> NewRepQuery(TRepsOutput& out);
std::unique_ptr<IRepQuery> NewRepCommand(TRepsOutput& out, const QString& name);
void SetupRepQuery(TRepsOutput& out, IRepQuery& query);

// Frames: wraps text (or, with cmds, the literal texts of a compiled string) in the style
// definition for the output type. upTo: with cmds, rewrite RTF only in commands before it
// (-1: all).
void WriteFrameText(TRepsOutput& out, ITextMetrics* canvas, QString& result, TRepType repType,
                    const QString& definition, const QString& text, TFormatCommands* cmds, int upTo,
                    TRepStyles& styles);

}  // namespace orvReps_CellWriters
