/*
 * Defines the setters whose writes cascade: turning one mode on clears the modes it cannot be
 * combined with, and a dependent flag pulls in or drops the flag it relies on. Every setter
 * returns the value it was given. headerFlags folds the self-extractor settings into one byte.
 */
#include "zip/utlzipoptions.h"

namespace vz {

// separateDirs true always implies dirNames true. The recursion ends because the inner call takes
// the branch that calls nothing back.
bool UtlAddOptions::setSeparateDirs(bool v) {
  m_separateDirs = v;
  if (v) setDirNames(true);
  return v;
}

bool UtlAddOptions::setDirNames(bool v) {
  m_dirNames = v;
  if (!v) setSeparateDirs(false);
  return v;
}

bool UtlAddOptions::setDiskSpanErase(bool v) {
  m_diskSpanErase = v;
  if (v) setDiskSpan(true);
  return v;
}

// Turning spanning on clears freshen and update, but setting those true later does not clear
// diskSpan.
bool UtlAddOptions::setDiskSpan(bool v) {
  m_diskSpan = v;
  if (v) {
    setFreshen(false);
    setUpdate(false);
  } else {
    setDiskSpanErase(false);
  }
  return v;
}

bool UtlAddOptions::setUpdate(bool v) {
  m_update = v;
  if (v) {
    setMove(false);
    setFreshen(false);
  }
  return v;
}

bool UtlAddOptions::setMove(bool v) {
  m_move = v;
  if (v) {
    setFreshen(false);
    setUpdate(false);
  }
  return v;
}

bool UtlAddOptions::setFreshen(bool v) {
  m_freshen = v;
  if (v) {
    setMove(false);
    setUpdate(false);
  }
  return v;
}

bool UtlExtractOptions::setTest(bool v) {
  m_test = v;
  if (v) {
    setFreshen(false);
    setUpdate(false);
  }
  return v;
}

bool UtlExtractOptions::setFreshen(bool v) {
  m_freshen = v;
  if (v) {
    setUpdate(false);
    setTest(false);
  }
  return v;
}

bool UtlExtractOptions::setUpdate(bool v) {
  m_update = v;
  if (v) {
    setFreshen(false);
    setTest(false);
  }
  return v;
}

// Modes 1 and 2 each get a bit and any other value sets none. Example: askFiles, mode 2 and
// checkSize false give 0x02|0x10|0x20 = 0x32.
uint8_t UtlSfxOptions::headerFlags() const {
  uint8_t f = 0;
  if (m_askCmdLine) f |= 0x01;
  if (m_askFiles) f |= 0x02;
  if (m_hideOverwriteBox) f |= 0x04;
  if (m_overwriteMode == 1) f |= 0x08;
  if (m_overwriteMode == 2) f |= 0x10;
  if (!m_checkSize) f |= 0x20;
  if (m_autoRun) f |= 0x40;
  return f;
}

}  // namespace vz
