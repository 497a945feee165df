#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QWidget;

namespace vz {

// Formatting a drive. This program formats no disk on Linux: show() says so and offers to open
// the system's disk tool where one is installed; the outcome is always "cannot be formatted
// here" (lastReturnCode kCannotFormat), so callers take the disk as not formatted.
class UtlFormatDialog {
 public:
  static constexpr quint32 kError = 0xFFFFFFFF;
  static constexpr quint32 kCancelled = 0xFFFFFFFE;
  static constexpr quint32 kCannotFormat = 0xFFFFFFFD;

  explicit UtlFormatDialog(QWidget* owner = nullptr, const QString& drive = QStringLiteral("A"));

  QString drive;
  bool quickFormat = false;
  bool system = false;

  // False at once for an empty drive; otherwise the notice (and the disk tool when the user
  // wants it), then success().
  bool show();
  bool success() const;
  quint32 lastReturnCode() const { return m_lastReturnCode; }
  // 0 quick, 2 system files only, 1 full.
  int formatOptions() const { return quickFormat ? 0 : (system ? 2 : 1); }

  // The system's disk tool, empty when none is installed.
  static QString diskTool();

 private:
  QWidget* m_owner;
  quint32 m_lastReturnCode = 0;
};

}  // namespace vz
