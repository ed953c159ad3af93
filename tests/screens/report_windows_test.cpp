// Report runs started from the client: the run window with its rich-text log, pauses and the
// close that breaks a run, the progress window whose stop ends the statement on the server,
// and the stored-job frame that edits and runs the demo's jobs.
#include "controls/navigator_memos.h"
#include "db/data_source.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/memdataset.h"
#include "platform/data/zconnection.h"
#include "platform/data/zquery.h"
#include "platform/rtl/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/toolbar.h"
#include "reports/run/runner.h"
#include "controls/db_tree_view.h"
#include "screens/main_window_browser.h"
#include "screens/tree_browser_frame.h"
#include "screens/job_frame.h"
#include "screens/object_data.h"
#include "screens/report_progress_frame.h"
#include "screens/report_run_window.h"
#include "run_trace.h"
#include "script/application.h"
#include "support/demo_db.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QTextCursor>
#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>
#include <gtest/gtest.h>

using uidriver::TClient;

namespace {

// A session of the test's own on the demo copy, to look at what the client did.
class Watcher {
 public:
  Watcher() : conn(nullptr) {
    conn.SetHostName(testsupport::PgHost());
    conn.SetUser(testsupport::PgUser());
    conn.SetDatabase(testsupport::DemoDatabase());
    conn.Connect();
  }
  QString Scalar(const QString& sql) {
    TZQuery q(nullptr);
    q.SetConnection(&conn);
    q.SetSQLText(sql);
    q.Open();
    return q.Eof() ? QString() : q.Fields()[0]->AsString();
  }
  TZConnection conn;
};

class ReportWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::PgHost().isEmpty()) GTEST_SKIP() << "no cluster";
    ASSERT_TRUE(dir.isValid());
    savedTemp = qgetenv("TEMP");
    qputenv("TEMP", QFile::encodeName(dir.path()));
    ASSERT_TRUE(client.Login(QStringLiteral("orv"), QStringLiteral("orv")));
    client.Drain();
  }
  void TearDown() override {
    orvrepsrunf::SetWaitDriver(nullptr);
    client.Dialogs().SetResponder(nullptr);
    if (TRepsRunForm* f = orvrepsrunf::LastRunForm()) f->Free();
    qputenv("TEMP", savedTemp);
  }
  // Any key in the window ends the wait.
  static void PressKey(TRepsRunForm* f) {
    QChar key(u' ');
    f->FormKeyPress(f, key);
  }
  TClient client{uidriver::DemoTemplate()};
  QTemporaryDir dir;
  QByteArray savedTemp;
};

TEST_F(ReportWindows, ARunThatWritesNothingShowsNoWindow) {
  EXPECT_TRUE(orvReps_Run::RunReps(QStringLiteral("-DEF \"A,1\"")));
  EXPECT_EQ(orvrepsrunf::LastRunForm(), nullptr);
}

TEST_F(ReportWindows, TheLogShowsTheMessagesWithTheirMarksAndStaysAfterTheRun) {
  int waits = 0;
  orvrepsrunf::SetWaitDriver([&](TRepsRunForm* f) {
    ++waits;
    EXPECT_TRUE(f->Visible());
    EXPECT_TRUE(f->reMes->Visible());
    EXPECT_TRUE(f->reMes->Lines()->Text().contains(S("ПАУЗА, НАЖМИТЕ ЛЮБУЮ КЛАВИШУ...")));
    PressKey(f);
  });
  ASSERT_TRUE(orvReps_Run::RunReps(S("-DEBUG -MES \"Привет\" -PAUSE -MES \"Дальше\"")));
  EXPECT_EQ(waits, 1);
  TRepsRunForm* form = orvrepsrunf::LastRunForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Run, nullptr);
  const QString log = form->reMes->Lines()->Text();
  EXPECT_TRUE(log.contains(S("==> Отладочная информация.")));
  EXPECT_TRUE(log.contains(S("Привет")));
  EXPECT_TRUE(log.contains(S("Дальше")));
  // The trace's keys are blue, its prefixes silver and grey.
  QSet<TColor> colours;
  for (const TRichEdit::TMark& m : form->reMes->Marks()) colours << m.Color;
  EXPECT_TRUE(colours.contains(16711680));
  EXPECT_TRUE(colours.contains(12632256));
  form->RenderToPng(testsupport::TempFolder() + QStringLiteral("/run-window.png"));
  // Closed after the run, the window goes away.
  form->Close();
  client.Drain();
  EXPECT_EQ(orvrepsrunf::LastRunForm(), nullptr);
}

