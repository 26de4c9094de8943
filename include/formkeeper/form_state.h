// SPDX-License-Identifier: MIT
/// @file
/// FormState: the state of a form's widgets kept in a state file, the Qt way.
/// No exception ever leaves it: failures return false and leave their text
/// in errorString(). What is kept, per widget kind, is listed in
/// widget_form.h.
///
/// @code
///   formkeeper::FormState state(form, filePath);   // QWidget*, QString
///   bool ok = state.restore();   // false only when the file exists and cannot be read
///   ok = state.save();           // atomic; false on failure, the previous file intact
///   QString why = state.errorString();
/// @endcode
///
/// Or in one call, restoring now and saving when the window goes away:
///
/// @code
///   formkeeper::FormState::keep(&dialog);
/// @endcode
///
/// Changes are followed in memory, from the widgets' own change signals:
/// isModified() says whether the form differs from the state last restored
/// or saved (the baseline), isDefault() whether it shows its design values
/// (those it had when the FormState was made); revert() and
/// restoreDefaults() put either back without touching the file. Only values
/// a user sets count: window geometry, the current page, splitter sizes,
/// header columns and the docks' and toolbars' layout are kept, but never
/// make a form modified or other than its design, and revert and
/// restoreDefaults leave them as they are.
///
/// A preferences dialog with the standard buttons (Ok saves and closes,
/// Apply saves, Cancel and Close discard, Reset reverts, Restore Defaults
/// puts the design values back; each enabled only when it would do
/// something):
///
/// @code
///   formkeeper::FormState* state = formkeeper::FormState::keep(&dialog);
///   state->setButtons(ui.buttonBox);
/// @endcode
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "formkeeper/migration.h"
#include "formkeeper/qt_export.h"
#include "formkeeper/user_config.h"
#include "formkeeper/widget_form.h"

class QDialogButtonBox;
class QLineEdit;
class QWidget;

namespace formkeeper {

/// The state of a form's widgets kept in a state file, the Qt way: failures
/// return false and leave their text in errorString(), and no exception
/// ever leaves it (form_state.h shows its use).
class FORMKEEPER_QT_EXPORT FormState : public QObject {
  Q_OBJECT

 public:
  /// Keeps the state of form (its widget tree, see widget_form.h) in the file
  /// filePath, taken as it is (a relative path against the current folder
  /// at each operation). An empty filePath means defaultFilePath(form). The
  /// form is not owned; once it is destroyed (or when it is null), restore and
  /// save fail.
  explicit FormState(QWidget* form, const QString& filePath = QString(), QObject* parent = nullptr);
  ~FormState() override;

  /// The one call: a FormState owned by form (destroyed with it), restored
  /// now and saving automatically (setAutoSave). A QDialog is saved only
  /// when it is accepted, and reverted when it is rejected
  /// (setDiscardOnReject); any other window when it goes away. A failed
  /// restore is logged and left in errorString(); the form then keeps its
  /// state. Returns nullptr only for a null form, or when memory ran out
  /// (logged). Options and kinds set on it afterwards count from the next
  /// operation; to have them in the first restore, make the FormState with
  /// form as its parent, set them, call restore() and setAutoSave(true).
  static FormState* keep(QWidget* form, const QString& filePath = QString());

  /// The file in the application's configuration folder
  /// (QStandardPaths::AppConfigLocation) named after the form's objectName
  /// ("SettingsDialog.txt"; characters other than ASCII letters, digits, "-",
  /// "_" and "." become "_"; without a name, the class name, which forms of
  /// one class then share). Empty only when memory ran out.
  static QString defaultFilePath(const QWidget* form);
  /// The file defaultFilePath(const QWidget*) gives a form whose objectName
  /// is formName, found without the form (as a StoredForm reads it, see
  /// stored_form.h). An empty formName gives the file of a null form.
  /// Empty only when memory ran out.
  static QString defaultFilePath(const QString& formName);

  /// The state file: the filePath given, or defaultFilePath(form) for an
  /// empty one.
  QString filePath() const;

