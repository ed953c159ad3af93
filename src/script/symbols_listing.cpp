// A readable listing of the registry, for review of what scripts can reach.
#include "symbols.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

// The first matching test decides the kind, so the order of the tests matters; an item that
// matches none shows its class name.
QString KindOf(const TCompItem* item) {
  if (orvcodeh::As<TEntryItem>(item) != nullptr)
    return orvcodeh::As<TFunctionCls>(item->Cls()) != nullptr ? QStringLiteral("function")
                                                              : QStringLiteral("procedure");
  if (orvcodeh::As<TSysPropItem>(item) != nullptr) return QStringLiteral("published property");
  if (orvcodeh::As<TSysFieldItem>(item) != nullptr) return QStringLiteral("published field");
  if (orvcodeh::As<TComponentFieldItem>(item) != nullptr) return QStringLiteral("component field");
  if (orvcodeh::As<TArrayItem>(item) != nullptr) return QStringLiteral("indexed property");
  if (orvcodeh::As<TConstArrayItem>(item) != nullptr) return QStringLiteral("indexed constant");
  if (orvcodeh::As<TPropItem>(item) != nullptr) return QStringLiteral("property");
  if (orvcodeh::As<TReservedConstItem>(item) != nullptr) return QStringLiteral("constant");
  if (orvcodeh::As<TParamItem>(item) != nullptr) return QStringLiteral("parameter");
  if (orvcodeh::As<TConstItem>(item) != nullptr) return QStringLiteral("value");
  return item->ClassName();
}

bool HasSetter(const TCompItem* item) {
  // Native properties ask their property info; value and array items count as writable when any
  // setter handler or setter event is set; everything else is read-only.
  if (auto* sys = orvcodeh::As<TSysPropItem>(item)) return sys->PropInfo()->CanWrite();
  if (auto* v = orvcodeh::As<TValueItem>(item))
    return v->SetHandler != nullptr || bool(v->OnSetValueCall) || bool(v->OnSetValue);
  if (auto* a = orvcodeh::As<TArrayItem>(item))
    return a->SetHandler != nullptr || bool(a->OnSetValueCall) || bool(a->OnSetValue);
  return false;
}

}  // namespace

namespace orvcodeh {

QStringList RegistryListing(const TRootCls* root) {
  QStringList lines;
  if (root == nullptr) return lines;
  for (TCls* cls : root->TableClasses()) {
    // Members of the root are listed bare; members of other classes get their class name and a dot
    // in front.
    const QString owner = cls == root ? QString() : cls->Name() + QLatin1Char('.');
    for (TCompItem* item : cls->ItemList()) {
      QString result;
      // For callable items of a function class, the result column shows the function's result
      // type; for other items it shows the item's class name.
      if (auto* fn = orvcodeh::As<TFunctionCls>(item->Cls());
          fn != nullptr && orvcodeh::As<TEntryItem>(item))
        result = fn->ResultClsName();
      else
        result = item->ClsName();
      const bool entry = orvcodeh::As<TEntryItem>(item) != nullptr;
      // The help text is what a script author reads about the name; tabs and line breaks
      // in it would split the line.
      QString help = item->Caption;
      help.replace(QRegularExpression(QStringLiteral("[\\t\\r\\n]+")), QStringLiteral(" "));
      // Six tab-separated columns: qualified name, kind, class (callables only), result, setter or
      // read-only (non-callables only), and help.
      lines << QStringList{owner + item->Name(), KindOf(item), entry ? item->ClsName() : QString(),
                           result,
                           entry ? QString()
                                 : (HasSetter(item) ? QStringLiteral("setter")
                                                    : QStringLiteral("read-only")),
                           help}
                   .join(QLatin1Char('\t'));
    }
  }
  // Sorting ignores case, so members that differ only in letter case sort next to each other;
  // exact duplicate lines are then kept only once.
  std::sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  lines.removeDuplicates();
  return lines;
}

}  // namespace orvcodeh
