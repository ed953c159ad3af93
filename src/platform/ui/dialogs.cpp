/*
 * Builds the message, input and find/replace dialog forms out of labels, edits and buttons, and
 * runs the common dialogs through DialogService. The modal helpers (MessageDlg, ShowMessage,
 * InputQuery, InputBox) only fill a spec and hand it to the service. CreateMessageDialog and
 * CreateInputQueryForm return unowned forms laid out in pixels. The open, color and font dialogs
 * copy their properties into a spec and write results back only when the service reports
 * acceptance. The find dialog instead keeps its own modeless form, built on the first Execute and
 * tracked through a free notification, and reports button clicks through OnFind and OnReplace.
 */
#include "dialogs.h"

#include "buttons.h"
#include "images.h"
#include "labels.h"

#include "platform/classes/classregistry.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

namespace {

// Indexed by TMsgDlgBtn value when buttons are named, so the order must follow that enum; these
// become component names, while the visible captions come from ButtonCaption.
const char* const kButtonNames[kMsgDlgButtonCount] = {
    "Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help"};

// Created without an owner, so the caller owns and must free the form; every dialog built here
// gets the dialog border and a screen-centred position.
TForm* NewDialogForm(const QString& name, const QString& caption) {
  auto* f = static_cast<TForm*>(CreateNewOfClass(TForm::StaticClass(), nullptr));
  f->SetName(name);
  f->SetCaption(caption);
  f->SetBorderStyle(bsDialog);
  f->SetPosition(poScreenCenter);
  return f;
}

// An empty caption falls back to the application title, or to an empty string when no Application
// object exists.
QString TitleOr(const QString& caption) {
  if (!caption.isEmpty()) return caption;
  return Application != nullptr ? Application->Title() : QString();
}

// Only the four standard types get an icon; any other type, mtCustom included, returns before an
// image is created. Without a current style the image is still placed at 32 by 32 but holds no
// picture.
void PutIcon(TForm* form, TMsgDlgType type, int x, int y) {
  QStyle::StandardPixmap which;
  switch (type) {
    case mtWarning: which = QStyle::SP_MessageBoxWarning; break;
    case mtError: which = QStyle::SP_MessageBoxCritical; break;
    case mtInformation: which = QStyle::SP_MessageBoxInformation; break;
    case mtConfirmation: which = QStyle::SP_MessageBoxQuestion; break;
    default: return;
  }
  auto* image = new TImage(form);
  image->SetName(QStringLiteral("Image"));
  image->SetParent(form);
  image->SetBounds(x, y, 32, 32);
  if (QApplication::style() != nullptr)
    image->Picture()->SetImage(QApplication::style()->standardIcon(which).pixmap(32).toImage());
}

}  // namespace

// Sizes the form from the measured message and returns it unowned; the caller shows and frees it.
TForm* CreateMessageDialog(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons) {
  constexpr int kMargin = 8, kButtonWidth = 75, kButtonHeight = 25, kGap = 6;
  TForm* f = NewDialogForm(QStringLiteral("MessageDialog"), TitleOr(DialogTypeCaption(type)));
  const bool icon = type != mtCustom;
  const int textLeft = kMargin + (icon ? 32 + 10 : 0);
  auto* label = new TLabel(f);
  label->SetName(QStringLiteral("Message"));
  label->SetParent(f);
  label->SetCaption(msg);
  label->SetLeft(textLeft);
  label->SetTop(kMargin + 2);
  int textWidth = 0;
  // Lines are split only at '\n'; the widest line gives the text width, and the line count times
  // the font's line height gives the text height.
  const QStringList lines = msg.split(QLatin1Char('\n'));
  for (const QString& l : lines) textWidth = std::max(textWidth, FontTextWidth(*f->Font(), l));
  const int textHeight = int(lines.size()) * FontLineHeight(*f->Font());
  label->SetBounds(textLeft, kMargin + 2, textWidth + 4, textHeight);
  if (icon) PutIcon(f, type, kMargin, kMargin);
  const std::vector<TMsgDlgBtn> list = DialogButtons(buttons);
  const int n = int(list.size());
  const int buttonsWidth = n * kButtonWidth + (n - 1) * kGap;
  // The client width is the larger of the text row and the button row. Example with an icon and
  // Yes/No: textLeft is 50 and the buttons span 2*75 + 6 = 156, so the width is max(50 + textWidth
  // + 12, 172).
  const int clientWidth = std::max(textLeft + textWidth + kMargin + 4, buttonsWidth + 2 * kMargin);
  // Buttons start below whichever is taller, the text or the 32-pixel icon: a one-line message
  // shorter than 32 pixels with an icon puts them at 32 + 16 + 4 = 52.
  const int buttonsTop = std::max(textHeight, icon ? 32 : 0) + 2 * kMargin + 4;
  f->SetClientWidth(clientWidth);
  f->SetClientHeight(buttonsTop + kButtonHeight + kMargin);
  const TMsgDlgBtn def = DefaultDialogButton(buttons), cancel = CancelDialogButton(buttons);
  // The buttons are centred as a group and laid left to right in DialogButtons order; the default
  // button is also made the active control, so it has the focus when the form opens.
  int x = (clientWidth - buttonsWidth) / 2;
  for (TMsgDlgBtn b : list) {
    auto* button = new TButton(f);
    button->SetName(QString::fromLatin1(kButtonNames[b]));
    button->SetParent(f);
    button->SetCaption(ButtonCaption(b));
    button->SetModalResult(ModalResultOfButton(b));
    button->SetDefault(b == def);
    button->SetCancel(b == cancel);
    button->SetBounds(x, buttonsTop, kButtonWidth, kButtonHeight);
    if (b == def) f->SetActiveControl(button);
    x += kButtonWidth + kGap;
  }
  return f;
}

