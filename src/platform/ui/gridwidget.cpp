#include "gridwidget.h"

#include "editmask.h"
#include "grids.h"
#include "uientry.h"
#include "typedchars.h"
#include "widgetbridge.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace {

// Bar actions as the classic scroll codes.
int ActionCode(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return -1;
  }
}

// The in-cell editor. With an edit mask it places each typed character at the next position
// that takes input and blanks positions on Backspace and Delete, as the masked edit does,
// reporting each change as an edit of the user's.
class TGridLineEdit : public TBridge<QLineEdit> {
 public:
  using TBridge<QLineEdit>::TBridge;
  void SetMask(const QString& mask) {
    if (mask != maskText_) {
      maskText_ = mask;
      mask_ = TEditMask(mask);
    }
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (mask_.IsEmpty() || isReadOnly() || (e->modifiers() & Qt::ControlModifier)) {
      TBridge<QLineEdit>::keyPressEvent(e);
      return;
    }
    QString t = text().size() == mask_.Length() ? text() : mask_.EmptyEditText();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int length = hasSelectedText() ? int(selectedText().size()) : 0;
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
      const bool back = e->key() == Qt::Key_Backspace;
      const int pos = mask_.NextInput(back ? start - 1 : start, back);
      if (pos >= 0) {
        t[pos] = mask_.Blank();
        Apply(t, back ? pos : start);
      }
      return;
    }
    const QString typed = e->text();
    if (typed.isEmpty() || !IsTypedChar(typed[0])) {
      TBridge<QLineEdit>::keyPressEvent(e);
      return;
    }
    // Typing over a selection blanks it first.
    for (int i = start; i < start + length && i < mask_.Length(); ++i)
      if (!mask_.IsLiteral(i)) t[i] = mask_.Blank();
    const int pos = mask_.NextInput(start);
    const QChar c = pos >= 0 ? mask_.Accept(pos, typed[0]) : QChar();
    if (c.isNull()) {
      if (length > 0) Apply(t, start);
      return;
    }
    t[pos] = c;
    const int next = mask_.NextInput(pos + 1);
    Apply(t, next >= 0 ? next : pos + 1);
  }

 private:
  void Apply(const QString& t, int cursor) {
    setText(t);
    setCursorPosition(cursor);
    emit textEdited(t);
  }
  QString maskText_;
  TEditMask mask_;
};

}  // namespace

class TGridWidget : public TBridge<QAbstractScrollArea> {
 public:
  explicit TGridWidget(TCustomGrid* grid, QWidget* parent)
      : TBridge<QAbstractScrollArea>(parent), grid_(grid) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    for (int bar : {SB_HORZ, SB_VERT}) {
      QScrollBar* b = bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar();
      connect(b, &QAbstractSlider::actionTriggered, this, [this, b, bar](int action) {
        const int code = ActionCode(action);
        // Placing the slider from the grid's own state reports a move as well: that is no
        // scroll of the user's (it would end an insert by moving to the last record).
        if (code < 0 || syncing_) return;
        // The slider has not moved yet: the core decides where the bar goes.
        const int pos = b->sliderPosition();
        Run([&] { grid_->ScrollAction(bar, code, pos); });
        Resync();
      });
      connect(b, &QAbstractSlider::sliderReleased, this, [this, b, bar] {
        Run([&] { grid_->ScrollAction(bar, SB_THUMBPOSITION, b->sliderPosition()); });
        Resync();
      });
    }
  }

  QLineEdit* Editor() const { return editor_; }
  QLineEdit* MakeEditor() {
    if (editor_ == nullptr) {
      editor_ = new TGridLineEdit(viewport());
      editor_->setFrame(false);
      BindWidget(editor_, grid_);
      connect(editor_, &QLineEdit::textEdited, this,
              [this](const QString& text) { Run([&] { grid_->EditorTextChanged(text); }); });
    }
    return editor_;
  }
  void Resync() {
    if (!syncing_) gridwidget::SyncScrollBars(grid_, this);
  }
  bool syncing_ = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(viewport());
    TCanvas canvas;
    canvas.SetPainter(&painter);
    if (TObject::FromHandle(handle_) != nullptr)
      PaintEntry(viewport(), grid_, [&] { grid_->PaintTo(canvas); });
    canvas.SetPainter(nullptr);
  }
  void resizeEvent(QResizeEvent* e) override {
    QAbstractScrollArea::resizeEvent(e);
    Run([&] { grid_->SetViewportSize(viewport()->width(), viewport()->height()); });
  }
  void wheelEvent(QWheelEvent* e) override {
    const TShiftState shift = ShiftFromModifiers(int(e->modifiers()));
    const TPoint p{int(e->position().x()), int(e->position().y())};
    Run([&] {
      if (e->angleDelta().y() < 0)
        grid_->DoMouseWheelDown(shift, p);
      else if (e->angleDelta().y() > 0)
        grid_->DoMouseWheelUp(shift, p);
    });
    e->accept();
  }
  void scrollContentsBy(int, int) override {}

 private:
  template <class F>
  void Run(F&& f) {
    if (TObject::FromHandle(handle_) == nullptr) return;
    SafeEntry(grid_, std::forward<F>(f));
  }
  TCustomGrid* grid_;
  qint64 handle_ = grid_->ObjectHandle();
  QLineEdit* editor_ = nullptr;
};

