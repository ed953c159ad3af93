// The report dialog window: building and laying out a screen, the two-way sync with the
// dialog model, buttons, keys and focus, the file chooser, and rich text cells.
#include "screens/report_dialog_window.h"

#include "controls/aligned_panel.h"
#include "core/messages.h"
#include "platform/rtl/codepage.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/graphics.h"
#include "platform/ui/groupboxes.h"
#include "platform/ui/labels.h"
#include "platform/ui/listboxes.h"
#include "platform/ui/maskedit.h"
#include "platform/ui/panels.h"
#include "platform/ui/scrollbars.h"
#include "platform/ui/timers.h"
#include "reports/lang/variables.h"
#include "reports/lang/key_script.h"
#include "reports/lang/routines.h"
#include "reports/lang/run_interface.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>

#include <algorithm>
#include <climits>
#include <utility>

ORV_DESCRIBE(TDlgRichText) {}
ORV_DESCRIBE(TDlgWindow) {}

namespace {

constexpr TColor kNoColor = kDlgNoColor;
// Buttons are 25 pixels high and at least 75 wide; the scroll bar width is taken out of a check
// list's column space.
constexpr int kButtonHeight = 25, kButtonMinWidth = 75, kScrollBarWidth = 18;
constexpr quint16 kLookupKey = VK_F1 + 6;  // F7

// Widths and heights are Qt font metrics in pixels for the control's own font.
int TextWidth(const TFont& font, const QString& text) {
  return QFontMetrics(font.ToQFont()).horizontalAdvance(text);
}
int TextHeight(const TFont& font) { return QFontMetrics(font.ToQFont()).height(); }

// The widest date hint in the font: every month holds every weekday, so a year's dates give
// each month with each weekday.
int WidestDateHint(const TFont& font) {
  int widest = 0;
  const TDateTime first = EncodeDate(2024, 1, 1);
  // The maximum over 366 consecutive days lets the hint area fit whichever date the cell shows
  // later.
  for (int day = 0; day < 366; ++day)
    widest = std::max(widest, TextWidth(font, TDlgCell::DateHintOf(first + day)));
  return widest;
}

// Changes only the bold flag, keeping italic, strike-out and any other style flags.
void SetBold(TFont* font, bool bold) {
  TFontStyles s = font->Style();
  if (bold)
    s.Include(fsBold);
  else
    s.Exclude(fsBold);
  font->SetStyle(s);
}

// An HTML-escaped character, or a code-page 1251 byte written as \'xx.
void AppendChar(QString& html, QChar c) {
  // Only the three characters HTML markup reserves are escaped; every other character is appended
  // as it is.
  if (c == QLatin1Char('<'))
    html += QLatin1String("&lt;");
  else if (c == QLatin1Char('>'))
    html += QLatin1String("&gt;");
  else if (c == QLatin1Char('&'))
    html += QLatin1String("&amp;");
  else
    html += c;
}

}  // namespace

// ---- Rich text ------------------------------------------------------------------------------

QString orvrepdlgf::RtfToHtml(const QString& rtf) {
  QString html;
  // A State is the formatting of one RTF group; skip marks a group whose text is dropped.
  struct State {
    bool bold = false, italic = false, underline = false, skip = false;
  };
  // The stack starts with one entry that is never popped, so a stray '}' leaves the current state
  // unchanged instead of emptying the stack.
  std::vector<State> stack{State{}};
  State cur;
  // Nests the tags with underline innermost and bold outermost: bold italic text becomes
  // <b><i>text</i></b>.
  auto styled = [&](const QString& text) {
    QString s = text;
    if (cur.underline) s = QLatin1String("<u>") + s + QLatin1String("</u>");
    if (cur.italic) s = QLatin1String("<i>") + s + QLatin1String("</i>");
    if (cur.bold) s = QLatin1String("<b>") + s + QLatin1String("</b>");
    return s;
  };
  QString run;
  // Text is collected in run and styled as a whole whenever formatting may change, so each run
  // gets one set of tags.
  auto flush = [&] {
    if (!run.isEmpty()) html += styled(run);
    run.clear();
  };
  const int n = int(rtf.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = rtf[i];
    if (c == QLatin1Char('{')) {
      flush();
      // Saves a copy of the state at '{' so the matching '}' undoes every formatting change made
      // inside the group.
      stack.push_back(cur);
    } else if (c == QLatin1Char('}')) {
      flush();
      if (stack.size() > 1) {
        cur = stack.back();
        stack.pop_back();
      }
    } else if (c == QLatin1Char('\\') && i + 1 < n) {
      const QChar d = rtf[i + 1];
      // An escaped backslash or brace is literal text; i then steps over the escaped character.
      if (d == QLatin1Char('\\') || d == QLatin1Char('{') || d == QLatin1Char('}')) {
        if (!cur.skip) AppendChar(run, d);
        ++i;
      } else if (d == QLatin1Char('\'') && i + 3 < n) {
        bool ok = false;
        const int code = rtf.mid(i + 2, 2).toInt(&ok, 16);
        if (ok && !cur.skip) AppendChar(run, CodePageChar(TCodePage::Cp1251, uchar(code)));
        i += 3;
      } else if (d == QLatin1Char('*')) {
        // The skip flag set by \* lasts until the group's closing brace, where the state saved
        // before it is restored.
        cur.skip = true;
        ++i;
      } else if (d.isLetter()) {
        // A control word is letters, then an optional sign or digit and further digits as its
        // parameter, then one delimiting space. For \b0 followed by a space, word is "b", num is
        // "0" and i ends on the space, so the loop resumes after it.
        int j = i + 1;
        while (j < n && rtf[j].isLetter()) ++j;
        const QString word = rtf.mid(i + 1, j - i - 1);
        int k = j;
        if (k < n && (rtf[k] == QLatin1Char('-') || rtf[k].isDigit())) ++k;
        while (k < n && rtf[k].isDigit()) ++k;
        const QString num = rtf.mid(j, k - j);
        if (k < n && rtf[k] == QLatin1Char(' ')) ++k;
        i = k - 1;
        // Only the parameter 0 switches a toggle off; \b and \b1 both switch it on.
        const bool off = num == QLatin1String("0");
        if (word == QLatin1String("par") || word == QLatin1String("line")) {
          run += QLatin1String("<br>");
        } else if (word == QLatin1String("tab")) {
          // A tab becomes four non-breaking spaces.
          run += QLatin1String("&nbsp;&nbsp;&nbsp;&nbsp;");
        } else if (word == QLatin1String("b") || word == QLatin1String("i") ||
                   word == QLatin1String("ul") || word == QLatin1String("ulnone")) {
          // Flushing first keeps text before the switch in its old style.
          flush();
          if (word == QLatin1String("b")) cur.bold = !off;
          if (word == QLatin1String("i")) cur.italic = !off;
          if (word == QLatin1String("ul")) cur.underline = !off;
          if (word == QLatin1String("ulnone")) cur.underline = false;
        } else if (word == QLatin1String("u") && !num.isEmpty()) {
          // The parameter is masked to 16 bits, so a negative value such as -4064 gives the code
          // unit 61472.
          if (!cur.skip) AppendChar(run, QChar(num.toInt() & 0xFFFF));
          // One following character is skipped as the substitute text unless it starts another
          // control word or group.
          if (i + 1 < n && rtf[i + 1] != QLatin1Char('\\') && rtf[i + 1] != QLatin1Char('{'))
            ++i;  // the substitute character
        } else if (word == QLatin1String("fonttbl") || word == QLatin1String("colortbl") ||
                   word == QLatin1String("stylesheet") || word == QLatin1String("info")) {
          // These header groups carry no visible text, so their content is skipped up to their
          // closing brace.
          cur.skip = true;
        }
      } else {
        // Any other control symbol, such as \~ or \-, is dropped together with its character.
        ++i;
      }
    } else if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && !cur.skip) {
      // Raw CR and LF are not text here; line breaks come only from \par and \line.
      AppendChar(run, c);
    }
  }
  // Emits the text left after the last formatting change.
  flush();
  return html;
}

TDlgRichText::TDlgRichText(TComponent* owner) : TGraphicControl(owner) {}

