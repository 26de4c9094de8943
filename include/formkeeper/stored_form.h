// SPDX-License-Identifier: MIT
/// @file
/// StoredForm: the widgets' values a form's state file holds, read without
/// the form, each decoded as its widget would decode it on restore.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <memory>
#include <optional>

#include "formkeeper/qt_export.h"

namespace formkeeper {

/// The widgets' values in the state file a FormState keeps, read without the
/// form: for start-up code that needs a setting before the dialog that keeps
/// it exists, or a tool that reads another program's choices.
///
/// @code
/// #include <formkeeper/stored_form.h>
///
/// formkeeper::StoredForm stored(
///     formkeeper::FormState::defaultFilePath(QStringLiteral("PrefsDialog")));
/// QString host = stored.text(QStringLiteral("proxyHostEdit"), QStringLiteral("localhost"));
/// int port = stored.number(QStringLiteral("proxyPortSpin")).value_or(8080);
/// @endcode
///
/// The constructor reads the file once, as FormState::restore() reads it:
/// the same code page rules (a byte-order mark decides, else the locale's
/// code page), the same size limit and the same errors. A widget is named by
/// its objectName, compared ignoring case as the keeper compares entry names
/// (an entry's name is the upper-cased objectName); of two entries of one
/// name the first counts, as on restore.
///
/// Each value is decoded by the very code its widget kind decodes it with on
/// restore, so a value read is the value the widget gets from restore().
/// Where the file has no entry for a widget, or its entry holds no such value
/// (a spin box's "abc", an index past the saved items), restore() leaves the
/// widget as it is, and the reader answers the fallback, std::nullopt, an
/// empty list or an invalid date or time instead.
///
/// What the reader cannot know without the widget:
/// - The widget's kind. An entry whose second field is a whole number is
///   read as a list's (items;index: combo box, list box, radio group), any
///   other as one value from its first field, which is how the kinds write
///   them; a hand-edited entry may look like another kind's ("a,b;x" is no
///   list's: its text() is "a,b"). A line edit and a multi-line text edit
///   write their text alike, and only the multi-line text is unescaped: ask
///   text() for the one, plainText() for the other. A spin box rejects a
///   number that is not a whole one of 32 bits, which a QDoubleSpinBox
///   takes. A check box reads every value but "1" and "2" as unchecked; a
///   checkable group box rejects anything but "1" and "0", so for it a
///   value such as "yes" reads as unchecked here while restore() leaves the
///   box alone.
/// - The checks against the live widget: a range (a spin box's or a date
///   edit's minimum and maximum), the number of pages, an item the user
///   cannot choose now (disabled or hidden), a line edit's maximum length,
///   validator or input mask, a tristate box ("2" reads as neither checked
///   nor unchecked). restore() rejects a value that fails them and keeps the
///   widget's state; the reader gives the value the file holds.
/// - The list mode (ListMode in widget_form.h). In ListMode::kKeepItems, the
///   default, a list keeps the application's items and selects the saved
///   item by its text: text() is that item's text, while index() is its
///   saved position, which is the widget's only while the items are the
///   same. In ListMode::kClassic the saved items replace the widget's, so
///   items() and index() are what the widget gets, except that a radio
///   group clamps an index past its buttons where the reader answers
///   std::nullopt.
/// - What is not kept yet: an editable combo box's typed text (for index -1
///   the box keeps its text, and text() answers an empty text) and key
///   sequences.
///
/// No exception leaves a StoredForm. It holds the file's text in memory;
/// like most Qt classes it is reentrant, not thread-safe: one object must not
/// be used from two threads at once, even only for reading.
class FORMKEEPER_QT_EXPORT StoredForm {
 public:
  /// Reads the state file filePath, taken as it is (a relative path against
  /// the current folder). A missing file, or an empty path, gives a reader
  /// without entries and no error.
  explicit StoredForm(const QString& filePath);
  /// Destroys the reader and the entries it holds.
  ~StoredForm();
  /// Moves other's reader into a new one; other may then only be assigned
  /// to or destroyed, as with Qt's classes.
  StoredForm(StoredForm&& other) noexcept;
  /// Moves other's reader into this one; other may then only be assigned to
  /// or destroyed.
  StoredForm& operator=(StoredForm&& other) noexcept;
  StoredForm(const StoredForm&) = delete;
  StoredForm& operator=(const StoredForm&) = delete;

