// The Qt binding: any QWidget and the objects below it presented as the
// keeper's form (WidgetForm), the table of the widget kinds it keeps
// (WidgetKinds), the base for an application's own kind (WidgetKind), and
// the per-widget options. FormState (form_state.h) wraps all of this in a
// Qt-style API without exceptions; TUserConfig over a WidgetForm is the same
// keeper with its exceptions.
//
// What each kind stores: one entry NAME=FIELD;FIELD..., the fields joined
// by the state file's rules (a field holding ";", a quote or a blank is
// quoted), lists inside one field joined with ",".
//
//   kind                       class test (subclasses too)      fields
//   window geometry            the form's root, when a window   x,y,width,height ; maximised 1/0
//   edit box                   QLineEdit                        text
//   list box                   QListWidget                      items ; selected row (-1 none)
//   combo box                  QComboBox                        items ; current index (-1 none)
//   check box                  QCheckBox                        1 / 0 (2: partly, tristate only)
//   radio group                an exclusive QButtonGroup; a     button texts ; checked position
//                              QGroupBox, not checkable, with   (-1 none)
//                              radio buttons
//                              of its own (or with the dynamic
//                              property formkeeperRadioGroup)
//   page control               QTabWidget, QStackedWidget       current index
//   group box                  a checkable QGroupBox            1 / 0
//   spin box                   QSpinBox                         value (decimal)
//   number box                 QDoubleSpinBox                   value (shortest exact decimal, '.')
//   slider                     QSlider, QDial                   value
//   date and time              QDateEdit, QTimeEdit,            ISO 8601: 2024-05-17, 13:45:10
//                              QDateTimeEdit                    (.zzz with ms), 2024-05-17T13:45:10
//   multi-line text            QPlainTextEdit; QTextEdit with   the text, escaped (below)
//                              acceptRichText() false
//   splitter                   QSplitter                        pane sizes
//   table header               QTableView, QTreeView (keyed     column widths (0: hidden) ; visual
//                              by the view's name)              order (logical column at each
//                                                               place) ; sort column (-1 none) ;
//                                                               order 0/1
//   combo box text             an editable QComboBox, in the    the edit text
//                              entry NAME.TEXT
//   key sequence               QKeySequenceEdit                 the sequence in portable text
//                                                               (Ctrl+Shift+K; "Ctrl+K, Ctrl+C")
//   calendar                   QCalendarWidget                  the selected date, ISO 8601
//   tool box                   QToolBox                         current index
//   action                     a checkable QAction (below)      1 / 0
//   toggle button              a checkable QPushButton or       1 / 0
//                              QToolButton, in no exclusive
//                              QButtonGroup and without a
//                              default action
//   radio button               a QRadioButton in no exclusive   1 / 0
//                              QButtonGroup and not a radio
//                              group box's own button
//   expanded items             QTreeView, in the entry          paths of the expanded items
//                              NAME.EXPANDED                    (below)
//
// A second entry of one object (an editable combo box's text, a tree
// view's expanded items) is named by the object's name and a suffix,
// ".TEXT" or ".EXPANDED", so that the object's first entry keeps its
// bytes. A Designer name is a C++ identifier and never holds ".", so no
// Designer widget's own entry can take such a name; the keeper accepts it
// (no "=", no line break), and it differs ignoring case from the first.
// Each entry has its own kind, applied right after the first: the combo
// box's index is restored before its typed text, which the index would
// replace. The typed text is checked as an edit box's text is (length,
// validator, input mask).
//
// Read-only text widgets (a QLineEdit, QPlainTextEdit or plain-text
// QTextEdit with isReadOnly(), an editable combo box whose line edit is
// read-only) show what the application puts there: they are neither
// written nor restored unless WidgetForm::SetReadOnlyKept allows it, and
// the report says they were skipped and why.
//
// Buttons: a check box keeps its own entry wherever it is. A radio button
// that an exclusive QButtonGroup or a radio group box holds is an item of
// that group (whose entry is the group's, when the group has a name); any
// other keeps its checked state, and restoring one checked button
// unchecks its auto-exclusive siblings as Qt does (restoring 0 to the
// checked one of them leaves it checked, as Qt does: a sibling's 1 moves
// the check). A checkable push or tool button is kept unless an exclusive
// QButtonGroup holds it (it is the group's) or it is a tool button showing
// a default action (the action's state is the one kept).
//
// Actions: the checkable QActions with a name that the walk meets as
// objects of the tree, and those the form shows although they live
// elsewhere: the actions of the root widget (QWidget::actions()) and of
// every QMenuBar, QMenu and QToolBar of the walk, with the actions of
// their submenus (QAction::menu()), whoever owns those menus. An action
// that another window owns (a dialog's action put in the form's menu) is
// that window's to keep. Each action is listed once, where it is first met.
//
// Expanded items: the items of a tree view that are expanded and shown
// (every item above them expanded too), each as the path of its first
// column's texts from the top, joined with "/", a list of paths in one
// field. Inside a text a backslash is written "\\", a "/" "\/", and every
// character below 32 "\xHH"; reading undoes these, and any other
// backslash stands for itself. An item shown in the list is expanded and
// every other shown item collapsed; items whose paths are the same share
// one state. At most 1,000 paths are written (the first in the tree's
// order); an entry with more is rejected. The paths that no longer lead to
// an item are named in the report (rejected), the others applied.
//
// A QButtonGroup that is not exclusive groups its buttons only for their
// signals: it is no radio group and writes no entry; each of its buttons is
// kept by its own kind (a check box by its check-box entry, a checkable push
// button as a toggle button), so no entry of the group can override theirs.
//
// For example: EDIT1=abc, LISTBOX1=one,two,"a b";1, GROUPBOX1=1,
// NOTES="first\nsecond ""quoted""; end" (for the text: first, a line
// break, second "quoted"; end), SPLITTER1=200,440,
// TREEVIEW1=120,80,200;0,2,1;1;0, SETTINGSDIALOG=100,80,640,480;0,
// SERVER.TEXT=10.0.0.7:5432, SHORTCUT="Ctrl+K, Ctrl+C", DUE=2024-05-17,
// ACTIONWRAP=1, FOLDERS.EXPANDED=Network,Network/TCP\/IP.
//
// Multi-line text is kept in one field and escaped so that the file never
// holds a raw line break or control character and the text survives the
// trimming every field may get: a backslash is written "\\", LF "\n",
// CR "\r", tab "\t", every other character with a code below 32 "\xHH" (two
// hex digits); a space that is the text's first or last character is
// written "\s". Everything else is written as it is. Reading undoes these
// escapes; a backslash that starts none of them stands for itself.
//
// The walk: the components are the named objects (objectName non-empty,
// not starting with "qt_") met in a depth-first walk from the root, each
// object before its children, children in creation order - the order of a
// Designer form and of code that makes parents first - except that the
// pages of a stacked widget (and of a tab widget) come in page order, since
// Qt reorders a stack's children as it shows its pages. Non-widget objects
// such as a QButtonGroup or a QAction count. An object's second entry
// comes right after it; the actions a menu bar, menu or tool bar shows
// (and the root's own) that the walk has not met come after its children.
// The walk does not enter the insides of Qt's composite widgets (spin
// boxes, combo boxes, item views, text edits, key sequence edits, the
// standard dialogs), nor a child window of the form (a dialog created with
// the form as parent, which is a form of its own).
//
// Checking a check box from the file emits toggled() and stateChanged() as
// setChecked does; clicked() is not emitted. Likewise a toggle button, a
// radio button and an action emit toggled(), not clicked() or triggered().
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "formkeeper/control_kinds.h"
#include "formkeeper/user_config.h"