// Only packs its arguments into a TMessageDialogSpec; the dialog service shows and answers the
// dialog, and its result is returned unchanged.
int MessageDlgPos(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                  int x, int y) {
  TMessageDialogSpec spec;
  spec.Text = msg;
  spec.Type = type;
  spec.Buttons = buttons;
  spec.HelpContext = helpContext;
  spec.X = x;
  spec.Y = y;
  return DialogService().MessageDialog(spec);
}

int MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
  return MessageDlgPos(msg, type, buttons, helpContext, -1, -1);
}

// Uses mtCustom, which CreateMessageDialog draws without an icon, with OK as the only button and
// help context 0.
void ShowMessage(const QString& msg) { MessageDlgPos(msg, mtCustom, {mbOK}, 0, -1, -1); }
void ShowMessagePos(const QString& msg, int x, int y) {
  MessageDlgPos(msg, mtCustom, {mbOK}, 0, x, y);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
  return DialogService().InputQuery(caption, prompt, value);
}

// The edited value is returned only when the query is accepted; on cancel the default comes back
// even if the user changed the text.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue) {
  QString value = defaultValue;
  return InputQuery(caption, prompt, value) ? value : defaultValue;
}

// Fixed 280 by 98 layout: OK sits at 116 and ends at 191, a 6-pixel gap follows, and Cancel at 197
// ends at 272, leaving the same 8-pixel margin as on the left. The edit starts with its text fully
// selected and holds the focus.
TForm* CreateInputQueryForm(const QString& caption, const QString& prompt, const QString& value) {
  TForm* f = NewDialogForm(QStringLiteral("InputQuery"), caption);
  f->SetClientWidth(280);
  f->SetClientHeight(98);
  auto* label = new TLabel(f);
  label->SetName(QStringLiteral("Prompt"));
  label->SetParent(f);
  label->SetCaption(prompt);
  label->SetBounds(8, 8, 264, 16);
  auto* edit = new TEdit(f);
  edit->SetName(QStringLiteral("Value"));
  edit->SetParent(f);
  edit->SetBounds(8, 28, 264, 21);
  edit->SetText(value);
  edit->SelectAll();
  f->SetActiveControl(edit);
  struct {
    const char* name;
    const char* caption;
    int result;
    int left;
  } const buttons[] = {{"OK", "OK", mrOk, 116}, {"Cancel", "Отмена", mrCancel, 197}};
  for (const auto& b : buttons) {
    auto* button = new TButton(f);
    button->SetName(QString::fromLatin1(b.name));
    button->SetParent(f);
    button->SetCaption(QString::fromUtf8(b.caption));
    button->SetModalResult(b.result);
    button->SetDefault(b.result == mrOk);
    button->SetCancel(b.result == mrCancel);
    button->SetBounds(b.left, 64, 75, 25);
  }
  return f;
}

// ---- Common dialogs ---------------------------------------------------------------------------