  /// Applies the file's entries to the form's widgets. A missing file is no
  /// error (nothing changes). Invalid bytes in the file are read as U+FFFD
  /// and every other entry is restored; report().notes and a logged warning
  /// say how many bytes were invalid and which entries they touched. Returns false only when the
  /// file exists and cannot be read (then no widget was touched), or for a failure that is not the
  /// file's content (the form is gone, an application's kind threw, memory ran out); bad content
  /// never fails: values that do not fit are rejected one by one and reported.
  bool restore();

  /// Writes the state of every kept widget to the file, atomically: on
  /// failure (false) the previous file is intact. A form with nothing to
  /// keep deletes the file. The save merges with the file as another
  /// instance may have left it (setMergeOnSave), waits up to 5 seconds for
  /// another instance's save or restore of it, copies a file that did not
  /// read cleanly to "<file>.bak" before replacing it, and writes nothing
  /// when the file already holds exactly what it would write. The default file's folder is created
  /// if needed (when it cannot be, errorString() names the first folder that could not be made and
  /// why: `Cannot create folder "<path>". <reason>`); the folder of an explicit path is not.
  bool save();

  /// Why the last restore or save failed, in the state file's own words;
  /// empty after a success. The words are those of its errors
  /// (`Cannot open file "<full path>". <reason>`, "Cannot create file ...",
  /// "Cannot write file ...").
  QString errorString() const;

  /// What the last restore or save did to each kept widget (restored, no
  /// entry, rejected and why, skipped and why) and the entries that named no
  /// widget. Also logged under the category "formkeeper" (widget_form.h).
  const KeeperReport& report() const;

  /// Automatic saving (off unless made by keep()): the state is saved when
  /// the form is closed (a close event, also one the application then
  /// refuses), when it is hidden by code (QDialog::accept and reject) unless
  /// that close just saved, when the session manager asks the application
  /// to commit its data, and when the application is about to quit unless
  /// one of those saves came after the form was last shown. So a close
  /// followed by the quit writes once. A failed automatic save is logged as
  /// a warning and signalled by saveFailed; the close then goes ahead,
  /// unless setKeepOpenOnSaveFailure(true) refuses it (and cancels the
  /// session's shutdown, where the session manager allows).
  ///
  /// A shown form deleted without being closed is hidden by Qt from inside
  /// its destructor, after the destructors of the application's subclass
  /// have run, and that hide saves too - when the save is whole: if a widget
  /// the keeper last met is gone by then (one the subclass held by value), the
  /// file is not written at all, so it keeps the previous state, and a
  /// warning says so; the changes of that session are lost. Widgets that are
  /// children of the form on the heap, as Designer makes them, still exist
  /// then, so such a form, like a plain QWidget, QDialog or QMainWindow, is
  /// saved as usual (a main window's docks and toolbars where they were last
  /// seen: by then Qt has deleted the window's layout, which knew where they
  /// are; they are seen again right after each event that moves one, so a
  /// move made by code in the same event as the delete is missed). Close the
  /// form, or call save(), before deleting it to keep its state in every
  /// case.
  void setAutoSave(bool on);
  /// Whether the state is saved automatically (see setAutoSave).
  bool autoSave() const;
  /// Whether a failed automatic save refuses the close that caused it (and
  /// cancels the session's shutdown where the session manager allows); off
  /// by default.
  void setKeepOpenOnSaveFailure(bool keepOpen);
  /// Whether a failed automatic save refuses the close (see
  /// setKeepOpenOnSaveFailure).
  bool keepOpenOnSaveFailure() const;

