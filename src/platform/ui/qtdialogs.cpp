/*
 * Implements the dialog service on Qt widgets. Message boxes are built from the flag bits into a
 * QMessageBox. Filter strings of the form text|mask;mask are turned into Qt name filters. File,
 * colour and font dialogs are Qt's widget dialogs whose answers are copied back into the caller's
 * spec. Every Qt dialog here goes through RunDialog, which either calls exec or, once
 * SetDialogDriver has set a driver, opens the dialog, hands it to the driver and pumps events
 * until the dialog closes or the time-out throws. InstallQtDialogsWhenShown registers one static
 * instance as the service.
 */
#include "qtdialogs.h"

#include "dialogs.h"
#include "forms.h"
#include "buttons.h"
#include "edits.h"

#include "platform/rtl/scopeexit.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace {
// A function-local static, so the driver exists on first use whatever the initialisation order; it
// stays an empty std::function, which tests false, until SetDialogDriver assigns one.
TDialogDriver& Driver() {
  static TDialogDriver driver;
  return driver;
}
}  // namespace

// Passing an empty function makes every later dialog run through plain exec again.
void SetDialogDriver(TDialogDriver driver) { Driver() = std::move(driver); }

int RunDialog(QDialog& dialog) {
  // Without a driver the dialog runs its own nested event loop through exec and returns that
  // result.
  if (!Driver()) return dialog.exec();
  dialog.setModal(true);
  dialog.open();
  // The driver is copied before it is called, so a driver that calls SetDialogDriver while it runs
  // does not destroy the function being executed.
  const TDialogDriver driver = Driver();
  driver(&dialog);
  QElapsedTimer clock;
  clock.start();
  // Falls back to 5000 ms when there is no application object.
  const int timeout = Application != nullptr ? Application->ModalTimeoutMs : 5000;
  // Events are pumped in 20 ms slices, so a driver that answers later through timers or posted
  // events still gets to act; the loop ends as soon as the dialog hides.
  while (dialog.isVisible()) {
    if (clock.elapsed() > timeout) {
      // The dialog is rejected before the throw, so it does not stay on screen behind the
      // exception.
      dialog.reject();
      throw EInvalidOperation(QStringLiteral("Dialog \"%1\" was left open by the dialog driver")
                                  .arg(dialog.windowTitle()));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return dialog.result();
}

// Example: a title 200 px wide in a bold font 16 px high gives 200 + 4 × (16 + 8) + 16 = 312.
int MessageTitleWidth(const QFont& font, const QString& title) {
  QFont bold = font;
  bold.setBold(true);  // window managers mostly draw titles bold
  const QFontMetrics metrics(bold);
  // The frame's icon and three buttons, each about a title bar's height wide.
  return metrics.horizontalAdvance(title) + 4 * (metrics.height() + 8) + 16;
}

int TQtDialogs::MessageBox(const QString& text, const QString& caption, int flags) {
  QMessageBox box;
  box.setWindowTitle(!caption.isEmpty()       ? caption
                     : Application != nullptr ? Application->Title()
                                              : QString());
  box.setText(text);
  // The high nibble of the flags picks the icon and the low nibble picks the button set; any other
  // icon value leaves the box without an icon.
  switch (flags & 0xF0) {
    case mbIconError: box.setIcon(QMessageBox::Critical); break;
    case mbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case mbIconExclamation: box.setIcon(QMessageBox::Warning); break;
    case mbIconInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct TButton {
    const char* text;
    int id;
    QMessageBox::ButtonRole role;
  };
  std::vector<TButton> buttons;
  // Unknown button sets fall back to a lone OK. The last entry of each list becomes the Escape
  // button and the answer when the box closes without a click.
  switch (flags & 0x0F) {
    case mbOKCancel:
      buttons = {{"OK", idOK, QMessageBox::AcceptRole},
                 {"Отмена", idCancel, QMessageBox::RejectRole}};
      break;
    case mbYesNoCancel:
      buttons = {{"Да", idYes, QMessageBox::YesRole},
                 {"Нет", idNo, QMessageBox::NoRole},
                 {"Отмена", idCancel, QMessageBox::RejectRole}};
      break;
    case mbYesNo:
      buttons = {{"Да", idYes, QMessageBox::YesRole}, {"Нет", idNo, QMessageBox::NoRole}};
      break;
    default: buttons = {{"OK", idOK, QMessageBox::AcceptRole}}; break;
  }
  std::vector<std::pair<QAbstractButton*, int>> ids;
  for (const TButton& b : buttons) {
    // Buttons are added with a role and their caption from the table, and each is paired with its
    // id in ids so the click can be mapped back.
    QPushButton* pb = box.addButton(QString::fromUtf8(b.text), b.role);
    ids.emplace_back(pb, b.id);
    // If DefaultButton(flags) matches none of the ids, no default button is set here.
    if (b.id == DefaultButton(flags)) box.setDefaultButton(pb);
  }
  // ids is never empty, because every branch of the switch above adds at least one button.
  box.setEscapeButton(ids.back().first);
  // Qt sizes the box by its text alone: a short question under a long title would cut the
  // title. Leave room for the title with the frame's icon and buttons beside it.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int width = MessageTitleWidth(box.font(), box.windowTitle());
    // A zero-height spacer in a new bottom row spanning all columns sets the minimum width without
    // adding visible space.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  RunDialog(box);
  // clickedButton is null when no button was pressed, and then the loop finds no match.
  QAbstractButton* clicked = box.clickedButton();
  for (const auto& [button, id] : ids) {
    if (button == clicked) return id;
  }
  // Closed without a button: the escape answer (Cancel, or No, or OK).
  return ids.back().second;
}

bool TQtDialogs::ConfirmYesNo(const QString& question) {
  // Only idYes counts as consent; No, or closing the box, returns false.
  return MessageBox(question, QString(), mbYesNo | mbIconQuestion) == idYes;
}

// Splits on '|' into description and mask pairs. Example: "Text|*.txt;*.log|All|*.*" gives "Text
// (*.txt *.log);;All (*.*)". A trailing unpaired part is dropped. A string with no '|' is passed
// through whole as one filter, and a blank string gives an empty result.
QString ConvertFileFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    // Empty masks from doubled or trailing semicolons are skipped before the masks are joined with
    // spaces.
    QStringList masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& m : masks) m = m.trimmed();
    out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), masks.join(QLatin1Char(' ')));
  }
  if (out.isEmpty() && !filter.trimmed().isEmpty()) out << filter.trimmed();
  return out.join(QStringLiteral(";;"));
}

