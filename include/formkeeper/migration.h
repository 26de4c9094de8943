// SPDX-License-Identifier: MIT
/// @file
/// Migration: one step that brings a state file written by an earlier
/// version of a form up to the next version, so that the user's values
/// survive a widget or an item being renamed (FormState::setVersion and
/// FormState::addMigration in form_state.h).
///
/// @code
///   state.setVersion(2);
///   state.addMigration(1, [](formkeeper::Migration& m) {
///     m.renameEntry(QStringLiteral("hostEdit"), QStringLiteral("proxyHostEdit"));
///     m.renameItem(QStringLiteral("themeCombo"), QStringLiteral("Dark"), QStringLiteral("Night"));
///   });
/// @endcode
#pragma once

#include <QString>
#include <memory>

#include "formkeeper/qt_export.h"

namespace formkeeper {

namespace qt {
class MigrationRunner;
}

/// The entries of a state file as a migration step sees them: read from the
/// file, not yet applied to any widget. Names are widget names (objectName),
/// compared ignoring case. A value is an entry's text as the file holds it,
/// its fields joined ("Small,Large;1" for a combo box, see widget_form.h).
class FORMKEEPER_QT_EXPORT Migration {
 public:
  /// The version the file is at when this step runs; the step brings it to
  /// fromVersion() + 1.
  int fromVersion() const;

  /// Gives the entry of oldName to newName, in its place in the file. When
  /// the file has an entry for newName already, that one stays and the
  /// entry of oldName goes. Nothing happens when there is no entry of
  /// oldName.
  void renameEntry(const QString& oldName, const QString& newName);
  /// Removes the entry of name, if there is one.
  void removeEntry(const QString& name);
  /// In the entry of widgetName, a list's (list box, combo box, radio
  /// group): renames the saved item oldText (compared exactly) to newText,
  /// so that the widget selects newText where the user had selected
  /// oldText. Nothing happens when the entry has no such item.
  void renameItem(const QString& widgetName, const QString& oldText, const QString& newText);
  /// The value of name's entry; empty when there is none.
  QString value(const QString& name) const;
  /// Sets the value of name's entry (an entry is added when there is none);
  /// an empty value removes the entry.
  void setValue(const QString& name, const QString& value);

  ~Migration();
  Migration(const Migration&) = delete;
  Migration& operator=(const Migration&) = delete;

 private:
  friend class qt::MigrationRunner;
  // The entries and the version, in src/qt/migrations.cpp.
  class Private;
  explicit Migration(std::unique_ptr<Private> d);
  std::unique_ptr<Private> d_;
};

}  // namespace formkeeper
