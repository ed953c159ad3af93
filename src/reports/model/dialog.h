#pragma once
// The report dialog model: the screens a key script describes (TDlgRep), their cells and
// change rules, the memory of the screens of a run that makes Back and restored values work
// (TDlgMems), and how entered values become script variables. The model keeps the state of
// every control itself (texts, selections, checks, enabled flags, validity), so a screen runs
// the same with no window at all; a window, when one is registered, mirrors that state.
#include "platform/data/fieldtypes.h"
#include "platform/rtl/datetime.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

class TRepsRun;
class TDefs;
class TDlgRep;
class TDlgMems;

enum TDlgCellKind : qint32 {
  ckNone,
  ckEdit,
  ckRadioGroup,
  ckComboBox,
  ckCheckListBox,
  ckText,
  ckSeparator
};
enum TDlgShowKind : qint32 {
  skShowModal,
  skShowAndGo,
  skKeepAfterShow,
  skOkAndBack,
  skOkAndForward,
  skOkAndExit
};
enum TButType : qint32 { buttClose, buttBack, buttForward, buttOther };
enum TDlgRestoreVal : qint32 { rvAlways, rvOnlyBack, rvOnlyForward, rvNo };
enum TDlgCapPlace : qint32 { cpLeft, cpTop, cpRight, cpOther };
enum TDlgOpenResult : qint32 { orName, orNameExt, orDir, orDirName, orDirNameExt, orFileText };
enum TDlgWhenOp : qint32 { woSetVal, woSetEnable, woSetEnables, woSetDisables };
enum TDlgBorder : qint32 { dbDefault, dbNone, dbSingle };

// Font style bits of dialog windows (STYLE letters, BOLD).
inline constexpr qint32 kDlgBold = 1, kDlgItalic = 2, kDlgStrike = 8;
inline constexpr qint32 kDlgNoColor = 0x1FFFFFFF;
inline constexpr qint32 kDlgInvalidBg = 0xDFDFFF;
inline constexpr qint32 kDlgRed = 0x0000FF;

// Window style and layout settings of a screen.
struct TAStyle {
  qint32 BorderStyle = 0, TitleHeight = 49, BottomHeight = 49;
  bool Lines = true, Colored = true;
  qint32 TitleColor = 0xA88C39, TitleFontColor = 0xFFFFFF, FormColor = 0xF7F5C8,
         BottomColor = 0xA88C39;
  bool CapSet = false;
  QString Caption;
  qint32 Color = kDlgNoColor, BgColor = kDlgNoColor, CapColor = kDlgNoColor;
  qint32 FontSize = -1;
  QString FontName;
  bool FontStyleSet = false;
  qint32 FontStyle = 0;
  qint32 Width = -1, MinWidth = 0, MaxWidth = 2147483647;
  qint32 MargTop = 20, MargBottom = 20, MargLeft = 30, MargRight = 30, Space = 10;
  bool DateHint = true;
  qint32 Align = 2, Alignment = 2;
  bool WordWrap = true;
  qint32 RelAlign = 2;
  bool Relate = true, RelBase = true;
};

// A condition of a WHEN rule, compiled when the key is read.
using TDlgCondition = std::function<bool()>;

struct TDlgWhenOper {
  TDlgWhenOp Op = woSetVal;
  QString Target, Value;  // unexpanded
};

struct TDlgWhen {
  bool IsElse = false;
  TDlgCondition Formula;
  bool Result = false;
  std::vector<TDlgWhenOper> Opers;
};
using TDlgWhens = std::vector<TDlgWhen>;

// One check-list item value: True;False;Variable;Default.
struct TDlgCheckItem {
  QString TruePart, FalsePart, Variable, Default;
};

class TDlgCell {
 public:
  TDlgCell(TDlgRep& owner, TDlgCellKind kind, qint32 keyPos);