  /// The path given to the constructor.
  QString filePath() const;

  /// Why the file could not be read; empty when it was read or is missing.
  /// Non-empty exactly when restore() of the same file would fail, with the
  /// text FormState::errorString() then has, such as
  /// `Cannot open file "<full path>". Permission denied`. The reader then
  /// has no entries.
  QString errorString() const;

  /// Whether the file has an entry for the widget named widgetName that
  /// restore() would apply (an entry with nothing after its "=" is none).
  bool contains(const QString& widgetName) const;

  /// A widget's text:
  /// - a line edit's (QLineEdit) text, exactly as it was saved (blanks at
  ///   its ends included);
  /// - an editable combo box's typed text, as it was saved;
  /// - a combo box's current text: the saved item at the saved index, or an
  ///   empty text for index -1 (no item); a list box's or radio group's
  ///   entry gives its selected item's text alike;
  /// - a date, time or date-time edit's value in ISO 8601 as the file holds
  ///   it ("2024-05-17", "13:45:10", "2024-05-17T13:45:10"), not checked to
  ///   be one: date(), time() and dateTime() read it as the edit does.
  ///
  /// fallback when the file has no entry for the widget, or a list's entry
  /// has an index that is neither -1 nor one of its saved items. For a
  /// multi-line text edit, see plainText().
  QString text(const QString& widgetName, const QString& fallback = {}) const;

  /// A multi-line text edit's text (QPlainTextEdit, a QTextEdit that takes
  /// plain text only), unescaped: tabs and blanks at the ends as the user
  /// left them, every line break as `\n`, as the edit holds them. fallback
  /// when the file has no entry for the widget.
  QString plainText(const QString& widgetName, const QString& fallback = {}) const;

  /// Whether a check box or a checkable group box is checked, read as a
  /// check box reads its entry: true for "1", std::nullopt for "2" (a
  /// tristate box's partly checked state), false for anything else.
  /// std::nullopt when the file has no entry for the widget.
  std::optional<bool> checked(const QString& widgetName) const;

  /// The value of a spin box, slider or dial (a whole number, as the state
  /// file reads integers: "42", "-7", "$1F") or of a QDoubleSpinBox (a
  /// decimal number with "." such as "0.25" or "1e-3"). std::nullopt when
  /// the file has no entry for the widget or its entry is not a number.
  std::optional<double> number(const QString& widgetName) const;

  /// A position: the current index of a combo box, the selected row of a
  /// list box, the checked button of a radio group (-1: none; only a
  /// position among the saved items, see the list mode above), or the
  /// current page of a tab widget, stacked widget or tool box (-1 only for
  /// a widget without pages). std::nullopt when the file has no entry for
  /// the widget or its entry has no such position.
  std::optional<int> index(const QString& widgetName) const;

  /// The saved items of a list box or combo box, or a radio group's button
  /// texts, in their order. Empty when the file has no entry for the widget.
  QStringList items(const QString& widgetName) const;

  /// A date edit's (QDateEdit) date, read as the edit reads it ("yyyy-MM-dd").
  /// Invalid when the file has no entry for the widget or its entry is not a
  /// date.
  QDate date(const QString& widgetName) const;

  /// A time edit's (QTimeEdit) time, read as the edit reads it ("HH:mm:ss",
  /// with ".zzz" for milliseconds). Invalid when the file has no entry for
  /// the widget or its entry is not a time.
  QTime time(const QString& widgetName) const;

  /// A date-time edit's (QDateTimeEdit) date and time, read as the edit reads
  /// it ("yyyy-MM-ddTHH:mm:ss": local time, or with a zone suffix such as
  /// "Z" or "+02:00"). Invalid when the file has no entry for the widget or
  /// its entry is not a date and time.
  QDateTime dateTime(const QString& widgetName) const;

 private:
  class Private;
  std::unique_ptr<Private> d;
};

}  // namespace formkeeper
