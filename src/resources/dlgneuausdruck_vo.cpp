/*
 * Defines a new own printout: a description, a file name with a "..." button beside it, and a
 * titled radio group choosing the data source, Etat1 to Etat3 or Inventar. Each source is followed
 * by a fixed text saying what it holds. The IDs 106 to 113 alternate radio button and text, but
 * the list gives the four radio buttons first and the texts after. The rows step by 15 from y 74,
 * with each text 1 unit lower than its radio button.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// A new own printout definition.
const gui::DialogTemplate DLGNEUAUSDRUCK_VO{
    "DLGNEUAUSDRUCK_VO",
    {0, 0, 260, 168},
    "Eigene Ausdrucke",
    {"MS Shell Dlg", 8},
    0,
    {{100, FixedText, "TXT1", "Beschreibung", {7, 6, 200, 10}, NoWrap},
     {101, SingleLineEdit, "SLEBESCHREIB", "", {7, 17, 246, 12}},
     {102, FixedText, "TXT2", "Zuständige Datei (ohne Endung)", {7, 34, 200, 10}, NoWrap},
     {103, SingleLineEdit, "SLEDATEINAME", "", {7, 45, 226, 12}},
     {104, PushButton, "PSHPFAD", "...", {236, 44, 17, 14}, 0, {}, "Dateidialog öffnen"},
     {105, RadioButtonGroup, "RBGDATEN", "Daten aus...", {7, 62, 246, 74}},
     {106, RadioButton, "RBD3", "Etat1", {15, 74, 60, 11}},
     {108, RadioButton, "RBD4", "Etat2", {15, 89, 60, 11}},
     {110, RadioButton, "RBD5", "Etat3", {15, 104, 60, 11}},
     {112, RadioButton, "RBD6", "Inventar", {15, 119, 60, 11}},
     {107, FixedText, "FIXEDTEXT2", "= Buchungen (Summen)", {80, 75, 165, 10}, NoWrap},
     {109, FixedText, "FIXEDTEXT3", "= Buchungsjournal", {80, 90, 165, 10}, NoWrap},
     {111, FixedText, "FIXEDTEXT4", "= Lieferanten-Daten", {80, 105, 165, 10}, NoWrap},
     {113, FixedText, "FIXEDTEXT5", "= Inventar-Daten", {80, 120, 165, 10}, NoWrap},
     {114, PushButton, "PSHHILFE", "&Hilfe", {7, 145, 60, 15}},
     {115, PushButton, "PSHOK", "&OK", {117, 145, 60, 15}},
     {116, PushButton, "PSHCANCEL", "&Abbruch", {193, 145, 60, 15}}}};
VZ_REGISTER_TEMPLATE(DLGNEUAUSDRUCK_VO);

}  // namespace vz::resources