  TDlgRep& Owner;
  TDlgCellKind Kind;
  bool IsInput;
  qint32 KeyPos;
  // What the keys fill.
  QString Caption;
  TDlgCapPlace CapPlace = cpLeft;
  qint32 Align, Alignment;
  bool Relate, RelBase, WordWrap;
  qint32 Space, ItemSpace = 8;
  QString Mask, DefValue, DefTest;
  bool DefTestSet = false, DefHistory = false;
  TFieldType DataType = ftString;
  QString VarName, InvVarName;
  std::vector<std::pair<QString, QString>> Replaces, InvReplaces;
  QString ResultFormula;
  QStringList MayValues, NoMayValues;
  qint32 Columns = 1;
  std::vector<std::pair<QString, QString>> Items;  // value, name
  qint32 ItemIndex = -1;
  QString Hint;
  qint32 EditMode = 0;
  qint32 Width = -1, Height = -1, MaxWidth = -1, MaxHeight = -1;
  QString FontName;
  TDlgBorder Border = dbDefault;
  qint32 Color = kDlgNoColor, BgColor = kDlgNoColor, CapColor;
  qint32 FontSize = 0;
  bool BoldSet = false, Bold = false;
  QString CapFontName;
  qint32 CapFontSize = 0;
  bool CapBoldSet = false, CapBold = false;
  TDateTime DefDate;
  bool WithDays = true, DateHint;
  bool Enabled = true;
  QString ItemsEnableList;
  bool ItemsEnableFlag = false;
  TDlgRestoreVal RestoreVal = rvAlways;
  std::unique_ptr<TDlgWhens> Whens;
  bool OpenFile = false, OpenForOpen = true;
  TDlgOpenResult OpenResult = orDirNameExt;
  qint32 OpenWidth = -1, OpenHeight = -1;
  bool OpenFlat = false;
  QString OpenHint, DefaultExt, FileName, Filter, InitialDir;
  qint32 FilterIndex = -1;
  qint32 OpenOptions = 0;  // bits in the order of the file dialog's 24 options
  QString LookupListId, LookupParams, LookupCaption;
  std::vector<std::pair<QString, QString>> VarFields;
  QString LookupKeyField, LookupNameField;

  // The state of the cell's controls.
  QString Text;                   // edit text, typed combo text, displayed text of a text cell
  qint32 Selected = -1;           // radio group and combo box selection
  std::vector<bool> Checked;      // check-list items
  std::vector<bool> ItemEnabled;  // radio-group and check-list items
  qint32 FocusedItem = -1;        // check list: the focused item
  bool Valid = true;
  qint32 TextColor = 0;  // text colour the input check chose
  QString DateHintText;  // empty: the date hint is hidden
  QString Problem;       // why the value is not valid, for the user
  bool Preset = false;   // the value was given from outside the run

  // The date hint's text for a date: "dd.mm.yyyy (month, weekday)".
  static QString DateHintOf(TDateTime date);

  void AddReplace(const QString& from, const QString& to);
  void AddInvReplace(const QString& from, const QString& to);
  void AddItem(const QString& value, const QString& name);
  void SetMayList(const QString& text, bool negative);
  void AddVarField(const QString& variable, const QString& field);

  // The value of the cell as the window shows it.
  QString Value() const;
  // Puts a value into the cell: a start value, one restored from the memory, or one of a
  // change rule (SETVAL; item >= 0: that check-list item).
  enum TPutKind { pkStart, pkRestored, pkSetVal };
  void PutValue(const QString& value, TPutKind kind, bool fromHistory = false, int item = -1);
  // The window state the cell is created with (edits show DefValue, nothing selected).
  void ResetControls();

  // The check-list value ("1"/"0" per item); with assignVars the item variables are set
  // and the joined list of the items without variables goes to the cell's variables.
  QString GetCheckValue(bool assignVars);
  void AssignVars(const QString& value);
  // The start value on a first visit; fromHistory tells where it came from.
  QString GetStartValue(bool& fromHistory);

