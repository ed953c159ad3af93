// The value histories of the per-user store that report dialogs remember values in.
#include "platform/rtl/exceptions.h"
#include "platform/rtl/registry.h"
#include "reports/lang/routines.h"

namespace orvReps_Lib {

namespace {

// Any exception raised while opening becomes false, so callers simply return.
bool OpenHistoryKey(TRegistry& reg, quint32 rootKey, const QString& keyPath) {
  try {
    reg.SetRootKey(rootKey);
    return reg.OpenKey(keyPath, true);
  } catch (const Exception&) {
    return false;
  }
}

// The non-empty values prefix1 .. prefixCount in order.
QStringList ReadValues(TRegistry& reg, const QString& prefix, int count, QStringList* problems) {
  QStringList list;
  // Empty slots are skipped and the list closes up: values in slots 1 and 3 come back as two
  // items. A read that throws is recorded in problems when given, and the loop goes on.
  for (int i = 1; i <= count; ++i) {
    const QString name = prefix + QString::number(i);
    try {
      const QString v = reg.ReadString(name);
      if (!v.isEmpty()) list.append(v);
    } catch (const Exception& e) {
      if (problems)
        problems->append(reg.CurrentPath() + QLatin1Char('\\') + name + QLatin1String(": ") +
                         e.Message());
    }
  }
  return list;
}

}  // namespace

// Keeps a newest-first list in slots prefix1, prefix2 and on, matching entries on their part
// before separator, upper-cased unless caseSensitive. A match is removed first; newValue then goes
// to slot 1 unless deleteIt is set. With deleteIt and no match nothing is written. After a
// prepend, count + 1 slots can be written.
void RegSaveHistory(quint32 rootKey, const QString& keyPath, const QString& prefix, int count,
                    bool caseSensitive, const QString& newValue, const QString& separator,
                    bool deleteIt) {
  TRegistry reg;
  if (!OpenHistoryKey(reg, rootKey, keyPath)) return;
  try {
    QStringList list = ReadValues(reg, prefix, qMax(count, 0), nullptr);
    auto key = [&](const QString& v) {
      const QString k = TextBefore(v, separator);
      return caseSensitive ? k : UpperCase(k);
    };
    const QString newKey = key(newValue);
    int found = -1;
    for (int i = 0; i < list.size() && found < 0; ++i)
      if (key(list[i]) == newKey) found = i;
    if (found >= 0) {
      list.removeAt(found);
      if (!deleteIt) list.prepend(newValue);
    } else if (deleteIt) {
      return;
    } else {
      list.prepend(newValue);
    }
    for (int i = 0; i < list.size(); ++i) reg.WriteString(prefix + QString::number(i + 1), list[i]);
    // After a deletion the list is one shorter, so the slot just past its end is deleted.
    if (deleteIt) reg.DeleteValue(prefix + QString::number(list.size() + 1));
  } catch (const Exception&) {}
}

QStringList RegLoadHistory(quint32 rootKey, const QString& keyPath, const QString& prefix,
                           int count, QStringList* problems) {
  TRegistry reg;
  if (!OpenHistoryKey(reg, rootKey, keyPath)) return {};
  return ReadValues(reg, prefix, count, problems);
}

// Any exception while deleting becomes false.
bool RegDeleteKey(quint32 rootKey, const QString& keyPath) {
  try {
    TRegistry reg;
    reg.SetRootKey(rootKey);
    return reg.DeleteKey(keyPath);
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace orvReps_Lib