namespace {

// A hidden focus widget hands the focus to the next one in the window's chain (a message box
// may be up, so the window's own focus widget counts): the editor gives it back to its grid
// first, so the user's next keys still reach the grid.
void HideKeepingFocus(QWidget* grid, QWidget* editor) {
  if (editor->window()->focusWidget() == editor) grid->setFocus(Qt::OtherFocusReason);
  editor->hide();
}

}  // namespace

namespace gridwidget {

QWidget* Create(TCustomGrid* grid, QWidget* parent) {
  auto* w = new TGridWidget(grid, parent);
  // A bar the grid drove before it had a widget shows from the start.
  SyncScrollBars(grid, w);
  QMetaObject::invokeMethod(
      w,
      [w, grid, h = grid->ObjectHandle()] {
        if (TObject::FromHandle(h) == nullptr) return;
        SafeEntry(grid, [&] {
          grid->SetViewportSize(w->viewport()->width(), w->viewport()->height());
        });
      },
      Qt::QueuedConnection);
  return w;
}

void SyncScrollBars(TCustomGrid* grid, QWidget* widget) {
  auto* w = dynamic_cast<TGridWidget*>(widget);
  if (w == nullptr) return;
  w->syncing_ = true;
  for (int bar : {SB_HORZ, SB_VERT}) {
    QScrollBar* b = bar == SB_VERT ? w->verticalScrollBar() : w->horizontalScrollBar();
    TScrollBarInfo info = grid->ScrollBarInfo(bar);
    // A driven bar's page counts as the system's does: a page that covers the whole range
    // leaves nothing to scroll, where Qt would still draw a thumb short of the track.
    if (grid->ScrollBarDriven(bar) && info.Page > info.Max - info.Min) info.Max = info.Min;
    const bool wanted = ScrollStyleHas(grid->ScrollBars(), bar == SB_VERT);
    const Qt::ScrollBarPolicy policy = wanted ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (bar == SB_VERT)
      w->setVerticalScrollBarPolicy(policy);
    else
      w->setHorizontalScrollBarPolicy(policy);
    b->setRange(info.Min, info.Max);
    b->setPageStep(info.Page);
    b->setSingleStep(1);
    b->setSliderPosition(info.Pos);
  }
  w->syncing_ = false;
  w->viewport()->update();
}

void SyncEditor(TCustomGrid* grid, QWidget* widget) {
  auto* w = dynamic_cast<TGridWidget*>(widget);
  if (w == nullptr) return;
  if (!grid->EditorMode()) {
    if (QLineEdit* e = w->Editor()) HideKeepingFocus(w, e);
    return;
  }
  QLineEdit* e = w->MakeEditor();
  const TRect r = grid->CellRect(grid->Col(), grid->Row());
  if (r.IsEmpty()) {
    HideKeepingFocus(w, e);
    return;
  }
  e->setGeometry(r.ToQRect());
  // The cell's own limit goes first: the limit left from the last cell edited (a short one)
  // would cut the text, and the cut text would be saved at the next key. A stored text longer
  // than the limit stays whole.
  const QString text = grid->EditorText();
  const int limit = !grid->EditorMask().isEmpty() ? 32767
                    : grid->GetMaxLength() > 0    ? grid->GetMaxLength()
                                                  : 32767;
  e->setMaxLength(std::max(limit, int(text.size())));
  const bool replaced = e->text() != text;
  if (replaced) e->setText(text);
  e->setFont(grid->Font()->ToQFont());
  if (auto* line = dynamic_cast<TGridLineEdit*>(e)) line->SetMask(grid->EditorMask());
  SetEchoCharacter(e, grid->GetPasswordChar());
  e->setReadOnly(!grid->CanEditModify());
  // A masked text from the grid (the first typed character in place) goes on being typed at
  // its first blank position; setting the text above put the caret at the end.
  if (replaced && !grid->EditorMask().isEmpty()) {
    const int pos = TEditMask(grid->EditorMask()).FirstBlankInput(grid->EditorText());
    if (pos >= 0) e->setCursorPosition(pos);
  }
  if (!e->isVisible()) {
    e->show();
    e->selectAll();
    if (w->hasFocus()) e->setFocus();
  }
}

void UpdateViewport(QWidget* widget) {
  if (auto* w = dynamic_cast<TGridWidget*>(widget)) w->viewport()->update();
}

QWidget* EditorWidget(QWidget* widget) {
  auto* w = dynamic_cast<TGridWidget*>(widget);
  return w != nullptr ? w->Editor() : nullptr;
}

}  // namespace gridwidget