// The bold flag wraps the whole converted text in <b>, on top of any bold from the RTF itself.
void TDlgRichText::SetRtf(const QString& rtf, bool bold) {
  html_ = orvrepdlgf::RtfToHtml(rtf);
  if (bold) html_ = QLatin1String("<b>") + html_ + QLatin1String("</b>");
  Invalidate();
}

namespace {
// Alignment 0 is left, 1 right and any other value centre; a width of -1 turns wrapping off, and
// the zero margin leaves the callers' offsets as the only padding.
void LayOut(QTextDocument& doc, const QString& html, const QFont& font, int alignment,
            double width) {
  doc.setDefaultFont(font);
  const char* align = alignment == 0 ? "left" : alignment == 1 ? "right" : "center";
  doc.setHtml(QStringLiteral("<div align=\"%1\">%2</div>").arg(QLatin1String(align), html));
  doc.setDocumentMargin(0);
  doc.setTextWidth(width);
}
}  // namespace

// Measures in bold whatever the actual weight, so the size also fits text shown bold; 10 pixels of
// padding are added each way plus 2 more in width, so an ideal width of 100 gives 112.
void TDlgRichText::Measure(int& width, int& height) const {
  QFont bold = Font()->ToQFont();
  bold.setBold(true);
  QTextDocument doc;
  LayOut(doc, html_, bold, Alignment, -1);
  width = int(doc.idealWidth()) + 2 + 10;
  height = int(doc.size().height()) + 10;
}

void TDlgRichText::Paint() {
  QPainter* p = Canvas()->Painter();
  if (!p) return;
  QTextDocument doc;
  // Wraps at the control width less the 10 pixels of padding when WordWrap is set; the 5-pixel
  // shift below matches the padding Measure adds.
  LayOut(doc, html_, Font()->ToQFont(), Alignment, WordWrap ? Width() - 10 : -1);
  p->save();
  p->translate(5, 5);
  QAbstractTextDocumentLayout::PaintContext ctx;
  // TColor keeps red in the low byte and blue in the third, so the bytes are taken in that order.
  ctx.palette.setColor(QPalette::Text, QColor(ColorToRGB(Font()->Color()) & 0xFF,
                                              (ColorToRGB(Font()->Color()) >> 8) & 0xFF,
                                              (ColorToRGB(Font()->Color()) >> 16) & 0xFF));
  doc.documentLayout()->draw(p, ctx);
  p->restore();
}

// ---- The window -----------------------------------------------------------------------------

TDlgWindow::TDlgWindow(TDlgRep& rep) : TComponent(nullptr), rep_(rep) { Build(); }

// The form is created without an owner, so the window frees it; every control below is owned by
// form_ and goes with it.
TDlgWindow::~TDlgWindow() {
  if (form_) form_->Free();
}

// Linear search over the buttons made; nullptr when the dialog has no button of that type.
TButton* TDlgWindow::Button(TButType type) const {
  for (const auto& [t, b] : buttons_)
    if (t == type) return b;
  return nullptr;
}

// Cell controls carry their cell index in Tag; a sender that is not a component gives -1.
int TDlgWindow::CellOf(TObject* control) const {
  auto* c = dynamic_cast<TComponent*>(control);
  return c ? int(c->Tag()) : -1;
}

// Builds in a fixed order: form and style, title and bottom bands, the cells stacked below the
// title, their horizontal arrangement, stretched separators, buttons (which fix the client width),
// the band bounds, optional frame lines and finally a sync of every cell from the model.
void TDlgWindow::Build() {
  const TAStyle& s = rep_.Mem->Style;
  form_ = static_cast<TForm*>(CreateNewOfClass(TForm::StaticClass(), nullptr));
  form_->SetName(QStringLiteral("DlgForm"));
  form_->SetBorderStyle(s.BorderStyle == 0 ? bsNone : bsDialog);
  form_->SetKeyPreview(true);
  form_->SetPosition(poScreenCenter);
  form_->OnKeyDown.Bind<&TDlgWindow::FormKeyDown>(this);
  form_->OnCloseQuery.Bind<&TDlgWindow::FormCloseQuery>(this);
  form_->OnShow.Bind<&TDlgWindow::FormShow>(this);
  // The poll timer starts disabled; StartLookup enables it with a 1 ms interval so the first poll
  // runs right after the select form is started.
  SelectFormTimer = new TTimer(form_);
  SelectFormTimer->SetName(QStringLiteral("SelectFormTimer"));
  SelectFormTimer->SetEnabled(false);
  SelectFormTimer->SetInterval(1);
  SelectFormTimer->OnTimer.Bind<&TDlgWindow::SelectFormTimerTimer>(this);
  TFont* f = form_->Font();
  // A negative font size, an empty font name and kNoColor all keep the form's defaults.
  if (s.FontSize >= 0) f->SetSize(s.FontSize);
  if (!s.FontName.isEmpty()) f->SetName(s.FontName);
  if (s.FontStyleSet) {
    TFontStyles st;
    if (s.FontStyle & kDlgBold) st.Include(fsBold);
    if (s.FontStyle & kDlgItalic) st.Include(fsItalic);
    if (s.FontStyle & kDlgStrike) st.Include(fsStrikeOut);
    f->SetStyle(st);
  }
  if (s.Color != kNoColor) f->SetColor(s.Color);
  if (s.BgColor != kNoColor) form_->SetColor(s.BgColor);
  // Colored overrides the background again: BgColor when set, else FormColor.
  if (s.Colored) form_->SetColor(s.BgColor != kNoColor ? s.BgColor : s.FormColor);

  title_ = new TLabel(form_);
  title_->SetName(QStringLiteral("lbTop"));
  title_->SetParent(form_);
  title_->SetAutoSize(false);
  title_->SetAlignment(taCenter);
  title_->SetLayout(tlCenter);
  title_->Font()->SetSize(12);
  SetBold(title_->Font(), true);
  // The title text has a fixed default colour; a borderless style with a caption replaces it with
  // TitleFontColor.
  title_->Font()->SetColor(0xF0FBFF);
  if (s.Colored) {
    title_->SetTransparent(false);
    title_->SetColor(s.TitleColor);
  }
  // Without a border the caption goes into the title band; with a border it goes to the form's own
  // title bar.
  if (s.CapSet) {
    if (s.BorderStyle == 0) {
      title_->SetCaption(s.Caption);
      title_->Font()->SetColor(s.TitleFontColor);
    } else {
      form_->SetCaption(s.Caption);
    }
  }

  bottom_ = new TPanelGrad(form_);
  bottom_->SetName(QStringLiteral("pnBottom"));
  bottom_->SetParent(form_);
  bottom_->SetBevelOuter(bvNone);
  bottom_->SetCaption(QString());
  if (s.Colored) bottom_->SetColor(s.BottomColor);

  // cells_ is sized once up front and BuildCell fills the entry at its own index.
  cells_.resize(rep_.Cells.Count());
  // y is each cell's top, and a cell's Space is added only when another cell follows: heights 20
  // and 30 with Space 5 after the first put the second at y + 25 and make heights 55.
  int y = s.MargTop + s.TitleHeight;
  int heights = 0;
  for (int i = 0; i < rep_.Cells.Count(); ++i) {
    const int h = BuildCell(i, y);
    heights += h;
    if (i + 1 < rep_.Cells.Count()) {
      y += h + rep_.Cells.Item(i).Space;
      heights += rep_.Cells.Item(i).Space;
    }
  }
  int width = 0;
  ArrangeCells(width);
  // The height is final here; the width waits for ArrangeCells and MakeButtons.
  const int clientHeight = s.TitleHeight + s.BottomHeight + s.MargTop + s.MargBottom + heights;
  form_->SetClientHeight(clientHeight);
  // Separators without a width of their own span the widest content.
  int widest = 0;
  for (const TCellControls& c : cells_)
    if (c.Main) widest = std::max(widest, c.Main->Left() + c.Main->Width());
  for (int i = 0; i < rep_.Cells.Count(); ++i) {
    TDlgCell& cell = rep_.Cells.Item(i);
    // Only separators with a negative Width stretch: they move to the left margin and widen to at
    // least the right edge of the widest main control.
    if (cell.Kind != ckSeparator || cell.Width >= 0) continue;
    cells_[i].Panel->SetLeft(s.MargLeft);
    cells_[i].Panel->SetWidth(std::max(widest, cells_[i].Panel->Width()));
    cells_[i].Main->SetWidth(cells_[i].Panel->Width());
  }
  // MakeButtons sets the final client width, so the band bounds are taken from ClientWidth after
  // it.
  MakeButtons(width);
  title_->SetBounds(0, 0, form_->ClientWidth(), s.TitleHeight);
  title_->SetVisible(s.TitleHeight > 0);
  bottom_->SetBounds(0, clientHeight - s.BottomHeight, form_->ClientWidth(), s.BottomHeight);
  if (s.Lines) {
    // One-pixel frame lines around both bands.
    auto line = [&](TWinControl* parent, int x, int yy, int w, int h) {
      auto* l = new TPanel(form_);
      l->SetParent(parent);
      l->SetBevelOuter(bvNone);
      l->SetCaption(QString());
      l->SetColor(0x800000);
      l->SetBounds(x, yy, w, h);
    };
    const int w = form_->ClientWidth();
    line(form_, 0, 0, 1, s.TitleHeight);
    line(form_, w - 1, 0, 1, s.TitleHeight);
    line(form_, 0, 0, w, 1);
    line(form_, 0, s.TitleHeight - 1, w, 1);
    line(bottom_, 0, 0, 1, s.BottomHeight);
    line(bottom_, w - 1, 0, 1, s.BottomHeight);
    line(bottom_, 0, 0, w, 1);
    line(bottom_, 0, s.BottomHeight - 1, w, 1);
  }
  // Pushes the model's current values, colours and enabled state into the new controls.
  for (int i = 0; i < rep_.Cells.Count(); ++i) SyncCell(i);
}

