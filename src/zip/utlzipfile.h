#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/zipengine/binfile.h"
#include "platform/zipengine/zipdllparams.h"
#include "platform/zipengine/zipformat.h"
#include "zip/utlzipdirentry.h"
#include "zip/utlzipevents.h"
#include "zip/utlzipoptions.h"
#include "platform/base/uiservice.h"
#include "zip/zipmessages.h"

namespace vz {

enum class ZipCodePage { Auto, None, Oem };

// The zip archive object: names one archive, holds the settings of the next operation, lists
// the archive's central directory and runs extraction, adding, deleting, self-extractor
// conversion and volume spanning through the zip engines (platform/zipengine).
//
// Paths are native; a "disk" of a spanned set is the folder that holds its volume files.
class UtlZipFile {
 public:
  explicit UtlZipFile(const QString& fileName = {}, UtlZipEvents* owner = nullptr);
  ~UtlZipFile();
  UtlZipFile(const UtlZipFile&) = delete;
  UtlZipFile& operator=(const UtlZipFile&) = delete;

  // Properties.
  QString fileName() const { return m_zipSpec; }
  QString setFileName(const QString& name);
  uint32_t zipDllVersion() const;
  uint32_t unzipDllVersion() const;
  uint32_t filesCount() const { return static_cast<uint32_t>(m_contents.size()); }
  const std::vector<UtlZipDirEntry>& contents() const { return m_contents; }
  bool processing() const { return m_zipBusy || m_unzBusy; }
  bool zipBusy() const { return m_zipBusy; }
  bool unzBusy() const { return m_unzBusy; }
  bool trace() const { return m_trace; }
  void setTrace(bool v) { m_trace = v; }
  bool verbose() const { return m_verbose; }
  void setVerbose(bool v) { m_verbose = v; }
  UtlZipEvents* owner() const { return m_owner; }
  void setOwner(UtlZipEvents* o) { m_owner = o; }
  QStringList& filesArg() { return m_filesArg; }
  void setFilesArg(const QStringList& l) { m_filesArg = l; }
  bool unattended() const { return m_unattended; }
  void setUnattended(bool v) { m_unattended = v; }
  const QString& tempDir() const { return m_tempDir; }
  void setTempDir(const QString& d) { m_tempDir = d; }
  int32_t keepFreeOnDisk1() const { return m_keepFreeOnDisk1; }
  void setKeepFreeOnDisk1(int32_t v) { m_keepFreeOnDisk1 = v; }
  uint32_t minFreeVolumeSize() const { return m_minFreeVolumeSize; }
  void setMinFreeVolumeSize(uint32_t v) { m_minFreeVolumeSize = v; }
  uint32_t maxVolumeSize() const { return m_maxVolumeSize; }
  void setMaxVolumeSize(uint32_t v) { m_maxVolumeSize = v; }
  uint16_t compressionLevel() const { return m_compressionLevel; }
  uint16_t setCompressionLevel(int level);
  bool deleteCanUndo() const { return m_deleteCanUndo; }
  void setDeleteCanUndo(bool v) { m_deleteCanUndo = v; }
  const QString& password() const { return m_password; }
  void setPassword(const QString& p) { m_password = p; }
  int hostVersionNo() const { return m_hostVersionNo; }
  int madeByVersion() const { return m_madeByVersion; }
  const QString& message() const { return m_message; }
  int32_t errCode() const { return m_errCode; }
  ZipCodePage codePage() const { return m_codePage; }
  void setCodePage(ZipCodePage c) { m_codePage = c; }
  const QString& sfxFullPath() const { return m_sfxFullPath; }
  QString setSfxFullPath(const QString& path);
  bool success() const { return m_filesOperated > 0; }
  const QString& extractDir() const { return m_extractDir; }
  void setExtractDir(const QString& d) { m_extractDir = d; }
  uint32_t filesOperated() const { return m_filesOperated; }
  // Files the last extraction refused or could not write (each also reported to the owner).
  int filesFailed() const { return m_filesFailed; }
  QString zipComment() const { return convertCodePage(m_zipCommentRaw); }
  QString lastWrittenFile() const { return m_lastWritten; }
  uint32_t zipStart() const { return m_zipStart; }
  uint16_t lastDisk() const { return m_lastDisk; }
  bool spanned() const { return m_spanned; }
  bool structureWarning() const { return m_structureWarning; }
  const QString& boxCaption() const { return m_boxCaption; }

  UtlAddOptions& addOptions() { return m_addOptions; }
  UtlExtractOptions& extractOptions() { return m_extractOptions; }
  UtlSfxOptions& sfxOptions() { return m_sfxOptions; }

  // Operations.
  bool extract();
  bool add();
  bool deleteFiles();
  UtlZipFile& updateContents();
  // Results: -9 / -3 refused, otherwise 1 on success and 0 on failure. The target is the
  // archive's name with the other extension unless one is given.
  int convert2Sfx(const QString& target = {});
  int convert2Zip(const QString& target = {});
  bool copy(const QString& target) const;
  // Deletes a file, to the desktop's trash when `deleteCanUndo` is set: -1 when there is no such
  // file, 0 when it is gone, 1 when it could not be deleted.
  int eraseFile(const QString& path) const;

