#include "reports/output/horizontal_pages.h"

#include "platform/rtl/codepage.h"
#include "platform/rtl/ioerror.h"
#include "platform/rtl/replacingfile.h"
#include "reports/lang/errors.h"
#include "reports/lang/routines.h"
#include "reports/lang/run_interface.h"
#include "reports/output/char_copy.h"
#include "reports/output/document_writers.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>

namespace {

// The bytes a copy into the result writes between two starts of their writeback.
constexpr qint64 kWritebackStep = 4 << 20;

qint32 SepWidth(const TCol& c) { return c.LeftSepWidth + c.RightSepWidth; }

// The width a column takes on its page, with its separators.
qint32 W(const TCol& c, qint32 width) { return width + SepWidth(c); }

// A column under another one in a head of several rows goes to that one's page: the
// column it ends up under, or nullptr.
const TCol* Anchor(const TCol& c) {
  const TCol* a = c.StackedUnder;
  for (int guard = 0; a && a->StackedUnder && guard < 64; ++guard) a = a->StackedUnder;
  return a && a->Visible && !a->OnAllPages && a != &c ? a : nullptr;
}

qint32 Grown(const TCol& c, int growth) {
  if (c.AddWidth <= 0 || growth <= 0) return c.Width;
  qint32 w = c.Width + std::min(growth, c.AddWidth);
  if (c.MaxWidth > 0) w = std::min(w, c.MaxWidth);
  return w;
}

}  // namespace

// ---- TRepLines -------------------------------------------------------------------------------

qint64 TRepLines::SpoolThreshold = 2 * 1024 * 1024;
// The head of a large report takes a few kilobytes; the blanks left are under 0.4 % of a
// body that is written in place.
qint64 TRepLines::HeadRoom = 64 * 1024;
qint64 TRepLines::InPlaceFrom = 16 * 1024 * 1024;

TRepLines::TRepLines() = default;
TRepLines::~TRepLines() { WaitForSpill(); }

void TRepLines::SetEncoding(bool markup, bool dos, bool utf8, bool rtf) {
  WaitForSpill();  // the worker may be encoding with the flags
  markup_ = markup, dos_ = dos, utf8_ = utf8, rtf_ = rtf;
}

void TRepLines::InsertHeadLine(const QString& text) {
  HeadPos = std::clamp<qint32>(HeadPos, 0, static_cast<qint32>(head_.size()));
  head_.insert(HeadPos++, text);
}

void TRepLines::Encode(QByteArray& into, const TRepLine& line) const {
  if (utf8_) {
    // XML admits no control character but TAB, CR and LF: any other would lose the file.
    orvReps_DocWriters::AppendXmlLine(into, line.Text);
  } else if (rtf_) {
    // RTF carries any character as a signed 16-bit \u with "?" for readers without it.
    const TCodePage page = dos_ ? TCodePage::Cp866 : TCodePage::Cp1251;
    for (const QChar c : line.Text) {
      const int code = CharCode(c, page);
      if (code >= 0 && (code >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
                        c == QLatin1Char('\n')))
        into += char(code);
      else if (code >= 0)
        into += '?';
      else
        into += "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
    }
  } else {
    orvReps_DocWriters::AppendEncodedLine(into, line.Text, markup_, dos_);
  }
  if (line.EndsLine) {
    const qsizetype at = into.size();
    into.resize(at + 2);
    into.data()[at] = '\r';
    into.data()[at + 1] = '\n';
  }
}

void TRepLines::QueueLast() {
  if (!hasLast_) return;
  // Lines become bytes on the spool's worker (Flush): the writers' thread only queues them.
  // The queue's slots keep their buffers from batch to batch: the last line trades its
  // buffer for the slot's old one and fills that.
  lineChars_ += last_.Text.size();
  if (used_ == lines_.size()) lines_.emplace_back();
  TRepLine& slot = lines_[used_++];
  slot.Text.swap(last_.Text);
  slot.EndsLine = last_.EndsLine;
  if (pending_.size() + lineChars_ > SpoolThreshold) Flush();
}

