#pragma once
// The calculated fields a report declares (CALCFIELD, PP, GP) and the numbering columns among
// them, with the numbering column PP or GP is building. Part preparation makes a column of
// each field, after the columns of the data sources.
#include "platform/data/fieldtypes.h"

#include <QtCore/QString>

#include <vector>

class TRunCalcFields {
 public:
  // Stage 1 AFTERALL, 2 default, 3 FORALLROW, 4 FOREACHREC.
  struct TFieldDef {
    QString Name;
    TFieldType Type = ftString;
    QString Formula;
    qint32 Stage = 2;
  };
  // A numbering column: its field ("@." + name), caption and alignments.
  struct TNumberingCol {
    QString Ref, Caption;
    qint32 HAlign = 2, VAlign = 2;
  };
  struct TNumberingDraft {
    bool Compound = false;  // GP
    QString Levels, LeadZero, Name, TypeWord, Formula, Caption, HAlignWord, VAlignWord;
    qint32 RowKind = 2;
  };

  std::vector<TFieldDef> Fields;
  std::vector<TNumberingCol> NumberingCols;
  QString NumberingList;
  TNumberingDraft Numbering;

  // The numbering column of a calculated field's name (no "@."); nullptr when it is none.
  const TNumberingCol* NumberingOf(const QString& fieldName) const;
  // What a new report starts with (the draft is rebuilt by every PP and GP).
  void Clear();
};
