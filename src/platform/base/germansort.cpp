#include "platform/base/germansort.h"

#include <algorithm>

namespace vz {

namespace {

// The letters a text sorts by: without accents or umlaut dots, ß as ss, in lower case.
QString primaryKey(QStringView text) {
  const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
  QString key;
  key.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    if (c.category() == QChar::Mark_NonSpacing) continue;
    if (c == u'ß' || c == u'ẞ') {
      key += QStringLiteral("ss");
      continue;
    }
    key += c.toCaseFolded();
  }
  return key;
}

int sign(int n) { return n < 0 ? -1 : n > 0 ? 1 : 0; }

}  // namespace

int germanCompare(QStringView a, QStringView b) {
  if (const int primary = primaryKey(a).compare(primaryKey(b))) return sign(primary);
  // Equal letters: the plain spelling first ("Muller" before "Müller"), then lower case first.
  const QString ka = a.toString().normalized(QString::NormalizationForm_KD);
  const QString kb = b.toString().normalized(QString::NormalizationForm_KD);
  if (const int accents = ka.toCaseFolded().compare(kb.toCaseFolded())) return sign(accents);
  return sign(-a.compare(b));
}

void germanSort(QStringList& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const QString& a, const QString& b) { return germanCompare(a, b) < 0; });
}

}  // namespace vz
