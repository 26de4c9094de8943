// SPDX-License-Identifier: MIT
/// @file
/// The Qt binding: any QWidget and the objects below it presented as the
/// keeper's form (WidgetForm), the table of the widget kinds it keeps
/// (WidgetKinds), the base for an application's own kind (WidgetKind), and
/// the per-widget options. FormState (form_state.h) wraps all of this in a
/// Qt-style API without exceptions; TUserConfig over a WidgetForm is the same
/// keeper with its exceptions.
///
/// What each kind stores: one entry NAME=FIELD;FIELD..., the fields joined
/// by the state file's rules (a field holding ";", a quote or a blank is
/// quoted), lists inside one field joined with ",".
///
/// ~~~{.unparsed}
///   kind                       class test (subclasses too)      fields
///   window geometry            the form's root, when a window   x,y,width,height ; maximised 1/0
///   edit box                   QLineEdit                        text
///   list box                   QListWidget                      items ; selected row (-1 none)
///   combo box                  QComboBox                        items ; current index (-1 none)
///   check box                  QCheckBox                        1 / 0 (2: partly, tristate only)
///   radio group                an exclusive QButtonGroup; a     button texts ; checked position
///                              QGroupBox, not checkable, with   (-1 none)
///                              radio buttons of its own (or
///                              with the dynamic property
///                              formkeeperRadioGroup)
///   page control               QTabWidget, QStackedWidget,      current index
///                              QToolBox
///   group box                  a checkable QGroupBox            1 / 0
///   spin box                   QSpinBox                         value (decimal)
///   number box                 QDoubleSpinBox                   value (shortest exact decimal, '.')
///   slider                     QSlider, QDial                   value
///   date and time              QDateEdit, QTimeEdit,            ISO 8601: 2024-05-17, 13:45:10
///                              QDateTimeEdit                    (.zzz with ms), 2024-05-17T13:45:10
///   multi-line text            QPlainTextEdit; QTextEdit with   the text, escaped (below)
///                              acceptRichText() false
///   splitter                   QSplitter                        pane sizes
///   table header               QTableView, QTreeView (keyed     column widths (0: hidden) ; visual
///                              by the view's name)              order (logical column at each
///                                                               place) ; sort column (-1 none) ;
///                                                               order 0/1
///   dock                       QDockWidget (of a QMainWindow)   area ; place ; shown 1/0 ;
///                                                               floating 1/0 ; x,y,width,height
///                                                               (floating) ; width,height (docked) ;
///                                                               tabbed with ; tab shown 1/0
///   toolbar                    QToolBar (of a QMainWindow)      area ; line ; place ; shown 1/0
///   combo box text             an editable QComboBox, in the    the edit text
///                              entry NAME.TEXT
///   key sequence               QKeySequenceEdit                 the sequence in portable text
///                                                               (Ctrl+Shift+K; "Ctrl+K, Ctrl+C")
///   calendar                   QCalendarWidget                  the selected date, ISO 8601
///   action                     a checkable QAction (below)      1 / 0
///   toggle button              a checkable QPushButton or       1 / 0
///                              QToolButton, in no exclusive
///                              QButtonGroup and without a
///                              default action
///   radio button               a QRadioButton in no exclusive   1 / 0
///                              QButtonGroup and not a radio
///                              group box's own button
///   expanded items             QTreeView, in the entry          paths of the expanded items
///                              NAME.EXPANDED                    (below)
/// ~~~
///
/// A second entry of one object (an editable combo box's text, a tree
/// view's expanded items) is named by the object's name and a suffix,
/// ".TEXT" or ".EXPANDED", so that the object's first entry keeps its
/// bytes. A Designer name is a C++ identifier and never holds ".", so no
/// Designer widget's own entry can take such a name; the keeper accepts it
/// (no "=", no line break), and it differs ignoring case from the first.
/// Each entry has its own kind, applied right after the first: the combo
/// box's index is restored before its typed text, which the index would
/// replace. The typed text comes back exactly, as a line edit's does, and
/// is checked as a line edit's text is (length, validator, input mask).
///
/// Expanded items: the items of a tree view that are expanded and shown
/// (every item above them expanded too), each as the path of its first
/// column's texts from the top, joined with "/", a list of paths in one
/// field. Inside a text a backslash is written `\\`, a "/" `\/`, and every
/// character below 32 `\xHH`; reading undoes these, and any other
/// backslash stands for itself. An item shown in the list is expanded and
/// every other shown item collapsed; items whose paths are the same share
/// one state. At most 1,000 paths are written (the first in the tree's
/// order); an entry with more is rejected. The paths that no longer lead to
/// an item are named in the report (rejected), the others applied.
///
/// A QButtonGroup that is not exclusive groups its buttons only for their
/// signals: it is no radio group and writes no entry; each of its buttons is
/// kept by its own kind (a check box by its check-box entry, a checkable
/// push button as a toggle button), so no entry of the group can override
/// theirs.
///
/// Buttons: a check box keeps its own entry wherever it is. A radio button
/// that an exclusive QButtonGroup or a radio group box holds is an item of
/// that group (whose entry is the group's, when the group has a name); any
/// other keeps its checked state, and restoring one checked button
/// unchecks its auto-exclusive siblings as Qt does (restoring 0 to the
/// checked one of them leaves it checked, as Qt does: a sibling's 1 moves
/// the check). A checkable push or tool button is kept unless an exclusive
/// QButtonGroup holds it (it is the group's) or it is a tool button showing
/// a default action (the action's state is the one kept).
///
/// Actions: the checkable QActions with a name that the walk meets as
/// objects of the tree, and those the form shows although they live
/// elsewhere: the actions of the root widget (QWidget::actions()) and of
/// every QMenuBar, QMenu and QToolBar of the walk, with the actions of
/// their submenus (QAction::menu()), whoever owns those menus. An action
/// that another window owns (a dialog's action put in the form's menu) is
/// that window's to keep. Each action is listed once, where it is first met.
/// Restoring a toggle button, a radio button or an action emits toggled(),
/// not clicked() or triggered().
///
/// Read-only text widgets (a QLineEdit, QPlainTextEdit or plain-text
/// QTextEdit with isReadOnly(), an editable combo box whose line edit is
/// read-only) show what the application puts there: they
/// are neither written nor restored unless WidgetForm::SetReadOnlyKept
/// allows it (a restore would put stale text over what the application
/// shows), and the report says they were skipped and why.
///
/// A line edit's text comes back exactly as it was: a text with blanks at
/// its ends is written quoted, like every field holding a blank, and its
/// field is read without the trimming other fields get (ClassicWidgetKinds()
/// trims it, as the classic edit box does).
///
/// For example: `EDIT1=abc`, `LISTBOX1=one,two,"a b";1`, `GROUPBOX1=1`,
/// `NOTES="first\nsecond ""quoted""; end"` (for the text: first, a line
/// break, second "quoted"; end), `SPLITTER1=200,440`,
/// `TREEVIEW1=120,80,200;0,2,1;1;0`, `SETTINGSDIALOG=100,80,640,480;0`,
/// `FILESDOCK=left;0;1;0;;210,407;;1`,
/// `OUTLINEDOCK=left;1;1;0;;210,407;filesDock;0`,
/// `PROPERTIESDOCK=right;2;1;1;430,140,260,300;;;1`, `EDITTOOLBAR=top;1;0;1`,
/// `SERVER.TEXT=10.0.0.7:5432`, `SHORTCUT="Ctrl+K, Ctrl+C"`, `DUE=2024-05-17`,
/// `ACTIONWRAP=1`, `FOLDERS.EXPANDED=Network,Network/TCP\/IP`.
///
/// Docks and toolbars: an area is left, right, top or bottom (read in any
/// case). A dock's place orders the docks of its area, tabs included, from
/// the top (left and right areas) or the left (top and bottom): any whole
/// numbers do, so a dock moves before another with a smaller one. A dock
/// tabbed with others names the first dock of its tab group by its
/// objectName (that first dock names none); docks go into one group only
/// when they are in the same area. Tab shown is 1 for the tab on top of its
/// group (and for a dock on its own); should several docks of a group say
/// 1, the last in tab order is shown. A floating dock keeps its area, place
/// and group for when it docks again; its rectangle is its window's (moved
/// onto a screen that exists now), and a docked size is written only for a
/// dock docked and shown in a window that has been laid out. A toolbar's
/// line counts from the window's edge (0: the outermost line of its area),
/// its place orders the toolbars of its line. A field left empty or left out
/// (`DOCK=right`, or no size) stays as it is, but for tabbed with: empty, the
/// dock stands on its own.
///
/// A dock's or toolbar's entry is checked when it is read (an area it may
/// not go to, a floating dock that cannot float, numbers that do not read:
/// rejected, nothing of that entry applied) and put into effect together
/// with those of its window's other docks and toolbars, as an area's
/// arrangement follows from all of them: when the window is shown, or right
/// after the restore for a window shown already; until then a save writes
/// what was read. The docks' sizes are given once the window is laid out,
/// and once more when a window shown maximised reaches its size later.
/// Docks and toolbars without an entry (new ones) keep their area, tabs and
/// line; in an area that is rearranged they come first. A dock that names
/// one that is not there stands on its own (restored, with the reason).
/// Docks split side by side within an area (nested docks) come back one
/// after the other along it; floating tab groups and floating toolbars come
/// back docked.
///
/// Multi-line text is kept in one field and escaped so that the file never
/// holds a raw line break or control character and the text survives the
/// trimming every field may get: a backslash is written `\\`, LF `\n`,
/// CR `\r`, tab `\t`, every other character with a code below 32 `\xHH` (two
/// hex digits); a space that is the text's first or last character is
/// written `\s`. Everything else is written as it is. Reading undoes these
/// escapes; a backslash that starts none of them stands for itself.
///
/// The walk: the components are the named objects (objectName non-empty,
/// not starting with "qt_") met in a depth-first walk from the root, each
/// object before its children, children in creation order - the order of a
/// Designer form and of code that makes parents first - except that the
/// pages of a stacked widget (and of a tab widget) come in page order, since
/// Qt reorders a stack's children as it shows its pages. (Qt also reorders
/// a main window's children as the tabs of its docks are shown: their
/// entries move in the file, which changes nothing.) Non-widget objects such
/// as a QButtonGroup or a QAction count; layouts do not (they hold nothing
/// to keep, and Qt deletes a window's layout before it hides the window it
/// destroys). An object's second entry comes right after it; the actions a menu
/// bar, menu or toolbar shows (and the root's own) that the walk has not met
/// come after its children. The walk does not enter the insides of Qt's
/// composite widgets (spin boxes, combo boxes, item views, text edits, key
/// sequence edits, the standard dialogs), nor a child window of the form (a
/// dialog created with the form as parent, which is a form of its own). A
/// floating dock or toolbar is no such window: it stays part of its main
/// window's form.
///
/// Checking a check box from the file emits toggled() and stateChanged() as
/// setChecked does; clicked() is not emitted.
#pragma once

