/*
 * Declares three option holders. The add and extract flags are changed through setters that keep
 * rules between flags. The self-extractor settings are packed by headerFlags into the flags byte
 * of its header. Each object starts from the member defaults below.
 */
#pragma once

#include <QString>
#include <cstdint>

namespace vz {

// Options of adding. Writes keep the set consistent: flags the engine cannot combine clear
// each other.
class UtlAddOptions {
 public:
  bool dirNames() const { return m_dirNames; }
  bool diskSpan() const { return m_diskSpan; }
  bool diskSpanErase() const { return m_diskSpanErase; }
  bool forceDos() const { return m_forceDos; }
  bool freshen() const { return m_freshen; }
  bool move() const { return m_move; }
  bool recurseDirs() const { return m_recurseDirs; }
  bool separateDirs() const { return m_separateDirs; }
  bool system() const { return m_system; }
  bool update() const { return m_update; }
  bool zipTime() const { return m_zipTime; }

  // These setters cascade: at most one of move, freshen and update holds; separateDirs needs
  // dirNames; diskSpanErase needs diskSpan.
  bool setDirNames(bool v);
  bool setDiskSpan(bool v);
  bool setDiskSpanErase(bool v);
  // Plain setters touch only their own flag and, like the cascading ones, return the value
  // written.
  bool setForceDos(bool v) { return m_forceDos = v; }
  bool setFreshen(bool v);
  bool setMove(bool v);
  bool setRecurseDirs(bool v) { return m_recurseDirs = v; }
  bool setSeparateDirs(bool v);
  bool setSystem(bool v) { return m_system = v; }
  bool setUpdate(bool v);
  bool setZipTime(bool v) { return m_zipTime = v; }

 private:
  // All add flags start false, so a fresh object already meets every cascade rule.
  bool m_move = false, m_freshen = false, m_update = false, m_diskSpan = false, m_diskSpanErase = false,
       m_dirNames = false, m_separateDirs = false, m_recurseDirs = false, m_zipTime = false, m_forceDos = false,
       m_system = false;
};

// Options of extracting. Their setters keep test, freshen and update mutually exclusive, while
// dirNames and overwrite are independent of the rest.
class UtlExtractOptions {
 public:
  bool dirNames() const { return m_dirNames; }
  bool freshen() const { return m_freshen; }
  bool overwrite() const { return m_overwrite; }
  bool test() const { return m_test; }
  bool update() const { return m_update; }

  bool setDirNames(bool v) { return m_dirNames = v; }
  bool setFreshen(bool v);
  bool setOverwrite(bool v) { return m_overwrite = v; }
  bool setTest(bool v);
  bool setUpdate(bool v);

 private:
  // Everything starts off, so no mode is chosen until a setter picks one.
  bool m_test = false, m_freshen = false, m_update = false, m_dirNames = false, m_overwrite = false;
};

// Settings of the self-extractor. The five booleans and the overwrite mode reach headerFlags;
// caption, default folder and command line are kept as text.
class UtlSfxOptions {
 public:
  bool askCmdLine() const { return m_askCmdLine; }
  bool askFiles() const { return m_askFiles; }
  bool autoRun() const { return m_autoRun; }
  bool checkSize() const { return m_checkSize; }
  bool hideOverwriteBox() const { return m_hideOverwriteBox; }
  uint16_t overwriteMode() const { return m_overwriteMode; }
  const QString& caption() const { return m_caption; }
  const QString& commandLine() const { return m_commandLine; }
  const QString& defaultDir() const { return m_defaultDir; }

  void setAskCmdLine(bool v) { m_askCmdLine = v; }
  void setAskFiles(bool v) { m_askFiles = v; }
  void setAutoRun(bool v) { m_autoRun = v; }
  void setCheckSize(bool v) { m_checkSize = v; }
  void setHideOverwriteBox(bool v) { m_hideOverwriteBox = v; }
  // Any uint16_t is stored as given, though headerFlags marks only the values 1 and 2.
  void setOverwriteMode(uint16_t v) { m_overwriteMode = v; }
  void setCaption(const QString& v) { m_caption = v; }
  void setCommandLine(const QString& v) { m_commandLine = v; }
  void setDefaultDir(const QString& v) { m_defaultDir = v; }

  // The flags byte of the self-extractor's settings header.
  uint8_t headerFlags() const;

 private:
  // checkSize starts true, so its 0x20 bit is clear by default and a fresh object's flags byte is
  // 0.
  bool m_askCmdLine = false, m_askFiles = false, m_hideOverwriteBox = false, m_checkSize = true, m_autoRun = false;
  uint16_t m_overwriteMode = 0;
  // The caption is the one text member with a non-empty default.
  QString m_caption = QStringLiteral("Self-extracting Archive");
  QString m_defaultDir;
  QString m_commandLine;
};

}  // namespace vz