// Calls back at every paint of the widget it watches.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(std::function<void()> onPaint) : onPaint_(std::move(onPaint)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) onPaint_();
    return false;
  }

 private:
  std::function<void()> onPaint_;
};

TEST_F(ReportWindows, EveryRefreshOfTheLogIsPaintedWithItsOwnMarks) {
  auto* form =
      static_cast<TRepsRunForm*>(CreateComponentOfClass(TRepsRunForm::StaticClass(), Application));
  form->reMes->SetVisible(true);  // as the run shows it
  form->Show();
  client.Drain();  // the window is exposed: painting reaches it
  TRF rf;
  rf.Messages = QStringList{S("Ошибка в строке")};
  rf.Log.Segments = {{0, {6}, {255}, {TRichEdit::kBold}}};  // "строке" in red
  form->LoadLog(rf);
  auto* edit = qobject_cast<QPlainTextEdit*>(form->reMes->WidgetIfMade());
  ASSERT_NE(edit, nullptr);
  // The colour of the first character whenever the log is painted.
  QList<QColor> painted;
  PaintWatch watch([&] {
    QTextCursor c(edit->document());
    c.setPosition(1);
    painted << c.charFormat().foreground().color();
  });
  edit->viewport()->installEventFilter(&watch);
  rf.Messages = QStringList{S("Готово")};
  rf.Log.Segments = {{0, {6}, {16711680}, {0}}};  // all of it in blue
  form->LoadLog(rf);
  ASSERT_FALSE(painted.isEmpty());
  for (const QColor& c : painted) EXPECT_EQ(c, QColor(Qt::blue));
  edit->viewport()->removeEventFilter(&watch);
  form->Free();
}

TEST_F(ReportWindows, ClosingTheWindowDuringARunBreaksItAtTheNextKey) {
  int closes = 0;
  orvrepsrunf::SetWaitDriver([&](TRepsRunForm* f) {
    ++closes;
    f->Close();
  });
  EXPECT_FALSE(orvReps_Run::RunReps(S("-MES \"Раз\" -PAUSE -MES \"Два\"")));
  // The first close only broke the run; the pause of the failed run's end closed it.
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(orvrepsrunf::LastRunForm(), nullptr);
}

// STOP waits for the window to be closed, not for a key, and a close there does not break.
TEST_F(ReportWindows, StopWaitsForTheCloseAndTheRunGoesOn) {
  int waits = 0;
  orvrepsrunf::SetWaitDriver([&](TRepsRunForm* f) {
    ++waits;
    PressKey(f);
    QTimer::singleShot(100, [h = f->ObjectHandle()] {
      if (auto* form = dynamic_cast<TRepsRunForm*>(TObject::FromHandle(h))) form->Close();
    });
  });
  EXPECT_TRUE(orvReps_Run::RunReps(S("-MES \"Раз\" -STOP -MES \"Два\"")));
  EXPECT_EQ(waits, 1);
  ASSERT_NE(orvrepsrunf::LastRunForm(), nullptr);
  EXPECT_TRUE(orvrepsrunf::LastRunForm()->reMes->Lines()->Text().contains(S("Два")));
}

