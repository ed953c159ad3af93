#pragma once
// The close of a markup table and the file encoding of output lines; the HTML document
// frames are in html_document.h.
#include "reports/lang/argument_words.h"
#include "reports/output/html_document.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class TRepsOutput;

namespace orvReps_DocWriters {

QString TableClose();

// One output line as file bytes. Markup: a character without a code becomes "&#N;" and a
// control other than TAB, CR, LF "?"; text: "?" for both. dos selects code page 866.
QByteArray EncodeLine(const QString& line, bool markup, bool dos);
// The same, appended to bytes.
void AppendEncodedLine(QByteArray& bytes, const QString& line, bool markup, bool dos);
// A flat-ODS line in UTF-8; control characters XML does not admit (all but TAB, CR, LF) become
// "?".
void AppendXmlLine(QByteArray& bytes, const QString& line);
// UPPER/LOWER (caseMode 1 / -1): text output maps whole lines; markup keeps its tags and
// entity references, RTF its control words, control symbols and group braces.
QString MapCase(const QString& line, int caseMode, TRepType type);

}  // namespace orvReps_DocWriters