void TRepLines::Add(const QString& text, bool endsLine) {
  QueueLast();
  // The caller fills the same buffer for its next line: sharing it would make every line
  // start in a fresh buffer and grow it piece by piece. A copy of the characters leaves
  // both strings their own, and their room.
  if (text.isEmpty()) {
    last_.Text = text;
  } else {
    last_.Text.resize(text.size());
    orvReps_CharCopy::CopyChars(reinterpret_cast<char16_t*>(last_.Text.data()),
                                reinterpret_cast<const char16_t*>(text.constData()), text.size());
  }
  last_.EndsLine = endsLine;
  hasLast_ = true;
  ++count_;
}

void TRepLines::Take(QString& text, bool endsLine) {
  QueueLast();
  const qsizetype size = text.size();
  last_.Text.swap(text);
  // The caller gets an old buffer for its next line, which is about as long as this one: it
  // gets room for it at once (and some to spare), not piece by piece as the line grows.
  text.resize(0);
  if (text.capacity() < size + size / 8) text.reserve(size + size / 8);
  last_.EndsLine = endsLine;
  hasLast_ = true;
  ++count_;
}

void TRepLines::EncodeLines() {
  for (size_t i = 0; i < used_; ++i) Encode(pending_, lines_[i]);
  used_ = 0;
  lineChars_ = 0;
}

void TRepLines::Flush() {
  if (pending_.isEmpty() && used_ == 0) return;
  WaitForSpill();
  if (!OpenSpool()) return;
  // The buffers trade places: the full ones are encoded and written, the others (with their
  // room) fill.
  std::swap(pending_, writing_);
  std::swap(lines_, writingLines_);
  writingUsed_ = used_;
  pending_.resize(0);
  used_ = 0;
  lineChars_ = 0;
  QTemporaryFile* spool = spool_.get();
  // A spool large enough to become the result itself must reach the disk before it replaces
  // the target: its pages start on their way now, so that the sync at the end waits only for
  // the last of them instead of the whole file.
  const qint64 from = reserved_ > 0 && spooled_ >= InPlaceFrom ? reserved_ : -1;
  spill_ = std::async(std::launch::async, [this, spool, from] {
    for (size_t i = 0; i < writingUsed_; ++i) Encode(writing_, writingLines_[i]);
    if (spool->write(writing_) != writing_.size())
      return spool->fileName() + QStringLiteral(": ") + IoErrorText(*spool, errno);
    if (from >= 0 && spool->flush())
      ::sync_file_range(spool->handle(), from, 0, SYNC_FILE_RANGE_WRITE);
    return QString();
  });
}

void TRepLines::WaitForSpill() {
  if (!spill_.valid()) return;
  const QString error = spill_.get();
  spooled_ += writing_.size();
  if (!error.isEmpty() && error_.isEmpty()) error_ = error;
}

bool TRepLines::OpenSpool() {
  if (!error_.isEmpty()) return false;
  if (spool_) return true;
  // QTemporaryFile creates the file readable and writable by its owner only.
  spool_ = std::make_unique<QTemporaryFile>(orvReps_Lib::TempDir() +
                                            QStringLiteral("/orvreps-XXXXXX.spool"));
  if (spool_->open()) {
    // Only flat ODS (UTF-8) has a head that may go into the spool afterwards.
    reserved_ = utf8_ && HeadRoom > 0 ? HeadRoom : 0;
    if (reserved_ > 0 && spool_->write(QByteArray(reserved_, ' ')) != reserved_) {
      error_ = spool_->fileName() + QStringLiteral(": ") + IoErrorText(*spool_, errno);
      return false;
    }
    return true;
  }
  error_ = spool_->fileTemplate() + QStringLiteral(": ") + spool_->errorString();
  return false;
}

void TRepLines::Spill(const QByteArray& bytes) {
  WaitForSpill();
  if (!OpenSpool()) return;
  if (spool_->write(bytes) != bytes.size()) {
    error_ = spool_->fileName() + QStringLiteral(": ") + IoErrorText(*spool_, errno);
    return;
  }
  spooled_ += bytes.size();
}