TEST_F(ReportWindows, TheStopButtonEndsTheStatementOnTheServer) {
  Watcher watcher;
  const QString sleeping = QStringLiteral(
      "select count(*) from pg_stat_activity where state = 'active' and datname = "
      "current_database() and query like '%pg_sleep(60)%' and pid <> pg_backend_pid()");
  bool seenRunning = false, clicked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    TRepsProgressFrame* frame = orvrepsrunf::ProgressFrame();
    if (clicked || frame == nullptr) return;
    seenRunning = watcher.Scalar(sleeping) == QLatin1String("1");
    if (!seenRunning) return;
    EXPECT_EQ(frame->lbState->Caption(), S("Подготовка к построению отчета"));
    EXPECT_EQ(frame->butBreak->Caption(), S("Прервать"));
    // A plain wait has no share done to show: the bar is busy, no percent, no time left.
    EXPECT_EQ(frame->prgReps->Max(), 0);
    EXPECT_EQ(frame->lbProc->Caption(), QString());
    EXPECT_EQ(frame->lbRest->Caption(), QString());
    GetParentForm(frame)->RenderToPng(testsupport::TempFolder() + QStringLiteral("/progress.png"));
    clicked = true;
    // The user's click: on the shown button, at the point where nothing covers it.
    QWidget* button = frame->butBreak->Widget();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    const QPoint at = button->mapTo(button->window(), button->rect().center());
    EXPECT_EQ(button->window()->childAt(at), button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    EXPECT_FALSE(frame->butBreak->Enabled());
  });
  poll.start(200);
  orvrepsrunf::SetWaitDriver(PressKey);
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(orvReps_Run::RunReps(S("-PROGRESS 0 -REPQ \"select pg_sleep(60)\" -REPBUILD")));
  poll.stop();
  EXPECT_LT(t.elapsed(), 20000);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(watcher.Scalar(sleeping), QStringLiteral("0"));
  EXPECT_EQ(orvrepsrunf::ProgressFrame(), nullptr);
  // The stop is told in the log the run leaves open, in the report's own words.
  ASSERT_NE(orvrepsrunf::LastRunForm(), nullptr);
  const QString log = orvrepsrunf::LastRunForm()->reMes->Lines()->Text();
  EXPECT_TRUE(log.contains(QStringLiteral("Отчёт прерван: выполнение остановлено")))
      << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("cancel"))) << log.toStdString();
}

// A part read forward has no count before its end: the window shows the records done, a busy
// bar and no time left.
TEST_F(ReportWindows, APartReadForwardShowsTheRecordsDone) {
  QStringList seen;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    TRepsProgressFrame* frame = orvrepsrunf::ProgressFrame();
    if (frame == nullptr || frame->lbState->Caption() != S("Построение отчета")) return;
    if (seen.isEmpty())
      GetParentForm(frame)->RenderToPng(testsupport::TempFolder() + QStringLiteral("/forward.png"));
    seen << frame->lbProc->Caption();
    EXPECT_EQ(frame->prgReps->Max(), 0);
    EXPECT_EQ(frame->lbRest->Caption(), QString());
  });
  poll.start(100);
  orvrepsrunf::SetWaitDriver(PressKey);
  EXPECT_TRUE(orvReps_Run::RunReps(
      S("-PROGRESS 0 -FILE \"%1\" -REPQ \"select g, g * 2 as h from generate_series(1, 400000) g\" "
        "-REPBUILD")
          .arg(dir.filePath(QStringLiteral("forward.txt")))))
      << RunTrace(client);
  poll.stop();
  ASSERT_FALSE(seen.isEmpty());
  const QRegularExpression records(QStringLiteral("^[1-9][0-9]* записей$"));
  EXPECT_TRUE(seen.filter(records).size() > 0) << seen.join('|').toStdString();
}

