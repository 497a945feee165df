#pragma once

#include "controls/dateentry.h"
#include "controls/slenumentry.h"
#include "controls/slestandard.h"

namespace vz {

// The amount field spec: numeric, 10 places with 2 decimals, shown "9,999,999.99".
class NumFieldSpec : public db::FieldSpec {
 public:
  NumFieldSpec() : db::FieldSpec(QStringLiteral("NUMFIELDSPEC"), u'N', 10, 2, QStringLiteral("9,999,999.99")) {}
};

// The quantity field spec: numeric, 3 places without decimals.
class NumMenge : public db::FieldSpec {
 public:
  NumMenge() : db::FieldSpec(QStringLiteral("NUMMENGE"), u'N', 3, 0) {}
};

// The numeric edit field: its text is an optional sign, at most intLen() integer digits and,
// once a comma is typed, the comma and at most decimals() decimals. A digit that does not fit
// the integer part is refused with a beep; characters it does not take change nothing, not even
// a selection. Until setLen() it takes no digit.
class Sle_Num : public SleStandard {
  Q_OBJECT
 public:
  Sle_Num(gui::Window* owner, int id);

  bool setLen(int total = 10, int decimals = 0) { return m_entry.setLen(total, decimals); }
  int nTotalLen() const { return m_entry.totalLen(); }
  int nIntLen() const { return m_entry.intLen(); }
  int nDecimals() const { return m_entry.decimals(); }
  // The last built text without its comma.
  const QString& cBuffer() const { return m_entry.buffer(); }
  bool setBuffer(const QString& text) { return m_entry.setBuffer(text); }
  int setPos(int position, int reference, bool toDigits = false);
  // Stored for the dialogs; the field does not read it.
  void setBearbeitung(bool on) { m_bearbeitung = on; }
  bool bearbeitung() const { return m_bearbeitung; }

  // The number of the text (0 for an empty one).
  Value value() const override;

 protected:
  bool dispatch(QEvent* event) override;

 private:
  SleNumEntry m_entry;
  bool m_bearbeitung = false;
};

// The masked date field: ten characters "DD.MM.YYYY", the blank mask "  .  .    " when empty.
// Digits overwrite the mask and jump over the points, the date keys step the date, and a
// completed impossible date is reported ("Bitte korrektes Datum eingeben !"). A half-typed date
// stays as typed; saving refuses it (checkDateEntries).
class Sle_Date : public SleStandard {
  Q_OBJECT
 public:
  Sle_Date(gui::Window* owner, int id);

  bool setBuffer(const QString& text);
  const QString& cBuffer() const { return m_buffer; }
  // The date of the text; the empty date for the blank mask or a half-typed text.
  Value value() const override;
  void setValue(const Value& v) override;

 protected:
  bool dispatch(QEvent* event) override;

 private:
  SleDateEntry m_entry;
  QString m_buffer;
};

}  // namespace vz