void TRepLines::AppendFrom(TRepLines& other) {
  if (&other == this) return;
  WaitForSpill();
  other.WaitForSpill();
  EncodeLines();
  other.EncodeLines();
  if (hasLast_) Encode(pending_, last_);
  hasLast_ = false;
  if (error_.isEmpty() && !other.error_.isEmpty()) error_ = other.error_;
  if (other.spool_ && other.spooled_ > 0 && error_.isEmpty()) {
    Flush();
    // The other spool's buffered tail may fail to reach the disk: reading back fewer bytes
    // than were spooled would drop lines without a word.
    QTemporaryFile& from = *other.spool_;
    qint64 left = other.spooled_;
    if (!from.flush() || !from.seek(other.reserved_)) left = -1;
    while (left > 0 && error_.isEmpty()) {
      const QByteArray chunk = from.read(std::min<qint64>(left, 1 << 16));
      if (chunk.isEmpty()) break;
      Spill(chunk);
      left -= chunk.size();
    }
    if (left != 0 && error_.isEmpty())
      error_ =
          from.fileName() + QStringLiteral(": ") +
          (from.error() != QFileDevice::NoError ? from.errorString()
                                                : QStringLiteral("прочитано меньше записанного"));
  }
  pending_ += other.pending_;
  if (pending_.size() > SpoolThreshold) Flush();
  if (other.hasLast_) {
    last_ = other.last_;
    hasLast_ = true;
  }
  count_ += other.count_;
  const QString keep = error_;
  other.ClearAll();
  error_ = keep;
}

void TRepLines::ClearAll() {
  WaitForSpill();
  head_.clear();
  HeadPos = 0;
  pending_.clear();
  lines_.clear();
  writingLines_.clear();
  used_ = 0;
  lineChars_ = 0;
  spool_.reset();
  spooled_ = 0;
  reserved_ = 0;
  last_ = TRepLine();
  hasLast_ = false;
  count_ = 0;
  error_.clear();
}

QString TRepLines::TakeError() {
  QString e;
  e.swap(error_);
  return e;
}

QString TRepLines::SpoolName() const { return spool_ ? spool_->fileName() : QString(); }