// A report of two counted parts: the window names the part it builds, shows the share done in
// figures and on the bar and the time spent, and goes with the build. Without a delay it
// comes at once; a negative delay never brings it.
TEST_F(ReportWindows, TheProgressWindowShowsEachPartAndItsShare) {
  struct Seen {
    QString stage, proc, already;
    int bar, max;
  };
  std::vector<Seen> seen;
  QString caption;
  bool fixedBorder = false, maximizable = true;
  QSize inside;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    TRepsProgressFrame* frame = orvrepsrunf::ProgressFrame();
    if (frame == nullptr) return;
    TCustomForm* window = GetParentForm(frame);
    if (!window->Visible()) return;
    caption = window->Caption();
    fixedBorder = window->BorderStyle() == bsSingle;
    maximizable = window->BorderIcons().Contains(biMaximize);
    inside = QSize(window->ClientWidth(), window->ClientHeight());
    seen.push_back({frame->lbState->Caption(), frame->lbProc->Caption(),
                    frame->lbAlready->Caption(), frame->prgReps->Position(),
                    frame->prgReps->Max()});
  });
  // Every round of the window's events, not every 20 ms: a part that a busy machine builds
  // between two refreshes would otherwise never be seen.
  poll.start(0);
  orvrepsrunf::SetWaitDriver(PressKey);
  const QString part =
      S("-REPQ \"select g, g * 2 as h from generate_series(1, 150000) g\" /* RecordCount */ ");
  ASSERT_TRUE(orvReps_Run::RunReps(
      S("-PROGRESS 0 -FILE \"%1\" ").arg(dir.filePath(QStringLiteral("parts.txt"))) + part +
      S("-REPBUILD NOLAST -REPNEW ") + part + S("-REPBUILD")))
      << RunTrace(client);
  poll.stop();
  EXPECT_EQ(orvrepsrunf::ProgressFrame(), nullptr);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(caption, S("Прогресс построения"));
  EXPECT_TRUE(fixedBorder);
  EXPECT_FALSE(maximizable);
  EXPECT_EQ(inside, QSize(413, 79));
  QSet<QString> stages;
  const QRegularExpression share(QStringLiteral("^(\\d+)%"));
  for (const Seen& s : seen) {
    stages << s.stage;
    SCOPED_TRACE(s.stage.toStdString() + " " + s.proc.toStdString());
    if (!s.stage.startsWith(S("Построение отчета"))) continue;
    const QRegularExpressionMatch m = share.match(s.proc);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(s.max, 100);
    EXPECT_EQ(s.bar, m.captured(1).toInt());
    EXPECT_FALSE(s.already.isEmpty());
  }
  EXPECT_TRUE(stages.contains(S("Построение отчета (часть 1)")))
      << QStringList(stages.values()).join('|').toStdString();
  EXPECT_TRUE(stages.contains(S("Построение отчета (часть 2)")))
      << QStringList(stages.values()).join('|').toStdString();

  bool shown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout,
                   [&] { shown |= orvrepsrunf::ProgressFrame() != nullptr; });
  watch.start(20);
  ASSERT_TRUE(orvReps_Run::RunReps(
      S("-PROGRESS -1 -FILE \"%1\" ").arg(dir.filePath(QStringLiteral("none.txt"))) + part +
      S("-REPBUILD")));
  watch.stop();
  EXPECT_FALSE(shown);
}

template <class T>
T* FindControl(TWinControl* parent) {
  for (int i = 0; parent && i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (auto* hit = dynamic_cast<T*>(c)) return hit;
    if (auto* found = FindControl<T>(dynamic_cast<TWinControl*>(c))) return found;
  }
  return nullptr;
}

// A job in the tree: its panel is the job frame over the selected item.
TEST_F(ReportWindows, AJobOfTheTreeShowsItsFrame) {
  auto* browser = dynamic_cast<TCustomBrowFrame*>(client.Window()->ClientWindow(0));
  ASSERT_NE(browser, nullptr);
  browser->DBTreeView->SelectById(Variant(340));
  client.Drain();
  auto* frame = FindControl<TJobFrame>(client.Window());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->JobDBMemo->GetText().contains(S("-REPFORMAT HTML")));
  EXPECT_TRUE(frame->RunOneJobAction->Caption() == S("Выполнить"));
  client.SavePng(testsupport::TempFolder() + QStringLiteral("/job-in-tree.png"));
}