class QGroupBox;
class QLineEdit;
class QLoggingCategory;

namespace formkeeper {

// How a list box, combo box or radio group takes its entry. In both modes a
// saved selection its user could not make now is rejected and the selection
// stays as it was: in a list box in NoSelection mode, of a row that is
// disabled or not selectable, of a disabled combo-box item (a separator), of
// a radio button the application disabled itself (a group disabled as a
// whole is still restored).
enum class ListMode {
  // The application's items stay; the saved item is selected by its text,
  // so an update that reorders or renames items keeps the user's choice. A
  // saved item that is no longer there is rejected.
  kKeepItems,
  // The saved items replace the control's items, then the saved index is
  // applied, as the classic controls do: a list box is left with nothing
  // selected and an index outside its items selects nothing; an editable
  // combo box keeps its edit text, and -1 keeps it; a radio group keeps its
  // checked position, lowered to the last button (-1 when none remain),
  // then the index is clamped into -1..count-1. A group box or a
  // QButtonGroup gets or loses radio buttons. A new one goes next to the
  // last button, into the layout holding it (else into its parent's
  // layout). A button lost stays the application's and is never destroyed:
  // it is unchecked, hidden and marked with the dynamic property
  // formkeeperRemoved, and is no longer an item; an entry with more items
  // takes marked buttons back, in their order and as visible as they were,
  // before it makes new ones. Buttons the application hid itself are still
  // items. An entry grows a group to 1,000 buttons at most; one with more
  // items (past the group's own buttons) is rejected. An index that did not
  // fit is reported as rejected with what was done instead. Saved items
  // equal to the control's own (same texts, same order) are left in place
  // with their data, and only a selection that differs is changed: the same
  // result without rebuilding the control or signalling changes that are
  // none.
  kClassic,
};

class WidgetForm;

// Which entry of its object a component stands for (see the second
// entries at the top of this file).
enum class WidgetPart : unsigned char {
  kWhole,          // the object's own entry, under its name
  kEditText,       // an editable combo box's typed text, NAME.TEXT
  kExpandedItems,  // a tree view's expanded items, NAME.EXPANDED
};

// One named object of a WidgetForm, or one part of it, as the keeper sees it.
class WidgetComponent final : public Component {
 public:
  // The objectName in UTF-8, with the part's suffix (converted once, when
  // first asked for).
  std::string Name() const override;
  // The object's class (its QMetaObject); for a group box, a text edit, a
  // button group, a push, tool or radio button or an action, whose kind
  // depends on their state, the class together with that state (checkable,
  // holding radio buttons; plain text only; exclusive; kept alone;
  // checkable); for a second entry, the class together with the part;
  // nullptr for the root and for the classes given to
  // WidgetForm::DecideKindPerObject.
  const void* KindKey() const override { return key_; }

