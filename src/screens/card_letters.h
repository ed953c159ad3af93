#pragma once
// Notice letters of a document that moves into a new state: the document kind's letter
// template (the zlib text "FP_DOCUMENTS" gives for the kind), filled for every recipient
// chosen for the new state who has an address, and queued in the letters list "письмо". The
// mailer of the installation sends them; the client sends nothing itself.
#include <QtCore/QString>

#include <vector>

class TDataSet;
class TDataSource;

namespace orvcardletters {

struct TNoticeLetter {
  QString Recipient;
  QString Text;
};

// The letters of the new state for the document (its fields ID, DOCTYPEID, ROOTID, DOCDATE);
// recipients and choices come from a next-resolutions list read afresh under master. Only
// reads: a move makes its letters before it writes anything. A template that is not a sound
// zlib stream raises EDatabaseError.
std::vector<TNoticeLetter> MakeNoticeLetters(TDataSet* document, TDataSource* master,
                                             qint64 newState);
// Appends the letters to the letters list "письмо".
void QueueLetters(const std::vector<TNoticeLetter>& letters);

// The template bytes as text: zlib-compressed code page 1251 (plain text is taken as it is);
// raises EDatabaseError for bytes that begin as a zlib stream and do not inflate.
QString TemplateText(const QByteArray& bytes);

}  // namespace orvcardletters
