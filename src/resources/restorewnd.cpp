/*
 * Defines three small fixed-size dialogs and registers each by name. RestoreWnd and BackupWnd
 * share ids 100 to 103 and their names for two centred texts, a progress bar and a cancel button.
 * dlgTag_vo offers one button for each weekday plus Abbruch.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// Besides the shared controls, this one adds the text UTLZIPCTRL at 104, right of the cancel
// button. It is 2 taller than BackupWnd, with its button at 45 rather than 44.
const gui::DialogTemplate RestoreWnd{"RestoreWnd",
                                     {0, 0, 174, 65},
                                     "Restore",
                                     {"MS Shell Dlg", 8},
                                     NoSysMenu,
                                     {
                                         {100, FixedText, "WORK", "Processing", {7, 6, 160, 9}, AlignCenter},
                                         {101, FixedText, "FILETEXT", "File", {7, 17, 160, 9}, AlignCenter},
                                         {102, ProgressBar, "PROGRESSBAR1", "", {7, 28, 160, 10}},
                                         {103, PushButton, "CANCELPB", "Abbruch", {62, 45, 50, 14}},
                                         {104, FixedText, "UTLZIPCTRL", "Utl Zip", {140, 45, 26, 14}},
                                     }};
// Both texts span 160 from x 7, centred in the width of 174.
VZ_REGISTER_TEMPLATE(RestoreWnd);

// Same layout as RestoreWnd without the id 104 text. The cancel button from 44 to 58 ends 5 above
// the bottom at 63.
const gui::DialogTemplate BackupWnd{"BackupWnd",
                                    {0, 0, 174, 63},
                                    "Backup",
                                    {"MS Shell Dlg", 8},
                                    NoSysMenu,
                                    {
                                        {100, FixedText, "WORK", "Processing", {7, 6, 160, 9}, AlignCenter},
                                        {101, FixedText, "FILETEXT", "File", {7, 17, 160, 9}, AlignCenter},
                                        {102, ProgressBar, "PROGRESSBAR1", "", {7, 28, 160, 10}},
                                        {103, PushButton, "CANCELPB", "Abbruch", {62, 44, 50, 14}},
                                    }};
VZ_REGISTER_TEMPLATE(BackupWnd);

// Monday to Thursday stack 18 apart at x 14, and Friday to Sunday at x 99. Each day has a
// different mnemonic letter: M, D, i, o, F, S, t.
const gui::DialogTemplate dlgTag_vo{"dlgTag_vo",
                                    {0, 0, 191, 159},
                                    "Dialogtitel",
                                    {"MS Shell Dlg", 8},
                                    0,
                                    {
                                        {100, FixedText, "TXTANZEIGE", "Fester Text", {7, 7, 177, 18}},
                                        {101, GroupBox, "FRM1", "", {7, 27, 177, 106}},
                                        {102, PushButton, "PSHMONTAG", "&Montag", {14, 37, 78, 14}},
                                        {103, PushButton, "PSHDIENSTAG", "&Dienstag", {14, 55, 78, 14}},
                                        {104, PushButton, "PSHMITTWOCH", "M&ittwoch", {14, 73, 78, 14}},
                                        {105, PushButton, "PSHDONNERSTAG", "D&onnerstag", {14, 91, 78, 14}},
                                        {106, PushButton, "PSHFREITAG", "&Freitag", {99, 37, 78, 14}},
                                        {107, PushButton, "PSHSAMSTAG", "&Samstag", {99, 55, 78, 14}},
                                        {108, PushButton, "PSHSONNTAG", "Sonn&tag", {99, 73, 78, 14}},
                                        {109, PushButton, "PSHCANCEL", "&Abbruch", {67, 139, 57, 14}},
                                    }};
// The frame ends at 27 + 106 = 133, so Abbruch at 139 sits below it, centred: 67 + 57 / 2 ≈ 95 of
// 191.
VZ_REGISTER_TEMPLATE(dlgTag_vo);

}  // namespace vz::resources
