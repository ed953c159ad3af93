// A report run without a window: it starts its own offscreen application to measure text.
#include "platform/rtl/exceptions.h"
#include "platform/rtl/textmetricsplugin.h"
#include "platform/ui/textmetrics_qt.h"

#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

namespace {

TEST(HeadlessTextMetrics, StartsAnOffscreenApplication) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  std::unique_ptr<QGuiApplication> app = orvui::StartHeadlessTextMetrics();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  std::unique_ptr<ITextMetrics> m = NewTextMetrics();
  m->Font = {QStringLiteral("Liberation Serif"), 12, 0};
  int w = 0;
  ASSERT_TRUE(m->CharWidth(QLatin1Char('M'), w));
  EXPECT_GT(w, 0);
  EXPECT_GT(m->TextHeight(QStringLiteral("A")), 0);
  RegisterTextMetrics(nullptr);
}

// The command-line tools measure through the plugin: the same figures as the metrics linked
// in, for every font the caller sets, also after the first query.
TEST(TextMetricsPlugin, MeasuresAsTheLinkedMetrics) {
  RegisterTextMetricsPlugin(QStringLiteral(TEXTMETRICS_PLUGIN));
  std::unique_ptr<ITextMetrics> plugin = NewTextMetrics();
  RegisterTextMetrics(nullptr);
  const TMetricsFont fonts[] = {{QStringLiteral("Liberation Serif"), 12, 1},
                                {QStringLiteral("DejaVu Sans"), 9, 0}};
  for (const TMetricsFont& font : fonts) {
    plugin->Font = font;
    int w = 0;
    ASSERT_TRUE(plugin->CharWidth(QLatin1Char('M'), w));  // the first query starts Qt Gui
    TQtTextMetrics linked;
    linked.Font = font;
    for (const QChar c : QStringLiteral("Mi1 Ж.")) {
      int a = -1, b = -2;
      EXPECT_EQ(plugin->CharWidth(c, a), linked.CharWidth(c, b));
      EXPECT_EQ(a, b) << font.Name.toStdString() << " " << QString(c).toStdString();
      EXPECT_TRUE(plugin->CharWidthFloat(c, a) && linked.CharWidthFloat(c, b));
      EXPECT_EQ(a, b);
    }
    EXPECT_EQ(plugin->TextHeight(QStringLiteral("Ag")), linked.TextHeight(QStringLiteral("Ag")));
  }
}

TEST(TextMetricsPlugin, AFileThatDoesNotLoadSaysWhich) {
  RegisterTextMetricsPlugin(QStringLiteral("/nonexistent/orv_textmetrics_qt.so"));
  std::unique_ptr<ITextMetrics> m = NewTextMetrics();
  RegisterTextMetrics(nullptr);
  int w = 0;
  try {
    m->CharWidth(QLatin1Char('M'), w);
    FAIL() << "measured without its plugin";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QLatin1String("/nonexistent/orv_textmetrics_qt.so")))
        << e.Message().toStdString();
  }
}

}  // namespace
