/*
 * Connects the report run to the client's windows. TClientRunHost, registered by Initialize,
 * receives the run's callbacks and keeps one TView per run, keyed by the run's address, holding
 * object handles of the run window and of the progress form and frame. The windows are looked up
 * again by handle on each use rather than kept as pointers. Log changes mark the view dirty and
 * are loaded into the TRepsRunForm at most every kRefreshMs, unless a wait for a key forces a
 * load. Progress goes to a separate application-modal form that holds a TRepsProgressFrame.
 */
#include "report_run_window.h"

#include "fields.h"
#include "report_progress_frame.h"
#include "reports/run/run.h"
#include "reports/run/report_steps.h"
#include "reports/run/runner.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <map>

ORV_DESCRIBE(TRepsRunForm) {
  c.Field("reMes", &TRepsRunForm::reMes);
  c.Method("FormClose", &TRepsRunForm::FormClose);
  c.Method("FormKeyPress", &TRepsRunForm::FormKeyPress);
  c.Method("reMesChange", &TRepsRunForm::reMesChange);
}

void TRepsRunForm::Loaded() {
  TForm::Loaded();
  screens::BindFields(this);
}

// With no run attached, the form frees itself on close. During a run, the first close is refused
// (caNone) and sets BreakFlag and Failed instead. Once BreakFlag is set or STOP is waiting, the
// close only hides the window, so RunFinished can still find it by handle. WaitingInStop is
// cleared on every close made during a run.
void TRepsRunForm::FormClose(TObject*, TCloseAction& action) {
  if (Run == nullptr) {
    action = caFree;
    return;
  }
  TRF& rf = *Run;
  if (!rf.BreakFlag && !rf.Log.WaitingInStop) {
    action = caNone;
    rf.BreakFlag = true;
    rf.Failed = true;
  } else {
    action = caHide;
  }
  rf.Log.WaitingInStop = false;
}

void TRepsRunForm::FormKeyPress(TObject*, QChar&) {
  // Only the flag matters: WaitForKey's done() polls it, and the key itself is never inspected.
  if (Run) Run->Log.KeyPressed = true;
}

void TRepsRunForm::reMesChange(TObject*) {
  // repaint() paints synchronously, so the new text shows without waiting for a pass of the event
  // loop.
  if (QWidget* w = reMes ? reMes->WidgetIfMade() : nullptr) w->repaint();
}

// Rebuilds all text and marks from rf on each call. lastLine maps a message's index to the index
// of its last split line: messages "a\nb" and "c" give lines a, b, c and lastLine {1, 2}.
void TRepsRunForm::LoadLog(const TRF& rf) {
  if (reMes == nullptr) return;
  // A message may hold line breaks of its own: its marks belong to its last line.
  QStringList lines;
  std::vector<int> lastLine;
  lastLine.reserve(size_t(rf.Messages.size()));
  for (QString m : rf.Messages) {
    m.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m.remove(QLatin1Char('\r'));
    lines += m.split(QLatin1Char('\n'));
    lastLine.push_back(int(lines.size()) - 1);
  }
  std::vector<TRichEdit::TMark> marks;
  for (const TRunLog::TMesSegments& s : rf.Log.Segments) {
    // Segments that name a message outside Messages are skipped.
    if (s.Line < 0 || size_t(s.Line) >= lastLine.size()) continue;
    const int line = lastLine[size_t(s.Line)];
    int end = int(lines[line].size());
    // Segments count back from the line's end.
    for (size_t k = s.Lengths.size(); k-- > 0 && end > 0;) {
      const int start = qMax(0, end - qMax(0, s.Lengths[k]));
      marks.push_back({line, start, end - start, TColor(s.Colors[k]), s.Styles[k]});
      end = start;
    }
  }
  reMes->SetTextAndMarks(lines.join(QLatin1String("\r\n")), std::move(marks));
}