#include <QObject>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "formkeeper/control_kinds.h"
#include "formkeeper/qt_export.h"
#include "formkeeper/user_config.h"

class QLineEdit;
class QLoggingCategory;

namespace formkeeper {

/// How a list box, combo box or radio group takes its entry. In both modes a
/// saved selection its user could not make now is rejected and the selection
/// stays as it was: in a list box in NoSelection mode, of a row that is
/// disabled or not selectable, of a disabled combo-box item (a separator), of
/// a radio button the application disabled itself (a group disabled as a
/// whole is still restored).
enum class ListMode {
  /// The application's items stay; the saved item is selected by its text,
  /// so an update that reorders or renames items keeps the user's choice. A
  /// saved item that is no longer there is rejected.
  kKeepItems,
  /// The saved items replace the control's items, then the saved index is
  /// applied, as the classic controls do: a list box is left with nothing
  /// selected and an index outside its items selects nothing; an editable
  /// combo box keeps its edit text, and -1 keeps it; a radio group keeps its
  /// checked position, lowered to the last button (-1 when none remain),
  /// then the index is clamped into -1..count-1. A group box or a
  /// QButtonGroup gets or loses radio buttons. A new one goes next to the
  /// last button, into the layout holding it (else into its parent's
  /// layout). A button lost stays the application's and is never destroyed:
  /// it is unchecked, hidden and marked with the dynamic property
  /// formkeeperRemoved, and is no longer an item; an entry with more items
  /// takes marked buttons back, in their order and as visible as they were,
  /// before it makes new ones. Buttons the application hid itself are still
  /// items. An entry grows a group to 1,000 buttons at most; one with more
  /// items (past the group's own buttons) is rejected. An index that did not
  /// fit is reported as rejected with what was done instead. Saved items
  /// equal to the control's own (same texts, same order) are left in place
  /// with their data, and only a selection that differs is changed: the same
  /// result without rebuilding the control or signalling changes that are
  /// none.
  kClassic,
};

class WidgetForm;

/// Which entry of its object a component stands for (see the second
/// entries at the top of this file).
enum class WidgetPart {
  kWhole,          ///< the object's own entry, under its name
  kEditText,       ///< an editable combo box's typed text, NAME.TEXT
  kExpandedItems,  ///< a tree view's expanded items, NAME.EXPANDED
};

/// One named object of a WidgetForm, or one part of it, as the keeper sees
/// it.
class FORMKEEPER_QT_EXPORT WidgetComponent final : public Component {
 public:
  /// The objectName in UTF-8, with the part's suffix (converted once, when
  /// first asked for).
  std::string Name() const override;
  /// The object's class (its QMetaObject); for a group box, a text edit, a
  /// button group, a push, tool or radio button or an action, whose kind
  /// depends on their state, the class together with that state
  /// (checkable, holding radio buttons; plain text only; exclusive; kept
  /// alone; checkable); for a second entry, the class together with the part;
  /// nullptr for the root and for the classes given to
  /// WidgetForm::DecideKindPerObject.
  const void* KindKey() const override;
  /// The entry of the object this component stands for.
  WidgetPart Part() const;