// Each action the job frame puts on the right tool bar is there for the user at a wide
// window and at a narrow one: its button is in sight and clicks, or it waits under the bar's
// chevron, whose menu clicks it.
TEST_F(ReportWindows, TheJobsCommandsAreReachedOnTheRightToolBar) {
  TBrowForm* w = client.Window();
  auto* browser = dynamic_cast<TCustomBrowFrame*>(w->ClientWindow(0));
  ASSERT_NE(browser, nullptr);
  TToolBar* bar = browser->RightToolBar;
  QWidget* window = w->Widget();
  const auto buttonOf = [bar](TBasicAction* action) -> TToolButton* {
    for (int i = 0; i < bar->ButtonCount(); ++i)
      if (bar->Button(i)->Action() == action) return bar->Button(i);
    return nullptr;
  };
  const auto underChevron = [bar](TToolButton* button) {
    const std::vector<TToolButton*> hidden = bar->OverflowButtons();
    return std::find(hidden.begin(), hidden.end(), button) != hidden.end();
  };
  QStringList asked;
  client.Dialogs().SetResponder([&](const TDialogRequest& r) {
    asked << r.Text;
    return TDialogAnswer{7};  // asked before the run: No
  });
  for (const int width : {1600, 700}) {
    SCOPED_TRACE(width);
    w->SetWindowState(wsNormal);
    w->SetBounds(0, 0, width, 700);
    browser->DBTreeView->SelectById(Variant(340));
    client.Drain();
    auto* frame = FindControl<TJobFrame>(w);
    ASSERT_NE(frame, nullptr);
    for (TCustomAction* action :
         {frame->CanceJobAction, frame->PostJobAction, frame->RunOneJobAction}) {
      SCOPED_TRACE(action->Caption().toStdString());
      TToolButton* button = buttonOf(action);
      ASSERT_NE(button, nullptr);
      // In sight, the widget under its middle is the button; else the chevron is in sight.
      const QPoint at = underChevron(button)
                            ? bar->Widget()->mapTo(window, bar->ChevronRect().ToQRect().center())
                            : button->Widget()->mapTo(window, button->Widget()->rect().center());
      ASSERT_TRUE(window->rect().contains(at));
      if (!underChevron(button)) {
        EXPECT_EQ(window->childAt(at), button->Widget());
      }
    }
    // "Выполнить" clicked where the user finds it asks before the run.
    asked.clear();
    TToolButton* run = buttonOf(frame->RunOneJobAction);
    if (underChevron(run)) {
      QTest::mouseClick(bar->Widget(), Qt::LeftButton, Qt::NoModifier,
                        bar->ChevronRect().ToQRect().center());
      EXPECT_TRUE(client.PickShown(S("Выполнить")));
    } else {
      QTest::mouseClick(run->Widget(), Qt::LeftButton);
      client.Drain();
    }
    EXPECT_EQ(asked, QStringList{S("Выполнить задание \"Выгрузка реестра счетов\"?")});
  }
  EXPECT_TRUE(underChevron(buttonOf(FindControl<TJobFrame>(w)->RunOneJobAction)))
      << "a narrow window has no room for them all";
}

// The demo's stored jobs as the object list of a root shows them.
class JobFrame : public ReportWindows {
 protected:
  void SetUp() override {
    ReportWindows::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    root = new TOrvRoot(nullptr);
    orvlib99::FindOrvApp()->SetLastRoot(root);
    auto* objdm = static_cast<TObjDM*>(CreateComponentOfClass(TObjDM::StaticClass(), root));
    jobs = new TMemDataSet(objdm);
    jobs->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    jobs->FieldDefs().Add(QStringLiteral("BASEID"), ftInteger);
    jobs->FieldDefs().Add(QStringLiteral("TYPEID"), ftInteger);
    jobs->FieldDefs().Add(QStringLiteral("NAME"), ftString, 150);
    jobs->CreateDataSet();
    TZQuery q(nullptr);
    q.SetConnection(&watcher.conn);
    q.SetSQLText(QStringLiteral(
        "select i.id, i.baseid, i.typeid, i.name from items i where i.typeid = 8 and exists "
        "(select 1 from texts t where t.baseid = i.baseid and t.typeid = i.typeid) order by "
        "i.ordno"));
    q.Open();
    for (; !q.Eof(); q.Next()) {
      jobs->Append();
      for (int f = 0; f < 4; ++f) jobs->Fields()[f]->SetValue(q.Fields()[f]->Value());
      jobs->Post();
    }
    jobs->First();
    objdm->ObjDS->SetDataSet(jobs);
    host = static_cast<TForm*>(CreateNewOfClass(TForm::StaticClass(), Application));
    host->SetBounds(0, 0, 520, 360);
    frame = static_cast<TJobFrame*>(CreateComponentOfClass(TJobFrame::StaticClass(), host));
    frame->SetParent(host);
    frame->SetAlign(alClient);
  }
  void TearDown() override {
    if (host) host->Free();
    if (root) root->Free();
    ReportWindows::TearDown();
  }
  TDataSet* Text() { return frame->JobTextDS->DataSet(); }
  Watcher watcher;
  TOrvRoot* root = nullptr;
  TMemDataSet* jobs = nullptr;
  TForm* host = nullptr;
  TJobFrame* frame = nullptr;
};

