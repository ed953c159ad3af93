// A form of about 400 widgets (panels, labels, edits, combo boxes, buttons, a page control)
// built from component text by our reader and from the equivalent .ui file by QUiLoader,
// side by side in one run: each build is followed by showing offscreen and painting the
// whole window. Prints both medians and the ratio (ours / QUiLoader's).
//   bench_ui [ROUNDS] [editable|lists]
#include "platform/classes/reader.h"
#include "platform/classes/rtlclasses.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/uiclasses.h"
#include "support/bench_env.h"

#include <QtCore/QBuffer>
#include <QtUiTools/QUiLoader>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// 2 sheets × 40 panels = 80 panels. Each panel holds a label, an edit, a combo box and a button,
// so the panels and their contents come to 400 widgets; the page control makes 401, the figure
// main prints.
constexpr int kSheets = 2;
constexpr int kPanelsPerSheet = 40;  // 5 widgets each: 400 with the page control

// Builds a TForm with one client-aligned TPageControl and kSheets tab sheets. Each sheet holds
// kPanelsPerSheet top-aligned panels at Top = p × 16. When lists is set, %3 adds the
// csDropDownList style line to each combo box; otherwise the combo box has no Style line.
QString ComponentText(bool lists) {
  QString t = QStringLiteral(
      "object BenchForm: TForm\n  Caption = 'Bench'\n  ClientHeight = 700\n  ClientWidth = "
      "600\n  object Pages: TPageControl\n    Align = alClient\n");
  // n keeps counting across sheets, so every name in the form is different; for example, the first
  // panel of the second sheet is Panel40.
  int n = 0;
  for (int s = 0; s < kSheets; ++s) {
    t += QStringLiteral("    object Sheet%1: TTabSheet\n      Caption = 'Page %1'\n").arg(s);
    for (int p = 0; p < kPanelsPerSheet; ++p, ++n) {
      t += QStringLiteral(
               "      object Panel%1: TPanel\n        Left = 0\n        Top = %2\n        Width = "
               "580\n        Height = 16\n        Align = alTop\n        BevelOuter = bvNone\n"
               "        object Label%1: TLabel\n          Left = 4\n          Top = 2\n          "
               "Caption = 'Field %1'\n        end\n"
               "        object Edit%1: TEdit\n          Left = 80\n          Top = 0\n          "
               "Width = 150\n          Height = 16\n          Text = 'value %1'\n        end\n"
               "        object Combo%1: TComboBox\n          Left = 240\n          Top = 0\n    "
               "      Width = 120\n          Height = 16\n%3          Items.Strings = (\n       "
               "     'one'\n            'two'\n            'three')\n        end\n"
               "        object Button%1: TButton\n          Left = 370\n          Top = 0\n     "
               "     Width = 75\n          Height = 16\n          Caption = 'Go %1'\n        end\n"
               "      end\n")
               .arg(n)
               .arg(p * 16)
               .arg(lists ? QStringLiteral("          Style = csDropDownList\n") : QString());
    }
    // Closes the tab sheet. Each "end" must pair with an "object" line above it.
    t += QStringLiteral("    end\n");
  }
  // Closes the page control and then the form.
  t += QStringLiteral("  end\nend\n");
  return t;
}

// Builds the .ui equivalent: a root QWidget whose vertical layout holds a QTabWidget. Each sheet
// is a QWidget with a vertical layout of QFrame panels at a minimum size of 580 × 16, with their
// children placed by geometry. The combo box's editable property is false for lists and true
// otherwise, matching the component text's style choice.
QString UiText(bool lists) {
  QString t = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n<class>BenchForm</class>\n"
      "<widget class=\"QWidget\" name=\"BenchForm\">\n<property name=\"geometry\"><rect><x>0</x>"
      "<y>0</y><width>600</width><height>700</height></rect></property>\n"
      "<property name=\"windowTitle\"><string>Bench</string></property>\n"
      "<layout class=\"QVBoxLayout\" name=\"rootLayout\"><property name=\"spacing\"><number>0"
      "</number></property><item>\n<widget class=\"QTabWidget\" name=\"Pages\">\n");
  int n = 0;
  for (int s = 0; s < kSheets; ++s) {
    // The sheet's layout gets its own name through %1, so the layout names stay distinct.
    t += QStringLiteral(
             "<widget class=\"QWidget\" name=\"Sheet%1\"><attribute name=\"title\"><string>Page "
             "%1</string></attribute>\n<layout class=\"QVBoxLayout\" name=\"sheetLayout%1\">"
             "<property name=\"spacing\"><number>0</number></property>\n")
             .arg(s);
    // Uses the same n numbering as ComponentText, so both forms have the same widget names.
    for (int p = 0; p < kPanelsPerSheet; ++p, ++n) {
      t += QStringLiteral(
               "<item><widget class=\"QFrame\" name=\"Panel%1\"><property name=\"minimumSize\">"
               "<size><width>580</width><height>16</height></size></property>\n"
               "<widget class=\"QLabel\" name=\"Label%1\"><property name=\"geometry\"><rect><x>4"
               "</x><y>2</y><width>60</width><height>13</height></rect></property><property "
               "name=\"text\"><string>Field %1</string></property></widget>\n"
               "<widget class=\"QLineEdit\" name=\"Edit%1\"><property name=\"geometry\"><rect><x>"
               "80</x><y>0</y><width>150</width><height>16</height></rect></property><property "
               "name=\"text\"><string>value %1</string></property></widget>\n"
               "<widget class=\"QComboBox\" name=\"Combo%1\"><property name=\"geometry\"><rect>"
               "<x>240</x><y>0</y><width>120</width><height>16</height></rect></property>"
               "<property name=\"editable\"><bool>%2</bool></property><item><property "
               "name=\"text\"><string>one</string></property></item><item>"
               "<property name=\"text\"><string>two</string></property></item><item><property "
               "name=\"text\"><string>three</string></property></item></widget>\n"
               "<widget class=\"QPushButton\" name=\"Button%1\"><property name=\"geometry\"><rect>"
               "<x>370</x><y>0</y><width>75</width><height>16</height></rect></property>"
               "<property name=\"text\"><string>Go %1</string></property></widget>\n"
               "</widget></item>\n")
               .arg(n)
               .arg(lists ? QStringLiteral("false") : QStringLiteral("true"));
    }
    t += QStringLiteral("</layout></widget>\n");
  }
  // Closes the tab widget, its layout item, the root layout, the root widget and the ui element,
  // in that order.
  t += QStringLiteral("</widget>\n</item></layout></widget>\n</ui>\n");
  return t;
}

