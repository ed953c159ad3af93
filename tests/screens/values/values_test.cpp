// The value store as a logged-in client's scripts use it: the installation's value table
// answers the readers, and a write the user may not make is shown and not kept.
#include "platform/data/dbdriver.h"
#include "platform/data/memdataset.h"
#include "platform/ui/forms.h"
#include "script/application.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtCore/QElapsedTimer>
#include <gtest/gtest.h>

using uidriver::TClient;

namespace {

// A form whose timer reads three values and writes two, then reads them again.
const char* const kValuesScript =
    "!Values:TForm\n"
    "Tag = -999\n"
    "object Clock: TTimer\n"
    "  Interval = 10\n"
    "  OnTimer = ClockTimer\n"
    "end\n"
    ":\n"
    "procedure T.ClockTimer(Sender: TObject);\n"
    "begin\n"
    "  if Clock.Tag = 0 then begin\n"
    "    Clock.Tag := 1;\n"
    "    Caption := GetValueA('названиеорганизации') + '/' + IntToStr(GetValueI('СтавкаНДС')) +\n"
    "      '/' + FormatDateTime('dd.mm.yyyy', GetValueD('НАЧАЛОГОДА'));\n"
    "    SetValueI('СтавкаНДС', 22);\n"
    "    SetValueA('НовыйКлюч', 'новое');\n"
    "  end else begin\n"
    "    Clock.Enabled := False;\n"
    "    Caption := Caption + '/' + IntToStr(GetValueI('СтавкаНДС')) + '/' + GetValueA('НовыйКлюч');\n"
    "  end;\n"
    "end;\n"
    "begin end;\n"
    ":";

QString Db(const char* sql) {
  DbConnectParams p;
  p.host = testsupport::PgHost();
  p.database = testsupport::DemoDatabase();
  p.user = testsupport::PgUser();
  auto c = CreatePgConnection();
  c->Open(p);
  auto r = c->Execute(QByteArray(sql), {}).rows;
  if (!r || r->RowCount() == 0) return QStringLiteral("<none>");
  return r->IsNull(0, 0) ? QStringLiteral("<null>") : QString::fromUtf8(r->Cell(0, 0));
}

// The accountant may read the value table but not write it: the first tick reads and its
// write is refused with the server's reason; the second tick still reads the stored values.
TEST(ValuesInClient, AScriptReadsTheValuesAndARefusedWriteIsShownAndNotKept) {
  if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
  TClient client{uidriver::DemoTemplate()};
  ASSERT_TRUE(client.Login(QStringLiteral("buh"), testsupport::DemoPassword("buh")));
  client.Drain();
  auto* scripts = new TMemDataSet(nullptr);
  scripts->FieldDefs().Add(QStringLiteral("ROOTID"), ftString, 64);
  scripts->FieldDefs().Add(QStringLiteral("SCRIPT"), ftMemo);
  scripts->CreateDataSet();
  scripts->AppendRecord({QStringLiteral("VALUES"), QString::fromUtf8(kValuesScript)});
  scripts->Close();
  orvlib99::FindOrvApp()->AddScriptDataSet(scripts);
  auto* owner = new TComponent(nullptr);
  orvlib99::FindOrvApp()->RunScript(owner, QStringLiteral("VALUES"));
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 500) client.Drain();

  auto* form = dynamic_cast<TForm*>(owner->FindComponent(QStringLiteral("Values")));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), S("Демо-организация/20/01.01.2024/20/"));
  const QStringList boxes = client.BoxTexts();
  ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(boxes[0].contains(QStringLiteral("val_vallist"))) << boxes[0].toStdString();
  EXPECT_EQ(Db("select vinteger from val_vallist where rootid = 'СТАВКАНДС'"), "20");
  EXPECT_EQ(Db("select count(*) from val_vallist where rootid = 'НовыйКлюч'"), "0");
  owner->Free();
}

}  // namespace
