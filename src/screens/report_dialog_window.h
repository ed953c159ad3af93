#pragma once
// The report dialog window: one screen of the dialog model laid out on a form of the
// component layer (title band, a panel per cell, the button band), kept in step with the
// model both ways, with the wizard's buttons, keys and focus moves.
#include "platform/ui/forms.h"
#include "reports/model/dialog.h"
#include "screens/report_dialog_lookup.h"

#include <memory>

class TButton;
class TCheckBox;
class TLabel;
class TPanel;
class TRadioButton;
class TScrollBar;
class TTimer;

// A read-only box showing RTF text (the subset that format strings write) as rich text.
class TDlgRichText : public TGraphicControl {
  ORV_CLASS(TDlgRichText, TGraphicControl)
  explicit TDlgRichText(TComponent* owner);
  void SetRtf(const QString& rtf, bool bold);
  const QString& Html() const { return html_; }
  int Alignment = 2;
  bool WordWrap = true;
  // The size the text needs (lines measured with a bold copy of the font).
  void Measure(int& width, int& height) const;
  void Paint() override;

 private:
  QString html_;
};

class TDlgWindow : public TComponent, public IDlgWindow {
  ORV_CLASS(TDlgWindow, TComponent)
 public:
  explicit TDlgWindow(TDlgRep& rep);
  ~TDlgWindow() override;

  void CellChanged(TDlgCell& cell) override;
  void ButtonsChanged() override;
  void ShowModal() override;
  void ShowModeless() override;
  void FocusFirst() override;

  TForm* Form() const { return form_; }
  TDlgRep& Rep() const { return rep_; }
  // The button of the type; nullptr when the screen has none.
  TButton* Button(TButType type) const;
  // The main control of a cell (edit, radio group, combo box, the check list's panel, ...).
  TControl* MainControl(int cell) const { return cells_.at(cell).Main; }
  TPanel* CellPanel(int cell) const { return cells_.at(cell).Panel; }
  TLabel* CaptionLabel(int cell) const { return cells_.at(cell).Caption; }
  TCheckBox* CheckItem(int cell, int item) const { return cells_.at(cell).Checks.at(item); }
  // Moves the focus to the next (previous) enabled input cell; fromEnter: past the last one
  // the Forward button takes it.
  void MoveFocus(bool forward, bool fromEnter);
  void FocusCell(int index, bool forward);
  // Presses a button as the user's click does.
  void Press(TButType type);
  // Confirming a screen that holds a value its check refused: says what is wrong and where,
  // and puts the focus there. False when every value passes.
  bool TellRefused();
  // Opens the selection over the cell's lookup list; a list that cannot be shown is told
  // to the user and the dialog goes on.
  void StartLookup(int cell);

  // The running lookup selection and the timer that waits for its end (1 ms, then 100 ms
  // steps while the selection is open).
  std::unique_ptr<IDlgSelectObject> SelectObject;
  TTimer* SelectFormTimer = nullptr;

 private:
  struct TCellControls {
    TPanel* Panel = nullptr;
    TLabel* Caption = nullptr;
    TControl* Main = nullptr;
    TLabel* DateHint = nullptr;
    TButton* Chooser = nullptr;
    std::vector<TCheckBox*> Checks;
    TScrollBar* Scroll = nullptr;  // a check list taller than its limit
    int ItemHeight = 0, Columns = 1;
    int ExtentLeft = 0, ExtentRight = 0;  // the horizontal extent used for alignment
  };
  void Build();
  int BuildCell(int index, int top);
  void ArrangeCells(int& clientWidth);
  void MakeButtons(int clientWidth);
  void SyncCell(int index);
  int CellOf(TObject* control) const;
  // The cell whose control the user changed (it becomes the focused one); none while the
  // window itself is putting the model's state into its controls.
  TDlgCell* ChangedCell(TObject* sender);
  // A button's action; the window closes when the screen is done.
  void Act(TButType type);

  void FocusCellItem(int cell, int item);
  void ScrollChecks(TObject* sender);
  void FormShow(TObject* sender);
  void FormKeyDown(TObject* sender, quint16& key, TShiftState shift);
  void FormCloseQuery(TObject* sender, bool& canClose);
  void ButtonClick(TObject* sender);
  void EditChange(TObject* sender);
  void EditEnter(TObject* sender);
  void EditExit(TObject* sender);
  void EditKeyPress(TObject* sender, QChar& key);
  void RadioClick(TObject* sender);
  void ComboChange(TObject* sender);
  void CheckClick(TObject* sender);
  void ChooserClick(TObject* sender);
  void SelectFormTimerTimer(TObject* sender);
  // The chosen record into the cell and its VARFIELD variables.
  void TakeLookup(int cell, IDlgSelectObject& selection);

  TDlgRep& rep_;
  TForm* form_ = nullptr;
  TLabel* title_ = nullptr;
  TPanel* bottom_ = nullptr;
  std::vector<TCellControls> cells_;
  std::vector<std::pair<TButType, TButton*>> buttons_;
  bool syncing_ = false;
  int selectCell_ = -1;  // the cell the running selection is for
};

namespace orvrepdlgf {
// Registers the window with the dialog model (start-up of programs with windows).
void RegisterReportDialogs();
void UnregisterReportDialogs();
// The RTF subset of text cells as HTML for the rich-text box.
QString RtfToHtml(const QString& rtf);
}  // namespace orvrepdlgf
