#pragma once

class QPushButton;
class QWidget;

namespace vz::gui {

class DialogWindow;

// Where the keys a user types in a dialog go. A dialog opens with the focus in the field the user
// types into (or the list he chooses from) first, unless it put the focus on a control of its own (a button is none:
// digits would go nowhere and Enter would press it). Enter in the last field the user types into confirms the dialog as
// its OK button does; in any other field the field does what it does with Enter (the standard fields move to the next
// control).

// Installs that behaviour on a dialog; every DialogWindow does so itself.
void watchDialogKeys(DialogWindow* dialog);

// The button that confirms a dialog: its default button, else its OK button (PSHOK, OKPB, PBOK);
// nullptr when it has neither.
QPushButton* okButton(const DialogWindow& dialog);

// Enter in `field`: in the last field of its dialog that the user types into it presses
// okButton() (a disabled one does nothing) and returns true; elsewhere, in no dialog or without
// such a button it returns false.
bool enterInDialogField(QWidget* field);

// A field the user types into: an enabled, writable edit or an editable combo box.
bool isTypingField(const QWidget* w);

}  // namespace vz::gui