// Creates a panel at the given top holding the cell's main control and, as the kind allows, a
// caption, a date hint and a chooser button; it positions them inside the panel, sizes the panel,
// records the extents ArrangeCells aligns on and returns the panel height.
int TDlgWindow::BuildCell(int index, int top) {
  TDlgCell& cell = rep_.Cells.Item(index);
  TCellControls& cc = cells_[index];
  auto* panel = new TPanelGrad(form_);
  panel->SetParent(form_);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption(QString());
  panel->SetParentColor(true);
  panel->SetTop(top);
  cc.Panel = panel;

  // Cell font settings apply only where set; bold falls back to the kind's default when BoldSet is
  // false.
  auto fontOf = [&](TControl* c, bool boldByDefault) {
    TFont* f = c->Font();
    if (!cell.FontName.isEmpty()) f->SetName(cell.FontName);
    if (cell.FontSize > 0) f->SetSize(cell.FontSize);
    if (cell.Color != kNoColor) f->SetColor(cell.Color);
    SetBold(f, cell.BoldSet ? cell.Bold : boldByDefault);
    if (cell.BgColor != kNoColor) c->SetColor(cell.BgColor);
  };
  int w = 0, h = 0;
  switch (cell.Kind) {
    case ckEdit: {
      auto* e = new TMaskEdit(form_);
      e->SetParent(panel);
      if (!cell.Mask.isEmpty()) e->SetEditMask(cell.Mask);
      if (cell.Border == dbNone) e->SetBorderStyle(bsNone);
      e->OnChange.Bind<&TDlgWindow::EditChange>(this);
      e->OnEnter.Bind<&TDlgWindow::EditEnter>(this);
      e->OnExit.Bind<&TDlgWindow::EditExit>(this);
      e->OnKeyPress.Bind<&TDlgWindow::EditKeyPress>(this);
      fontOf(e, true);
      // A negative Width or Height means automatic: 200 wide and one text line plus 8 high.
      w = cell.Width >= 0 ? cell.Width : 200;
      h = cell.Height >= 0 ? cell.Height : TextHeight(*e->Font()) + 8;
      cc.Main = e;
      // DateHint stays set only for date-typed cells, so later code can test DateHint alone.
      if (!(cell.DateHint && cell.IsDateType())) cell.DateHint = false;
      break;
    }
    case ckRadioGroup: {
      auto* g = new TRadioGroupEx(form_);
      g->SetParent(panel);
      g->SetCaption(cell.Caption);
      g->SetColumns(std::max(1, cell.Columns));
      for (const auto& it : cell.Items) g->Items()->Add(it.second);
      g->OnClick.Bind<&TDlgWindow::RadioClick>(this);
      fontOf(g, false);
      // Rows round up, so 5 items in 2 columns make 3 rows; the automatic height adds one text
      // line for the group caption.
      const int rows = (int(cell.Items.size()) + g->Columns() - 1) / g->Columns();
      w = cell.Width >= 0 ? cell.Width : 400;
      h = cell.Height >= 0
              ? cell.Height
              : TextHeight(*g->Font()) + 8 + rows * (TextHeight(*g->Font()) + cell.ItemSpace);
      cc.Main = g;
      break;
    }
    case ckComboBox: {
      auto* c = new TComboBox(form_);
      c->SetParent(panel);
      // EditMode 0 allows only list items; any other value also lets the user type text.
      c->SetStyle(cell.EditMode == 0 ? csDropDownList : csDropDown);
      for (const auto& it : cell.Items) c->Items()->Add(it.second);
      c->OnChange.Bind<&TDlgWindow::ComboChange>(this);
      c->OnEnter.Bind<&TDlgWindow::EditEnter>(this);
      fontOf(c, false);
      w = cell.Width >= 0 ? cell.Width : 200;
      h = cell.Height >= 0 ? cell.Height : TextHeight(*c->Font()) + 8;
      cc.Main = c;
      break;
    }
    case ckCheckListBox: {
      auto* list = new TPanel(form_);
      list->SetParent(panel);
      list->SetCaption(QString());
      list->SetBevelOuter(cell.Border == dbSingle ? bvLowered : bvNone);
      list->SetColor(cell.BgColor != kNoColor ? cell.BgColor : clWhite);
      fontOf(list, true);
      // A column count below 2 means one column.
      const int cols = cell.Columns >= 2 ? cell.Columns : 1;
      w = cell.Width >= 0 ? cell.Width : 200;
      const int itemH = TextHeight(*list->Font()) + 4;
      const int rows = (int(cell.Items.size()) + cols - 1) / cols;
      const int needed = rows * itemH + 2;
      h = cell.Height >= 0 ? cell.Height : needed;
      // The height cap is MaxHeight when set, none for an explicit Height and 300 otherwise. With
      // an item height of 17, 40 items need 682 pixels, so an automatic list is 300 high and gets
      // a scroll bar.
      const int cap = cell.MaxHeight >= 0 ? cell.MaxHeight : (cell.Height >= 0 ? INT_MAX : 300);
      h = std::min(h, cap);
      // Items past the height limit are reached by scrolling, never cut off.
      if (needed > h) {
        auto* bar = new TScrollBar(form_);
        bar->SetParent(list);
        bar->SetKind(sbVertical);
        bar->SetTag(index);
        bar->SetBounds(w - kScrollBarWidth, 0, kScrollBarWidth, h);
        // Position starts at 0 and the range is 0 to the hidden part in pixels, so Position is the
        // offset ScrollChecks subtracts.
        bar->SetParams(0, 0, needed - h);
        bar->SetSmallChange(quint16(itemH));
        // A page scroll is the visible height less one item, but never less than one item.
        bar->SetLargeChange(quint16(std::max(itemH, h - itemH)));
        bar->OnChange.Bind<&TDlgWindow::ScrollChecks>(this);
        cc.Scroll = bar;
      }
      cc.ItemHeight = itemH;
      cc.Columns = cols;
      // Columns share the width left of the scroll bar; each box sits at its column and row and is
      // 4 pixels narrower than its column.
      const int colW = (w - (cc.Scroll ? kScrollBarWidth : 0)) / cols;
      for (int i = 0; i < int(cell.Items.size()); ++i) {
        auto* cb = new TCheckBox(form_);
        cb->SetParent(list);
        cb->SetCaption(cell.Items[i].second);
        cb->SetTag(index);
        cb->Font()->Assign(list->Font());
        // The boxes are children of the list panel and carry the cell index, so their events reach
        // the cell through CellOf.
        cb->SetBounds(2 + (i % cols) * colW, 1 + (i / cols) * itemH, colW - 4, itemH);
        cb->OnClick.Bind<&TDlgWindow::CheckClick>(this);
        cb->OnEnter.Bind<&TDlgWindow::EditEnter>(this);
        cc.Checks.push_back(cb);
      }
      cc.Main = list;
      break;
    }
    case ckText: {
      auto* t = new TDlgRichText(form_);
      t->SetParent(panel);
      t->Alignment = cell.Alignment;
      t->WordWrap = cell.WordWrap;
      fontOf(t, false);
      t->SetRtf(cell.DefValue, cell.BoldSet && cell.Bold);
      t->Measure(w, h);
      // Explicit sizes replace the measured ones.
      if (cell.Width >= 0) w = cell.Width;
      if (cell.Height >= 0) h = cell.Height;
      cc.Main = t;
      break;
    }
    case ckSeparator: {
      auto* line = new TPanel(form_);
      line->SetParent(panel);
      line->SetBevelOuter(bvNone);
      line->SetCaption(QString());
      // The default line colour is the form colour shifted by -60.
      line->SetColor(cell.BgColor != kNoColor ? cell.BgColor : ShiftColor(form_->Color(), -60));
      w = cell.Width >= 0 ? cell.Width : 1;
      h = 1;
      cc.Main = line;
      break;
    }
    default: break;
  }
  // MaxHeight is not applied to check lists again, since their height was already capped together
  // with the scroll bar.
  if (cell.MaxWidth >= 0) w = std::min(w, cell.MaxWidth);
  if (cell.MaxHeight >= 0 && cell.Kind != ckCheckListBox) h = std::min(h, cell.MaxHeight);
  // Every event handler maps the control back to its cell through this Tag; the name Cell<index>
  // is unique within the dialog.
  cc.Main->SetTag(index);
  cc.Main->SetName(QStringLiteral("Cell%1").arg(index));

  // The caption: a label for edits, combo boxes, check lists and separators.
  int capW = 0, capH = 0;
  const bool hasLabel = cell.Kind == ckEdit || cell.Kind == ckComboBox ||
                        cell.Kind == ckCheckListBox || cell.Kind == ckSeparator;
  if (hasLabel && !cell.Caption.isEmpty()) {
    auto* l = new TLabel(form_);
    l->SetParent(panel);
    l->SetWordWrap(true);
    TFont* f = l->Font();
    if (!cell.CapFontName.isEmpty())
      f->SetName(cell.CapFontName);
    else if (cell.Kind == ckSeparator && !cell.FontName.isEmpty())
      f->SetName(cell.FontName);
    if (cell.CapFontSize > 0)
      f->SetSize(cell.CapFontSize);
    else if (cell.Kind == ckSeparator && cell.FontSize > 0)
      f->SetSize(cell.FontSize);
    const bool bold = cell.CapBoldSet                            ? cell.CapBold
                      : cell.Kind == ckSeparator && cell.BoldSet ? cell.Bold
                                                                 : true;
    SetBold(f, bold);
    if (cell.CapColor != kNoColor)
      f->SetColor(cell.CapColor);
    else if (cell.Kind == ckSeparator && cell.Color != kNoColor)
      f->SetColor(cell.Color);
    l->SetCaption(cell.Caption);
    // Captions wrap at 250 pixels: a caption 600 pixels wide gets width 250 and (600 + 249) / 250
    // = 3 lines of height.
    capW = std::min(250, TextWidth(*f, cell.Caption) + 1);
    capH = TextHeight(*f) * std::max(1, (TextWidth(*f, cell.Caption) + 249) / 250);
    l->SetAutoSize(false);
    cc.Caption = l;
  }
  // A separator is a line through the middle of its caption height, with the caption drawn opaque
  // in the form colour 16 pixels from the left, so the line seems to pass behind the text.
  if (cell.Kind == ckSeparator) {
    // A captioned separator is at least 32 pixels wider than its caption.
    if (capW > 0) w = std::max(w, capW + 32);
    h = std::max(capH, 1);
    cc.Main->SetBounds(0, h / 2, w, 1);
    if (cc.Caption) {
      cc.Caption->SetBounds(16, 0, capW, capH);
      cc.Caption->SetTransparent(false);
      cc.Caption->SetColor(form_->Color());
    }
    panel->SetBounds(0, top, w, h);
    // A separator's extent is always its full width.
    cc.ExtentLeft = 0, cc.ExtentRight = w - 1;
    return h;
  }
  // A date hint stands over the edit.
  int hintH = 0, hintW = 0;
  if (cell.Kind == ckEdit && cell.DateHint) {
    auto* hint = new TLabel(form_);
    hint->SetParent(panel);
    hint->Font()->SetSize(8);
    SetBold(hint->Font(), false);
    hint->SetVisible(false);
    hintH = TextHeight(*hint->Font());
    hintW = WidestDateHint(*hint->Font()) + 4;
    cc.DateHint = hint;
  }
  // The chooser button right of the main control.
  int chooserW = 0, chooserH = 0;
  if (cell.OpenFile) {
    auto* b = new TButton(form_);
    b->SetParent(panel);
    // Lookup cells and file cells get different button captions; ChooserClick tells the two apart
    // the same way, by LookupListId.
    b->SetCaption(cell.LookupListId.isEmpty() ? QStringLiteral("...") : QStringLiteral("▼"));
    b->SetTag(index);
    b->SetName(QStringLiteral("Chooser%1").arg(index));
    chooserH = cell.OpenHeight >= 0 ? cell.OpenHeight : 21;
    chooserW = cell.OpenWidth >= 0 ? cell.OpenWidth : 22;
    // A lookup button beside a combo box is as tall as the box, and square.
    if (!cell.LookupListId.isEmpty() && cell.Kind == ckComboBox && cell.OpenHeight < 0) {
      chooserH = h;
      // The width is then one less than the height.
      if (cell.OpenWidth < 0) chooserW = h - 1;
    }
    if (!cell.OpenHint.isEmpty()) {
      b->SetHint(cell.OpenHint);
      b->SetShowHint(true);
    }
    b->OnClick.Bind<&TDlgWindow::ChooserClick>(this);
    cc.Chooser = b;
  }
  const int ctrlW = w + chooserW;
  // The hint sits above the control and overlaps it by one pixel, so the control area grows by
  // hintH - 1.
  const int ctrlH = std::max(h, chooserH) + (hintH ? hintH - 1 : 0);
  int cx = 0, cy = 0;
  if (cc.Caption && cell.CapPlace == cpLeft) {
    const int gap = capW > 0 ? 4 : 0;
    cx = capW + gap;
    // A caption shorter than the control area is centred on ctrlCentre; a taller one stays at the
    // top and the control moves down by half the difference.
    const int ctrlCentre = hintH ? (hintH - 1) + h / 2 + hintH / 2 : ctrlH / 2;
    if (capH < ctrlH) {
      cc.Caption->SetBounds(0, std::max(0, ctrlCentre - capH / 2), capW, capH);
    } else {
      cc.Caption->SetBounds(0, 0, capW, capH);
      cy = (capH - ctrlH) / 2;
    }
    cc.Caption->SetAlignment(taRightJustify);
  } else if (cc.Caption) {
    // With the caption above, caption and controls are each centred within the wider of the two.
    const int gap = capH > 0 ? 2 : 0;
    cy = capH + gap;
    const int wide = std::max(capW, ctrlW);
    cc.Caption->SetBounds((wide - capW) / 2, 0, capW, capH);
    cc.Caption->SetAlignment(taCenter);
    cx = (wide - ctrlW) / 2;
  }
  // The hint may be wider than its edit: the cell makes room for the widest one.
  if (cc.DateHint) cc.DateHint->SetBounds(cx + 4, cy, std::max(w, hintW), hintH);
  const int mainTop = cy + (hintH ? hintH - 1 : 0);
  cc.Main->SetBounds(cx, mainTop, w, h);
  if (cc.Chooser) cc.Chooser->SetBounds(cx + w, mainTop, chooserW, chooserH);
  if (!cell.Hint.isEmpty()) {
    cc.Main->SetHint(cell.Hint);
    cc.Main->SetShowHint(true);
  }
  // The panel covers the control and chooser and, when there is one, the widest date hint.
  int pw = std::max(cx + ctrlW, hintW > 0 ? cx + 4 + hintW : 0);
  if (cc.Caption && cell.CapPlace != cpLeft) pw = std::max({capW, ctrlW, cx + 4 + hintW});
  const int ph = std::max(cc.Caption && cell.CapPlace == cpLeft ? cc.Caption->Top() + capH : 0,
                          mainTop + std::max(h, chooserH));
  panel->SetBounds(0, top, pw, ph);
  // With RelBase only the main control counts as the cell's extent, so related cells line up on
  // their controls rather than their captions.
  if (cell.RelBase) {
    cc.ExtentLeft = cx;
    cc.ExtentRight = cx + w - 1;
  } else {
    cc.ExtentLeft = 0;
    cc.ExtentRight = pw - 1;
  }
  return ph;
}