  /// The object; nullptr once it has been destroyed.
  QObject* Object() const;
  /// Whether this is the form's root widget.
  bool IsRoot() const;
  /// Its list mode as of the last walk: its own, else the form's.
  ListMode GetListMode() const;
  /// Whether its hidden text may be kept, as of the last walk
  /// (WidgetForm::SetSecretAllowed).
  bool SecretAllowed() const;
  /// Whether a read-only text widget is kept, as of the last walk
  /// (WidgetForm::SetReadOnlyKept).
  bool ReadOnlyKept() const;

  /// A component of no object (the form makes those of its objects).
  WidgetComponent();
  /// A copy, standing for the same object.
  WidgetComponent(const WidgetComponent& other);
  /// Takes other's object; other may then only be assigned to or destroyed.
  WidgetComponent(WidgetComponent&& other) noexcept;
  /// Makes this stand for other's object.
  WidgetComponent& operator=(const WidgetComponent& other);
  /// Takes other's object; other may then only be assigned to or destroyed.
  WidgetComponent& operator=(WidgetComponent&& other) noexcept;
  ~WidgetComponent() override;

 private:
  friend class WidgetForm;
  // The object, its names and its options, in widget_form.cpp.
  class Private;
  std::unique_ptr<Private> d_;
};

/// A widget tree as the keeper's form. It lists nothing until walked by
/// Refresh, which the keeper calls at the start of each operation, so
/// widgets added or removed in between are seen. A destroyed (or null) root
/// gives an empty form. Options may be set at any time and count from the
/// next operation on; the object given to an option must not be null
/// (std::invalid_argument).
class FORMKEEPER_QT_EXPORT WidgetForm : public ComponentOwner {
 public:
  /// The form of the tree under root, which it does not own.
  explicit WidgetForm(QWidget* root);
  ~WidgetForm() override;
  WidgetForm(const WidgetForm&) = delete;
  WidgetForm& operator=(const WidgetForm&) = delete;

