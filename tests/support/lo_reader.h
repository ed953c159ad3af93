#pragma once
// LibreOffice as the reader of produced documents: a headless conversion with a profile of
// the test program's own, so parallel programs never hand work to each other.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace lotest {

// Converts file into outDir with the filter ("csv:...", "txt:Text", "fods"); the converted
// files, empty when LibreOffice failed (why says what it printed).
QStringList Convert(const QString& file, const QString& filter, const QString& outDir,
                    QString* why = nullptr);
// Every sheet of a spreadsheet as UTF-8 CSV, one file per sheet.
QStringList SheetsAsCsv(const QString& file, const QString& outDir, QString* why = nullptr);
// Rows of a CSV file, cells split at commas outside quotes.
QList<QStringList> ReadCsv(const QString& file);
// Lengths in "in", "cm", "mm" or "pt" as millimetres.
double ToMM(const QString& length);

}  // namespace lotest