TEST_F(JobFrame, ShowsTheScriptOfTheSelectedJob) {
  ASSERT_GE(jobs->RecordCount(), 2);
  ASSERT_NE(Text(), nullptr);
  EXPECT_TRUE(frame->JobDBMemo->GetText().contains(S("-REPFORMAT HTML")));
  jobs->Next();
  EXPECT_TRUE(frame->JobDBMemo->GetText().contains(S("from orgs order by name")));
}

TEST_F(JobFrame, RunNowAsksFirstThenWritesTheFilesAndSaysHowItWent) {
  QStringList asked;
  client.Dialogs().SetResponder([&](const TDialogRequest& r) {
    asked << r.Text;
    TDialogAnswer a;
    a.Button = idNo;
    return a;
  });
  frame->SetStatusText(S("до"));
  frame->RunOneJobAction->Execute();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], S("Выполнить задание \"Выгрузка реестра счетов\"?"));
  EXPECT_EQ(frame->StatusText(), S("до"));
  EXPECT_EQ(frame->ResultList->Items()->Count(), 0);

  client.Dialogs().SetResponder([](const TDialogRequest&) {
    TDialogAnswer a;
    a.Button = idYes;
    return a;
  });
  frame->RunOneJobAction->Execute();
  EXPECT_TRUE(frame->StatusText().endsWith(S(" Выполнение задания успешно окончено")))
      << frame->StatusText().toStdString();
  ASSERT_EQ(frame->ResultList->Items()->Count(), 1);
  const QString file = frame->ResultList->Items()->Strings(0);
  EXPECT_TRUE(file.startsWith(dir.path())) << file.toStdString();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString html = FromAnsi(f.readAll());  // the document says windows-1251
  // As an accountant prints it: a title, the captions, every invoice with its date as the job's
  // DATE key writes it and its amount grouped by non-breaking spaces, and the total.
  static const QRegularExpression head(
      S("<tr><td class=\\w+ ColSpan=4>Реестр счетов\\s+<tr><td class=\\w+>Номер<td class=\\w+>Дата"
        "<td class=\\w+>Контрагент<td class=\\w+>Сумма\\s"));
  EXPECT_TRUE(head.match(html).hasMatch()) << html.left(3000).toStdString();
  const QString first = watcher.Scalar(
      "select num || '<td class=\\w+>' || to_char(docdate, 'DD.MM.YYYY') || '<td class=\\w+>[^<]+"
      "<td class=\\w+>' || replace(to_char(summa, 'FM999,999,990.00'), ',', '\\x{a0}') "
      "from documents where typeid = 1 order by docdate, id limit 1");
  EXPECT_TRUE(QRegularExpression(first).match(html).hasMatch()) << first.toStdString();
  const QString total = watcher.Scalar(
      "select replace(to_char(sum(summa), 'FM999,999,999,990.00'), ',', chr(160)) "
      "from documents where typeid = 1");
  EXPECT_TRUE(html.contains(S("Итого:<td class="))) << html.right(500).toStdString();
  EXPECT_TRUE(html.contains(total)) << total.toStdString();
  EXPECT_EQ(html.count(QStringLiteral("<tr>")),
            watcher.Scalar("select count(*) from documents where typeid = 1").toInt() + 3);
  EXPECT_EQ(testsupport::XmllintComplaints(file, true), QString());
  host->Show();
  host->RenderToPng(testsupport::TempFolder() + QStringLiteral("/job-frame.png"));

  // A script that fails: the status line says so.
  Text()->Edit();
  Text()->FieldByName(QStringLiteral("TEXT"))->SetAsString(S("-NOSUCHKEY"));
  orvrepsrunf::SetWaitDriver(PressKey);
  frame->RunOneJobAction->Execute();
  EXPECT_TRUE(frame->StatusText().endsWith(S(" Выполнение задания прервано!")))
      << frame->StatusText().toStdString();
  frame->CanceJobAction->Execute();
}

