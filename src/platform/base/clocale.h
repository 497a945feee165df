#pragma once

#include <locale.h>

namespace vz {

// Qt sets the C library's locale from the environment when the application object is made, and
// the C library then writes and reads numbers with the user's decimal comma ("25,17"). What goes
// into files and onto the wire (spreadsheet XML, PDF, zip entries, HTTP headers, the libraries
// that write them) needs the point. Called once by every program right after its
// QCoreApplication or QApplication is made: numbers and times follow the C rules, the character
// set and the rest stay the user's.
void useCNumberFormat();

// For the span of a call into a library that formats with the C library: this thread writes and
// reads numbers and times the C way, whatever the process locale is.
class CNumberScope {
 public:
  CNumberScope();
  ~CNumberScope();
  CNumberScope(const CNumberScope&) = delete;
  CNumberScope& operator=(const CNumberScope&) = delete;

 private:
  locale_t m_previous;
};

}  // namespace vz