  /// The root widget; nullptr once it has been destroyed.
  QWidget* Root() const;

  /// ComponentOwner: the walk described at the top of this file.
  void Refresh() override;
  int ComponentCount() const override;
  Component* Components(int index) const override;

  /// Whether the tree has been walked at least once (before that the form
  /// lists nothing).
  bool Walked() const;
  /// Whether an object the last walk met has been destroyed since. The tree
  /// is not looked at, so this is safe while the root is being destroyed.
  bool LostSinceWalk() const;
  /// A number for what the last walk found. A walk that finds the same
  /// components as the one before (the same objects, names, parts, kind
  /// keys and options, in the same order) keeps it; any other walk gets one
  /// that no form has had before. 0 before the first walk.
  qulonglong WalkGeneration() const;

  /// The list mode of every list kind without one of its own; kKeepItems by
  /// default.
  void SetListMode(ListMode mode);
  /// The list mode of every list kind without one of its own.
  ListMode GetListMode() const;
  /// The list mode of one list box, combo box or radio group (a QButtonGroup
  /// or QGroupBox).
  void SetListMode(const QObject* object, ListMode mode);

  /// A line edit whose echo mode hides its text (Password, NoEcho,
  /// PasswordEchoOnEdit) is neither written nor restored unless allowed here;
  /// the report says it was skipped and why.
  void SetSecretAllowed(const QLineEdit* edit, bool allowed);
  /// Whether read-only text widgets (a QLineEdit, QPlainTextEdit or
  /// plain-text QTextEdit with isReadOnly(): display fields, an output log)
  /// are written and restored; not by default, and then the report says
  /// each was skipped and why.
  void SetReadOnlyKept(bool kept);
  /// Whether read-only text widgets are kept, for the whole form (see
  /// SetReadOnlyKept(bool)).
  bool ReadOnlyKept() const;
  /// The same for one widget, which wins over the form's choice.
  void SetReadOnlyKept(const QWidget* widget, bool kept);
  /// Whether an object's second entry (an editable combo box's typed text,
  /// a tree view's expanded items) is listed as a component of its own,
  /// right after the object's; on by default. Off, the form lists exactly
  /// its named objects, as a form whose components are fixed needs.
  void SetSecondEntriesListed(bool listed);
  /// Whether second entries are listed (see SetSecondEntriesListed).
  bool SecondEntriesListed() const;

