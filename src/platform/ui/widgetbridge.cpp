/*
 * Carries a Qt widget's mouse, context menu, enter and leave, key, focus and paint events to the
 * component behind it, each call made inside SafeEntry so a failing handler reaches the
 * application's exception handling instead of Qt. Handlers may free their control, so the bridge
 * takes its handle first and stops once IsLiveHandle says it is gone. While the drag manager has a
 * source, it sees mouse moves and releases first.
 */
#include "widgetbridge.h"

#include "dragmanager.h"

#include "forms.h"
#include "typedchars.h"
#include "uientry.h"

#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QTextEdit>

#include <algorithm>
#include <vector>

namespace bridge {

namespace {

// Any button that is neither right nor middle, the extra buttons included, counts as the left one.
TMouseButton ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

// A captured mouse reaches the capturing widget through Qt's grab.
TControl* MouseTarget(QWidget* w, QPoint&) { return ControlOfWidget(w); }

}  // namespace

// After DblClick and after DoMouseDown a handler may have freed c, so the handle taken beforehand
// is checked before each next step; an automatic drag starts only from a single left press.
void MousePress(QWidget* w, QMouseEvent* e, bool dbl) {
  QPoint pos = e->position().toPoint();
  TControl* c = MouseTarget(w, pos);
  if (c == nullptr) return;
  TShiftState shift = ShiftFromModifiers(int(e->modifiers()), int(e->buttons()));
  if (dbl) shift.Include(ssDouble);
  const qint64 h = c->ObjectHandle();
  const QPoint global = w->mapToGlobal(e->position().toPoint());
  dragmanager::NoteMouseDown(TPoint{global.x(), global.y()});
  SafeEntry(c, [&] {
    if (dbl && e->button() == Qt::LeftButton) {
      c->DblClick();
      if (!TObject::IsLiveHandle(h)) return;
    }
    c->DoMouseDown(ButtonOf(e->button()), shift, pos.x(), pos.y());
    if (!TObject::IsLiveHandle(h)) return;
    if (c->DragMode() == dmAutomatic && e->button() == Qt::LeftButton && !dbl) c->BeginDrag(false);
  });
}

// While a drag is possible the drag manager sees the release first; when it reports a drag, the
// control gets neither DoMouseUp nor Click.
void MouseRelease(QWidget* w, QMouseEvent* e) {
  if (dragmanager::Source() != nullptr) {
    const QPoint global = w->mapToGlobal(e->position().toPoint());
    bool dragged = false;
    TControl* source = dragmanager::Source();
    SafeEntry(source, [&] { dragged = dragmanager::MouseUp(TPoint{global.x(), global.y()}); });
    if (dragged) return;  // a drop is no click
  }
  QPoint pos = e->position().toPoint();
  TControl* c = MouseTarget(w, pos);
  if (c == nullptr) return;
  const TShiftState shift = ShiftFromModifiers(int(e->modifiers()), int(e->buttons()));
  const qint64 h = c->ObjectHandle();
  SafeEntry(c, [&] {
    c->DoMouseUp(ButtonOf(e->button()), shift, pos.x(), pos.y());
    if (!TObject::IsLiveHandle(h)) return;
    // Click needs the left button released inside the widget's own rectangle, and a widget marked
    // with kNativeClickProperty gets none here.
    if (e->button() == Qt::LeftButton && w->rect().contains(pos) &&
        !w->property(kNativeClickProperty).toBool())
      c->Click();
  });
}

// Moves that the drag manager takes as dragging do not reach DoMouseMove.
void MouseMove(QWidget* w, QMouseEvent* e) {
  if (TControl* source = dragmanager::Source()) {
    const QPoint global = w->mapToGlobal(e->position().toPoint());
    bool dragging = false;
    SafeEntry(source, [&] { dragging = dragmanager::MouseMove(TPoint{global.x(), global.y()}); });
    if (dragging) return;
  }
  QPoint pos = e->position().toPoint();
  TControl* c = MouseTarget(w, pos);
  if (c == nullptr) return;
  const TShiftState shift = ShiftFromModifiers(int(e->modifiers()), int(e->buttons()));
  SafeEntry(c, [&] { c->DoMouseMove(shift, pos.x(), pos.y()); });
}

bool ContextMenu(QWidget* w, QContextMenuEvent* e) {
  TControl* c = ControlOfWidget(w);
  if (c == nullptr) return false;
  // A menu asked for from the keyboard has no mouse point: the control gets the client point (-1,
  // -1) and the screen point of the widget's top-left corner.
  const bool byMouse = e->reason() != QContextMenuEvent::Keyboard;
  const QPoint global = byMouse ? e->globalPos() : w->mapToGlobal(QPoint(0, 0));
  TPoint client{-1, -1};
  if (byMouse) client = TPoint{e->pos().x(), e->pos().y()};
  const TPoint screen{global.x(), global.y()};
  bool taken = false;
  // A text editor without a menu of its own keeps the platform's (cut, copy, paste) rather
  // than its parents'.
  const bool editor = qobject_cast<QLineEdit*>(w) != nullptr ||
                      qobject_cast<QTextEdit*>(w) != nullptr ||
                      qobject_cast<QPlainTextEdit*>(w) != nullptr;
  SafeEntry(c, [&] {
    taken = editor ? c->DoContextPopup(client, screen) : c->ContextPopup(client, screen);
  });
  return taken;
}

void Enter(QWidget* w) {
  if (TControl* c = ControlOfWidget(w)) SafeEntry(c, [c] { c->DoMouseEnter(); });
}

void Leave(QWidget* w) {
  if (TControl* c = ControlOfWidget(w)) SafeEntry(c, [c] { c->DoMouseLeave(); });
}

// True means the key is used up. A character reaches DispatchKeyPress only without Ctrl or Alt;
// when a handler changes it, say 'a' to 'A', *replacement gets 'A' and false lets the widget's own
// handling go on.
bool KeyPress(QWidget* w, QKeyEvent* e, QChar* replacement) {
  auto* c = dynamic_cast<TWinControl*>(ControlOfWidget(w));
  if (c == nullptr) return false;
  const quint16 vk = KeyToVK(e->key(), e->text(), e->nativeVirtualKey());
  TShiftState shift = ShiftFromModifiers(int(e->modifiers()));
  if (e->key() == Qt::Key_Backtab) shift.Include(ssShift);
  const qint64 h = c->ObjectHandle();
  bool consumed = false;
  if (vk != 0) {
    // Stays true only when DispatchKeyDown throws, since the lambda then ends before the
    // assignment.
    bool failed = true;
    SafeEntry(c, [&] {
      consumed = c->DispatchKeyDown(vk, shift);
      failed = false;
    });
    // A key whose handling failed (the error shown) goes no further: its character would act
    // as if nothing had happened, so an Enter that could not write a cell walked on.
    if (failed) return true;
  }
  if (consumed || !TObject::IsLiveHandle(h)) return true;
  const QString text = e->text();
  if (text.isEmpty() || shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return false;
  QChar ch = text.at(0);
  // Delete's DEL under X11 (and any other control code) is no character typed: the widget's
  // own handling of the key goes on.
  if (!IsKeyPressChar(ch)) return false;
  const QChar typed = ch;
  SafeEntry(c, [&] { consumed = c->DispatchKeyPress(ch); });
  if (consumed || !TObject::IsLiveHandle(h)) return true;
  if (ch != typed) *replacement = ch;
  return false;
}

void KeyRelease(QWidget* w, QKeyEvent* e) {
  auto* c = dynamic_cast<TWinControl*>(ControlOfWidget(w));
  if (c == nullptr) return;
  const quint16 vk = KeyToVK(e->key(), e->text(), e->nativeVirtualKey());
  if (vk == 0) return;
  const TShiftState shift = ShiftFromModifiers(int(e->modifiers()));
  SafeEntry(c, [&] { c->DispatchKeyUp(vk, shift); });
}

void FocusIn(QWidget* w) {
  auto* c = dynamic_cast<TWinControl*>(ControlOfWidget(w));
  if (c == nullptr) return;
  TCustomForm* form = c->ParentForm();
  // Nothing is told when the control has no form, is the form, or already holds the form's focus.
  if (form == nullptr || form == c || form->FocusedControl() == c) return;
  SafeEntry(c, [&] { form->SetFocusedControl(c); });
}

void Paint(QWidget* w) {
  TControl* c = ControlOfWidget(w);
  if (c == nullptr) return;
  QPainter painter(w);
  PaintEntry(w, c, [&] { PaintControl(c, painter); });
}

}  // namespace bridge

namespace {

// The application's style with one change: the character a password edit shows.
class TEchoStyle : public QProxyStyle {
 public:
  explicit TEchoStyle(QChar ch) : ch_(ch) {}
  QChar Character() const { return ch_; }
  // Only the password character hint differs; every other hint goes to the proxied style.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return ch_.unicode();
    return QProxyStyle::styleHint(hint, option, widget, data);
  }

