#pragma once
// What a key types into a text. A key's text is not always something typed: under X11 Delete
// carries DEL (127), and the platform may hand over other control codes. Every grid, in-place
// editor, edit line and search criterion asks here before it takes a key's text as input, so
// no control character can reach a cell and be saved; pasted text goes through TypedText.
#include <QtCore/QChar>
#include <QtCore/QString>

// A character that a key types: none of the control characters (below blank, DEL and the
// C1 block after it).
inline bool IsTypedChar(QChar c) {
  const char16_t u = c.unicode();
  return u >= 32 && !(u >= 127 && u < 160);
}

// A character the key-press handlers are told of: a typed one, or one of the four editing
// keys that have always come as characters (Backspace, Tab, Enter, Escape).
inline bool IsKeyPressChar(QChar c) {
  const char16_t u = c.unicode();
  return IsTypedChar(c) || u == 8 || u == 9 || u == 13 || u == 27;
}

// Text as it could have been typed: the control characters left out (pasted text, the
// platform editor's own paste).
inline QString TypedText(QString text) {
  text.removeIf([](QChar c) { return !IsTypedChar(c); });
  return text;
}