bool TRepLines::WriteTo(QIODevice& device, QString& error) {
  WaitForSpill();
  EncodeLines();
  if (!error_.isEmpty()) {
    error = error_;
    return false;
  }
  // A file is synced before it replaces its target: a large one starts its pages for the
  // disk while the rest is copied, so that the sync waits only for the last of them.
  auto* file = qobject_cast<QFileDevice*>(&device);
  qint64 unsynced = 0;
  const auto put = [&](const QByteArray& bytes) {
    if (bytes.isEmpty()) return true;
    if (device.write(bytes) != bytes.size()) {
      error = IoErrorText(device, errno);
      return false;
    }
    unsynced += bytes.size();
    if (file && unsynced >= kWritebackStep && file->flush()) {
      ::sync_file_range(file->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
      unsynced = 0;
    }
    return true;
  };
  QByteArray bytes;
  for (const QString& line : head_) Encode(bytes, TRepLine{line, true});
  if (!put(bytes)) return false;
  if (spool_ && spooled_ > 0) {
    if (!spool_->flush() || !spool_->seek(reserved_)) {
      error = spool_->fileName() + QStringLiteral(": ") + IoErrorText(*spool_, errno);
      return false;
    }
    qint64 left = spooled_;
    while (left > 0) {
      const QByteArray chunk = spool_->read(std::min<qint64>(left, 1 << 16));
      if (chunk.isEmpty()) {
        error = spool_->fileName() + QStringLiteral(": ") + spool_->errorString();
        return false;
      }
      if (!put(chunk)) return false;
      left -= chunk.size();
    }
    spool_->seek(spool_->size());
  }
  if (!put(pending_)) return false;
  bytes.resize(0);
  if (hasLast_) Encode(bytes, last_);
  return put(bytes);
}

int TRepLines::CommitInPlace(TReplacingFile& file, QString& error) {
  WaitForSpill();
  if (!error_.isEmpty() || !utf8_ || reserved_ <= 0 || spooled_ < InPlaceFrom) return 0;
  QByteArray head;
  for (const QString& line : head_) Encode(head, TRepLine{line, true});
  // The blanks end in a line break of their own; XML reads blanks between elements as
  // nothing.
  if (head.size() + 2 > reserved_ || !spool_->flush() || !file.SameFileSystem(spool_->handle()))
    return 0;
  head.append(QByteArray(reserved_ - head.size() - 2, ' ')).append("\r\n");
  EncodeLines();
  QByteArray tail = pending_;
  if (hasLast_) Encode(tail, last_);
  const auto fail = [&] {
    error = spool_->fileName() + QStringLiteral(": ") + IoErrorText(*spool_, errno);
    return -1;
  };
  if (!spool_->seek(0) || spool_->write(head) != head.size() ||
      !spool_->seek(reserved_ + spooled_) || spool_->write(tail) != tail.size() || !spool_->flush())
    return fail();
  if (!file.CommitInstead(spool_->handle(), QFile::encodeName(spool_->fileName()))) {
    error = file.ErrorString();
    return -1;
  }
  // The spool is the result now: nothing of it may be removed.
  spool_->setAutoRemove(false);
  spool_.reset();
  ClearAll();
  return 1;
}

// ---- Pages -----------------------------------------------------------------------------------

namespace {
quint64 NextSerial() {
  static std::atomic<quint64> serial{0};
  return ++serial;
}
}  // namespace

THRepsPages::THRepsPages(TRepsRun* run) : Run(run), Serial(NextSerial()) {}
THRepsPages::~THRepsPages() = default;

THRepsPage& THRepsPages::AddPage() {
  auto page = std::make_unique<THRepsPage>();
  page->DeferFirstTableCall = !pages_.empty();
  pages_.push_back(std::move(page));
  SetEncoding();
  SyncSlots();
  return *pages_.back();
}

void THRepsPages::SetOutput(TRepType type, bool dos) {
  RepType = type;
  Dos = dos;
  SetEncoding();
}

void THRepsPages::SetEncoding() {
  const TReportDocument& doc = ReportDocument(RepType);
  for (auto& p : pages_) doc.SetEncoding(p->Lines, Dos);
}

void THRepsPages::AttachSlots(THPageSlots& pageSlots) {
  if (!current_) current_ = &pageSlots;
  if (std::find(slotLists_.begin(), slotLists_.end(), &pageSlots) == slotLists_.end())
    slotLists_.push_back(&pageSlots);
  pageSlots.resize(pages_.size());
}

void THRepsPages::DetachSlots(THPageSlots& pageSlots) {
  if (current_ == &pageSlots) current_ = nullptr;
  slotLists_.erase(std::remove(slotLists_.begin(), slotLists_.end(), &pageSlots), slotLists_.end());
}

void THRepsPages::SyncSlots() {
  for (THPageSlots* s : slotLists_) s->resize(pages_.size());
}

void THRepsPages::Raise(int code, const QStringList& args) {
  const auto c = static_cast<TRepsErrCode>(code);
  if (Run) RaiseRepsError(*Run, c, args, false);
  throw ERepsAbort(FormatRepsErr(c, args));
}

void THRepsPages::ApplyColumnMasks(TCols& cols) {
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    c.OnAllPages = std::any_of(ThroughMasks.begin(), ThroughMasks.end(), [&](const QString& m) {
      return orvReps_Values::MatchFieldRef(0, 0, c.Alias, c.FieldName, orvReps_Lib::Trimmed(m));
    });
    c.EmptyValues.clear();
  }
  const int n = static_cast<int>(std::min(EmptyFields.size(), EmptyValues.size()));
  for (int e = n - 1; e >= 0; --e)
    for (int i = 0; i < cols.Count(); ++i) {
      TCol& c = cols.GetItem(i);
      bool include = false;
      if (orvReps_Values::MatchInList(0, 0, c.Alias, c.FieldName, EmptyFields.at(e), include) < 0 ||
          !include)
        continue;
      for (const QString& item : EmptyValues.at(e).split(QLatin1Char(','))) {
        Variant v;
        orvReps_Lib::TypedTextToVariant(v, item, c.ValueType, true);
        c.EmptyValues.push_back(v);
      }
    }
}

void THRepsPages::RoundToMask(TCols& cols, qint32 unit) {
  if (unit <= 0) return;
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    if (!c.AutoMaskSpan) continue;
    const qint32 total = W(c, c.Width);
    const qint32 span = std::max<qint32>((total + unit - 1) / unit, 1);
    c.CurMaskSpan = span;
    c.Width = span * unit - SepWidth(c);
  }
}