// Places every panel horizontally and returns the form width. Cells with Relate form one group:
// each extent is aligned inside the widest extent M by its Align, the group is shifted so its
// leftmost panel starts at 0, and the whole group is placed by RelAlign. Other cells are aligned
// one by one between the margins.
void TDlgWindow::ArrangeCells(int& width) {
  const TAStyle& s = rep_.Mem->Style;
  const int L = s.MargLeft, Rm = s.MargRight;
  int M = 0;
  for (int i = 0; i < rep_.Cells.Count(); ++i)
    if (rep_.Cells.Item(i).Relate)
      M = std::max(M, cells_[i].ExtentRight - cells_[i].ExtentLeft + 1);
  std::vector<int> offset(cells_.size(), 0);
  int smallest = INT_MAX;
  for (int i = 0; i < rep_.Cells.Count(); ++i) {
    const TDlgCell& c = rep_.Cells.Item(i);
    if (!c.Relate) continue;
    const int e = cells_[i].ExtentRight - cells_[i].ExtentLeft + 1;
    // With M = 100, a left-aligned cell whose 100-pixel extent starts at 10 gets -10 and a
    // right-aligned cell whose 60-pixel extent starts at 40 gets 0; after the shift below they are
    // 0 and 10, and both extents end at 109.
    int o = c.Align == 0 ? 0 : c.Align == 1 ? M - e : (M - e) / 2;
    o -= cells_[i].ExtentLeft;
    offset[i] = o;
    smallest = std::min(smallest, o);
  }
  int widest = 0, group = 0;
  for (int i = 0; i < rep_.Cells.Count(); ++i) {
    const TDlgCell& c = rep_.Cells.Item(i);
    const int pw = cells_[i].Panel->Width();
    if (c.Relate) {
      // Subtracting the smallest offset makes the leftmost related panel start at 0; group ends up
      // as the width of the related block.
      offset[i] -= smallest;
      widest = std::max(widest, offset[i] + pw);
      group = std::max(group, offset[i] + pw);
    } else {
      widest = std::max(widest, pw);
    }
  }
  // W grows from the margins to fit the widest panel, is then clamped to MinWidth and MaxWidth,
  // and an explicit Width overrides all of it.
  int W = L + Rm;
  if (W - L - Rm < widest) W = L + widest + Rm;
  W = std::max(W, s.MinWidth);
  W = std::min(W, s.MaxWidth);
  if (s.Width >= 0) W = s.Width;
  // RelAlign 0 puts the group at the left margin and 1 against the right margin; any other value
  // centres it in the whole width, margins not counted.
  const int groupStart = s.RelAlign == 0 ? L : s.RelAlign == 1 ? W - group - Rm : (W - group) / 2;
  for (int i = 0; i < rep_.Cells.Count(); ++i) {
    const TDlgCell& c = rep_.Cells.Item(i);
    TPanel* p = cells_[i].Panel;
    if (c.Relate)
      p->SetLeft(groupStart + offset[i]);
    else
      p->SetLeft(c.Align == 0   ? L
                 : c.Align == 1 ? W - p->Width() - Rm
                                : L + (W - L - Rm - p->Width()) / 2);
  }
  width = W;
}

