#pragma once
// Horizontal pages: the columns of a report part cut into pages under three limits (summed
// width, columns, mask columns), the per-page slots of every part, and the buffered output
// lines of each page. Every writer adds text to a page through THRepsPages::AddOutput; at the
// end of a part the pages are joined into page 1, whose lines go to the result file.
//
// Memory stays flat however long the report: a page keeps only its last line as text (STICK
// TAIL may still join the next text onto it); the lines before it are encoded for the file at
// once and spill from a small buffer to an owner-only temporary file. Document head lines are
// kept apart and written first. The bytes of the file do not depend on the spill threshold,
// except that a large flat ODS is made in its spool: its head goes into room kept for it at
// the start, padded with blanks, and the spool becomes the result file without a copy.
#include "reports/model/columns.h"
#include "reports/model/layout_types.h"
#include "reports/output/document_blocks.h"
#include "reports/output/level_rows.h"
#include "reports/output/page_limits.h"
#include "reports/output/sheet_options.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <functional>
#include <future>
#include <memory>
#include <vector>

class QIODevice;
class QTemporaryFile;
class TRepsRun;
class TReplacingFile;

struct TRepLine {
  QString Text;
  bool EndsLine = true;  // CR LF follows the text in the file
};

class TRepLines {
 public:
  TRepLines();
  ~TRepLines();
  TRepLines(const TRepLines&) = delete;
  TRepLines& operator=(const TRepLines&) = delete;

  // Bytes kept in memory before the encoded lines spill to the temporary file.
  static qint64 SpoolThreshold;
  // Flat ODS: its head (styles, sheet settings) is known only after the body but comes first.
  // A spool starts with HeadRoom bytes kept for it, and a body of at least InPlaceFrom bytes
  // becomes the file itself: the head goes into the room, padded with blanks, and the spool
  // is renamed over the target instead of being copied (see CommitInPlace).
  static qint64 HeadRoom, InPlaceFrom;

  // How lines become bytes: markup writes a character without a code as "&#N;"; dos
  // selects code page 866 instead of 1251; utf8 (flat ODS) writes UTF-8; rtf writes such a
  // character as "\uN?". Set before the first line.
  void SetEncoding(bool markup, bool dos, bool utf8 = false, bool rtf = false);

  // Where the next document-head line goes among the head lines.
  qint32 HeadPos = 0;
  void InsertHeadLine(const QString& text);
  int HeadCount() const { return static_cast<int>(head_.size()); }

  void Add(const QString& text, bool endsLine);
  // As Add, taking text's characters: text is left with another buffer, of no set content.
  void Take(QString& text, bool endsLine);
  // The last body line, still open to change; nullptr when there is none.
  TRepLine* Last() { return hasLast_ ? &last_ : nullptr; }
  int Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0 && head_.isEmpty(); }
  // Moves the body lines of other after this one's; other is left empty.
  void AppendFrom(TRepLines& other);
  void ClearAll();

  // Head lines, then the body. False, with the reason, when the device or the spool fails.
  bool WriteTo(QIODevice& device, QString& error);
  // The spool made the complete file and committed as file's target: 1 when done; 0 when it
  // cannot be (nothing changed: no room, a head larger than it, a small body, another file
  // system), so WriteTo must write the file; -1 on an error (error says it).
  int CommitInPlace(TReplacingFile& file, QString& error);
  // The first spool error since the last check (empty when none); cleared by the call.
  QString TakeError();
  QString SpoolName() const;

 private:
  // The last line joins the queue (a batch full goes to the spool) before the next one comes.
  void QueueLast();
  void Encode(QByteArray& into, const TRepLine& line) const;
  // The queued lines as bytes after pending_, on the calling thread.
  void EncodeLines();
  void Flush();
  bool OpenSpool();
  void Spill(const QByteArray& bytes);
  // The lines of the last flush are encoded and written to the spool on a worker while the
  // next ones are made; every other use of the spool waits for that write first
  // (WaitForSpill).
  void WaitForSpill();
  bool markup_ = false, dos_ = false, utf8_ = false, rtf_ = false;
  QStringList head_;
  // Bytes and, after them, lines not yet encoded; the worker's pair while a flush runs.
  QByteArray pending_, writing_;
  std::vector<TRepLine> lines_, writingLines_;
  size_t used_ = 0, writingUsed_ = 0;  // queued lines: the first used_ slots of lines_
  qsizetype lineChars_ = 0;
  std::unique_ptr<QTemporaryFile> spool_;
  qint64 spooled_ = 0;
  qint64 reserved_ = 0;  // the head room at the start of spool_, before the body
  TRepLine last_;
  bool hasLast_ = false;
  int count_ = 0;
  QString error_;
  // The write in flight: it ends before the members it writes from are destroyed.
  std::future<QString> spill_;
};

// One horizontal page: its table state and row count (the first table call of pages 2..n is
// replayed on page 1 when the pages are joined) and its buffered lines.
struct THRepsPage : TDocPageState {
  TRepLines Lines;
};

// Growth trials: per column its page, widened width and the page before the last trial.
struct TAW {
  qint32 Page = 0, Width = 0, PrevPage = 0;
};

