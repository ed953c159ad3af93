// A script working on a list dataset of the demo through the DB group: it finds a record,
// edits it, and what it posts is on the server for another session; a post the server refuses
// answers False through tryPOST, is shown once, and leaves the record in edit mode.
#include "db/list_dataset.h"
#include "lists_fixture.h"
#include "platform/data/zconnection.h"
#include "platform/ui/dialogservice.h"
#include "script/compiler_names.h"
#include "script/lib/runtime_startup.h"
#include "script/symbols.h"
#include "support/demo_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace liststest;

namespace {

class ListScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(testsupport::DemoDatabase().isEmpty());
    ResetDatabaseState();
    root = orvcodeh::CreateRegistry();
    orvopf::RegisterRuntimeLibrary();
    orvcode2::InstallCompiler(root);
    connection = DemoConnection();
    LoadRegistry(connection);
    observer = Observer();
  }
  void TearDown() override {
    if (root != nullptr) root->Free();
    ResetDatabaseState();
  }
  // Compiles the program and calls the routine with the dataset.
  QString Run(TDataSet* ds, const QString& program, const QString& routine) {
    const QString error = root->Compile(program);
    if (!error.isEmpty()) return QStringLiteral("compile ") + error;
    auto* entry = dynamic_cast<TEntryItem*>(root->FindOwnItem(routine));
    if (entry == nullptr) return QStringLiteral("no routine");
    VariantArgs args{orvcls::ObjToVar(ds)};
    try {
      return VarToStr(entry->Call(nullptr, args));
    } catch (const Exception& e) {
      return QStringLiteral("error ") + e.Message();
    }
  }

  TRootEnvScope env;
  TRootCls* root = nullptr;
  TZConnection* connection = nullptr;
  std::unique_ptr<DbConnection> observer;
  THeadlessDialogs dialogs;
  TDialogServiceScope scope{&dialogs};
};

TEST_F(ListScript, EditsReachTheServerAndARefusedPostAnswersFalse) {
  TOrvZeosSPList orgs(nullptr);
  BindList(orgs, connection, S("справочник_организации"));
  orgs.SetUniqueKeyFields(QStringLiteral("ID"));
  orgs.Open();
  const QString inn = Scalar(*observer, S("select inn from orgs where id = 1"));
  const QString program = S(
      "function Flag(b: Boolean): string; begin if b then Result := 'T' else Result := 'F'; end;\n"
      "function Rename(d: TDataSet): string;\n"
      "begin\n"
      "  d.Last;\n"
      "  Result := Flag(d.Locate('ID', 1, 0)) + ' ' + VarToStr(d.Lookup('ID', 1, 'INN'));\n"
      "  d.Edit; d.FieldByName('NAME').AsString := 'ООО «Из скрипта»'; d.Post;\n"
      "  d.Edit; d.FieldByName('INN').AsString := '12';\n"
      "  Result := Result + ' ' + Flag(d.tryPOST) + IntToStr(d.State);\n"
      "  d.Cancel;\n"
      "  Result := Result + ' ' + d.FieldByName('INN').AsString;\n"
      "end;\n"
      "begin end.");
  EXPECT_EQ(Run(&orgs, program, S("Rename")), S("T %1 F2 %1").arg(inn));
  EXPECT_EQ(Scalar(*observer, S("select name || ' ' || inn from orgs where id = 1")),
            S("ООО «Из скрипта» ") + inn);
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_TRUE(dialogs.Requests[0].Text.contains(S("orgs_inn_check")))
      << dialogs.Requests[0].Text.toStdString();
}

}  // namespace
