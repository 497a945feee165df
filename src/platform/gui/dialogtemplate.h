#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace vz::gui {

// The layout of a dialog or window as data: its controls with their geometry in dialog units.
// Templates are typed in src/resources/ (one file per dialog) and found by their resource name:
//
//   using namespace vz::gui::dlg;
//   const DialogTemplate dlgKopierziel_vo{
//       "dlgKopierziel_vo", {0, 0, 130, 81}, "Kopierziel festlegen", {"MS Shell Dlg", 8}, NoSysMenu,
//       {{100, ListBox, "LSTDRIVES", "", {7, 8, 53, 52}, Sorted},
//        {101, PushButton, "PSHOK", "Auswählen", {68, 8, 54, 13}}}};
//   VZ_REGISTER_TEMPLATE(dlgKopierziel_vo);

using Styles = std::uint64_t;

enum class ControlKind {
  FixedText,
  SingleLineEdit,
  MultiLineEdit,
  PushButton,
  CheckBox,
  RadioButton,
  RadioButtonGroup,
  GroupBox,
  ListBox,
  ComboBox,
  ProgressBar,
  TabControl,
  CustomControl,
  FixedIcon,    // text: the icon's resource name
  FixedBitmap,  // text: the bitmap's resource name
  Grid,         // browse grid; created by the window (the grid layer), a frame until then
};

// Position and size in dialog units.
struct DlgRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A Windows face name and point size, mapped to an installed family (fonts.h).
struct FontSpec {
  const char* face = nullptr;  // nullptr: the dialog's font
  int points = 0;
  bool bold = false;
  bool italic = false;
};

struct ControlTemplate {
  int id = 0;
  ControlKind kind = ControlKind::FixedText;
  const char* name = "";  // the control's name as the layout gives it ("PSHOK")
  const char* text = "";  // caption with "&" before the access letter; "&&" for "&"
  DlgRect rect{};
  Styles style = 0;
  FontSpec font{};
  const char* toolTip = "";
};

struct DialogTemplate {
  const char* name = "";
  DlgRect rect{};  // position (relative to the owner) and size of the client area
  const char* caption = "";
  FontSpec font = {"MS Shell Dlg", 8};
  Styles style = 0;
  std::vector<ControlTemplate> controls{};

  const ControlTemplate* control(int id) const;
  const ControlTemplate* control(QStringView name) const;  // any case
};

// Found by resource name in any case; nullptr when there is none.
const DialogTemplate* findTemplate(QStringView name);
QList<const DialogTemplate*> allTemplates();

namespace detail {
struct TemplateRegistrar {
  explicit TemplateRegistrar(const DialogTemplate& t);
};
}  // namespace detail

#define VZ_REGISTER_TEMPLATE(var) \
  static const ::vz::gui::detail::TemplateRegistrar vzTemplateRegistrar_##var { var }

// Short names for typing templates: `using namespace vz::gui::dlg;`.
namespace dlg {
inline constexpr ControlKind FixedText = ControlKind::FixedText;
inline constexpr ControlKind SingleLineEdit = ControlKind::SingleLineEdit;
inline constexpr ControlKind MultiLineEdit = ControlKind::MultiLineEdit;
inline constexpr ControlKind PushButton = ControlKind::PushButton;
inline constexpr ControlKind CheckBox = ControlKind::CheckBox;
inline constexpr ControlKind RadioButton = ControlKind::RadioButton;
inline constexpr ControlKind RadioButtonGroup = ControlKind::RadioButtonGroup;
inline constexpr ControlKind GroupBox = ControlKind::GroupBox;
inline constexpr ControlKind ListBox = ControlKind::ListBox;
inline constexpr ControlKind ComboBox = ControlKind::ComboBox;
inline constexpr ControlKind ProgressBar = ControlKind::ProgressBar;
inline constexpr ControlKind TabControl = ControlKind::TabControl;
inline constexpr ControlKind CustomControl = ControlKind::CustomControl;
inline constexpr ControlKind FixedIcon = ControlKind::FixedIcon;
inline constexpr ControlKind FixedBitmap = ControlKind::FixedBitmap;
inline constexpr ControlKind Grid = ControlKind::Grid;

// Window styles (DialogTemplate::style); a window has a caption bar with a close box unless told.
inline constexpr Styles NoSysMenu = 1ull << 0;  // no close box (nor minimise and maximise boxes)
inline constexpr Styles NoCaption = 1ull << 1;
inline constexpr Styles Resizable = 1ull << 2;
inline constexpr Styles MinimizeBox = 1ull << 3;
inline constexpr Styles MaximizeBox = 1ull << 4;
inline constexpr Styles Page = 1ull << 5;  // a page inside another window (a tab page)

// Any control.
inline constexpr Styles Hidden = 1ull << 8;
inline constexpr Styles Disabled = 1ull << 9;
inline constexpr Styles NoTabStop = 1ull << 10;
inline constexpr Styles Group = 1ull << 11;  // starts a new group of radio buttons
inline constexpr Styles Border = 1ull << 12;
inline constexpr Styles Sunken = 1ull << 13;

// Text alignment (fixed texts, edits; left is the default).
inline constexpr Styles AlignCenter = 1ull << 16;
inline constexpr Styles AlignRight = 1ull << 17;
inline constexpr Styles NoPrefix = 1ull << 18;  // "&" is shown as it stands
inline constexpr Styles NoWrap = 1ull << 19;    // a fixed text stays on one line (else it wraps)

// Edits.
inline constexpr Styles ReadOnly = 1ull << 20;
inline constexpr Styles Password = 1ull << 21;
inline constexpr Styles UpperCase = 1ull << 22;
inline constexpr Styles WantReturn = 1ull << 23;
inline constexpr Styles VScroll = 1ull << 24;
inline constexpr Styles HScroll = 1ull << 25;

// Push buttons.
inline constexpr Styles DefaultButton = 1ull << 28;
inline constexpr Styles Flat = 1ull << 29;

// List boxes and combo boxes. A combo box without DropDownList is editable.
inline constexpr Styles Sorted = 1ull << 32;
inline constexpr Styles MultiSelect = 1ull << 33;
inline constexpr Styles DropDownList = 1ull << 34;

// Where a control goes when its window is resized (none: it stays where it is).
inline constexpr Styles FollowRight = 1ull << 40;   // keeps its distance to the right edge
inline constexpr Styles FollowBottom = 1ull << 41;  // keeps its distance to the bottom edge
inline constexpr Styles GrowWidth = 1ull << 42;
inline constexpr Styles GrowHeight = 1ull << 43;
inline constexpr Styles FollowBottomRight = FollowRight | FollowBottom;
inline constexpr Styles Fill = GrowWidth | GrowHeight;
}  // namespace dlg

}  // namespace vz::gui
