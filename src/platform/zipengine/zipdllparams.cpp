/*
 * Builds the request records as byte arrays in their fixed layouts, writing each field as a 32-bit
 * value at its offset and each buffer as a token. The older layouts list the name tokens inline,
 * while the newer ones point to an array from serializeSpecArray. sendCallback fills one
 * CallbackRecord and hands it on.
 */
#include "platform/zipengine/zipdllparams.h"

#include "platform/zipengine/zipformat.h"

namespace vz::zipengine {

namespace {
constexpr uint32_t kTokName = 1, kTokPassword = 2, kTokTemp = 3, kTokArray = 4, kTokSpec = 0x100;
constexpr uint32_t kCallbackToken = 0xCA11;

void set(QByteArray& r, int off, uint32_t v) { put32(r.data() + off, v); }
}  // namespace

bool sendCallback(const Callback& callback, uint32_t callerTag, int action, int32_t code, int64_t number,
                  const QString& text) {
  // Without a callback nothing is sent and the engine goes on.
  if (!callback) return false;
  CallbackRecord r;
  r.callerTag = callerTag;
  r.action = action;
  r.code = code;
  r.number = number;
  r.text = text;
  return callback(r);
}

QByteArray serializeZipParams(const ZipParams& p, uint32_t dllVersion) {
  const bool newer = dllVersion >= kZipNewLayoutFrom;
  // The older layout has room for kOldLayoutSlots tokens from offset 132: 132 + 4 × 4097 gives its
  // 16520 bytes, so more names yield an empty array.
  if (!newer && p.fileSpecs.size() > kOldLayoutSlots) return {};
  QByteArray r(newer ? 216 : 16520, '\0');
  set(r, 4, p.callerTag);
  set(r, 8, p.version);
  set(r, 12, kCallbackToken);
  set(r, 16, p.trace);
  // The password token is written only for a non-empty password, and offset 28 is set only when
  // one is both given and asked for.
  const bool pw = !p.password.isEmpty();
  set(r, 20, pw ? kTokPassword : 0);
  set(r, 28, p.passwordFlag && pw);
  set(r, 32, p.system);
  set(r, 44, p.noSeparateDirs);
  set(r, 52, p.verbose || p.trace);
  set(r, 56, 1);
  set(r, 60, static_cast<uint32_t>(p.level));
  set(r, 72, p.noDirNames);
  set(r, 76, p.recurse);
  set(r, 80, p.addFlag);
  set(r, 84, p.forceDos);
  set(r, 88, p.move);
  set(r, 92, p.deleteFlag);
  set(r, 96, p.update);
  set(r, 100, p.freshen && !p.update);
  set(r, 108, p.zipTime);
  set(r, 120, static_cast<uint32_t>(p.fileSpecs.size()));
  set(r, 124, kTokName);
  if (newer) {
    set(r, 128, p.tempDir.isEmpty() ? 0 : kTokTemp);
    set(r, 140, kTokArray);
    set(r, 212, 7);
  } else {
    set(r, 128, 7);
    for (int i = 0; i < p.fileSpecs.size(); ++i) set(r, 132 + 4 * i, kTokSpec + i);
  }
  return r;
}

QByteArray serializeUnzipParams(const UnzipParams& p, uint32_t dllVersion) {
  const bool newer = dllVersion >= kUnzipNewLayoutFrom;
  if (!newer && p.fileSpecs.size() > kOldLayoutSlots) return {};
  QByteArray r(newer ? 148 : 16464, '\0');
  set(r, 4, p.callerTag);
  set(r, 8, p.version);
  set(r, 12, kCallbackToken);
  set(r, 16, p.trace);
  set(r, 24, p.password.isEmpty() ? 0 : kTokPassword);
  set(r, 28, p.test);
  set(r, 40, 1);
  set(r, 44, p.verbose || p.trace);
  set(r, 48, p.update);
  set(r, 52, p.freshen && !p.update);
  set(r, 56, p.directories);
  set(r, 60, p.overwrite);
  set(r, 64, static_cast<uint32_t>(p.fileSpecs.size()));
  set(r, 68, kTokName);
  if (newer) {
    set(r, 72, kTokArray);
    set(r, 144, 7);
  } else {
    set(r, 72, 7);
    // The same inline list from offset 76: 76 + 4 × 4097 gives 16464 bytes.
    for (int i = 0; i < p.fileSpecs.size(); ++i) set(r, 76 + 4 * i, kTokSpec + i);
  }
  return r;
}

QByteArray serializeSpecArray(const QStringList& specs, int entrySize) {
  QByteArray a(static_cast<qsizetype>(specs.size()) * entrySize, '\0');
  // Each entry begins with its name's token; its remaining bytes stay zero.
  for (int i = 0; i < specs.size(); ++i) put32(a.data() + i * entrySize, kTokSpec + i);
  return a;
}

}  // namespace vz::zipengine