// Creates one button per model button in the bottom band, in model order. A single button is
// centred; several are laid out from the right edge leftwards, each with 5 pixels on its left and
// 5 on its right, or 13 on the right for the close button. With width 300 and two 75-pixel
// buttons, back then close, close spans 212 to 287 and back 127 to 202.
void TDlgWindow::MakeButtons(int width) {
  const TAStyle& s = rep_.Mem->Style;
  struct Made {
    TButType type;
    TButton* button;
    int w, left, right;
  };
  std::vector<Made> made;
  int total = 0;
  for (const TDlgButton& b : rep_.Buttons()) {
    auto* btn = new TButton(form_);
    btn->SetParent(bottom_);
    btn->SetName(b.ButType == buttBack      ? QStringLiteral("buttBack")
                 : b.ButType == buttForward ? QStringLiteral("buttForward")
                                            : QStringLiteral("buttClose"));
    btn->SetCaption(b.Caption);
    btn->OnClick.Bind<&TDlgWindow::ButtonClick>(this);
    // A button is its caption width plus 10, but at least 75.
    const int w = std::max(TextWidth(*btn->Font(), b.Caption) + 10, kButtonMinWidth);
    const int right = b.ButType == buttClose ? 13 : 5;
    made.push_back({b.ButType, btn, w, 5, right});
    total += w + 5 + right;
    buttons_.emplace_back(b.ButType, btn);
  }
  // The width from ArrangeCells grows to fit the buttons and is then clamped as in ArrangeCells
  // before it becomes the client width.
  if (width < total) width = total;
  width = std::max(width, s.MinWidth);
  width = std::min(width, s.MaxWidth);
  if (s.Width >= 0) width = s.Width;
  form_->SetClientWidth(width);
  // Buttons are centred vertically in the bottom band.
  const int top = (s.BottomHeight - kButtonHeight) / 2;
  if (made.size() == 1) {
    made[0].button->SetBounds((width - made[0].w) / 2, top, made[0].w, kButtonHeight);
  } else {
    int right = width;
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      right -= it->right;
      it->button->SetBounds(right - it->w, top, it->w, kButtonHeight);
      right -= it->w + it->left;
    }
  }
  // Takes the buttons' enabled state from the model.
  ButtonsChanged();
}

// ---- Model to window ------------------------------------------------------------------------

void TDlgWindow::CellChanged(TDlgCell& cell) {
  // The model passes the cell itself, so its index is found by address; a cell whose main control
  // does not exist yet is skipped.
  for (int i = 0; i < rep_.Cells.Count(); ++i)
    if (&rep_.Cells.Item(i) == &cell && i < int(cells_.size()) && cells_[i].Main) SyncCell(i);
}

