#pragma once
// A client logged in to the demo, with the first tab's browser frame, the tree items it
// opens and the components their panels place.
#include "controls/db_tree_view.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <gtest/gtest.h>

class DemoPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  }
  bool LogIn(const char* user) {
    if (!client.Login(QString::fromUtf8(user), QString::fromUtf8(user))) return false;
    client.Drain();
    frame = dynamic_cast<TCustomBrowFrame*>(client.Window()->ClientWindow(0));
    return frame != nullptr;
  }
  // Selects the tree item and lets its panel build; a box shown on the way is a failure.
  void Open(int id) {
    frame->DBTreeView->SelectById(Variant(id));
    client.Drain();
    EXPECT_EQ(client.BoxTexts(), QStringList()) << "opening " << id;
  }
  template <class T>
  T* Panel(const char* name) {
    TComponent* host = frame->TreeListViewPanel->FindComponent(QStringLiteral("PanelHost"));
    return host != nullptr ? dynamic_cast<T*>(host->FindComponent(QString::fromUtf8(name))) : nullptr;
  }
  // Saves the window under ORV_SHOTS (or the test's temporary folder).
  void Shot(const char* name) {
    client.SavePng(qEnvironmentVariable("ORV_SHOTS", testsupport::TempFolder()) + "/" + name);
  }

  uidriver::TClient client{uidriver::DemoTemplate()};
  TCustomBrowFrame* frame = nullptr;
};
