#pragma once

#include <cstdint>

#include "platform/zipengine/zipdllparams.h"

namespace vz::zipengine {

// The extraction engine: reads the archive's directory itself and extracts stored and deflated
// entries (also with the traditional encryption) into `targetDir`, or tests them. Self-extracting
// archives are read whether or not their stored offsets count the program in front.
//
// Every entry name is checked before anything is written; refused names, damaged data, a wrong
// password and write failures are reported through the callback (action 4) and counted in
// `failures`. Each file is written to a temporary file beside its target and renamed only after
// its size and CRC agree; on every other path the temporary file is removed.
//
// Result: the number of files extracted (or tested good).
uint32_t unzDllExec(const UnzipParams& params, int* failures = nullptr);
uint32_t getUnzDllVersion();

// Checks every entry of an archive before it is copied or handed on: the local header must agree
// with the directory and the data with its size and CRC (of an encrypted entry only the headers
// are compared). Returns the first fault as German text naming the entry, empty when the
// archive is whole.
QString verifyArchive(const QString& archive);

// Message codes of action 4.
inline constexpr int kMsgNote = 0;
inline constexpr int kMsgEntryError = 1;
inline constexpr int kMsgArchiveError = 2;

// Whether a stored name matches one of the masks ("*" and "?"; "*.*" and "*" take every name).
bool matchesSpec(const QString& name, const QStringList& specs);

}  // namespace vz::zipengine