void TDlgWindow::SyncCell(int index) {
  TDlgCell& cell = rep_.Cells.Item(index);
  TCellControls& cc = cells_[index];
  // The old flag is restored rather than cleared, so a nested sync keeps it set until the
  // outermost one returns; while it is set ChangedCell ignores the control events these updates
  // raise, so the model is not written back from itself.
  const bool was = syncing_;
  syncing_ = true;
  const TColor panelColor = form_->Color();
  // Disabled cells draw their text in the panel colour shifted by -50.
  const TColor textColor = cell.Enabled ? cell.TextColor : ShiftColor(panelColor, -50);
  const TColor validBg = cell.BgColor != kNoColor ? cell.BgColor : clWhite;
  switch (cell.Kind) {
    case ckEdit: {
      auto* e = static_cast<TMaskEdit*>(cc.Main);
      // The text is assigned only when it differs, so an unchanged value raises no change event.
      if (e->Text() != cell.Text) e->SetText(cell.Text);
      e->Font()->SetColor(textColor);
      // The background is the panel colour when disabled, the cell's or white when valid, and
      // kDlgInvalidBg when invalid.
      e->SetColor(!cell.Enabled ? panelColor : cell.Valid ? validBg : kDlgInvalidBg);
      // Why the value is refused shows where the cell's hint does.
      e->SetHint(cell.Problem.isEmpty() ? cell.Hint : cell.Problem);
      e->SetShowHint(!cell.Problem.isEmpty() || !cell.Hint.isEmpty());
      if (cc.DateHint) {
        cc.DateHint->SetCaption(cell.DateHintText);
        cc.DateHint->SetWidth(TextWidth(*cc.DateHint->Font(), cell.DateHintText) + 4);
        cc.DateHint->SetVisible(!cell.DateHintText.isEmpty());
        const bool focused = form_->ActiveControl() == e;
        // The hint colour is shifted further from the panel colour (-120 instead of -60) while its
        // edit has focus.
        cc.DateHint->Font()->SetColor(ShiftColor(panelColor, focused ? -120 : -60));
      }
      break;
    }
    case ckRadioGroup: {
      auto* g = static_cast<TRadioGroup*>(cc.Main);
      g->SetItemIndex(cell.Selected);
      g->Font()->SetColor(textColor);
      // ItemEnabled entries without a matching button are skipped by the null check, and buttons
      // without an entry keep their state.
      for (int i = 0; i < int(cell.ItemEnabled.size()); ++i)
        if (TRadioButton* b = g->Buttons(i)) b->SetEnabled(cell.Enabled && cell.ItemEnabled[i]);
      break;
    }
    case ckComboBox: {
      auto* c = static_cast<TComboBox*>(cc.Main);
      c->SetItemIndex(cell.Selected);
      // Free text is put back only when no item is selected, so a typed value in an editable box
      // survives the sync.
      if (cell.Selected < 0 && c->Text() != cell.Text) c->SetText(cell.Text);
      c->Font()->SetColor(textColor);
      c->SetColor(!cell.Enabled ? panelColor : cell.Valid ? validBg : kDlgInvalidBg);
      break;
    }
    case ckCheckListBox:
      for (int i = 0; i < int(cc.Checks.size()); ++i) {
        TCheckBox* cb = cc.Checks[i];
        // Missing Checked or ItemEnabled entries count as unchecked and enabled.
        cb->SetChecked(i < int(cell.Checked.size()) && cell.Checked[i]);
        cb->SetEnabled(cell.Enabled && (i >= int(cell.ItemEnabled.size()) || cell.ItemEnabled[i]));
        cb->Font()->SetColor(textColor);
      }
      break;
    case ckText:
      static_cast<TDlgRichText*>(cc.Main)->SetRtf(cell.Text, cell.BoldSet && cell.Bold);
      cc.Main->Font()->SetColor(textColor);
      break;
    default: break;
  }
  // Non-input cells stay enabled whatever Enabled says; input cells follow Enabled.
  cc.Main->SetEnabled(cell.Enabled || !cell.IsInput);
  if (cc.Caption)
    cc.Caption->Font()->SetColor(cell.Enabled ? (cell.CapColor != kNoColor ? cell.CapColor : 0)
                                              : ShiftColor(panelColor, -50));
  syncing_ = was;
}

void TDlgWindow::ButtonsChanged() {
  for (const auto& [type, b] : buttons_) b->SetEnabled(rep_.ButtonEnabled(type));
}

// ---- Window to model ------------------------------------------------------------------------

TDlgCell* TDlgWindow::ChangedCell(TObject* sender) {
  // Returns nullptr while syncing or for a control without a cell, so handlers write to the model
  // only on user changes; otherwise the changed cell also becomes the focused one.
  const int i = syncing_ ? -1 : CellOf(sender);
  if (i < 0) return nullptr;
  rep_.Cells.FocusedIndex = i;
  return &rep_.Cells.Item(i);
}

void TDlgWindow::EditChange(TObject* sender) {
  if (TDlgCell* cell = ChangedCell(sender)) {
    cell->Text = static_cast<TMaskEdit*>(sender)->Text();
    // The model is told after the new text is stored, so its checks see it.
    cell->ControlChange();
  }
}

// Shared by edits, combo boxes and check boxes: records the focused cell and, for a check list,
// the box's index among its checks (-1 when not found); edits are validated again on entry.
void TDlgWindow::EditEnter(TObject* sender) {
  const int i = CellOf(sender);
  if (i < 0) return;
  rep_.Cells.FocusedIndex = i;
  TDlgCell& cell = rep_.Cells.Item(i);
  if (cell.Kind == ckCheckListBox) {
    const auto& checks = cells_[i].Checks;
    const auto it = std::find(checks.begin(), checks.end(), sender);
    cell.FocusedItem = it == checks.end() ? -1 : int(it - checks.begin());
  }
  if (cell.Kind == ckEdit) cell.ValidateEdit();
}

void TDlgWindow::EditExit(TObject* sender) {
  const int i = CellOf(sender);
  if (i < 0) return;
  // Only edits bind OnExit, so this runs when the focus leaves an edit.
  rep_.Cells.Item(i).LeaveEdit();
}

// A float edit takes ".", whichever key of a Russian layout the user meant it with.
void TDlgWindow::EditKeyPress(TObject* sender, QChar& key) {
  const int i = CellOf(sender);
  if (i < 0 || rep_.Cells.Item(i).DataType != ftFloat) return;
  static const QString kDecimalKeys = QStringLiteral(",/бю");
  if (kDecimalKeys.contains(key)) key = QLatin1Char('.');
}

void TDlgWindow::RadioClick(TObject* sender) {
  if (TDlgCell* cell = ChangedCell(sender)) {
    cell->Selected = static_cast<TRadioGroup*>(sender)->ItemIndex();
    cell->ControlChange();
  }
}

void TDlgWindow::ComboChange(TObject* sender) {
  if (TDlgCell* cell = ChangedCell(sender)) {
    auto* c = static_cast<TComboBox*>(sender);
    cell->Selected = c->ItemIndex();
    // Index and text are both stored, so typed text in an editable box reaches the model along
    // with the index.
    cell->Text = c->Text();
    cell->ControlChange();
  }
}

void TDlgWindow::CheckClick(TObject* sender) {
  TDlgCell* cell = ChangedCell(sender);
  if (!cell) return;
  // ChangedCell has just made this cell the focused one, so this looks the box up among its own
  // cell's checks.
  const auto& checks = cells_[rep_.Cells.FocusedIndex].Checks;
  const auto it = std::find(checks.begin(), checks.end(), sender);
  if (it == checks.end()) return;
  const int item = int(it - checks.begin());
  // Checked is grown to the item count first so the box index is in range even when the model held
  // fewer entries.
  cell->Checked.resize(cell->Items.size(), false);
  cell->Checked[item] = (*it)->Checked();
  cell->FocusedItem = item;
  cell->ControlChange();
}

void TDlgWindow::ChooserClick(TObject* sender) {
  const int i = CellOf(sender);
  if (i < 0) return;
  TDlgCell& cell = rep_.Cells.Item(i);
  // Cells with a lookup list use the button to start a lookup instead of a file dialog.
  if (!cell.LookupListId.isEmpty()) return StartLookup(i);
  // TSaveDialog is held through a TOpenDialog pointer, so both kinds take the same setup below.
  std::unique_ptr<TOpenDialog> d(cell.OpenForOpen ? new TOpenDialog(nullptr)
                                                  : new TSaveDialog(nullptr));
  d->SetDefaultExt(cell.DefaultExt);
  d->SetFileName(cell.FileName);
  d->SetFilter(cell.Filter);
  if (cell.FilterIndex >= 0) d->SetFilterIndex(cell.FilterIndex);
  d->SetInitialDir(cell.InitialDir);
  TOpenOptions options;
  // Each set bit n of the low 24 bits includes option n, so 0x5 includes options 0 and 2; options
  // are applied only when some bit is set, and 0 keeps the dialog's defaults.
  for (int bit = 0; bit < 24; ++bit)
    if (cell.OpenOptions & (1 << bit)) options.Include(TOpenOption(bit));
  if (cell.OpenOptions) d->SetOptions(options);
  if (!d->Execute()) return;
  const QFileInfo fi(d->FileName());
  QString r;
  // Picks how much of the chosen path goes into the cell, directories ending in '/': for
  // /data/report.old.txt, orName gives report.old and orDirName /data/report.old, while orFileText
  // reads the file's contents.
  switch (cell.OpenResult) {
    case orName: r = fi.completeBaseName(); break;
    case orNameExt: r = fi.fileName(); break;
    case orDir: r = fi.absolutePath() + QLatin1Char('/'); break;
    case orDirName: r = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName(); break;
    case orDirNameExt: r = fi.absoluteFilePath(); break;
    case orFileText: {
      orvReps_Lib::LoadFileToStr(r, fi.absoluteFilePath());
      break;
    }
  }
  // The result goes through PutValue like any other set value, and the model is told afterwards.
  cell.PutValue(r, TDlgCell::pkSetVal);
  cell.ControlChange();
}

