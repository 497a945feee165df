/*
 * Turns one multi-line text into an array of lines and back: setTextValue splits at CR LF into
 * fresh contents, and textValue joins the elements, each followed by CR LF. ins and setCurrent
 * store values as text without CR LF pairs.
 */
#include "util/utlstringlist.h"

namespace vz {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

QString withoutCrLf(QString text) { return text.remove(kCrLf); }
}  // namespace

UtlStringList::UtlStringList(const QString& text, bool tabsToBlanks) : m_tabsToBlanks(tabsToBlanks) {
  if (!text.isNull()) setTextValue(text);
}

QString UtlStringList::textOf(const Value& value) { return value.isString() ? value.toString() : value.display(); }

QString UtlStringList::textValue() {
  QString text;
  // Elements are counted from 1, so the loop runs up to and including size().
  for (quint32 i = 1; i <= size(); ++i) text += get(i).toString() + kCrLf;
  return text;
}

QString UtlStringList::setTextValue(const QString& input) {
  QString text = input;
  if (m_tabsToBlanks) text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  auto lines = std::make_shared<Values>();
  if (!text.isEmpty()) {
    const QStringList pieces = text.split(kCrLf);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      const bool last = i == pieces.size() - 1;
      // Only a blank last piece is dropped: "a\r\nb\r\n" splits into "a", "b" and "", which gives
      // two lines, while a blank piece in the middle stays a line.
      if (last && pieces[i].trimmed().isEmpty()) break;
      lines->push_back(pieces[i]);
    }
  }
  setContents(std::move(lines));
  // Returns the text read back, so "a\r\nb" comes back as "a\r\nb\r\n".
  return textValue();
}

QString UtlStringList::fillUsing(const QString& text) {
  const QString previous = textValue();
  setTextValue(text);
  return previous;
}

void UtlStringList::add(const Value& value) { UtlArray::add(textOf(value)); }

void UtlStringList::ins(const Value& value, std::optional<quint32> position) {
  UtlArray::ins(withoutCrLf(textOf(value)), position);
}

Value UtlStringList::setCurrent(const Value& value) {
  if (noElements()) return {};
  QString text = withoutCrLf(textOf(value));
  if (m_tabsToBlanks) text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  return UtlArray::setCurrent(text);
}

quint32 UtlStringList::scanLower(const QString& text) const {
  const QString wanted = text.toLower();
  return scan([&wanted](const Value& e) { return e.toString().toLower() == wanted; }, 1);
}

}  // namespace vz