  /// An excluded object is not part of the form (as if it had no name); its
  /// children still are.
  void SetExcluded(const QObject* object, bool excluded);

  /// For an application kind whose test depends on an object's state rather
  /// than on its class alone: objects of cls and its subclasses get their
  /// kind looked up one by one. (By default the keeper decides once per
  /// class in each operation.)
  void DecideKindPerObject(const QMetaObject& cls);

 private:
  // The components, the options and what the walk knows of classes, in
  // widget_form.cpp.
  class Private;
  std::unique_ptr<Private> d_;
};

/// The built-in widget kinds in the order of their tests: window geometry,
/// the classic six (edit box, list box, combo box, check box, radio group,
/// page control), then group box, spin box, number box, slider, date and
/// time, multi-line text, splitter, table header, dock, toolbar, and the
/// key sequence, calendar, action, toggle button, radio button, and the
/// second entries: combo box text, expanded
/// items. Every kind
/// validates an entry against the live widget before it touches it: a value
/// that no longer fits (an index past the items, a page that no longer
/// exists, a number outside the range, a date that does not parse, another
/// number of splitter panes or columns) leaves the widget as it was and is
/// reported rejected with the reason. List kinds follow their ListMode. Copy the
/// table and AddFirst an application's kind to make it win over these.
FORMKEEPER_QT_EXPORT const KindTable& WidgetKinds();

/// The classic six alone (edit box, list box, combo box, check box, radio
/// group, page control), in their order, as the classic program keeps them:
/// a line edit's text is trimmed when it is read, so blanks at its ends are
/// lost (WidgetKinds() brings them back). For a form whose kept controls
/// are fixed and whose files must read exactly as the classic program reads
/// them: no kind added since writes an entry the form never wrote (a combo
/// box's typed text).
FORMKEEPER_QT_EXPORT const KindTable& ClassicWidgetKinds();

/// The base of a kind over one QObject class W (which has Q_OBJECT): the
/// class test is qobject_cast<W*>, refined by Accepts; the capture and apply
/// receive the W and its component (for its options). Apply receives the
/// fields as split, untrimmed; use TrimField where blanks do not count.
template <class W>
class WidgetKind : public KindAdapter {
 public:
  bool Matches(const Component& component) const final {
    const W* widget = Cast(component);
    return widget != nullptr &&
           static_cast<const WidgetComponent&>(component).Part() == KeptPart() &&
           Accepts(*widget, static_cast<const WidgetComponent&>(component));
  }
  KindResult Capture(const Component& component, FieldList& fields) const final {
    const W* widget = Cast(component);
    if (widget == nullptr) return KindResult::Skipped("the object no longer exists");
    return CaptureWidget(*widget, static_cast<const WidgetComponent&>(component), fields);
  }
  KindResult Apply(Component& component, const FieldList& fields) const final {
    W* widget = Cast(component);
    if (widget == nullptr) return KindResult::Rejected("the object no longer exists");
    return ApplyWidget(*widget, static_cast<const WidgetComponent&>(component), fields);
  }