ORV_DESCRIBE(TCommonDialog) {
  c.Prop("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext).Default(0);
  c.Prop("OnShow", &TCommonDialog::OnShow);
  c.Prop("OnClose", &TCommonDialog::OnClose);
}

ORV_DESCRIBE(TOpenDialog) {
  c.Prop("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  c.Prop("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  c.Prop("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  c.Prop("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  c.Prop("HistoryList", &TOpenDialog::HistoryList, &TOpenDialog::SetHistoryList);
  c.Prop("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  c.Prop("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
      .Default(qint64(TOpenOptions{ofHideReadOnly, ofEnableSizing}.Ord()));
  c.Prop("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
  // Execute fills Files, and it is not stored with the component.
  c.Prop("Files", &TOpenDialog::Files).Stored(false);
}
ORV_DESCRIBE(TSaveDialog) {}

TOpenDialog::TOpenDialog(TComponent* owner)
    : TCommonDialog(owner),
      files_(std::make_unique<TStringList>()),
      history_(std::make_unique<TStringList>()) {}
TOpenDialog::~TOpenDialog() = default;

// Copies the properties into a file-dialog spec, with IsSave choosing save or open mode. OnShow
// fires before the service call and OnClose after it, whatever the result; on cancel Files,
// FileName and FilterIndex keep their old values.
bool TOpenDialog::Execute() {
  TFileDialogSpec spec;
  spec.Save = IsSave();
  spec.Title = Title();
  spec.Filter = filter_;
  spec.FilterIndex = filterIndex_;
  spec.InitialDir = initialDir_;
  spec.FileName = fileName_;
  spec.DefaultExt = defaultExt_;
  spec.Options = OpenOptionBits(options_);
  OnShow(this);
  const bool ok = DialogService().FileDialog(spec);
  OnClose(this);
  if (!ok) return false;
  // A name without an extension gets the default one.
  for (QString& f : spec.Files) {
    // The dot is sought only after the last '/', so a dotted folder does not count: with
    // DefaultExt "txt", "/tmp/a.b/report" becomes "/tmp/a.b/report.txt", while "/tmp/x.csv" stays
    // as it is.
    const int slash = int(f.lastIndexOf(QLatin1Char('/')));
    if (!defaultExt_.isEmpty() && f.indexOf(QLatin1Char('.'), slash + 1) < 0)
      f += QLatin1Char('.') + defaultExt_;
  }
  files_->Clear();
  for (const QString& f : spec.Files) files_->Add(f);
  // FileName is the first chosen file, or empty when the service accepted with no files.
  fileName_ = spec.Files.value(0);
  filterIndex_ = spec.FilterIndex;
  return true;
}

ORV_DESCRIBE(TColorDialog) {
  c.Prop("Color", &TColorDialog::Color, &TColorDialog::SetColor)
      .Type(TColorType())
      .Default(clBlack);
}

// The service edits a copy, so a cancelled dialog leaves Color unchanged.
bool TColorDialog::Execute() {
  TColor c = color_;
  if (!DialogService().ColorDialog(c)) return false;
  color_ = c;
  return true;
}

ORV_DESCRIBE(TFontDialog) { c.Prop("Font", &TFontDialog::Font, &TFontDialog::SetFont); }

TFontDialog::TFontDialog(TComponent* owner)
    : TCommonDialog(owner), font_(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
  // The style set travels as its ordinal in an int and is rebuilt from it; like the other fields,
  // it is written back only when the dialog is accepted.
  TFontSpec spec{font_->Name(), font_->Size(), int(font_->Style().Ord()), font_->Color()};
  if (!DialogService().FontDialog(spec)) return false;
  font_->SetName(spec.Name);
  font_->SetSize(spec.Size);
  font_->SetStyle(TFontStyles::FromOrd(quint64(spec.Style)));
  font_->SetColor(spec.Color);
  return true;
}

// ---- Find and replace -------------------------------------------------------------------------

ORV_DESCRIBE(TFindDialog) {
  c.Prop("FindText", &TFindDialog::FindText, &TFindDialog::SetFindText);
  c.Prop("Options", &TFindDialog::Options, &TFindDialog::SetOptions)
      .Default(qint64(TFindOptions{frDown}.Ord()));
  c.Prop("OnFind", &TFindDialog::OnFind);
  // The click handlers are also published as methods, and BuildForm binds the buttons to the same
  // two.
  c.Method("FindClicked", &TFindDialog::FindClicked);
  c.Method("ReplaceClicked", &TFindDialog::ReplaceClicked);
}

TFindDialog::TFindDialog(TComponent* owner) : TCommonDialog(owner) {}

// The form has no owner, so the dialog frees it here; Notification clears form_ first if the form
// was freed elsewhere.
TFindDialog::~TFindDialog() {
  if (form_ != nullptr) form_->Free();
}

void TFindDialog::Notification(TComponent* component, TOperation operation) {
  TCommonDialog::Notification(component, operation);
  // BuildForm registers for the form's free notification. Without this reset, form_ and the two
  // edit pointers would dangle after the form is freed, and the next Execute would not rebuild the
  // form.
  if (operation == opRemove && component == form_) {
    form_ = nullptr;
    findEdit_ = replaceEdit_ = nullptr;
  }
}

// The text is kept in findText_ and, once the form exists, copied into its edit; the edit's text
// is read back only on a button click.
void TFindDialog::SetFindText(const QString& v) {
  findText_ = v;
  if (findEdit_ != nullptr) findEdit_->SetText(v);
}
// Stored for the next Execute and applied at once to a form that already exists.
void TFindDialog::SetLeft(int v) {
  left_ = v;
  if (form_ != nullptr) form_->SetLeft(v);
}
void TFindDialog::SetTop(int v) {
  top_ = v;
  if (form_ != nullptr) form_->SetTop(v);
}

// Returns 0 while the form does not exist or is hidden.
quint64 TFindDialog::Handle() const {
  return form_ != nullptr && form_->Visible() ? quint64(form_->Handle()) : 0;
}

// Called by the first Execute. IsReplace adds the replace row and the taller 96-pixel form (64
// without it). Texts already set are copied into the new edits, and the buttons are bound to
// FindClicked and ReplaceClicked.
void TFindDialog::BuildForm() {
  form_ = static_cast<TForm*>(CreateNewOfClass(TForm::StaticClass(), nullptr));
  form_->FreeNotification(this);
  form_->SetName(IsReplace() ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
  form_->SetCaption(IsReplace() ? QStringLiteral("Замена") : QStringLiteral("Поиск"));
  form_->SetBorderStyle(bsDialog);
  form_->SetClientWidth(360);
  form_->SetClientHeight(IsReplace() ? 96 : 64);
  auto addEdit = [&](const QString& name, const QString& label, int top) {
    auto* l = new TLabel(form_);
    l->SetParent(form_);
    l->SetCaption(label);
    l->SetBounds(8, top + 3, 70, 16);
    auto* e = new TEdit(form_);
    e->SetName(name);
    e->SetParent(form_);
    e->SetBounds(80, top, 180, 21);
    return e;
  };
  findEdit_ = addEdit(QStringLiteral("FindText"), QStringLiteral("Что:"), 8);
  findEdit_->SetText(findText_);
  auto* find = new TButton(form_);
  find->SetName(QStringLiteral("FindNext"));
  find->SetParent(form_);
  find->SetCaption(QStringLiteral("Найти далее"));
  find->SetBounds(272, 8, 80, 25);
  find->SetDefault(true);
  find->OnClick.Bind<&TFindDialog::FindClicked>(this);
  if (IsReplace()) {
    replaceEdit_ = addEdit(QStringLiteral("ReplaceText"), QStringLiteral("Чем:"), 38);
    replaceEdit_->SetText(replaceText_);
    auto* replace = new TButton(form_);
    replace->SetName(QStringLiteral("Replace"));
    replace->SetParent(form_);
    replace->SetCaption(QStringLiteral("Заменить"));
    replace->SetBounds(272, 38, 80, 25);
    replace->OnClick.Bind<&TFindDialog::ReplaceClicked>(this);
  }
}

// Shows the form modelessly and returns true at once; answers come later through OnFind and
// OnReplace. A negative Left or Top leaves the form's own position.
bool TFindDialog::Execute() {
  if (form_ == nullptr) BuildForm();
  if (left_ >= 0) form_->SetLeft(left_);
  if (top_ >= 0) form_->SetTop(top_);
  OnShow(this);
  form_->Show();
  return true;
}

// Does nothing, and fires no OnClose, when the form was never built or is already hidden.
void TFindDialog::CloseDialog() {
  if (form_ == nullptr || !form_->Visible()) return;
  form_->Hide();
  OnClose(this);
}

// frFindNext is added to Options and not removed here, so it stays set after the first click.
void TFindDialog::FindClicked(TObject*) {
  if (findEdit_ != nullptr) findText_ = findEdit_->Text();
  options_.Include(frFindNext);
  OnFind(this);
}

// OnReplace lives on TReplaceDialog, so a plain find dialog takes the texts and the frReplace flag
// but fires no event.
void TFindDialog::ReplaceClicked(TObject*) {
  if (findEdit_ != nullptr) findText_ = findEdit_->Text();
  if (replaceEdit_ != nullptr) replaceText_ = replaceEdit_->Text();
  options_.Include(frReplace);
  if (auto* r = dynamic_cast<TReplaceDialog*>(this)) r->OnReplace(this);
}

ORV_DESCRIBE(TReplaceDialog) {
  c.Prop("ReplaceText", &TReplaceDialog::ReplaceText, &TReplaceDialog::SetReplaceText);
  c.Prop("OnReplace", &TReplaceDialog::OnReplace);
}

TReplaceDialog::TReplaceDialog(TComponent* owner) : TFindDialog(owner) {}

// Same rule as SetFindText, applied to the replace edit.
void TReplaceDialog::SetReplaceText(const QString& v) {
  replaceText_ = v;
  if (replaceEdit_ != nullptr) replaceEdit_->SetText(v);
}

// Registers the seven dialog classes with the class registry.
void RegisterDialogClasses() {
  RegisterClasses({TCommonDialog::StaticClass(), TOpenDialog::StaticClass(),
                   TSaveDialog::StaticClass(), TColorDialog::StaticClass(),
                   TFontDialog::StaticClass(), TFindDialog::StaticClass(),
                   TReplaceDialog::StaticClass()});
}