  // Input checks; colours and the Forward button follow.
  void ValidateEdit();
  void ValidateOther();
  void SetValid(bool valid);
  // Leaving an edit: a date the user typed short ("5", "0503") is written out dd.mm.yyyy.
  void LeaveEdit();
  void SetEnabled(bool on);
  void SetItemsEnabled(const QString& list, bool on, int itemIndex, bool invert);
  // A control's value changed (the window or a test reports it after updating the state).
  void ControlChange();
  void RunOnChange();
  // The variable name of the cell and the changed one (check list: the focused item's).
  QString MainVar() const { return VarName.isEmpty() ? InvVarName : VarName; }

  QString ItemKey(int i) const;  // check list: Variable part, else True part
  TDlgCheckItem CheckItem(int i) const;
  bool IsDateType() const;
};

class TDlgCells {
 public:
  explicit TDlgCells(TDlgRep& owner) : Owner(owner) {}
  TDlgRep& Owner;
  qint32 FocusedIndex = -1;
  qint32 ChangeDepth = 0;

  TDlgCell& AddCell(TDlgCellKind kind, qint32 keyPos);
  int Count() const { return int(items_.size()); }
  TDlgCell& Item(int i) const { return *items_.at(i); }
  // The first cell whose VarName or InvVarName is the name (itemIndex -1), or check list
  // whose item has it as Variable part (itemIndex that item); nullptr when none.
  TDlgCell* FindByVar(const QString& name, int& itemIndex) const;

 private:
  std::vector<std::unique_ptr<TDlgCell>> items_;
};

struct TDlgResVal {
  QString Value;
  qint32 KeyPos = 0;
};

class TDlgResVals {
 public:
  void StoreValue(const QString& value, qint32 cellPos, qint32 formPos, bool writeHistory,
                  const QString& reportId, const QString& varName, const QString& invVarName);
  QString FindValue(qint32 cellPos, const QString& def) const;
  bool Has(qint32 cellPos) const;
  int Count() const { return int(items_.size()); }

 private:
  std::vector<TDlgResVal> items_;
};

class TDlgMem {
 public:
  qint32 KeyPos = 0;
  TAStyle Style;
  bool Last = false;
  qint32 BackMode = 0, NoForward = 0, NoExit = 0;
  TDlgShowKind ShowKind = skShowModal;
  TDlgResVals ResVals;
  qint32 FocusedCell = 0;
  bool Ready = true;
  bool Shown = true;
};

// What a dialog needs of the run it belongs to.
class IDlgRun {
 public:
  virtual ~IDlgRun() = default;
  // Variables, program counter, break flag, the parsed items and the message log.
  virtual TRepsRun& Run() = 0;
  virtual bool DialogShowing() const = 0;
  // A RESULT expression's value as text; errors end the run as report errors.
  virtual QString EvalFormula(const QString& expression) = 0;
  virtual TDlgCondition CompileCondition(const QString& formula) = 0;
  // A format string expanded once; rtf: for a text cell (RTF escapes, "\par " breaks).
  virtual QString ExpandFormat(const QString& text, bool rtf) = 0;
  // Values given for the run from outside (the command line of an unattended run), by
  // variable name.
  virtual const std::vector<std::pair<QString, QString>>& Presets() const = 0;
  // A screen took the value given from outside for the variable.
  virtual void PresetTaken(const QString& name) = 0;
  // A value given from outside that the screen cannot take; the run stops.
  virtual void RejectInput(const QString& message) = 0;
  virtual void AddPauseTime(qint64 ms) = 0;
};

class TDlgMems {
 public:
  qint32 Cursor = -1;
  bool Forward = true;
  bool Revisit = false;
  TDlgRep* Owner = nullptr;

  TDlgMem& NextMem(qint32 keyPos, bool shown);
  // Back: the nearest earlier screen that was shown and can be returned to; the program
  // counter goes to its DIALOG key.
  bool GoBack(TRepsRun& run);
  int Count() const { return int(items_.size()); }
  TDlgMem& Item(int i) const { return *items_.at(i); }

 private:
  std::vector<std::unique_ptr<TDlgMem>> items_;
};

