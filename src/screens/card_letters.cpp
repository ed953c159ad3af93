/*
 * Builds and queues notice letters. MakeNoticeLetters loads the document kind's template through
 * FP_DOCUMENTS and turns it into text with TemplateText. It then reads the next-resolutions list
 * under the given master, collects its choice rows, and expands the template once for each row of
 * the new state that has an address. QueueLetters appends the results to the letters list.
 * Temporary queries and lists hang on a local owner component that is freed on return, including
 * when an exception leaves the function.
 */
#include "card_letters.h"

#include "core/root_environment.h"
#include "db/dataset_routines.h"
#include "card_fields.h"
#include "letter_template.h"
#include "platform/classes/component.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/zstream.h"

#include <memory>
#include <vector>

namespace orvcardletters {

namespace {

// The kind of the letter template among the procedure's documents.
constexpr int kLetterTemplate = -508205;

// Deleter that frees through Free, so the local owner and everything it owns go when the
// unique_ptr leaves scope.
struct TFreeComponent {
  void operator()(TComponent* c) const {
    if (c != nullptr) c->Free();
  }
};
using TOwner = std::unique_ptr<TComponent, TFreeComponent>;

using orvcardfields::Field;
using orvcardfields::FieldText;
using orvcardfields::Int;

// "FP_DOCUMENTS" for the kind: the template's bytes, empty when the kind has none.
QByteArray TemplateBytes(TComponent* owner, const Variant& docTypeId) {
  // The query belongs to owner and is freed with it.
  TDataSet* q = orvdbutils::CreateOrvQuery(
      owner, orvdbutils::ToSelectCall(QStringLiteral("EXEC FP_DOCUMENTS :DOCTYPEID, :KIND"),
                                      orvcls::DBKind));
  orvdbutils::SetParamValueByName(q, QStringLiteral("DOCTYPEID"), docTypeId, ftInteger);
  orvdbutils::SetParamValueByName(q, QStringLiteral("KIND"), Variant(kLetterTemplate), ftInteger);
  q->Open();
  // An empty result or a missing, non-binary or null IMAGE field gives empty bytes, which become
  // empty text and mean "no template" to the caller.
  auto* image = dynamic_cast<TBinaryField*>(q->IsEmpty() ? nullptr
                                                          : q->FindField(QStringLiteral("IMAGE")));
  return image != nullptr && !image->IsNull() ? image->AsBytes() : QByteArray();
}

// The choices of the table (rows with ID 0), first to last.
std::vector<orvletters::TLetterChoice> Choices(TDataSet* table) {
  std::vector<orvletters::TLetterChoice> out;
  // Walks the whole table and leaves the cursor at its end; MakeNoticeLetters rewinds with First
  // before its own loop.
  for (table->First(); !table->Eof(); table->Next())
    if (Int(table, "ID") == 0) out.push_back({Int(table, "EVTID"), FieldText(table, "JOBNAME")});
  return out;
}

}  // namespace

QString TemplateText(const QByteArray& bytes) {
  // A zlib stream begins with a deflate header whose check bits make it a multiple of 31.
  const bool looksPacked = bytes.size() >= 2 && (quint8(bytes[0]) & 0x0F) == 8 &&
                           ((quint8(bytes[0]) << 8) | quint8(bytes[1])) % 31 == 0;
  // Fewer than two bytes, or bytes not shaped like a zlib header, are read directly as code page
  // text.
  if (!looksPacked) return FromAnsi(bytes);
  QByteArray text;
  // A matching header that does not inflate raises instead of falling back to plain text, so no
  // letters are made from it.
  if (!TryZDecompress(bytes, text))
    throw EDatabaseError(QString::fromUtf8(
        "Шаблон письма повреждён (сжатые данные не читаются): уведомления не отправлены"));
  return FromAnsi(text);
}

std::vector<TNoticeLetter> MakeNoticeLetters(TDataSet* document, TDataSource* master,
                                             qint64 newState) {
  std::vector<TNoticeLetter> out;
  if (document == nullptr) return out;
  TOwner owner(new TComponent(nullptr));
  TField* docType = Field(document, "DOCTYPEID");
  const QString letterTemplate =
      TemplateText(TemplateBytes(owner.get(), docType != nullptr ? docType->Value() : Variant()));
  // A kind without a template yields no letters, and no recipient list is read.
  if (letterTemplate.isEmpty()) return out;
  TDataSet* table = orvdbutils::CreateListDataSet(
      owner.get(), QStringLiteral("Choices"), QString::fromUtf8("карточка_резолюции_с"),
      QStringLiteral(":ID, :FOLDERBASEID, :FILTER, :ORDER"), QString(), master);
  // A list that cannot be created yields no letters rather than an error.
  if (table == nullptr) return out;
  table->Open();

  orvletters::TLetterDocument doc;
  doc.Id = Int(document, "ID");
  doc.DocTypeId = Int(document, "DOCTYPEID");
  doc.RootId = FieldText(document, "ROOTID");
  // DOCDATE is set only when the field exists and is not null; otherwise doc keeps its default
  // date.
  if (TField* date = Field(document, "DOCDATE"); date != nullptr && !date->IsNull())
    doc.DocDate = date->AsDateTime();
  // Choices are gathered once, before the recipient loop, and passed to every expansion.
  const std::vector<orvletters::TLetterChoice> choices = Choices(table);
  // The server settings are read once and used for all letters.
  const orvletters::TLetterServer server = orvletters::InstallationLetterServer();
  for (table->First(); !table->Eof(); table->Next()) {
    const QString email = FieldText(table, "EMAIL").trimmed();
    // Rows of another state and rows whose trimmed EMAIL is empty are skipped.
    if (Int(table, "NEWSTATE") != newState || email.isEmpty()) continue;
    orvletters::TLetterRecipient who;
    who.TypeId = Int(table, "TYPEID");
    who.Name1 = FieldText(table, "Name1");
    who.Name2 = FieldText(table, "Name2");
    who.Name3 = FieldText(table, "Name3");
    out.push_back({email, orvletters::ExpandLetter(letterTemplate, doc, choices, who, server)});
  }
  return out;
}

void QueueLetters(const std::vector<TNoticeLetter>& letters) {
  // With no letters, the letters list is never created or opened.
  if (letters.empty()) return;
  TOwner owner(new TComponent(nullptr));
  TDataSet* list = orvdbutils::CreateListDataSet(owner.get(), QStringLiteral("Letters"),
                                                 QString::fromUtf8("письмо"), QString(), QString(),
                                                 nullptr);
  // Unlike MakeNoticeLetters, a missing list here raises, so letters are not dropped without
  // notice.
  if (list == nullptr) throw EDatabaseError(QString::fromUtf8("Нет списка писем \"письмо\""));
  list->Open();
  for (const TNoticeLetter& letter : letters) {
    list->Append();
    // FieldByName, unlike the null-safe reads used above, expects RECIPIENT and LETTERTEXT to
    // exist in the list.
    list->FieldByName(QStringLiteral("RECIPIENT"))->SetAsString(letter.Recipient);
    list->FieldByName(QStringLiteral("LETTERTEXT"))->SetAsString(letter.Text);
    list->Post();
  }
}

}  // namespace orvcardletters
