/*
 * Fills a notice-letter template in one left-to-right pass. Text before each "~" is copied, and
 * the marker letter after it is replaced by a value; linked markers also rewrite the nearest
 * preceding href value that is still in the unscanned buffer. Link addresses are built from the
 * server that InstallationLetterServer reads from the root environment's params, with host and
 * port fallbacks.
 */
#include "letter_template.h"

#include "core/root_environment.h"
#include "platform/rtl/datetime.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSysInfo>

namespace orvletters {

namespace {

// One marker's replacement: linked places carry a link for an href, and a missing place is a
// choice number beyond the list.
struct TPlace {
  bool linked = false;
  bool missing = false;  // a choice the document's kind does not have
  QString link;
  QString text;
};

// A value as it stands in the letter's markup, text or attribute (either quote).
QString Html(const QString& value) {
  // toHtmlEscaped leaves the single quote as it is, so it is escaped here, e.g. O'Neil becomes
  // O&#39;Neil.
  return value.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString Date(double d) { return FormatDateTime(QStringLiteral("dd.mm.yyyy"), d); }

}  // namespace

TLetterServer InstallationLetterServer() {
  TLetterServer server;
  const QString host = QSysInfo::machineHostName();
  if (!host.isEmpty()) server.Host = host;
  IrParams* params = orvcls::RootEnv().Params;
  if (params == nullptr) return server;
  const QString section = QStringLiteral("Letters");
  server.Host = params->ReadString(section, QStringLiteral("Host"), server.Host).trimmed();
  // A blank setting falls back to the machine name, or to "localhost" when there is none.
  if (server.Host.isEmpty()) server.Host = host.isEmpty() ? QStringLiteral("localhost") : host;
  const int port = params->ReadInteger(section, QStringLiteral("Port"), server.Port);
  // A port out of range, e.g. 0 or 70000, keeps the struct's default.
  if (port > 0 && port <= 65535) server.Port = port;
  return server;
}

QString ExpandLetter(const QString& letterTemplate, const TLetterDocument& doc,
                     const std::vector<TLetterChoice>& choices, const TLetterRecipient& recipient,
                     const TLetterServer& server) {
  const QString base = QStringLiteral("http://%1:%2/ORV/%3").arg(server.Host).arg(server.Port).arg(doc.Id);
  const QString hrefOpen = QStringLiteral("href=\"");
  QString out;
  QString rest = letterTemplate;
  for (;;) {
    const int tilde = rest.indexOf(QLatin1Char('~'));
    if (tilde < 0) break;
    // With the "~" removed, at indexes the next character; in "~<b>1" it then skips past "<b>" to
    // the 1, and the tag is kept.
    rest.remove(tilde, 1);
    int at = tilde;
    if (at < rest.size() && rest.at(at) == QLatin1Char('<')) {
      const int close = rest.indexOf(QLatin1Char('>'), at);
      if (close < 0) break;  // an unclosed tag: the rest stands as it is
      at = close + 1;
    }
    // A "~" at the very end ends the pass; the remaining text is appended as it is.
    if (at >= rest.size()) break;
    const QChar marker = rest.at(at);
    TPlace place;
    switch (marker.unicode()) {
      case '1':
      case '2':
      case '3': {
        place.linked = true;
        // Markers 1 to 3 index choices 0 to 2; with two choices, "~3" is missing.
        const size_t n = size_t(marker.unicode() - '1');
        if (n < choices.size()) {
          place.link = base + QStringLiteral("/EVT/%1/%2").arg(choices[n].EvtId).arg(recipient.TypeId);
          place.text = choices[n].JobName;
        } else {
          place.missing = true;
        }
        break;
      }
      case 'H':
        place.linked = true;
        place.link = base + QStringLiteral("/%1/R").arg(doc.DocTypeId);
        place.text = QString::fromUtf8("№ ") + doc.RootId + QString::fromUtf8(" от ") + Date(doc.DocDate);
        break;
      case 'D': place.text = Date(doc.DocDate); break;
      case 'F': place.text = recipient.Name1; break;
      case 'N': place.text = doc.RootId; break;
      case 'O': place.text = recipient.Name2 + QLatin1Char(' ') + recipient.Name3; break;
      default:
        // Not a marker: the letter stays where it is.
        out += rest.left(at);
        rest.remove(0, at);
        continue;
    }
    int valueStart = -1, valueEnd = -1;
    if (place.linked) {
      // The href must close at or before the marker; a closing quote only after it means no link
      // is written.
      const int href = rest.lastIndexOf(hrefOpen, at);
      if (href >= 0) {
        valueStart = href + hrefOpen.size();
        valueEnd = rest.indexOf(QLatin1Char('"'), valueStart);
        if (valueEnd < 0 || valueEnd > at) valueStart = valueEnd = -1;
      }
    }
    place.text = Html(place.text);
    // A missing choice with no href to anchor it falls through and writes empty text.
    if (valueStart >= 0 && place.missing) {
      // No such choice: its link goes, from its "<a" to its "</a>", with a separator after the
      // link before it.
      const int opening = rest.lastIndexOf(QStringLiteral("<a"), valueStart - 1);
      const int closing = rest.indexOf(QStringLiteral("</a>"), at + 1);
      if (opening >= 0 && closing >= 0) {
        out += rest.left(opening);
        static const QRegularExpression separator(QStringLiteral("(</a>)\\s*[|,;/]\\s*$"));
        // E.g. output ending "</a> | " becomes "</a>"; the 4 below is the length of "</a>".
        out.replace(separator, QStringLiteral("\\1"));
        rest.remove(0, closing + 4);
        continue;
      }
    }
    if (valueStart >= 0) {
      // The old href value between its quotes is replaced by the link, and the text from the
      // closing quote up to the marker is kept.
      out += rest.left(valueStart) + Html(place.link) + rest.mid(valueEnd, at - valueEnd) + place.text;
    } else {
      out += rest.left(at) + place.text;
    }
    rest.remove(0, at + 1);
  }
  return out + rest;
}

}  // namespace orvletters
