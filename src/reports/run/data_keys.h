#pragma once
// What the data keys (DBNAME, REPQ and its sub-keys, READFILE, EXECSQL, INSERTINTOTABLE)
// record for the data objects they open, and the milliseconds they took.
#include <QtCore/QString>

#include <memory>
#include <utility>
#include <vector>

class TRepsData;
class TRulesReadData;

struct TRunDataKeys {
  TRunDataKeys();
  ~TRunDataKeys();
  TRunDataKeys(const TRunDataKeys&) = delete;
  TRunDataKeys& operator=(const TRunDataKeys&) = delete;

  QString DBName = QStringLiteral("ORV");
  QString QueryAlias, QueryRawSQL, QuerySQL, QueryFields;
  // The data object the keys fill.
  TRepsData* CurData = nullptr;
  QString SkipFormula;
  qint32 RefreshBy = -2;
  QString SaveToFile, ExecSQL;
  QString CashFields, CashOrdered;
  bool CashDesc = false;
  bool FieldsFromPending = false;
  // The rules of the READFILE being interpreted; none outside one.
  std::unique_ptr<TRulesReadData> ReadRules;
  QString FieldsFromAlias;
  QString FieldsFromFormats[5];
  qint32 PartQueryIndex = 0;
  QString InsertSource, InsertTable, InsertDestFields, InsertSourceFields;
  std::vector<std::pair<QString, QString>> InsertFormats;
  qint64 QueryStartTick = 0;
  qint64 OpenTime = 0, RepQTime = 0, ExecTime = 0;
};
