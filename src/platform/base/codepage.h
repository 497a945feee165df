#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace vz {

// Code pages of the stored data: Windows-1252 ("ANSI") for tables and settings files,
// CP850 ("OEM") for the export table. Always a property of the file, never a global switch.
enum class CodePage { Ansi, Oem };

QString decode(CodePage cp, const char* data, qsizetype size);
inline QString decode(CodePage cp, const QByteArray& bytes) { return decode(cp, bytes.constData(), bytes.size()); }

// Characters the code page cannot hold become '?'; `lossless` tells whether that happened, so
// callers that must refuse such text can.
QByteArray encode(CodePage cp, QStringView text, bool* lossless = nullptr);

char16_t toUnicode(CodePage cp, unsigned char byte);

inline QString fromAnsi(const QByteArray& b) { return decode(CodePage::Ansi, b); }
inline QByteArray toAnsi(QStringView s) { return encode(CodePage::Ansi, s); }

}  // namespace vz