// A statement the server refuses fails the run, and the same frame runs the stored job again
// afterwards; an empty script has nothing to do and ends well.
TEST_F(JobFrame, AFailedStatementFailsTheRunAndTheJobRunsAgain) {
  client.Dialogs().SetResponder([](const TDialogRequest&) {
    TDialogAnswer a;
    a.Button = idYes;
    return a;
  });
  orvrepsrunf::SetWaitDriver(PressKey);
  struct Case {
    const char* script;
    bool ok;
  };
  const Case cases[] = {
      {"-REPQ \"select nosuch from orgs\"\n-REPBUILD", false},
      {"-REPQ \"select 1/0\"\n-REPBUILD", false},
      {"-REPQ \"update orgs set name = name\"\n-REPBUILD", false},
      {"-EXEC \"select nosuch\"", false},
      {"", true},
  };
  TField* text = Text()->FieldByName(QStringLiteral("TEXT"));
  const QString stored = text->AsString();
  const QString done = S(" Выполнение задания успешно окончено");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Text()->Edit();
    text->SetAsString(S(c.script));
    frame->RunOneJobAction->Execute();
    EXPECT_EQ(frame->StatusText().endsWith(done), c.ok) << frame->StatusText().toStdString();
    frame->CanceJobAction->Execute();
    for (int run = 0; run < 2; ++run) {
      ASSERT_EQ(text->AsString(), stored);
      frame->RunOneJobAction->Execute();
      EXPECT_TRUE(frame->StatusText().endsWith(done)) << frame->StatusText().toStdString();
      EXPECT_EQ(frame->ResultList->Items()->Count(), 1);
    }
  }
}

TEST_F(JobFrame, EditsAreSavedOrCancelled) {
  const QString stored = watcher.Scalar("select text from texts where baseid = 340 and typeid = 8");
  ASSERT_FALSE(stored.isEmpty());
  TField* text = Text()->FieldByName(QStringLiteral("TEXT"));
  // Cancelled: the dataset and the database keep the script.
  Text()->Edit();
  text->SetAsString(S("-MES \"изменено\""));
  frame->CanceJobAction->Execute();
  EXPECT_EQ(Text()->State(), dsBrowse);
  EXPECT_EQ(text->AsString(), stored);
  // Unchanged and saved: nothing to write, the edit just ends.
  Text()->Edit();
  frame->PostJobAction->Execute();
  EXPECT_EQ(Text()->State(), dsBrowse);
  // Saved: the database has the new script; then the old one back.
  Text()->Edit();
  text->SetAsString(S("-MES \"изменено\""));
  frame->PostJobAction->Execute();
  EXPECT_EQ(Text()->State(), dsBrowse);
  EXPECT_EQ(watcher.Scalar("select text from texts where baseid = 340 and typeid = 8"),
            S("-MES \"изменено\""));
  Text()->Edit();
  text->SetAsString(stored);
  frame->PostJobAction->Execute();
  EXPECT_EQ(watcher.Scalar("select text from texts where baseid = 340 and typeid = 8"), stored);
}

}  // namespace
