#pragma once

namespace vz {

// The maker's name and notice, shown in the about box and painted on the main window.
inline constexpr const char* kMakerName = "QUILLMAR";
inline constexpr const char* kMakerNotice = "© 2004–2026 QUILLMAR Software";

}  // namespace vz