QStringList TQtDialogs::OpenFiles(const QString& filter, int options) {
  QFileDialog dialog;
  // Forces Qt's widget-based dialog instead of the platform's native one.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // With ofAllowMultiSelect the user may pick several existing files, otherwise exactly one.
  dialog.setFileMode((options & OpenOptionBits({ofAllowMultiSelect})) ? QFileDialog::ExistingFiles
                                                                      : QFileDialog::ExistingFile);
  const QString qtFilter = ConvertFileFilter(filter);
  if (!qtFilter.isEmpty()) dialog.setNameFilter(qtFilter);
  // Cancel, or a reject from the driver, yields an empty list.
  if (RunDialog(dialog) != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

int TQtDialogs::MessageDialog(const TMessageDialogSpec& spec) {
  // The scope guard frees the form on every exit, including when ShowModal throws.
  TForm* f = CreateMessageDialog(spec.Text, spec.Type, spec.Buttons);
  ScopeExit done([f] { f->Free(); });
  if (!spec.Caption.isEmpty()) f->SetCaption(spec.Caption);
  f->SetHelpContext(spec.HelpContext);
  // Both X and Y must be non-negative to place the form at that point; otherwise the form keeps
  // its own placement.
  if (spec.X >= 0 && spec.Y >= 0) {
    f->SetPosition(poDesigned);
    f->SetLeft(spec.X);
    f->SetTop(spec.Y);
  }
  return f->ShowModal();
}

bool TQtDialogs::InputQuery(const QString& caption, const QString& prompt, QString& value) {
  TForm* f = CreateInputQueryForm(caption, prompt, value);
  ScopeExit done([f] { f->Free(); });
  if (f->ShowModal() != mrOk) return false;
  // The edit is found by its component name "Value" and read only after OK; on any other result,
  // value stays as it was passed in.
  value = static_cast<TEdit*>(f->FindComponent(QStringLiteral("Value")))->Text();
  return true;
}

bool TQtDialogs::FileDialog(TFileDialogSpec& spec) {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // Save mode leaves Qt's default file mode, so only open mode chooses between one existing file
  // and several.
  dialog.setAcceptMode(spec.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (!spec.Save)
    dialog.setFileMode((spec.Options & OpenOptionBits({ofAllowMultiSelect}))
                           ? QFileDialog::ExistingFiles
                           : QFileDialog::ExistingFile);
  if (!spec.Title.isEmpty()) dialog.setWindowTitle(spec.Title);
  if (!spec.InitialDir.isEmpty()) dialog.setDirectory(spec.InitialDir);
  if (!spec.DefaultExt.isEmpty()) dialog.setDefaultSuffix(spec.DefaultExt);
  const QString qtFilter = ConvertFileFilter(spec.Filter);
  // The converted filter is split back into a list, so the 1-based FilterIndex can pick one entry
  // and the chosen entry can be mapped back to an index afterwards.
  const QStringList filters = qtFilter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // Example: FilterIndex 2 selects filters[1]; zero or a negative index clamps to the first
    // entry, and an index past the end gets an empty string from value.
    dialog.selectNameFilter(filters.value(std::max(0, spec.FilterIndex - 1)));
  }
  if (!spec.FileName.isEmpty()) dialog.selectFile(spec.FileName);
  if (RunDialog(dialog) != QDialog::Accepted) return false;
  spec.Files = dialog.selectedFiles();
  // An accepted dialog with no selection is treated as a cancel; otherwise FileName becomes the
  // first selected file.
  if (spec.Files.isEmpty()) return false;
  spec.FileName = spec.Files.front();
  // indexOf gives -1 when the selected filter is not in the list, and then FilterIndex keeps the
  // caller's value.
  const int index = int(filters.indexOf(dialog.selectedNameFilter()));
  if (index >= 0) spec.FilterIndex = index + 1;
  return true;
}

bool TQtDialogs::ColorDialog(qint32& color) {
  // On cancel the caller's colour is left untouched; only an accepted dialog writes the converted
  // selection back.
  QColorDialog dialog(ToQColor(color));
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  if (RunDialog(dialog) != QDialog::Accepted) return false;
  color = FromQColor(dialog.selectedColor());
  return true;
}

bool TQtDialogs::FontDialog(TFontSpec& spec) {
  TFont font;
  font.SetName(spec.Name);
  font.SetSize(spec.Size);
  // The style travels as an int bit set and is rebuilt through TFontStyles::FromOrd into a TFont,
  // so ToQFont can produce the starting font.
  font.SetStyle(TFontStyles::FromOrd(quint64(spec.Style)));
  QFontDialog dialog(font.ToQFont());
  dialog.setOption(QFontDialog::DontUseNativeDialog, true);
  if (RunDialog(dialog) != QDialog::Accepted) return false;
  const QFont chosen = dialog.selectedFont();
  spec.Name = chosen.family();
  // pointSize is -1 for a font sized in pixels, and in that case the old size is kept.
  spec.Size = chosen.pointSize() > 0 ? chosen.pointSize() : spec.Size;
  TFontStyles style;
  // The style is rebuilt from scratch out of the four flags QFont reports, then stored back as its
  // ordinal.
  if (chosen.bold()) style.Include(fsBold);
  if (chosen.italic()) style.Include(fsItalic);
  if (chosen.underline()) style.Include(fsUnderline);
  if (chosen.strikeOut()) style.Include(fsStrikeOut);
  spec.Style = int(style.Ord());
  return true;
}

void InstallQtDialogsWhenShown() {
  // Without an application object, or when ORV_UNATTENDED holds any non-empty value,
  // SetDialogService is never called.
  if (QGuiApplication::instance() == nullptr || !qEnvironmentVariableIsEmpty("ORV_UNATTENDED"))
    return;
  const QString platform = QGuiApplication::platformName();
  // The offscreen and minimal platforms have no display to show a dialog on.
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
  // Widget dialogs need a QApplication; a bare QGuiApplication returns here too.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  // One static instance lives for the whole process, so the pointer given to SetDialogService
  // stays valid, and repeated calls register the same instance again.
  static TQtDialogs dialogs;
  SetDialogService(&dialogs);
}
