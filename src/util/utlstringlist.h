#pragma once

#include <QString>
#include <QStringList>

#include "util/utlarray.h"

namespace vz {

// A cursor array of text lines: a multi-line text becomes one element per line (without the
// CR LF) and back; tabs can be turned into blanks; a search without regard to case.
class UtlStringList : public UtlArray {
 public:
  explicit UtlStringList(const QString& text = {}, bool tabsToBlanks = false);

  bool tabsToBlanks() const { return m_tabsToBlanks; }

  // Every element followed by CR LF; the cursor ends on the last element.
  QString textValue();
  // Splits at CR LF (a last piece of blanks alone is no line); gives the text read back.
  QString setTextValue(const QString& text);
  // Gives the previous text; takes the new one.
  QString fillUsing(const QString& text);
  quint32 count() const { return elementCount(); }

  // Stores the value's text form (CR LF kept).
  void add(const Value& value) override;
  void append() override { add(QString()); }
  // Inserts without any CR LF pair.
  void ins(const Value& value, std::optional<quint32> position = std::nullopt) override;
  // Stores without any CR LF pair, tabs as blanks when asked.
  Value setCurrent(const Value& value) override;

  // First element equal to the text in lower case; 0 when none.
  quint32 scanLower(const QString& text) const;

 private:
  using UtlArray::fillUsing;
  static QString textOf(const Value& value);

  bool m_tabsToBlanks;
};

}  // namespace vz
