/*
 * Keeps a list of coloured, styled ranges beside the memo's text and lays them on the
 * QPlainTextEdit as character formats. This happens whenever the text changes, the widget is
 * refreshed or the marks are replaced. Each pass clears every format first, then applies the marks
 * in order.
 */
#include "richedits.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QPlainTextEdit>

ORV_DESCRIBE(TRichEdit) {}

TRichEdit::TRichEdit(TComponent* owner) : TCustomMemo(owner) {}

void TRichEdit::SetMarks(std::vector<TMark> marks) {
  marks_ = std::move(marks);
  ApplyMarks();
}

void TRichEdit::SetTextAndMarks(const QString& text, std::vector<TMark> marks) {
  marks_ = std::move(marks);
  Lines()->SetText(text);  // the change lays the marks
}

// Marks are laid before the base class announces the change, so handlers already see the formatted
// text.
void TRichEdit::Change() {
  ApplyMarks();
  TCustomMemo::Change();
}

void TRichEdit::UpdateWidget() {
  TCustomMemo::UpdateWidget();
  ApplyMarks();
}

void TRichEdit::ApplyMarks() {
  auto* e = qobject_cast<QPlainTextEdit*>(WidgetIfMade());
  if (e == nullptr) return;
  // Formats change the document too: the memo must not take them for the user's typing.
  const QSignalBlocker quiet(e);
  QTextDocument* doc = e->document();
  QTextCursor all(doc);
  all.select(QTextCursor::Document);
  // Every pass starts from a blank format, so a removed mark leaves no colour behind.
  all.setCharFormat(QTextCharFormat());
  for (const TMark& m : marks_) {
    const QTextBlock block = doc->findBlockByNumber(m.Line);
    if (!block.isValid() || m.Start < 0 || m.Length <= 0) continue;
    // block.length counts the line's separator, hence the minus one. Example: on a line "abc",
    // Start 1 and Length 10 give start 1 and end 3.
    const int lineLength = block.length() - 1;
    const int start = qMin(m.Start, lineLength), end = qMin(m.Start + m.Length, lineLength);
    if (end <= start) continue;
    QTextCursor c(doc);
    c.setPosition(block.position() + start);
    c.setPosition(block.position() + end, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(ToQColor(m.Color));
    f.setFontWeight((m.Style & kBold) ? QFont::Bold : QFont::Normal);
    f.setFontItalic((m.Style & kItalic) != 0);
    f.setFontUnderline((m.Style & kUnderline) != 0);
    c.mergeCharFormat(f);
  }
}
