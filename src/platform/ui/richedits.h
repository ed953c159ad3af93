#pragma once
// A memo whose ranges of text carry a colour and a style: the log of a report run marks the
// parts of its lines (prefixes, keys, errors) this way. The text is the memo's; the marks are
// kept beside it and laid on the widget again whenever the text changes.
#include "graphics.h"
#include "memos.h"

#include <vector>

class TRichEdit : public TCustomMemo {
  ORV_CLASS(TRichEdit, TCustomMemo)
  explicit TRichEdit(TComponent* owner);

  // Style bits of a mark, as the report styles count them.
  static constexpr int kBold = 1, kItalic = 2, kUnderline = 4;
  struct TMark {
    int Line = 0, Start = 0, Length = 0;  // characters of a line, 0-based
    TColor Color = clWindowText;
    int Style = 0;
  };
  // Later marks of the same characters win. Marks past a line's end are cut there.
  void SetMarks(std::vector<TMark> marks);
  const std::vector<TMark>& Marks() const { return marks_; }
  // New text with its marks, laid on the widget once, before the change is announced: setting
  // the text and then the marks would first lay the old marks on the new text.
  void SetTextAndMarks(const QString& text, std::vector<TMark> marks);

 protected:
  void Change() override;
  void UpdateWidget() override;

 private:
  void ApplyMarks();
  std::vector<TMark> marks_;
};