  // The object; nullptr once it has been destroyed.
  QObject* Object() const { return object_.data(); }
  // Whether this is the form's root widget.
  bool IsRoot() const { return root_; }
  ListMode GetListMode() const { return list_mode_; }
  bool SecretAllowed() const { return secret_allowed_; }
  // The entry of the object this component stands for.
  WidgetPart Part() const { return part_; }
  // Whether a read-only text widget is kept (WidgetForm::SetReadOnlyKept).
  bool ReadOnlyKept() const { return read_only_kept_; }

 private:
  friend class WidgetForm;
  QPointer<QObject> object_;
  QString object_name_;
  mutable std::string name_;
  mutable bool name_ready_ = false;
  const void* key_ = nullptr;
  ListMode list_mode_ = ListMode::kKeepItems;
  bool secret_allowed_ = false;
  bool root_ = false;
  WidgetPart part_ = WidgetPart::kWhole;
  bool read_only_kept_ = false;
};

// A widget tree as the keeper's form. It lists nothing until walked by
// Refresh, which the keeper calls at the start of each operation, so
// widgets added or removed in between are seen. A destroyed (or null) root
// gives an empty form. Options may be set at any time and count from the
// next operation on; the object given to an option must not be null
// (std::invalid_argument).
class WidgetForm : public ComponentOwner {
 public:
  explicit WidgetForm(QWidget* root);
  ~WidgetForm() override;
  WidgetForm(const WidgetForm&) = delete;
  WidgetForm& operator=(const WidgetForm&) = delete;

  QWidget* Root() const { return root_.data(); }

  // ComponentOwner: the walk described at the top of this file.
  void Refresh() override;
  int ComponentCount() const override { return static_cast<int>(components_.size()); }
  Component* Components(int index) const override;

