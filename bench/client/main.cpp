// The client's start: from the process start to the main window with its first tab, offscreen,
// logged in as orv on the demo installation with the large metadata set. Prints the wall time,
// the statements the client sent, and psql fetching the same metadata rows (aliases, lists,
// list fields, scripts, value lists) as the reference. Targets: <= 1 s, <= 30 statements.
//
//   PGPASSWORD=... bench_client --host H --db NAME   (the password of orv, as libpq reads it)
#include "app/start_list.h"
#include "platform/data/dbdriver.h"
#include "platform/rtl/heap.h"
#include "screens/main_window_browser.h"
#include "screens/main_data.h"
#include "screens/screens.h"
#include "support/demo_bench.h"

#include <QtWidgets/QApplication>

#include <cstdio>

int main(int argc, char** argv) {
  const double t0 = BenchNow();
  ReserveHugePageHeap(std::size_t(256) << 20);  // as the client's main does
  QApplication qt(argc, argv);
  DemoBenchArgs a;
  if (!a.Parse(QCoreApplication::arguments(), "bench_client")) return 2;
  const qint64 s0 = DbStatementCount();
  TApplication app(nullptr);
  orvapp::Startup();
  orvscreens::Initialize();
  orvmainf::SetConnectionTemplate(
      QStringLiteral("Protocol=postgresql-8;Password=;Persist Security Info=True;User ID=;"
                     "HostName=%1;Initial Catalog=%2")
          .arg(a.host, a.db));
  CreateComponentOfClass(TOrvMainDM::StaticClass(), &app);
  CreateComponentOfClass(TMainDM::StaticClass(), &app);
  auto* form = static_cast<TBrowForm*>(app.CreateForm(TBrowForm::StaticClass()));
  app.SetMainForm(form);
  form->Show();
  form->UserNameComboBox->SetText(QStringLiteral("orv"));
  form->PasswordEdit->SetText(qEnvironmentVariable("PGPASSWORD"));
  form->OKBtn->Click();
  app.ProcessMessages();
  DeliverPendingMessages();
  const double seconds = BenchNow() - t0;
  const qint64 statements = DbStatementCount() - s0;
  if (form->ClientWindowCount() == 0) {
    std::fprintf(stderr, "bench_client: no tab after login\n");
    return 1;
  }
  const QStringList metadata = {QStringLiteral("select * from aliases"),
                                QStringLiteral("select * from setup_lists_v"),
                                QStringLiteral("select * from setup_listfld_v"),
                                QStringLiteral("select * from setup_scripts_v"),
                                QStringLiteral("select * from val_lists_v"),
                                QStringLiteral("select * from val_vallist")};
  const double psql = PsqlSeconds(a, metadata);
  // The client logs in as orv with its password and row security; the role above may be
  // trusted and above row security, so the same login is measured beside it.
  DemoBenchArgs asOrv = a;
  asOrv.user = QStringLiteral("orv");
  const double psqlOrv = PsqlSeconds(asOrv, metadata);
  PrintBenchLoadAverage();
  std::printf("client start to first tab: %.0f ms, %lld statements (targets 1000 ms, 30)\n",
              seconds * 1000, static_cast<long long>(statements));
  std::printf("psql, the same metadata rows: %.0f ms\n", psql * 1000);
  std::printf("psql, the same rows as orv with its password: %.0f ms\n", psqlOrv * 1000);
  return 0;
}