// ---- Lookup selection ----------------------------------------------------------------------

void TDlgWindow::StartLookup(int index) {
  // Out-of-range cell indices are ignored as well.
  if (SelectObject || index < 0 || index >= rep_.Cells.Count()) return;  // one at a time
  const TDlgCell& cell = rep_.Cells.Item(index);
  // "@NAME" in the keys became "%NAME": the variable's value now, not when the keys were read.
  QString params = cell.LookupParams;
  rep_.RunForm.Run().Pars->Defs.ExpandDefs(params);
  QString error;
  SelectObject = TDlgLookupSelection::Start(cell.LookupListId, params, cell.LookupCaption, error);
  if (!SelectObject) {
    // On failure the reason from Start is shown and no polling starts.
    orvmsg::ShowAttention(error);
    return;
  }
  // Remembers the target cell while the select form is open.
  selectCell_ = index;
  SelectFormTimer->SetInterval(1);
  SelectFormTimer->SetEnabled(true);
}

// The timer is switched off first so a poll cannot run again before it finishes; while the
// selection runs the poll re-arms at 100 ms.
void TDlgWindow::SelectFormTimerTimer(TObject*) {
  SelectFormTimer->SetEnabled(false);
  if (!SelectObject) return;
  bool chosen = false, ended = false;
  SelectObject->IsSelectEnded(chosen, ended);
  if (!ended) {
    SelectFormTimer->SetInterval(100);
    SelectFormTimer->SetEnabled(true);
    return;
  }
  SelectFormTimer->SetInterval(1);
  // Moving the selection into a local empties SelectObject before TakeLookup runs, so a new lookup
  // can start; the selection itself is freed on return.
  const std::unique_ptr<IDlgSelectObject> done = std::move(SelectObject);
  const int index = std::exchange(selectCell_, -1);
  // The cell is taken only when a record was chosen and the remembered index is still in range.
  if (chosen && index >= 0 && index < rep_.Cells.Count()) TakeLookup(index, *done);
}

// Copies each VarFields field of the chosen record into its script variable before anything else,
// then reads the key and optional name.
void TDlgWindow::TakeLookup(int index, IDlgSelectObject& selection) {
  TDlgCell& cell = rep_.Cells.Item(index);
  TDefs& defs = rep_.RunForm.Run().Pars->Defs;
  for (const auto& [variable, field] : cell.VarFields)
    defs.SetDef(variable, selection.ObjFieldAsString(field), dkScript, true);
  QString keyField = cell.LookupKeyField;
  if (keyField.isEmpty())
    if (auto* lookup = dynamic_cast<TDlgLookupSelection*>(&selection))
      keyField = lookup->KeyFields().section(QLatin1Char(';'), -1);
  const QString key = selection.ObjFieldAsString(keyField);
  const QString name =
      cell.LookupNameField.isEmpty() ? QString() : selection.ObjFieldAsString(cell.LookupNameField);
  rep_.Cells.FocusedIndex = index;
  // A combo box first takes the item with the chosen name (only with a name field), then the item
  // whose key matches; failing both, an editable box keeps the value as free text while a fixed
  // list shows a message and leaves the cell as it was, with the variables already set.
  if (cell.Kind == ckComboBox) {
    // The item of that name, else the item of that key.
    int item = -1;
    for (int i = 0; i < int(cell.Items.size()) && item < 0; ++i)
      if (!cell.LookupNameField.isEmpty() && cell.Items[i].second == name) item = i;
    for (int i = 0; i < int(cell.Items.size()) && item < 0; ++i)
      if (cell.Items[i].first == key) item = i;
    if (item >= 0) {
      cell.Selected = item;
      cell.Text = cell.Items[item].second;
    } else if (cell.EditMode == 1) {
      cell.Selected = -1;
      cell.Text = cell.LookupNameField.isEmpty() ? key : name;
    } else {
      orvmsg::ShowAttention(QStringLiteral("Выбранного значения \"%1\" нет в списке")
                                .arg(cell.LookupNameField.isEmpty() ? key : name));
      return;
    }
  } else {
    // Other kinds take the key as their value.
    cell.PutValue(key, TDlgCell::pkSetVal);
  }
  // The control is brought up to date with the new value first, and the model is notified after
  // that.
  SyncCell(index);
  cell.ControlChange();
}

// ---- Buttons, keys, focus -------------------------------------------------------------------

void TDlgWindow::Press(TButType type) {
  TButton* b = Button(type);
  if (b && b->Visible() && !b->Enabled() && type == buttForward) TellRefused();
  if (!b || !b->Visible() || !b->Enabled()) return;
  // Focusing the button first moves the focus off the current cell, so that cell's exit handling
  // runs before the action.
  if (b->CanFocus()) form_->FocusControl(b);
  Act(type);
}

void TDlgWindow::Act(TButType type) {
  // The window closes only when the model accepted the press and reports it is closing: a modal
  // form ends with mrOk, a modeless one is hidden.
  if (!rep_.PressButton(type) || !rep_.Closing()) return;
  if (form_->Modal())
    form_->SetModalResult(mrOk);
  else
    form_->Hide();
}

// Reports the first enabled input cell whose value is invalid, focuses it and returns true; a cell
// without Problem text gets a general message that quotes its value. Returns false when every
// enabled input is valid.
bool TDlgWindow::TellRefused() {
  for (int i = 0; i < rep_.Cells.Count(); ++i) {
    const TDlgCell& cell = rep_.Cells.Item(i);
    if (!rep_.IsEnabledInput(i) || cell.Valid) continue;
    const QString problem = cell.Problem.isEmpty()
                                ? QStringLiteral("Недопустимое значение \"%1\"").arg(cell.Value())
                                : cell.Problem;
    orvmsg::ShowAttention(cell.Caption.isEmpty() ? problem
                                                 : cell.Caption + QStringLiteral(": ") + problem);
    FocusCell(i, true);
    return true;
  }
  return false;
}

// Mouse clicks go straight to Act, without Press's focus step or refusal message.
void TDlgWindow::ButtonClick(TObject* sender) {
  for (const auto& [type, b] : buttons_)
    if (b == sender) return Act(type);
}

void TDlgWindow::FormCloseQuery(TObject*, bool& canClose) {
  // Closing is allowed while the model is closing; otherwise its CloseRequest decides.
  canClose = rep_.Closing() || rep_.CloseRequest();
}

// Radio groups focus their selected button, first selecting item 0 when the selection is out of
// range; check lists focus their first or last box by direction; other kinds focus the main
// control when it can take focus.
void TDlgWindow::FocusCell(int index, bool forward) {
  if (index < 0 || index >= int(cells_.size())) return;
  TDlgCell& cell = rep_.Cells.Item(index);
  TCellControls& cc = cells_[index];
  rep_.Cells.FocusedIndex = index;
  if (cell.Kind == ckRadioGroup) {
    auto* g = static_cast<TRadioGroup*>(cc.Main);
    if (cell.Selected < 0 || cell.Selected >= int(cell.Items.size())) {
      if (!cell.Items.empty()) {
        // Selecting item 0 here changes the model too, and SyncCell shows it at once.
        cell.Selected = 0;
        SyncCell(index);
      }
    }
    if (TRadioButton* b = g->Buttons(std::max(cell.Selected, 0)); b && b->CanFocus())
      form_->FocusControl(b);
    return;
  }
  if (cell.Kind == ckCheckListBox) {
    if (cc.Checks.empty()) return;
    TCheckBox* cb = forward ? cc.Checks.front() : cc.Checks.back();
    cell.FocusedItem = forward ? 0 : int(cc.Checks.size()) - 1;
    if (cb->CanFocus()) form_->FocusControl(cb);
    return;
  }
  if (auto* w = dynamic_cast<TWinControl*>(cc.Main); w && w->CanFocus()) form_->FocusControl(w);
}