namespace orvrepsrunf {

namespace {

// Set by SetWaitDriver and called by WaitForKey before its first check.
std::function<void(TRepsRunForm*)> gWaitDriver;
// gLastRunForm holds the newest run window. RunFinished clears it only when it frees that same
// window, so a window left open stays reachable through LastRunForm.
qint64 gLastRunForm = 0;
// The frame of the latest progress form. FreeProgress clears it only if it still names the frame
// being freed.
qint64 gProgressFrame = 0;

// Handle 0 gives nullptr, and so does an object of another type, through dynamic_cast.
template <class T>
T* ByHandle(qint64 handle) {
  return handle ? dynamic_cast<T*>(TObject::FromHandle(handle)) : nullptr;
}

class TClientRunHost final : public IRepsRunHost {
 public:
  TClientRunHost() { clock_.start(); }

  // The view entry is made even without an Application, so later callbacks find it. This method
  // does not show the window; Flush does that when the log is wanted.
  void RunStarted(TRF& rf) override {
    TView& v = views_[&rf];
    if (Application == nullptr) return;
    auto* form = static_cast<TRepsRunForm*>(
        CreateComponentOfClass(TRepsRunForm::StaticClass(), Application));
    form->Run = &rf;
    v.form = form->ObjectHandle();
    gLastRunForm = v.form;
  }

  // The view is copied before its entry is erased. The progress window is freed, and pending log
  // text gets one last flush under the usual rules. Clearing Run makes a later FormClose free the
  // window.
  void RunFinished(TRF& rf, bool) override {
    const auto it = views_.find(&rf);
    if (it == views_.end()) return;
    TView v = it->second;
    views_.erase(it);
    FreeProgress(v);
    TRepsRunForm* form = ByHandle<TRepsRunForm>(v.form);
    if (form == nullptr) return;
    Flush(rf, v, false);
    form->Run = nullptr;
    // A log the run brought up stays for its user to read; the window closes by itself then.
    if (!form->Visible()) {
      if (gLastRunForm == v.form) gLastRunForm = 0;
      form->Free();
    }
  }

  // Throttled: with kRefreshMs at 100, a change 40 ms after the last load only marks the view
  // dirty, and Idle or a later change loads it. Because loaded starts at -100, the first change
  // loads at once.
  void LogChanged(TRF& rf) override {
    TView& v = views_[&rf];
    v.dirty = true;
    if (clock_.elapsed() - v.loaded >= kRefreshMs) Flush(rf, v, false);
  }

  // Forces the log to be loaded and shown. Setting LogShown keeps later flushes showing it.
  // KeyPressed is reset so that a key pressed earlier does not end this wait.
  void WaitForKey(TRF& rf) override {
    TView& v = views_[&rf];
    rf.Log.LogShown = true;
    Flush(rf, v, true);
    TRepsRunForm* form = ByHandle<TRepsRunForm>(v.form);
    if (form == nullptr) return;
    rf.Log.KeyPressed = false;
    const qint64 handle = v.form;
    auto done = [&rf, handle] {
      auto* f = ByHandle<TRepsRunForm>(handle);
      // The wait ends when the window is gone or hidden, when the run is broken or stopped, or
      // when a key comes outside a STOP wait.
      if (f == nullptr || !f->Visible() || rf.BreakFlag || rf.CheckStop()) return true;
      return !rf.Log.WaitingInStop && rf.Log.KeyPressed;
    };
    // Called before the first check, so a test can press a key or close the window and skip the
    // nested loop entirely.
    if (gWaitDriver) gWaitDriver(form);
    if (done()) return;
    // A nested event loop polls done() every 50 ms, and input keeps flowing to the windows while
    // it waits.
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      if (done()) loop.quit();
    });
    tick.start(50);
    loop.exec();
  }

