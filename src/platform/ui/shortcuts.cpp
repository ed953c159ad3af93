// Shortcut values and their texts ("Ctrl+F5"), apart from the forms: stored menu entries
// carry them, also in programs without a window.
#include "forms.h"

// Packs a key and its modifiers into one value. Bits of key above 0x0FFF are dropped, then one
// flag is ORed in for each of Shift, Ctrl and Alt that is held; other shift states are ignored.
quint16 ShortCut(quint16 key, TShiftState shift) {
  quint16 sc = key & 0x0FFF;
  if (shift.Contains(ssShift)) sc |= scShift;
  if (shift.Contains(ssCtrl)) sc |= scCtrl;
  if (shift.Contains(ssAlt)) sc |= scAlt;
  return sc;
}

void ShortCutToKey(quint16 shortCut, quint16& key, TShiftState& shift) {
  // Inverse of ShortCut: both outputs are overwritten, and shift ends up holding only the
  // modifiers whose flags are set.
  key = shortCut & 0x0FFF;
  shift = TShiftState();
  if (shortCut & scShift) shift.Include(ssShift);
  if (shortCut & scCtrl) shift.Include(ssCtrl);
  if (shortCut & scAlt) shift.Include(ssAlt);
}

namespace {

struct TKeyName {
  quint16 key;
  const char* name;
};
constexpr TKeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},   {VK_TAB, "Tab"},    {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},    {VK_END, "End"},
    {VK_HOME, "Home"},   {VK_LEFT, "Left"},  {VK_UP, "Up"},        {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},   {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

QString KeyName(quint16 key) {
  // Digits and upper-case letters name themselves; lower-case codes get no name.
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return QString(QChar(key));
  if (key >= VK_F1 && key <= VK_F1 + 23) return QStringLiteral("F%1").arg(key - VK_F1 + 1);
  for (const TKeyName& k : kKeyNames) {
    if (k.key == key) return QLatin1String(k.name);
  }
  return QString();
}

}  // namespace

QString ShortCutToText(quint16 shortCut) {
  const QString name = KeyName(shortCut & 0x0FFF);
  // A key without a name yields empty text even with modifiers, so 0 also gives an empty string.
  if (name.isEmpty()) return QString();
  QString out;
  if (shortCut & scShift) out += QStringLiteral("Shift+");
  if (shortCut & scCtrl) out += QStringLiteral("Ctrl+");
  if (shortCut & scAlt) out += QStringLiteral("Alt+");
  return out + name;
}

quint16 TextToShortCut(const QString& text) {
  QString rest = text.trimmed();
  if (rest.isEmpty()) return 0;
  quint16 mods = 0;
  for (;;) {
    auto take = [&](const char* prefix, quint16 flag) {
      const QString p = QLatin1String(prefix);
      // A prefix is taken only when something follows it, so "Ctrl+" alone stays and fails the key
      // match; prefixes may come in any order and case.
      if (rest.size() > p.size() && rest.startsWith(p, Qt::CaseInsensitive)) {
        rest = rest.mid(p.size());
        mods |= flag;
        return true;
      }
      return false;
    };
    if (!take("Shift+", scShift) && !take("Ctrl+", scCtrl) && !take("Alt+", scAlt)) break;
  }
  // Names are matched by trying each code below 0x100 through KeyName, ignoring case, so "ctrl+a"
  // yields 'A' | scCtrl; an unknown name gives 0.
  for (quint16 key = 1; key < 0x100; ++key) {
    const QString name = KeyName(key);
    if (!name.isEmpty() && name.compare(rest, Qt::CaseInsensitive) == 0) return key | mods;
  }
  return 0;
}
