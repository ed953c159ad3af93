#include "reports/output/output_state.h"

#include "reports/output/cell_writers.h"
#include "reports/output/format_strings.h"

TRepsOutput::TRepsOutput(TRepsRun& run, std::unique_ptr<ITextMetrics> canvas)
    : Run(run), Canvas(canvas ? std::move(canvas) : NewTextMetrics()), TextSizes(Canvas.get()) {
  TextStyles.IsTextList = true;
  DataStyles.IsTextList = true;
  // Whatever asks for a font first, the default font goes before it: font runs and frames take
  // their RTF font numbers when they are compiled, before any part is prepared.
  TextSizes.BeforeFirst = [this](TTextSizes& sizes, ITextMetrics* canvas) {
    sizes.FindOrAdd(canvas, DefFontName, DefFontSize, DefFontStyle, false, true);
  };
}

TTextSize& TRepsOutput::RegisterDefaultFont() {
  return TextSizes.FindOrAdd(Canvas.get(), DefFontName, DefFontSize, DefFontStyle, false, true);
}

TRepsOutput::~TRepsOutput() = default;

TFormatStringReestrs& TRepsOutput::NeedFormatRegistry() {
  if (!registry_) registry_ = std::make_unique<TFormatStringReestrs>();
  return *registry_;
}

void TRepsOutput::ResetFormatRegistry() { registry_.reset(); }

void TRepsOutput::EscapeOutText(QString& text) const {
  bool allowed = false, entities = false;
  QString tag;
  orvReps_CellWriters::GetLineBreakTag(*this, true, allowed, tag, entities);
  if (allowed) Document().Escape(text, tag, entities);
}

void TRepsOutput::EscapeOutTextInto(QString& out, const QString& text) const {
  // GetLineBreakTag's answer with breaks allowed, without its copies: every text cell asks.
  const TReportDocument& doc = Document();
  if (doc.WritesMarkup())
    doc.EscapeInto(out, text, doc.LineBreakTag(), doc.BlanksAsEntities());
  else
    out = text;
}