// Cycles over the enabled inputs from FocusedIndex: with inputs 1, 3 and 5, going back from 3
// reaches 1 and from 1 wraps to 5. Going forward past the last input, Enter moves to the Forward
// button when it can take focus, or reports a refused value when Forward is visible but disabled;
// otherwise focus wraps to the first input.
void TDlgWindow::MoveFocus(bool forward, bool fromEnter) {
  const int n = rep_.Cells.Count();
  std::vector<int> inputs;
  for (int i = 0; i < n; ++i)
    if (rep_.IsEnabledInput(i)) inputs.push_back(i);
  if (inputs.empty()) return;
  const int from = rep_.Cells.FocusedIndex;
  int next = -1;
  if (forward) {
    for (int i : inputs)
      if (i > from) {
        next = i;
        break;
      }
    if (next < 0) {
      TButton* fwd = Button(buttForward);
      if (fromEnter && fwd && fwd->CanFocus()) {
        form_->FocusControl(fwd);
        return;
      }
      if (fromEnter && fwd && fwd->Visible() && !fwd->Enabled() && TellRefused()) return;
      next = inputs.front();
    }
  } else {
    for (auto it = inputs.rbegin(); it != inputs.rend(); ++it)
      if (*it < from) {
        next = *it;
        break;
      }
    if (next < 0) next = inputs.back();
  }
  FocusCell(next, forward);
}

// With KeyPreview the form sees keys before the focused control; setting key to 0 keeps the
// control from also handling a key the form has used. The checks run in order: button shortcuts,
// the lookup key, per-kind keys, arrows, then Enter.
void TDlgWindow::FormKeyDown(TObject*, quint16& key, TShiftState shift) {
  const bool ctrl = shift.Contains(ssCtrl), alt = shift.Contains(ssAlt);
  if ((ctrl && key == VK_RETURN) || (alt && key == VK_RIGHT)) {
    key = 0;
    Press(buttForward);
    return;
  }
  if ((ctrl && key == VK_BACK) || (alt && key == VK_LEFT)) {
    key = 0;
    Press(buttBack);
    return;
  }
  const int focused = rep_.Cells.FocusedIndex;
  TWinControl* active = form_->ActiveControl();
  // The lookup key works only from a lookup combo box that itself holds the focus.
  if (key == kLookupKey && focused >= 0 && focused < rep_.Cells.Count() &&
      rep_.Cells.Item(focused).Kind == ckComboBox &&
      !rep_.Cells.Item(focused).LookupListId.isEmpty() && active == cells_[focused].Main) {
    key = 0;
    StartLookup(focused);
    return;
  }
  // A cell is focused and the active control is not one of the dialog buttons.
  const bool inCell = focused >= 0 && focused < rep_.Cells.Count() && active &&
                      std::none_of(buttons_.begin(), buttons_.end(),
                                   [&](const auto& b) { return b.second == active; });
  if (inCell && key != VK_RETURN) {
    TDlgCell& cell = rep_.Cells.Item(focused);
    // In a check list Up and Down move between its boxes and pass on to the neighbouring cell only
    // at the ends.
    if (cell.Kind == ckCheckListBox) {
      const int last = int(cell.Items.size()) - 1;
      if (key == VK_UP && cell.FocusedItem > 0) {
        key = 0;
        FocusCellItem(focused, cell.FocusedItem - 1);
        return;
      }
      if (key == VK_DOWN && cell.FocusedItem < last) {
        key = 0;
        FocusCellItem(focused, cell.FocusedItem + 1);
        return;
      }
    } else if (cell.Kind == ckComboBox && (key == VK_UP || key == VK_DOWN)) {
      return;
    } else if (cell.Kind == ckText || cell.Kind == ckSeparator) {
      return;
    }
  }
  if (key == VK_UP || key == VK_DOWN) {
    const bool down = key == VK_DOWN;
    key = 0;
    MoveFocus(down, false);
    return;
  }
  if (key == VK_RETURN) {
    key = 0;
    int inputs = 0;
    for (int i = 0; i < rep_.Cells.Count(); ++i) inputs += rep_.IsEnabledInput(i);
    TButton* fwd = Button(buttForward);
    // Enter presses Forward when there is at most one enabled input or Forward already has the
    // focus; otherwise it moves to the next input.
    if (inputs <= 1 || (active && active == fwd))
      Press(buttForward);
    else
      MoveFocus(true, true);
  }
}

// Shifts every box up by the scroll position: a box in row r sits at 1 + r * ItemHeight -
// Position, so row 3 with item height 17 at position 34 sits at 18.
void TDlgWindow::ScrollChecks(TObject* sender) {
  const int i = CellOf(sender);
  if (i < 0) return;
  const TCellControls& cc = cells_[i];
  const int top = cc.Scroll->Position();
  for (int k = 0; k < int(cc.Checks.size()); ++k)
    cc.Checks[k]->SetTop(1 + (k / cc.Columns) * cc.ItemHeight - top);
}

// Scrolls only as far as needed, up when the item's row starts above the view and down when it
// ends below it; h is the panel height less the 2 pixels BuildCell added. With item height 17, h
// 298 and the row at y 340, the position becomes 340 + 17 - 298 = 59.
void TDlgWindow::FocusCellItem(int cell, int item) {
  const TCellControls& cc = cells_.at(cell);
  if (cc.Scroll) {
    // The item taking the focus is scrolled into view.
    const int y = (item / cc.Columns) * cc.ItemHeight;
    const int h = cc.Main->Height() - 2;
    int pos = cc.Scroll->Position();
    if (y < pos) pos = y;
    if (y + cc.ItemHeight > pos + h) pos = y + cc.ItemHeight - h;
    if (pos != cc.Scroll->Position()) {
      cc.Scroll->SetPosition(pos);
      ScrollChecks(cc.Scroll);
    }
  }
  // at() throws std::out_of_range for a bad cell or item index instead of reading past the end.
  TCheckBox* cb = cc.Checks.at(item);
  rep_.Cells.Item(cell).FocusedItem = item;
  if (cb->CanFocus()) form_->FocusControl(cb);
}

// Keeps the focused cell when it is still an enabled input, otherwise focuses the first enabled
// input; with no inputs at all it focuses the Forward button.
void TDlgWindow::FocusFirst() {
  int first = -1;
  for (int i = 0; i < rep_.Cells.Count() && first < 0; ++i)
    if (rep_.IsEnabledInput(i)) first = i;
  if (first < 0) {
    if (TButton* fwd = Button(buttForward); fwd && fwd->CanFocus()) form_->FocusControl(fwd);
    return;
  }
  const int at = rep_.Cells.FocusedIndex;
  FocusCell(rep_.IsEnabledInput(at) ? at : first, true);
}

void TDlgWindow::FormShow(TObject*) { FocusFirst(); }

void TDlgWindow::ShowModal() { form_->ShowModal(); }

// A modeless dialog stays on top of other windows.
void TDlgWindow::ShowModeless() {
  form_->SetFormStyle(fsStayOnTop);
  form_->Show();
}

// Installs the factory TDlgRep uses to create its window, so each report dialog gets a TDlgWindow;
// UnregisterReportDialogs clears it by passing nullptr.
void orvrepdlgf::RegisterReportDialogs() {
  TDlgRep::SetWindowFactory([](TDlgRep& rep) -> std::unique_ptr<IDlgWindow> {
    return std::make_unique<TDlgWindow>(rep);
  });
}

void orvrepdlgf::UnregisterReportDialogs() { TDlgRep::SetWindowFactory(nullptr); }