  // Whether the tree has been walked at least once (before that the form
  // lists nothing).
  bool Walked() const { return walked_once_; }
  // Whether an object the last walk met has been destroyed since. The tree
  // is not looked at, so this is safe while the root is being destroyed.
  bool LostSinceWalk() const;

  // The list mode of every list kind without one of its own; kKeepItems by
  // default.
  void SetListMode(ListMode mode) { list_mode_ = mode; }
  ListMode GetListMode() const { return list_mode_; }
  // The list mode of one list box, combo box or radio group (a QButtonGroup
  // or QGroupBox).
  void SetListMode(const QObject* object, ListMode mode);

  // A line edit whose echo mode hides its text (Password, NoEcho,
  // PasswordEchoOnEdit) is neither written nor restored unless allowed here;
  // the report says it was skipped and why.
  void SetSecretAllowed(const QLineEdit* edit, bool allowed);

  // Whether read-only text widgets (a QLineEdit, QPlainTextEdit or
  // plain-text QTextEdit with isReadOnly(), an editable combo box whose line
  // edit is read-only: display fields, logs) are written and restored; not
  // by default, and then the report says each was skipped and why. Per
  // form, and per widget, which wins over the form's choice.
  void SetReadOnlyKept(bool kept) { read_only_kept_ = kept; }
  bool ReadOnlyKept() const { return read_only_kept_; }
  void SetReadOnlyKept(const QWidget* widget, bool kept);

  // Whether an object's second entry (an editable combo box's typed text,
  // a tree view's expanded items) is listed as a component of its own,
  // right after the object's; on by default. Off, the form lists exactly
  // its named objects, as a form whose components are fixed needs.
  void SetSecondEntriesListed(bool listed) { second_entries_listed_ = listed; }
  bool SecondEntriesListed() const { return second_entries_listed_; }

  // An excluded object is not part of the form (as if it had no name); its
  // children still are.
  void SetExcluded(const QObject* object, bool excluded);

  // For an application kind whose test depends on an object's state rather
  // than on its class alone: objects of cls and its subclasses get their
  // kind looked up one by one. (By default the keeper decides once per
  // class in each operation.)
  void DecideKindPerObject(const QMetaObject& cls);

 private:
  struct Options {
    QPointer<const QObject> object;
    bool has_list_mode = false;
    ListMode list_mode = ListMode::kKeepItems;
    bool secret_allowed = false;
    bool excluded = false;
    bool has_read_only_kept = false;
    bool read_only_kept = false;
  };
  // How an object's kind is decided.
  enum class Decide { kByClass, kGroupBox, kTextEdit, kButtonGroup, kPerObject, kButton, kAction };
  // What the walk needs to know of a class, found once per class.
  struct ClassInfo {
    bool enter = true;  // walk its children
    Decide decide = Decide::kByClass;
    bool radio = false;  // a QRadioButton
    bool stack = false;  // a QStackedWidget: its pages in page order
    // The second entry its objects may have (kWhole: none).
    WidgetPart part = WidgetPart::kWhole;
    bool action = false;         // a QAction: listed once, however met
    bool shows_actions = false;  // a QMenuBar, QMenu or QToolBar
  };

  Options& OptionsOf(const QObject* object);
  const ClassInfo& InfoOf(const QMetaObject* meta);
  const ClassInfo& FindInfo(const QMetaObject* meta);
  const void* KeyOf(QObject* object, const ClassInfo& info, bool root);
  // The key of object's second entry part.
  const void* PartKeyOf(const QObject* object, const ClassInfo& info, WidgetPart part);
  const void* StateKeyOf(const QMetaObject* meta, int state);
  // False when box is surely no radio group (a quick test before the exact
  // one).
  bool MayBeRadioGroup(const QGroupBox& box);
  void Visit(QObject* object, bool root);
  // Lists object's second entry, when it has one now, right after object.
  void ListPart(QObject* object, const ClassInfo& info);
  // Visits the actions widget shows and those of their submenus (an action
  // the walk has met already, as an object or in another menu, is skipped).
  void ListShownActions(const QWidget& widget);

