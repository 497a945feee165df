#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "core/globalstore.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "support/testsupport.h"
#include "users/workstation.h"

namespace vz::test {

// The body of a child test that is a second workstation: QX2 logs on to `data` and keeps its
// bookings table open, says "ready", and logs off once the parent's input ends.
inline void workAsSecondWorkstation(const QString& data) {
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  setGlobal(Symbol("CDATPFAD"), data);
  setGlobal(Symbol("COMP"), QString("QX2"));
  anmeldung();
  db::DbServer bookings(data + "ETAT2.DBF", db::OpenOptions(db::ShareMode::Shared));
  ASSERT_TRUE(bookings.used());
  std::printf("ready\n");
  std::fflush(stdout);
  waitForParent();
  logOffWorkstation();
}

}  // namespace vz::test