 protected:
  /// Whether widget is of this kind beyond its class. A kind whose answer
  /// depends on the widget's state needs WidgetForm::DecideKindPerObject for
  /// W (the built-in kinds take care of their own classes).
  virtual bool Accepts(const W& /*widget*/, const WidgetComponent& /*component*/) const {
    return true;
  }
  /// The entry of its objects this kind keeps: their own unless it says
  /// otherwise; an object's second entry is never another kind's.
  virtual WidgetPart KeptPart() const { return WidgetPart::kWhole; }
  /// Capture (see KindAdapter::Capture) of a component of this kind, given
  /// as its W and the component.
  virtual KindResult CaptureWidget(const W& widget, const WidgetComponent& component,
                                   FieldList& fields) const = 0;
  /// Apply (see KindAdapter::Apply) to a component of this kind, given as
  /// its W and the component; the fields are as split, untrimmed.
  virtual KindResult ApplyWidget(W& widget, const WidgetComponent& component,
                                 const FieldList& fields) const = 0;

 private:
  static W* Cast(const Component& component) {
    // WidgetComponent is final: comparing the type is all a cast would do.
    if (typeid(component) != typeid(WidgetComponent)) return nullptr;
    return qobject_cast<W*>(static_cast<const WidgetComponent&>(component).Object());
  }
};

/// The logging category "formkeeper" (debug: every control of an operation;
/// info: rejected values; warning: failed reads and saves). Enabled from
/// info up by default.
FORMKEEPER_QT_EXPORT const QLoggingCategory& LoggingCategory();

/// Logs what a keeper operation did: a summary and every control at debug
/// level, rejected values at info level. operation is "restore" or "save".
FORMKEEPER_QT_EXPORT void LogReport(const KeeperReport& report, std::string_view operation,
                                    const QString& file_path);

}  // namespace formkeeper