  // Building blocks used by the operations (public for the bench tool and tests).
  QString convertCodePage(const QByteArray& raw) const;
  void showZipMessage(int number, const QString& extra = {});
  void showExceptionError(const UtlZipFileError& e);
  QString loadZipStr(int number, const QString& fallback) const;
  // The parameter records as the operations fill them.
  zipengine::UnzipParams unzipParams(const QString& archive) const;
  zipengine::ZipParams zipParams(const QString& archive) const;
  // Joins a spanned set (`input` names its last volume) into one archive; `output` is a file
  // name or a folder ending in "/" for a temporary archive. 0, -7 (zip error) or -9.
  int32_t readSpan(const QString& input, QString& output);
  // Cuts the archive `input` into volumes named after `output`. 0, -7 or -9.
  int32_t writeSpan(const QString& input, const QString& output);
  // A test hook for the free space of the volume folder (statvfs otherwise).
  std::function<uint64_t(const QString&)> freeSpaceProbe;

 private:
  struct SpanRecord {
    uint16_t disk = 0;
    int64_t position = 0;    // of the local header in its volume (split) or in the joined archive (join)
    int64_t sourceDisk = 0;  // where the entry's local header lies in the input
    int64_t sourceOffset = 0;
    uint32_t compressedSize = 0;
    uint8_t madeBy = 0, host = 0;  // version made by, for the code page of the name
    QByteArray name;
    bool seen = false;
  };

  void notifyDirUpdate();
  bool checkIfLastDisk(zipengine::EndRecord& record, bool report);
  void getNewDisk(int n);
  QString volumeName(int n) const;
  Value sendProgress(ZipAction a, const QString& text, int64_t n);
  Value sendMessage(int code, const QString& text);
  bool dispatchCallback(const zipengine::CallbackRecord& r);
  // Join and split helpers.
  void writeJoin(const char* buffer, int64_t length, int message);
  // Inside a catch of a span run: shows what went wrong; -7 for a zip error, -9 for anything else.
  int32_t spanFailure();
  void writeSplit(const char* buffer, int64_t length, int64_t needed);
  void rwSplitData(char* buffer, int64_t length, int message);
  void finishVolume();
  void startVolume();
  QString splitVolumeName(int n) const;
  bool askUser(const QString& text, MsgButtons buttons, MsgAnswer yes);
  bool searchSfx();
  bool finishConversion(zipengine::BinFile& temp, const QString& target, int64_t expectedSize);

  UtlZipEvents* m_owner = nullptr;
  QString m_zipSpec;
  std::vector<UtlZipDirEntry> m_contents;
  QStringList m_filesArg;
  bool m_zipBusy = false, m_unzBusy = false, m_cancel = false;
  uint32_t m_filesOperated = 0;
  int m_filesFailed = 0;
  uint16_t m_compressionLevel = 9;
  QString m_extractDir;
  uint32_t m_zipStart = 0;
  QString m_sfxFullPath;
  bool m_trace = false, m_verbose = false;
  QString m_password;
  ZipCodePage m_codePage = ZipCodePage::Auto;
  int m_madeByVersion = 0, m_hostVersionNo = 0;
  bool m_deleteCanUndo = false;
  QString m_driveRoot;
  int32_t m_errCode = 0;
  QString m_message;
  bool m_autoSfx = false;
  int32_t m_diskNumber = 0;
  uint16_t m_lastDisk = 0;
  bool m_askForDisk = false;
  int64_t m_archiveEnd = 0, m_archiveFileSize = 0;
  bool m_structureWarning = false;
  zipengine::BinFile m_inFile;
  QString m_volumeName;
  QString m_volumeBase;  // the last volume, after which the others are named
  zipengine::BinFile m_outFile;
  QString m_lastWritten;
  QString m_spanName;
  uint32_t m_archiveDateTime = 0;
  QString m_tempDir;
  bool m_copyingData = false;
  bool m_unattended = false;
  bool m_spanned = false;
  uint64_t m_diskFree = 0;
  int64_t m_writtenOnDisk = 0;
  int32_t m_keepFreeOnDisk1 = 0;
  uint32_t m_maxVolumeSize = 0;
  uint32_t m_minFreeVolumeSize = 65536;
  int64_t m_eocdOffset = 0;
  int64_t m_cdStart = 0;
  QByteArray m_zipCommentRaw;
  std::vector<SpanRecord> m_spanMem;
  QStringList m_writtenVolumes;
  QString m_boxCaption = QStringLiteral("UtlZipFile");
  UtlAddOptions m_addOptions;
  UtlExtractOptions m_extractOptions;
  UtlSfxOptions m_sfxOptions;
};

// The hourglass for the duration of a long step (only where a window system runs).
class UtlWaitCursor {
 public:
  UtlWaitCursor();
  ~UtlWaitCursor();
  UtlWaitCursor(const UtlWaitCursor&) = delete;
  UtlWaitCursor& operator=(const UtlWaitCursor&) = delete;

 private:
  bool m_set;
};

// Text helpers of the engines' reports.
QString utlStripJunkFromString(const QString& text);
QString utlReplaceForwardSlash(const QString& path);
// A stop box with Retry and Cancel; true for Retry. `defaultButton` 1 is Retry, 2 Cancel.
bool utlMessageRetryCancel(const QString& text = {}, const QString& caption = QStringLiteral("Confirm"),
                           int defaultButton = 1);
inline uint32_t packWords(uint16_t low, uint16_t high) { return low + high * 65536u; }
// The last change of a file as DOS date (high word) and time (low word); 0 for a folder or none.
uint32_t utlFileDosDateTime(const QString& path);
// Free bytes of the volume that holds `path` (64 bits); 0 when unknown.
uint64_t utlDiskFreeBytes(const QString& path);
uint64_t utlDiskTotalBytes(const QString& path);

}  // namespace vz