  /// Per-form and per-widget options (see WidgetForm). The list mode of list
  /// boxes, combo boxes and radio groups: kKeepItems by default.
  void setListMode(ListMode mode);
  /// The list mode of one list box, combo box or radio group.
  void setListMode(const QObject* widget, ListMode mode);
  /// Lets a password field (a line edit whose echo mode hides its text) be
  /// kept; by default it is skipped.
  void setSecretAllowed(const QLineEdit* edit, bool allowed = true);
  /// Keeps read-only text widgets (a QLineEdit, QPlainTextEdit or
  /// plain-text QTextEdit with isReadOnly(): display fields, an output log)
  /// for the whole form. By default they are not kept: a restore would put
  /// stale text over what the application shows, so they are skipped and
  /// the report says why.
  void setReadOnlyKept(bool kept);
  /// Whether the form keeps read-only text widgets (see setReadOnlyKept).
  bool readOnlyKept() const;
  /// Keeps, or not, one read-only text widget; wins over the form's choice.
  void setReadOnlyKept(const QWidget* widget, bool kept = true);
  /// Leaves an object out of the form (its children stay in).
  void setExcluded(const QObject* object, bool excluded = true);

  /// The code page the file is written in: CodePage::kUtf8 (the default),
  /// UTF-8 with a byte-order mark on every platform, or CodePage::kSystem,
  /// the system's narrow code page, as the classic program writes. With
  /// kSystem a save whose texts the code page cannot hold as they are still
  /// succeeds, writing the closest characters, and report().notes and a
  /// logged warning name the widgets whose text changed. Reading is the same
  /// either way: a file with no byte-order mark is decoded from the system's
  /// code page.
  void setCodePage(CodePage codePage);
  /// The code page the file is written in (see setCodePage).
  CodePage codePage() const;

  /// Merge on save (on by default): a save reads the file as it is, under
  /// its lock, and writes this form's value only for widgets changed since
  /// the last restore or save; the others keep the file's value (another
  /// instance may have changed them), and entries that name no widget stay.
  /// A widget changed both here and there gets this form's value and the
  /// outcome ControlOutcome::kConflict in report(). Off: a save writes the
  /// whole state of the form.
  void setMergeOnSave(bool on);
  /// Whether a save merges with the file (see setMergeOnSave).
  bool mergeOnSave() const;

  /// The form's version, stored in the file as the entry
  /// `formkeeper.version` (no widget's entry can have that name: widget
  /// entries are written in upper case), so that a later version of the
  /// application can bring the file up to date (addMigration). A file
  /// without it counts as version 1; a form that never sets one writes
  /// none. A file from a newer version of the form is restored as far as it
  /// fits and never written back as an older one: a save keeps its version
  /// and the entries this form does not write, and report().notes says so.
  void setVersion(int version);
  /// The form's version (see setVersion); 0 when none was set.
  int version() const;
  /// Registers step, which brings a file of version fromVersion to version
  /// fromVersion + 1 (see Migration in migration.h). The steps run at
  /// restore, and on the file a merging save reads, on the entries read
  /// before any is applied, in order of their versions, each once, and only
  /// for a file older than setVersion(); report().notes lists those that
  /// ran. A step that throws fails the restore, and no widget is touched.
  void addMigration(int fromVersion, std::function<void(Migration&)> step);
  /// Gives the entry of the widget once named oldName to the widget now
  /// named newName, at every restore, without versions (Migration's
  /// renameEntry, for the most common change). report().notes says when it
  /// did.
  void renameEntry(const QString& oldName, const QString& newName);

  /// Whether a change of the file by another process is restored into the
  /// form at once (off by default): the entries go to the widgets this form
  /// has not changed since its last restore or save; a widget changed here
  /// keeps the user's value, and report() marks it ControlOutcome::kConflict
  /// when the file changed it too. fileChanged() is emitted either way.
  void setLiveRestore(bool on);
  /// Whether changes of the file by another process are restored (see
  /// setLiveRestore).
  bool liveRestore() const;

  /// An application's own kind, tested before the built-in ones (see
  /// WidgetKind in widget_form.h).
  void addKind(std::shared_ptr<const KindAdapter> kind);