  QPointer<QWidget> root_;
  ListMode list_mode_ = ListMode::kKeepItems;
  // The components of the last walk; a walk that meets the same objects
  // again reuses their entries (and their converted names).
  std::vector<WidgetComponent> components_;
  size_t walked_ = 0;  // entries filled by the walk under way
  bool walked_once_ = false;
  std::unordered_map<const QObject*, Options> options_;
  std::unordered_map<const QMetaObject*, ClassInfo> classes_;  // node-based: stable
  struct RecentClass {
    const QMetaObject* meta = nullptr;
    const ClassInfo* info = nullptr;
  };
  RecentClass recent_classes_[64];  // by the top 6 bits of a hash
  std::vector<const QMetaObject*> per_object_classes_;
  bool read_only_kept_ = false;
  bool second_entries_listed_ = true;
  // The actions and the menus of actions the walk under way has met: an
  // action may be both an object of the tree and shown by a menu.
  std::vector<const QObject*> met_actions_;
  std::vector<const QObject*> met_menus_;
  // One key per class and state of the classes whose kind follows both.
  struct StateKey {
    const QMetaObject* meta;
    int state;
  };
  std::vector<std::unique_ptr<StateKey>> state_keys_;  // their addresses are the keys
};

// The built-in widget kinds in the order of their tests: window geometry,
// the classic six (edit box, list box, combo box, check box, radio group,
// page control), then group box, spin box, number box, slider, date and
// time, multi-line text, splitter, table header. Every kind validates an
// entry against the live widget before it touches it: a value that no
// longer fits (an index past the items, a page that no longer exists, a
// number outside the range, a date that does not parse, another number of
// splitter panes or columns) leaves the widget as it was and is reported
// rejected with the reason. List kinds follow their ListMode. Copy the
// table and AddFirst an application's kind to make it win over these.
// The kinds added since (combo box text, key sequence, calendar, tool box,
// action, toggle button, radio button, expanded items) follow the table
// header.
const KindTable& WidgetKinds();

// The classic six of WidgetKinds() alone (edit box, list box, combo box,
// check box, radio group, page control), in their order: for a form whose
// kept controls are fixed, so that no kind added since writes an entry the
// form never wrote (a combo box's typed text).
const KindTable& ClassicWidgetKinds();

// The base of a kind over one QObject class W (which has Q_OBJECT): the
// class test is qobject_cast<W*>, refined by Accepts; the capture and apply
// receive the W and its component (for its options). Apply receives the
// fields as split, untrimmed; use TrimField where blanks do not count.
// A kind keeps one entry of its objects (KeptPart), their own unless it
// says otherwise: an object's second entry is never another kind's.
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
  // Whether widget is of this kind beyond its class. A kind whose answer
  // depends on the widget's state needs WidgetForm::DecideKindPerObject for
  // W (the built-in kinds take care of their own classes).
  virtual bool Accepts(const W& /*widget*/, const WidgetComponent& /*component*/) const {
    return true;
  }
  // The entry of its objects this kind keeps.
  virtual WidgetPart KeptPart() const { return WidgetPart::kWhole; }
  virtual KindResult CaptureWidget(const W& widget, const WidgetComponent& component,
                                   FieldList& fields) const = 0;
  virtual KindResult ApplyWidget(W& widget, const WidgetComponent& component,
                                 const FieldList& fields) const = 0;

 private:
  static W* Cast(const Component& component) {
    // WidgetComponent is final: comparing the type is all a cast would do.
    if (typeid(component) != typeid(WidgetComponent)) return nullptr;
    return qobject_cast<W*>(static_cast<const WidgetComponent&>(component).Object());
  }
};

// The logging category "formkeeper" (debug: every control of an operation;
// info: rejected values; warning: failed reads and saves). Enabled from
// info up by default.
const QLoggingCategory& LoggingCategory();

// Logs what a keeper operation did: a summary and every control at debug
// level, rejected values at info level. operation is "restore" or "save".
void LogReport(const KeeperReport& report, std::string_view operation, const QString& file_path);

}  // namespace formkeeper
