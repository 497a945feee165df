/*
 * Builds the supplier entry controls as a plain list rather than a whole DialogTemplate, so that a
 * dialog can take these nineteen controls, ids 100 to 118, into its own template. A group box
 * frames seven labelled rows holding eight edit fields, and PLZ and Ort share one row. Three
 * buttons sit below the box.
 */
#pragma once

#include "platform/gui/dialogtemplate.h"

namespace vz::resources {

// The eight fields of a supplier in one column, shared by the new and the edit dialog.
inline std::vector<gui::ControlTemplate> lieferantControls() {
  using namespace gui::dlg;
  // Each call returns a new vector. Labels run from x 14 to 72 and every edit starts at 76. Rows
  // step 14 from y 14 to 98, and the box ends at 4 + 118 = 122, leaving the buttons at y 130 below
  // it.
  return {
      {100, GroupBox, "GROUPBOX1", "", {6, 4, 218, 118}},
      {101, FixedText, "TXT1", "Kürzel:", {14, 16, 58, 10}},
      {102, SingleLineEdit, "SLEKUERZEL", "", {76, 14, 30, 12}},
      {103, FixedText, "TXT2", "Name", {14, 30, 58, 10}},
      {104, SingleLineEdit, "SLELIEFERER", "", {76, 28, 100, 12}},
      {105, FixedText, "TXT3", "Straße", {14, 44, 58, 10}},
      {106, SingleLineEdit, "SLESTRASSE", "", {76, 42, 140, 12}},
      {107, FixedText, "TXT4", "PLZ / Ort", {14, 58, 58, 10}},
      {108, SingleLineEdit, "SLEPLZ", "", {76, 56, 30, 12}},
      {109, SingleLineEdit, "SLEORT", "", {110, 56, 106, 12}},
      {110, FixedText, "TXT5", "Telefon", {14, 72, 58, 10}},
      {111, SingleLineEdit, "SLETELEFON", "", {76, 70, 80, 12}},
      {112, FixedText, "TXT6", "Fax", {14, 86, 58, 10}},
      {113, SingleLineEdit, "SLEFAX", "", {76, 84, 80, 12}},
      {114, FixedText, "TXT7", "Kunden-Nr.", {14, 100, 58, 10}},
      {115, SingleLineEdit, "SLEKDNR", "", {76, 98, 70, 12}},
      {116, PushButton, "PSHHILFE", "&Hilfe", {6, 130, 50, 14}},
      {117, PushButton, "PSHOK", "&OK", {120, 130, 50, 14}},
      {118, PushButton, "PSHCANCEL", "&Abbruch", {174, 130, 50, 14}},
  };
}

}  // namespace vz::resources