// The splitting walk. Without a trial it places the columns, adding pages; with one it uses
// the trial's widths, counts pages instead of adding them and fails (false) at the column
// that would need a page beyond the current count, leaving its index in stoppedAt.
bool THRepsPages::Split(TCols& cols, std::vector<TAW>* trial, std::vector<qint32>& widths,
                        int* stoppedAt) {
  const auto width = [&](int i) {
    const TCol& c = cols.GetItem(i);
    return W(c, trial ? (*trial)[i].Width : c.Width);
  };
  qint32 hw = 0, hn = 0, hs = 0;
  for (int i = 0; i < cols.Count(); ++i) {
    const TCol& c = cols.GetItem(i);
    if (!c.Visible || !c.OnAllPages) continue;
    hw += width(i), ++hn, hs += c.CurMaskSpan;
  }
  if (!trial && pages_.empty()) AddPage();
  int last = trial ? 0 : Count() - 1;
  widths.assign(std::max(Count(), last + 1), hw);
  qint32 n = hn, s = hs;
  int visible = 0;
  bool inRange = false;
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    if (!c.Visible) continue;
    if (!trial) c.VisibleNo = ++visible;
    if (c.OnAllPages || Anchor(c)) continue;
    qint32 jw = 0, jn = 0, js = 0;
    if (c.Together == 1)
      for (int j = i + 1; j < cols.Count() && cols.GetItem(j).Together > 1; ++j)
        jw += width(j), ++jn, js += cols.GetItem(j).CurMaskSpan;
    ++n, s += c.CurMaskSpan;
    const qint32 wx = width(i);
    // A TOGETHER range is never cut: only its first column may open a page, so a range
    // wider than a page overflows the page its first column opened.
    if (c.Together != 2) inRange = c.Together == 1;
    const bool newPage =
        !(inRange && c.Together == 2) &&
        ((MaxWidth > 0 && widths[last] + wx + jw > MaxWidth) || (MaxCols > 0 && n + jn > MaxCols) ||
         (MaxMaskCols > 0 && s + js > MaxMaskCols));
    if (newPage) {
      if (trial) {
        if (last + 1 >= Count()) {
          if (stoppedAt) *stoppedAt = i;
          return false;
        }
      } else {
        AddPage();
        widths.push_back(hw);
      }
      ++last;
      widths[last] = hw;
      n = hn + 1, s = hs + c.CurMaskSpan;
    }
    if (trial) {
      (*trial)[i].PrevPage = (*trial)[i].Page;
      (*trial)[i].Page = last;
    } else {
      c.HPage = last;
    }
    widths[last] += wx;
  }
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    const TCol* a = c.Visible && !c.OnAllPages ? Anchor(c) : nullptr;
    if (!a) continue;
    if (trial) {
      const TAW& at = (*trial)[size_t(cols.IndexOf(a))];
      (*trial)[size_t(i)].Page = at.Page;
      (*trial)[size_t(i)].PrevPage = at.PrevPage;
    } else
      c.HPage = a->HPage;
  }
  return true;
}

void THRepsPages::ExpandColumnsToFit(TCols& cols, THPageSlots& pageSlots) {
  current_ = &pageSlots;
  if (!growth_) return;
  std::vector<TAW> aw(cols.Count());
  qint32 g = 0;
  for (int i = 0; i < cols.Count(); ++i) {
    const TCol& c = cols.GetItem(i);
    if (!c.Visible) continue;
    aw[i].Page = aw[i].PrevPage = c.HPage;
    g = std::max(g, c.AddWidth);
  }
  int accepted = 0;
  std::vector<qint32> widths;
  for (int k = 1; k <= g; ++k) {
    for (int i = 0; i < cols.Count(); ++i) aw[i].Width = Grown(cols.GetItem(i), k);
    int stopped = cols.Count();
    if (!Split(cols, &aw, widths, &stopped)) {
      // The columns this trial placed hold the accepted pages in PrevPage.
      for (int i = 0; i < stopped; ++i)
        if (cols.GetItem(i).Visible && !cols.GetItem(i).OnAllPages) aw[i].Page = aw[i].PrevPage;
      break;
    }
    accepted = k;
  }
  if (accepted == 0) return;
  for (int i = 0; i < cols.Count(); ++i) {
    TCol& c = cols.GetItem(i);
    if (!c.Visible) continue;
    c.Width = Grown(c, accepted);
    // Every column follows the accepted layout, widened or not: the order across pages holds.
    if (!c.OnAllPages) c.HPage = aw[i].Page;
  }
  RecomputeWidths(cols);
}