  // The form and frame are built on first use, or again when either handle stops resolving. The
  // form is sized to the frame. Each call flushes the log, pushes the view into the frame and
  // repaints synchronously.
  void ShowProgress(TRF& rf, const TProgressView& view) override {
    TView& v = views_[&rf];
    Flush(rf, v, false);
    if (Application == nullptr) return;
    auto* form = ByHandle<TForm>(v.progressForm);
    auto* frame = ByHandle<TRepsProgressFrame>(v.progressFrame);
    if (form == nullptr || frame == nullptr) {
      form = static_cast<TForm*>(CreateNewOfClass(TForm::StaticClass(), Application));
      form->SetCaption(QStringLiteral("Прогресс построения"));
      form->SetPosition(poScreenCenter);
      form->SetBorderStyle(bsSingle);
      form->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
      frame = static_cast<TRepsProgressFrame*>(
          CreateComponentOfClass(TRepsProgressFrame::StaticClass(), form));
      frame->SetParent(form);
      frame->SetBounds(0, 0, frame->Width(), frame->Height());
      form->SetClientWidth(frame->Width());
      form->SetClientHeight(frame->Height());
      // The frame disables its button at the first click, so each frame asks RequestStop only
      // once.
      frame->OnBreak = [&rf] { orvReps_Progress::RequestStop(rf.Progress); };
      v.progressForm = form->ObjectHandle();
      v.progressFrame = gProgressFrame = frame->ObjectHandle();
    }
    frame->ShowView(view);
    if (!form->Visible()) {
      // While the build runs, the user may only stop it: the other windows wait.
      form->Widget()->setWindowModality(Qt::ApplicationModal);
      form->Show();
    }
    form->Widget()->repaint();
  }

  void CloseProgress(TRF& rf) override { FreeProgress(views_[&rf]); }

  // Pending log text is flushed on the same 100 ms throttle before events are pumped.
  void Idle(TRF& rf) override {
    TView& v = views_[&rf];
    if (v.dirty && clock_.elapsed() - v.loaded >= kRefreshMs) Flush(rf, v, false);
    // Input reaches the windows only while the progress window is up: it is modal then.
    QCoreApplication::processEvents(ByHandle<TForm>(v.progressForm)
                                        ? QEventLoop::AllEvents
                                        : QEventLoop::ExcludeUserInputEvents);
  }

 private:
  static constexpr qint64 kRefreshMs = 100;
  struct TView {
    qint64 form = 0, progressForm = 0, progressFrame = 0;
    // Starts one period in the past so that the first load is not throttled.
    qint64 loaded = -kRefreshMs;
    bool dirty = false;
  };

  // The log into the window when the run brought it up (or show is set); the window shows.
  void Flush(TRF& rf, TView& v, bool show) {
    TRepsRunForm* form = ByHandle<TRepsRunForm>(v.form);
    if (form == nullptr || (!v.dirty && !show)) return;
    const bool wanted = show || (rf.Log.LogShown && rf.Log.MesOnScreen && !rf.FormHidden);
    // A window already visible keeps getting updates even when the run no longer asks for its log.
    if (!wanted && !form->Visible()) return;
    v.dirty = false;
    v.loaded = clock_.elapsed();
    form->LoadLog(rf);
    if (!form->Visible()) {
      form->reMes->SetVisible(true);
      form->Show();
    }
  }

  // Zeroing the handles makes the next ShowProgress build a new form.
  void FreeProgress(TView& v) {
    if (auto* form = ByHandle<TForm>(v.progressForm)) {
      form->Hide();
      form->Free();
    }
    if (gProgressFrame == v.progressFrame) gProgressFrame = 0;
    v.progressForm = v.progressFrame = 0;
  }

  std::map<const TRF*, TView> views_;
  QElapsedTimer clock_;
};

TClientRunHost* gHost = nullptr;

}  // namespace

// One host serves the whole process and is registered again on every call. NewSteps is filled in
// only when neither Steps nor NewSteps is set, so steps set up elsewhere are kept.
void Initialize() {
  if (gHost == nullptr) gHost = new TClientRunHost;
  orvReps_Progress::SetRunHost(gHost);
  // The client's runs write their documents, each its own.
  orvReps_Run::TRunSetup& setup = orvReps_Run::RunSetup();
  if (!setup.Steps && !setup.NewSteps)
    setup.NewSteps = [] { return std::make_unique<TReportSteps>(); };
}

void Finalize() {
  // Unregisters only while our host is still the current one. gHost is kept, so a later Initialize
  // reuses it.
  if (orvReps_Progress::RunHost() == gHost) orvReps_Progress::SetRunHost(nullptr);
}

void SetWaitDriver(std::function<void(TRepsRunForm*)> driver) { gWaitDriver = std::move(driver); }

TRepsProgressFrame* ProgressFrame() { return ByHandle<TRepsProgressFrame>(gProgressFrame); }

TRepsRunForm* LastRunForm() { return ByHandle<TRepsRunForm>(gLastRunForm); }

}  // namespace orvrepsrunf