// Shows the window offscreen and paints all of it once.
void ShowAndPaint(QWidget* w) {
  // Lets show() go through its visibility and layout handling without a window appearing.
  // processEvents delivers the pending show and layout events before grab() paints the whole
  // widget into a pixmap. A null pixmap is reported but does not stop the run.
  w->setAttribute(Qt::WA_DontShowOnScreen, true);
  w->show();
  QCoreApplication::processEvents();
  const QPixmap p = w->grab();
  if (p.isNull()) std::fputs("empty paint\n", stderr);
}

// Times the whole cycle: creating the form, reading the component text into it, showing, painting,
// freeing and the deferred deletes. This matches the steps Loader times. Returns milliseconds.
double Ours(const QString& text) {
  const auto t0 = std::chrono::steady_clock::now();
  auto* form = static_cast<TCustomForm*>(CreateNewOfClass(TForm::StaticClass(), nullptr));
  ReadComponentText(text, form);
  ShowAndPaint(form->Widget());
  form->Free();
  // Runs the deletions queued with deleteLater now, so their cost falls in this measurement rather
  // than in the next one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Times the loader's construction, loading from an in-memory buffer, showing, painting and
// deleting, matching the steps Ours times.
double Loader(const QByteArray& ui) {
  const auto t0 = std::chrono::steady_clock::now();
  QUiLoader loader;
  QBuffer buffer;
  buffer.setData(ui);
  buffer.open(QIODevice::ReadOnly);
  QWidget* w = loader.load(&buffer);
  if (w == nullptr) std::fputs("QUiLoader failed\n", stderr);
  ShowAndPaint(w);
  delete w;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Sorts a copy and takes the upper-middle element; for example, 21 rounds gives index 10. main
// keeps rounds at 1 or more, so the vector is not empty here.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // A platform already chosen in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The runtime and UI classes are registered once, before any component text is read.
  DescribeRuntimeClasses();
  RegisterUIClasses();
  // The default is 21 rounds. A non-numeric argument makes atoi return 0, which is raised to 1;
  // "bench_ui 5" runs 5 rounds.
  int rounds = 21;
  if (argc > 1) rounds = std::max(1, std::atoi(argv[1]));
  // "editable" or "lists" runs one case alone (for a profile of it).
  const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
  // Editable combo boxes (the component's default style), then drop-down lists.
  for (bool lists : {false, true}) {
    // When a case name is given, only the matching case runs; any other word skips both cases.
    if (!only.isEmpty() && only != (lists ? "lists" : "editable")) continue;
    const QString text = ComponentText(lists);
    const QByteArray ui = UiText(lists).toUtf8();
    // These first runs are discarded.
    Ours(text);  // warm-up: fonts, styles and class tables
    Loader(ui);
    std::vector<double> ours, loader;
    // Ours and QUiLoader alternate within each round, so a change in outside load affects both.
    for (int i = 0; i < rounds; ++i) {
      ours.push_back(Ours(text));
      loader.push_back(Loader(ui));
    }
    // For example, 30 ms for ours and 20 ms for QUiLoader print a ratio of 1.50.
    const double a = Median(ours), b = Median(loader);
    PrintBenchLoadAverage();
    std::printf(
        "%s, %d widgets, %d rounds\n  ours (component text): median %.2f ms\n"
        "  QUiLoader (.ui): median %.2f ms\n  ratio ours/QUiLoader: %.2f\n",
        lists ? "drop-down lists" : "editable combo boxes", kSheets * kPanelsPerSheet * 5 + 1,
        rounds, a, b, a / b);
  }
  // Returns 0 even when a paint or QUiLoader message was printed.
  return 0;
}