void THRepsPages::RecomputeWidths(TCols& cols) {
  if (!current_) return;
  for (int p = 0; p < Count() && p < static_cast<int>(current_->size()); ++p) {
    qint32 sum = 0;
    for (int i = 0; i < cols.Count(); ++i) {
      const TCol& c = cols.GetItem(i);
      if (c.IsOnHPage(p) && !Anchor(c)) sum += W(c, c.Width);
    }
    (*current_)[p].TableWidth = sum;
  }
}

// Each column's first mask column on each page, columns in order.
void THRepsPages::LayOffsets(TCols& cols) {
  for (int i = 0; i < cols.Count(); ++i) cols.GetItem(i).HPageOffsets.assign(Count(), -1);
  for (int p = 0; p < Count(); ++p) {
    qint32 s = 0;
    for (int i = 0; i < cols.Count(); ++i) {
      TCol& c = cols.GetItem(i);
      if (!c.IsOnHPage(p)) continue;
      c.HPageOffsets[p] = s;
      s += c.CurMaskSpan;
    }
  }
}

void THRepsPages::SheetColumns(TCols& cols, const THPagesPartSettings& part) {
  // First and last mask columns (1-based) of a column on page 1.
  const auto lastMask = [](const TCol& c) { return c.GetHPagePos(0, false); };
  const auto firstMask = [](const TCol& c) { return c.GetHPagePos(0, true); };
  qint32 freeze = -1;
  if (part.FreezeColsCount < 0) {
    const TCol* c = cols.FindCol(orvReps_Lib::UpperCase(part.FreezeColsText));
    if (c && c->IsOnHPage(0)) freeze = lastMask(*c);
  } else if (part.FreezeColsCount > 0) {
    qint32 total = 0, seen = 0;
    for (int i = 0; i < cols.Count(); ++i) {
      const TCol& c = cols.GetItem(i);
      if (!c.IsOnHPage(0)) continue;
      total += c.CurMaskSpan;
      if (++seen == part.FreezeColsCount) {
        freeze = lastMask(c);
        break;
      }
    }
    if (freeze < 0) freeze = total;
  }
  if (freeze >= 0) {
    if (FreezeCols < 0) FreezeCols = freeze;
    DefFreezeCols = freeze;
  }
  QString titles = part.PrintTitleColsText;
  if (titles.isEmpty() && !part.PrintTitleColsFirst.isEmpty() &&
      !part.PrintTitleColsLast.isEmpty()) {
    const TCol* a = cols.FindCol(orvReps_Lib::UpperCase(part.PrintTitleColsFirst));
    const TCol* b = cols.FindCol(orvReps_Lib::UpperCase(part.PrintTitleColsLast));
    if (a && b && a->IsOnHPage(0) && b->IsOnHPage(0) && firstMask(*a) <= lastMask(*b)) {
      QString from, to;
      orvReps_Values::ExcelColName(from, firstMask(*a));
      orvReps_Values::ExcelColName(to, lastMask(*b));
      titles = QLatin1Char('$') + from + QStringLiteral(":$") + to;
    }
  }
  PartPrintTitleCols = titles;
  if (PrintTitleCols.isEmpty()) PrintTitleCols = titles;
}

void THRepsPages::Build(TCols& cols, THPageSlots& pageSlots, const THPagesPartSettings& part,
                        const std::function<void(int)>& buildRows) {
  AttachSlots(pageSlots);
  current_ = &pageSlots;
  growth_ = part.Growth;
  // Special fields, column unions and title columns of levels come before the split; the
  // parts that need them hook in here.
  if (part.RoundToMask) RoundToMask(cols, part.MaskUnit);
  std::vector<qint32> widths;
  Split(cols, nullptr, widths, nullptr);
  for (int p = 0; p < Count(); ++p) pageSlots[p].TableWidth = widths[p];
  ExpandColumnsToFit(cols, pageSlots);
  LayOffsets(cols);
  if (buildRows)
    for (int p = 0; p < Count(); ++p) buildRows(p);
  if (ReportDocument(RepType).HasSheets()) SheetColumns(cols, part);
}

