#pragma once
// Notice letters: a letter template of the installation filled for one recipient of a
// document's new state. A "~" in the template marks a place; the letter after it (past an
// HTML tag directly after the "~", which stays) says what goes there:
//
//   1, 2, 3  the n-th resolution choice: its job name, and a link to choose it written into
//            the nearest preceding href="..." value
//   H        "№ <root id> от <date>", with a link to the document
//   D        the document date (dd.mm.yyyy)          N  the document's root id
//   F        the recipient's first name field        O  the second and third name fields
//   other    nothing: only the "~" goes
//
// A link with no href=" before its marker is left out (only the text is written); a "~<" with
// no ">" after it leaves the rest of the template as it stands. A choice the document's kind
// does not have leaves no link: its <a ...>...</a> goes, with a separator ("|", ",", ";", "/")
// after the link before it. Every value written into the markup is HTML-escaped.
#include <QtCore/QString>

#include <vector>

namespace orvletters {

struct TLetterDocument {
  qint64 Id = 0;
  qint64 DocTypeId = 0;
  QString RootId;
  double DocDate = 0;  // TDateTime
};

// A resolution the recipient may choose (the choice rows whose ID is 0, in order).
struct TLetterChoice {
  qint64 EvtId = 0;
  QString JobName;
};

struct TLetterRecipient {
  qint64 TypeId = 0;
  QString Name1, Name2, Name3;
};

// Where the links point: the installation's own web server.
struct TLetterServer {
  QString Host = QStringLiteral("localhost");
  int Port = 8077;
};

// The installation's setting: ORV.INI [Letters] Host (default: this machine's host name) and
// Port (default 8077; a value that is no port in 1..65535 gives the default).
TLetterServer InstallationLetterServer();

QString ExpandLetter(const QString& letterTemplate, const TLetterDocument& document,
                     const std::vector<TLetterChoice>& choices, const TLetterRecipient& recipient,
                     const TLetterServer& server);

}  // namespace orvletters