 private:
  QChar ch_;
};

}  // namespace

// Keeps up to 32 distinct palettes, dropping the first stored when full, and hands back the kept
// copy of an equal one; the current colour group is saved and restored around the swap, since the
// copy may carry another.
void SharePalette(QPalette& palette) {
  // A form has few colourings; the oldest goes when a program keeps making new ones.
  static std::vector<QPalette> shared;
  const QPalette::ColorGroup group = palette.currentColorGroup();
  auto it = std::find(shared.begin(), shared.end(), palette);
  if (it == shared.end()) {
    if (shared.size() >= 32) shared.erase(shared.begin());
    shared.push_back(palette);
    it = shared.end() - 1;
  }
  palette = *it;
  palette.setCurrentColorGroup(group);
}

// A null character turns echoing off. A new style is made a child of the edit and set before the
// old own style is deleted, so the edit never refers to a deleted style; a style the edit got
// elsewhere is left alone.
void SetEchoCharacter(QLineEdit* edit, QChar ch) {
  if (ch.isNull()) {
    edit->setEchoMode(QLineEdit::Normal);
    return;
  }
  auto* own = dynamic_cast<TEchoStyle*>(edit->style());
  if (own == nullptr || own->Character() != ch) {
    auto* style = new TEchoStyle(ch);
    style->setParent(edit);
    edit->setStyle(style);
    delete own;
  }
  edit->setEchoMode(QLineEdit::Password);
}
