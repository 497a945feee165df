#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace vz::zipengine {

// What the engine reports while it works (the callback record).
struct CallbackRecord {
  enum Action { NewFile = 1, Progress = 2, EndOfBatch = 3, Message = 4, TotalFiles = 5, TotalSize = 6 };
  uint32_t callerTag = 0;
  int action = 0;
  int32_t code = 0;    // message code (action 4)
  int64_t number = 0;  // file size, progress, file count or total size
  QString text;        // file name (action 1) or message (action 4)
};
// Returns true to ask the engine to cancel.
using Callback = std::function<bool(const CallbackRecord&)>;
// Hands one record to the callback; false (go on) when there is none.
bool sendCallback(const Callback& callback, uint32_t callerTag, int action, int32_t code, int64_t number,
                  const QString& text);

// Interface versions the records declare.
inline constexpr uint32_t kZipInterfaceVersion = 154;
inline constexpr uint32_t kUnzipInterfaceVersion = 152;
// The engines' own versions (major * 100 + minor).
inline constexpr uint32_t kZipEngineVersion = 160;
inline constexpr uint32_t kUnzipEngineVersion = 160;
// Layout thresholds and the room of the older layouts' inline lists.
inline constexpr uint32_t kZipNewLayoutFrom = 151;
inline constexpr uint32_t kUnzipNewLayoutFrom = 152;
inline constexpr int kOldLayoutSlots = 4097;
inline constexpr int kPasswordBuffer = 257;

// Extraction request. Fields in the order of the record; `targetDir` is ours: the target is
// always given, never taken from the process's working directory.
struct UnzipParams {
  uint32_t callerTag = 0;
  uint32_t version = kUnzipInterfaceVersion;
  Callback callback;
  bool trace = false;
  QByteArray password;  // empty: none
  bool test = false;
  bool verbose = false;
  bool update = false;
  bool freshen = false;
  bool directories = false;
  bool overwrite = false;
  QStringList fileSpecs;
  QString archiveName;
  QString targetDir;
};

// Add or delete request.
struct ZipParams {
  uint32_t callerTag = 0;
  uint32_t version = kZipInterfaceVersion;
  Callback callback;
  bool trace = false;
  QByteArray password;
  bool passwordFlag = false;
  bool system = false;
  bool noSeparateDirs = true;  // offset 44: negation of SEPARATEDIRS
  bool verbose = false;
  int level = 9;
  bool noDirNames = true;  // offset 72: negation of DIRNAMES
  bool recurse = false;
  bool addFlag = true;  // offset 80
  bool forceDos = false;
  bool move = false;
  bool deleteFlag = false;
  bool update = false;
  bool freshen = false;
  bool zipTime = false;
  QStringList fileSpecs;
  QString archiveName;
  QString tempDir;
  QString baseDir;  // ours: names are taken relative to this folder (the working folder when empty)
};

// The records in their documented byte layouts, for comparison with the binary interface.
// Pointer fields hold 0 when no buffer is given and a non-zero token otherwise (1 the archive
// name, 2 the password, 3 the temporary folder, 4 the list array, 0x100 + i the i-th name).
// Empty when the names do not fit the older layout's inline list.
QByteArray serializeZipParams(const ZipParams& p, uint32_t dllVersion);
QByteArray serializeUnzipParams(const UnzipParams& p, uint32_t dllVersion);
// The entry arrays of the newer layouts (104 bytes per zip entry, 72 per unzip entry).
QByteArray serializeSpecArray(const QStringList& specs, int entrySize);

}  // namespace vz::zipengine