  /// Whether some kept widget shows a value other than the baseline: the
  /// state last restored or saved (by this FormState). False before the
  /// first successful restore or save, and false again once the user undoes
  /// the change. Followed in memory from the widgets' change signals (a
  /// widget of an application's class, through the notify signal of its
  /// user property, else at the next operation); the layout of the form
  /// (window geometry, current page, splitter sizes, header columns, docks
  /// and toolbars) never counts. Widgets made after the last operation count
  /// from the next restore, save, revert or restoreDefaults.
  bool isModified() const;
  /// Whether every kept widget shows its design value: the value it had when
  /// the FormState was made (a widget first met later: the value it had
  /// then). The layout of the form never counts (see isModified).
  bool isDefault() const;
  /// Puts the baseline back (see isModified), through the widget kinds,
  /// without touching the file: the values last restored or saved, and for
  /// widgets the file had no entry for, the values they had then (their
  /// design values after a restore made right away, as keep() does). Before
  /// any restore or save, the design values. The layout of the form stays as
  /// it is. A kind that throws leaves its text in errorString().
  void revert();
  /// Puts the design values back (see isDefault), through the widget kinds,
  /// without touching the file; the baseline stays, so the form is modified
  /// when they differ from it. The layout of the form stays as it is.
  void restoreDefaults();

  /// For a form that is a QDialog: whether it is saved only when accepted.
  /// On, automatic saving (setAutoSave) saves when the dialog is accepted
  /// and at nothing else: not when it is rejected (Cancel, Esc, the title
  /// bar's close button), hidden, deleted, nor when the application quits or
  /// the session ends while it is open; and a rejected dialog is reverted
  /// (revert), so that shown again it shows the saved state. On for a
  /// dialog kept by keep(), and turned on by setButtons; off by default for
  /// a FormState made directly (a dialog is then saved when it closes, as
  /// any window). No effect on other forms.
  void setDiscardOnReject(bool on);
  /// Whether a dialog is saved only when accepted (see setDiscardOnReject).
  bool discardOnReject() const;

  /// Wires the standard buttons of buttons (a QDialogButtonBox of the form)
  /// and takes over its accepted() and rejected() signals (disconnecting
  /// them from the dialog's accept() and reject(), as Designer connects
  /// them). Ok, and any other button of the accept role (also Enter and
  /// click()), saves, and lets the dialog accept only when the save
  /// succeeded; Apply saves; Cancel, Close and the other buttons of the
  /// reject role revert and let the dialog reject; Reset reverts;
  /// Restore Defaults calls restoreDefaults(). Apply and Reset are enabled
  /// only while the form is modified, Restore Defaults only while it is not
  /// default. A failed save (Ok, Apply) keeps the dialog open, emits
  /// saveFailed and shows why in a warning box opened without blocking
  /// (object name "formkeeperSaveFailed", parented to the form). Turns
  /// setDiscardOnReject on, so a dialog rejected in any way is reverted
  /// with or without automatic saving. nullptr lets the buttons go.
  void setButtons(QDialogButtonBox* buttons);

  /// The form as the keeper sees it, for options this class does not wrap.
  /// Only while the constructor's setup succeeded (it fails only when memory
  /// runs out, leaving errorString() set).
  WidgetForm& widgetForm();

 Q_SIGNALS:
  /// An automatic save, or one of a button of setButtons, failed; message
  /// is errorString().
  void saveFailed(const QString& message);
  /// Another process replaced, changed or deleted the state file, from the
  /// form's first restore() or save() on (a watch on the file's folder; the
  /// form's own saves emit nothing). Emitted from the event loop, within a
  /// second of the change; with setLiveRestore(true), after the changes
  /// are restored.
  void fileChanged();
  /// The answer of isModified() changed; emitted only when it does (a
  /// restore or save that leaves it as it was emits nothing).
  void modifiedChanged(bool modified);
  /// The answer of isDefault() changed; emitted only when it does.
  void defaultChanged(bool isDefault);

 protected:
  /// The automatic saves (see setAutoSave): watches the form's show, close
  /// and hide events.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The form, the file, the options and the state of the automatic saves,
  // in form_state.cpp.
  class Private;
  std::unique_ptr<Private> d_;
};

}  // namespace formkeeper