enum TStickMode : qint32 { smLines, smAll, smTail };

// What the split reads of a part; spreadsheet outputs also place its frozen and print-title
// columns.
struct THPagesPartSettings : TSheetCols {
  // Some column rounds its width to whole mask columns; the unit is the first mask column's
  // width (the sheet's mask list, else MASKWIDTHES).
  bool RoundToMask = false;
  qint32 MaskUnit = 0;
  bool Growth = false;  // ADDWIDTH
};

class THRepsPages : public TDocPages, public THPageLimits {
 public:
  explicit THRepsPages(TRepsRun* run = nullptr);
  ~THRepsPages() override;
  THRepsPages(const THRepsPages&) = delete;
  THRepsPages& operator=(const THRepsPages&) = delete;

  TRepsRun* Run;
  // Tells one run's pages from another's that may reuse its address.
  const quint64 Serial;
  TPaperListProp LastPaper;
  qint32 PageWidth = 0;

  // Output state: the output type, the part's case mode (1 upper, -1 lower), STICK and the
  // ASCII flag. The last output kind of page 1, the tail flag and COPY's capture list are
  // TDocPages's.
  TRepType RepType = rtText;
  const TReportDocument& Document() const { return ReportDocument(RepType); }
  qint32 CaseMode = 0;
  TStickMode Stick = smLines;
  bool Dos = false;

  // What the writers' file, sheet and result-file requests do; nothing when not set.
  std::function<void()> OnWriteFile, OnForgetResultFile;
  std::function<void(int level)> OnWriteSheetFile;
  // Called by the first output of a file (after the last file was written, or ever).
  std::function<void()> OnStartFile;
  bool FileStarted = false;

  // Spreadsheet sheet settings that the split computes: frozen mask columns (current and the
  // default for the next sheet) and print-title columns (current and the part's).
  qint32 FreezeCols = -1, DefFreezeCols = -1;
  QString PrintTitleCols, PartPrintTitleCols;

  int Count() override { return static_cast<int>(pages_.size()); }
  THRepsPage& GetItem(int i) { return *pages_.at(i); }
  TDocPageState& State(int page) override { return *pages_.at(page); }
  // The page's slot of the part that was built last.
  THPageSlot& Slot(int page) override { return current_->at(page); }
  void WriteFile() override {
    if (OnWriteFile) OnWriteFile();
  }
  void ForgetResultFile() override {
    if (OnForgetResultFile) OnForgetResultFile();
  }
  void WriteSheetFile(int level) override {
    if (OnWriteSheetFile) OnWriteSheetFile(level);
  }
  THRepsPage& AddPage();
  // Output type and ASCII flag of a new document; the pages kept from the run's last
  // document, possibly of another format, take its encoding too.
  void SetOutput(TRepType type, bool dos);
  // The per-page slots of a part follow the page count from now on.
  void AttachSlots(THPageSlots& pageSlots);
  void DetachSlots(THPageSlots& pageSlots);
  // The slots that Slot() answers from: those of the part being written.
  void UseSlots(THPageSlots& pageSlots) { current_ = &pageSlots; }

  // Marks through columns and TOGETHER ranges, and fills the empty-values lists.
  void ApplyColumnMasks(TCols& cols);
  // Rounds, splits, grows and lays out the part's columns over the pages; buildRows (when
  // given) then builds each page's rows. The slots need not be attached first.
  void Build(TCols& cols, THPageSlots& pageSlots, const THPagesPartSettings& part,
             const std::function<void(int page)>& buildRows = {});
  void ExpandColumnsToFit(TCols& cols, THPageSlots& pageSlots);
  // Pages 2..n below page 1; tableCall(open, page) writes page's deferred table open or close
  // on page 1 (an open shows that page's columns); with closeAtEnd, finish is called after.
  void JoinPages(const std::function<void(bool open, int page)>& tableCall, bool closeAtEnd,
                 const std::function<void()>& finish = {});

  // kind: 1 area text, 2 content, 3 document frame and table close, 4 page break, 5 section.
  void AddOutput(int page, const QString& text, int kind) override;
  void TakeOutput(int page, QString& text, int kind) override;

  // Writes the lines to the file (appended when append is set and the file exists).
  void WriteResultFile(const QString& fileName, TRepLines& lines, bool append);
  // Page 1 to the file; the elapsed milliseconds.
  qint64 WriteFirstPage(const QString& fileName, bool append);

 private:
  void Raise(int code, const QStringList& args);
  // AddOutput's work; with take set, the line's characters are taken from it.
  void Output(int page, const QString& text, QString* take, int kind);
  void SetEncoding();
  bool Split(TCols& cols, std::vector<TAW>* trial, std::vector<qint32>& widths, int* stoppedAt);
  void RoundToMask(TCols& cols, qint32 unit);
  void LayOffsets(TCols& cols);
  void SheetColumns(TCols& cols, const THPagesPartSettings& part);
  void RecomputeWidths(TCols& cols);
  void SyncSlots();
  std::vector<std::unique_ptr<THRepsPage>> pages_;
  std::vector<THPageSlots*> slotLists_;
  THPageSlots* current_ = nullptr;
  bool growth_ = false;
  bool tailJoined_ = false;
};