// A window showing a screen, made by the registered factory.
class IDlgWindow {
 public:
  virtual ~IDlgWindow() = default;
  // The model changed the state of a cell (value, enabled, colours, validity).
  virtual void CellChanged(TDlgCell& cell) = 0;
  virtual void ButtonsChanged() = 0;
  // Shows the window modally until a button closes it.
  virtual void ShowModal() = 0;
  // Shows it without waiting, staying on top, until the screen is freed.
  virtual void ShowModeless() = 0;
  virtual void FocusFirst() = 0;
};
using TDlgWindowFactory = std::function<std::unique_ptr<IDlgWindow>(TDlgRep&)>;

struct TDlgButton {
  TButType ButType;
  QString Caption;
};

class TDlgRep {
 public:
  TDlgRep(IDlgRun& run, TDlgMems& mems, qint32 keyPos);
  ~TDlgRep();

  IDlgRun& RunForm;
  TDlgMems& Mems;
  TDlgMem* Mem;
  TDlgCells Cells{*this};
  TDlgCell* CurCell = nullptr;
  TDlgCellKind CurCellKind = ckNone;
  bool Closed = false;
  // FORM collectors.
  bool FormCapSet = false, FormFontStyleSet = false;
  qint32 FormColor = kDlgNoColor, FormBgColor = kDlgNoColor, FormCapColor = kDlgNoColor;
  qint32 FormSize = -1;
  QString FormCaption, FormFont;
  qint32 FormFontStyle = 0;
  std::unique_ptr<IDlgWindow> Form;

  void SetStyle(const QString& word, bool init);
  static void ParseAlign(const QString& word, qint32& align, qint32& relAlign, bool& relate,
                         bool& relBase);
  // The FORM key's collectors, reset and applied.
  void ResetFormCollectors();
  void ApplyFormCollectors();
  bool CanGo(bool forward) const;
  QString GetReportId() const;
  // The values of all cells into the memory, and with assignVars into the variables.
  void SaveResults(bool assignVars);
  void LoadValues();
  void ValidateAll();
  // The buttons of the screen's kind, left to right, and whether each is enabled.
  std::vector<TDlgButton> Buttons() const;
  bool ButtonEnabled(TButType type) const;
  // Presses a button as the user would; false when it is missing or disabled. Forward and
  // Back and Exit end the screen (Closing()).
  bool PressButton(TButType type);
  // Whether the window's close request from the system may close it (then the run stops).
  bool CloseRequest();
  bool Closing() const { return closing_; }
  // Builds the screen, fills its values, runs its rules and shows it by its kind.
  void Show();
  // The enabled input cells in order; focusing moves over them.
  bool IsEnabledInput(int index) const;
  // The cells' changes go to the window when there is one.
  void Changed(TDlgCell& cell);

  static void SetWindowFactory(TDlgWindowFactory factory);
  static bool HasWindowFactory();

 private:
  void ApplyPresets();
  void CheckUnattended();
  bool closing_ = false;
  bool loading_ = false;
  friend class TDlgCell;
};

namespace orvReps_Dlg {

// True;False;Variable;Default, split with the list splitter (a backslash escapes ";").
TDlgCheckItem SplitCheckItem(const QString& value);
// Remembered values (per-user store): the key paths, empty when a part is missing.
QString HistoryReportKey(const QString& reportId);
QString HistoryFormKey(qint32 formPos, const QString& reportId);
QString HistoryCellKey(qint32 formPos, const QString& reportId, const QString& varName,
                       const QString& invVarName);
void SaveHistory(qint32 formPos, const QString& value, const QString& reportId,
                 const QString& varName, const QString& invVarName);
// False when nothing usable is remembered; a damaged entry is reported in problem.
bool LoadHistory(qint32 formPos, const QString& reportId, const QString& varName,
                 const QString& invVarName, QString& value, QString* problem = nullptr);
void ClearHistoryAll(TDlgRep& rep);
void ClearHistoryForm(TDlgRep& rep);
void ClearHistoryCell(TDlgRep& rep);

}  // namespace orvReps_Dlg
