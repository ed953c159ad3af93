// The entry of the text-metrics plugin (orv_textmetrics_qt), for programs that load Qt Gui
// only when a report measures text (RegisterTextMetricsPlugin). Fonts need a QGuiApplication:
// one is started on the offscreen platform when the process has no Qt application yet.
#include "platform/ui/textmetrics_qt.h"

#include <QtGui/QGuiApplication>

extern "C" __attribute__((visibility("default"))) ITextMetrics* orv_new_text_metrics() {
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 3;
    static char name[] = "orv", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    // Lives as long as the process: the metrics' fonts belong to it.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
  } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    return nullptr;  // a plain Qt Core application has no fonts
  }
  return new TQtTextMetrics;
}
