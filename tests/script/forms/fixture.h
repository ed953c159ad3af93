#pragma once
// A registry with the runtime library and the compiler, headless dialogs, and the forms a test
// leaves behind freed; Run compiles a program and answers a formula's value or its error.
#include "core/root_environment.h"
#include "core/routines_forms.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/forms.h"
#include "script/lib/runtime_startup.h"
#include "script/compiler_names.h"
#include "script/symbols.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

class ScriptFormsTest : public ::testing::Test {
 protected:
  ScriptFormsTest() : root(orvcodeh::CreateRegistry()) {
    orvopf::RegisterRuntimeLibrary();
    orvcode2::InstallCompiler(root);
  }
  ~ScriptFormsTest() override {
    Application->SetModalDriver(nullptr);
    for (int i = Screen()->FormCount() - 1; i >= 0; --i) Screen()->Forms(i)->Free();
    DeliverPendingMessages();
    root->Free();
  }
  QString Run(const QString& program, const QString& formula) {
    const QString error = root->Compile(program);
    if (!error.isEmpty()) return QStringLiteral("compile: ") + error;
    try {
      return root->CalcFormula(formula).ToString();
    } catch (const Exception& e) {
      return QStringLiteral("error ") + e.Message();
    }
  }
  // A routine of the compiled program, called with the given arguments.
  Variant CallRoutine(const QString& name, VariantArgs args) {
    auto* entry = dynamic_cast<TEntryItem*>(root->FindOwnItem(name));
    if (entry == nullptr) throw std::runtime_error("no routine " + name.toStdString());
    return entry->Call(nullptr, args);
  }
  Variant Call(const QString& name, VariantArgs args, TObject* slf) {
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    TCls* cls = orvcodeh::FindCls(name.left(dot));
    auto* entry =
        cls != nullptr ? dynamic_cast<TEntryItem*>(cls->FindOwnItem(name.mid(dot + 1))) : nullptr;
    if (entry == nullptr) throw std::runtime_error("no entry " + name.toStdString());
    return entry->Call(slf, args);
  }
  THeadlessDialogs dialogs;
  TDialogServiceScope scope{&dialogs};
  TRootEnvScope env;
  TRootCls* root;
};
