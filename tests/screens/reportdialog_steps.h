#pragma once
// Runs report keys whose dialog screens are answered by steps: each window shown modally goes
// to the next step, which must close it.
#include "platform/rtl/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "reports/run/runner.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <utility>
#include <vector>

class ReportDialogSteps : public ::testing::Test {
 protected:
  ReportDialogSteps() {
    qputenv("ORV_REGISTRY_FILE", QFile::encodeName(dir.filePath("registry")));
    orvReps_Run::Initialize();
    // The client's own setup (the steps that write its documents) comes back afterwards:
    // later tests of the program run reports as the client does.
    savedSetup_ = std::exchange(orvReps_Run::RunSetup(), {});
  }
  ~ReportDialogSteps() override {
    Application->SetModalDriver(nullptr);
    orvReps_Run::RunSetup() = std::move(savedSetup_);
    testsupport::UseProgramRegistry();
  }
  void Steps(std::vector<std::function<void(TCustomForm*)>> steps) {
    steps_ = std::move(steps);
    shown_ = 0;
    Application->SetModalDriver([this](TCustomForm* f) {
      ASSERT_LT(shown_, steps_.size()) << "a window more than expected";
      steps_[shown_++](f);
    });
  }
  bool Run(const QString& keys) {
    const QString file = dir.filePath("keys.rep");
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ToAnsi(keys));
    f.close();
    messages.clear();
    return orvReps_Run::RunRepsWithHook(QStringLiteral("-PARAMFILE \"%1\"").arg(file),
                                        [this](const QString& m) { messages << m; });
  }
  template <class T>
  static T* Get(TCustomForm* f, const QString& name) {
    auto* c = dynamic_cast<T*>(f->FindComponent(name));
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
  }
  static void Click(TCustomForm* f, const char* button) {
    Get<TButton>(f, QString::fromLatin1(button))->Click();
  }

  QTemporaryDir dir;
  QStringList messages;
  std::vector<std::function<void(TCustomForm*)>> steps_;
  size_t shown_ = 0;
  orvReps_Run::TRunSetup savedSetup_;
};