void THRepsPages::JoinPages(const std::function<void(bool, int)>& tableCall, bool closeAtEnd,
                            const std::function<void()>& finish) {
  if (!pages_.empty()) {
    THRepsPage& first = *pages_.front();
    for (int p = 1; p < Count(); ++p) {
      THRepsPage& page = *pages_[p];
      if (!page.DeferFirstTableCall && tableCall) tableCall(page.DeferredTableOpen, p);
      first.Lines.AppendFrom(page.Lines);
      first.TableOpen = page.TableOpen;
      first.RowCount += page.RowCount;
    }
    const QString err = first.Lines.TakeError();
    while (Count() > 1) pages_.pop_back();
    SyncSlots();
    if (!err.isEmpty())
      Raise(recGeneralError, {QStringLiteral("ошибка записи во временный файл %1").arg(err)});
  }
  if (closeAtEnd && finish) finish();
}

void THRepsPages::AddOutput(int page, const QString& text, int kind) {
  Output(page, text, nullptr, kind);
}

void THRepsPages::TakeOutput(int page, QString& text, int kind) {
  // A line that is mapped or captured as well is copied.
  if (CaseMode != 0 || (Capture && page == 0))
    Output(page, text, nullptr, kind);
  else
    Output(page, text, &text, kind);
}

void THRepsPages::Output(int page, const QString& text, QString* take, int kind) {
  if (page < 0 || page >= Count()) return;
  if (!FileStarted) {
    FileStarted = true;
    if (OnStartFile) OnStartFile();
  }
  THRepsPage& pg = *pages_[page];
  if (kind != 3 && kind != LastOutKind && page == 0) {
    if (LastOutKind == okPageBreak && kind == okContent) {
      const QString start = ReportDocument(RepType).AfterPageBreak();
      if (!start.isEmpty()) pg.Lines.Add(start, true);
    }
    LastOutKind = kind;
  }
  const QString& mapped =
      CaseMode == 0 ? text : orvReps_DocWriters::MapCase(text, CaseMode, RepType);
  if (!InTail) tailJoined_ = false;
  const auto add = [&](bool endsLine) {
    if (take)
      pg.Lines.Take(*take, endsLine);
    else
      pg.Lines.Add(mapped, endsLine);
  };
  switch (Stick) {
    case smAll: add(false); break;
    case smTail:
      if (InTail && !tailJoined_) {
        if (TRepLine* last = pg.Lines.Last()) last->EndsLine = false;
        tailJoined_ = true;
      }
      add(true);
      break;
    default: add(true); break;
  }
  if (Capture && page == 0) Capture->append(text);
  const QString err = pg.Lines.TakeError();
  if (!err.isEmpty())
    Raise(recGeneralError, {QStringLiteral("ошибка записи во временный файл %1").arg(err)});
}

// The file replaces the one of that name only when it is complete: a run stopped or failing
// while it writes leaves the previous file as it was, and no part of the new one.
void THRepsPages::WriteResultFile(const QString& fileName, TRepLines& lines, bool append) {
  TReplacingFile file(fileName);
  errno = 0;
  if (!file.Open(append)) {
    const int err = errno;
    Raise(recNoOpenFile, {QString::number(err), fileName});
  }
  QString why;
  const int inPlace = append ? 0 : lines.CommitInPlace(file, why);
  if (inPlace > 0) return;
  if (inPlace == 0 && lines.WriteTo(file.Device(), why) && file.Commit()) return;
  if (why.isEmpty()) why = file.ErrorString();
  Raise(recGeneralError, {QStringLiteral("ошибка записи в файл %1: %2").arg(fileName, why)});
}

qint64 THRepsPages::WriteFirstPage(const QString& fileName, bool append) {
  QElapsedTimer t;
  t.start();
  if (pages_.empty()) AddPage();
  WriteResultFile(fileName, pages_.front()->Lines, append);
  return t.elapsed();
}
