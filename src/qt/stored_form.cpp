// SPDX-License-Identifier: MIT
// StoredForm: the state file read once into an entry list, as the keeper's
// restore reads it (LoadStateFile), and each answer decoded from the
// widget's entry by the kinds' own readings (entry_values.h). Qt Core only.
#include "formkeeper/stored_form.h"

#include <QFile>
#include <string>
#include <utility>
#include <vector>

#include "entry_values.h"
#include "error_text.h"
#include "field_text.h"
#include "formkeeper/entry_list.h"
#include "formkeeper/fields.h"

namespace formkeeper {
namespace {

// Whether an entry is a list's (items and an index, as a combo box, list
// box or radio group writes it): its second field is a whole number. Any
// other entry is read as one value, from its first field, as the kinds of
// one value read it.
bool IsListEntry(const FieldList& fields) {
  return fields.Count() >= 2 && qt::ReadItemIndex(fields);
}

}  // namespace

class StoredForm::Private {
 public:
  QString file_path;
  QString error;
  EntryList entries;

  // The fields of the entry of the widget named name into *fields, as the
  // keeper splits them before it applies them; false when there are none.
  bool Fields(const QString& name, FieldList* fields) const {
    const std::string utf8 = qt::ToUtf8(name);
    // No widget of the form has an empty name, and no entry's name holds
    // "=" (a line's name ends at its first one).
    if (utf8.empty() || utf8.find('=') != std::string::npos) return false;
    const int line = entries.IndexOf(utf8);
    if (line < 0) return false;
    fields->Split(entries.ValueAt(line));
    return fields->Count() > 0;
  }

  // read(fields) for the entry of name, or none when there is no entry,
  // when d is null (memory ran out in the constructor, or moved from) or
  // when an answer throws (memory ran out): nothing leaves a StoredForm.
  template <class Result, class Read>
  static Result Answer(const Private* d, const QString& name, Result none, Read read) noexcept {
    if (d == nullptr) return none;
    try {
      FieldList fields(';');
      if (!d->Fields(name, &fields)) return none;
      return read(fields);
    } catch (...) {
      return none;
    }
  }
};

StoredForm::StoredForm(const QString& filePath) {
  try {
    d = std::make_unique<Private>();
    d->file_path = filePath;
    try {
      // The encoding FormState hands the keeper a path in.
      // Read as FormState's restore reads it (invalid bytes as U+FFFD).
      LoadStateFile(QFile::encodeName(filePath).toStdString(), d->entries, KeeperPolicy::Library());
    } catch (...) {
      d->entries.Clear();
      d->error = qt::ErrorText(std::current_exception());
    }
  } catch (...) {
    // Without d every answer is none; errorString() says why.
    d.reset();
  }
}

StoredForm::~StoredForm() = default;
StoredForm::StoredForm(StoredForm&& other) noexcept = default;
StoredForm& StoredForm::operator=(StoredForm&& other) noexcept = default;

QString StoredForm::filePath() const { return d != nullptr ? d->file_path : QString(); }

QString StoredForm::errorString() const {
  if (d == nullptr) return QStringLiteral("Not enough memory");
  return d->error;
}

bool StoredForm::contains(const QString& widgetName) const {
  return Private::Answer(d.get(), widgetName, false, [](const FieldList&) { return true; });
}

QString StoredForm::text(const QString& widgetName, const QString& fallback) const {
  // An editable combo box's typed text, in an entry of its own, read as a
  // line edit's text.
  const std::optional<QString> typed =
      Private::Answer(d.get(), widgetName + QStringLiteral(".TEXT"), std::optional<QString>(),
                      [](const FieldList& fields) -> std::optional<QString> {
                        return qt::ToQString(*qt::ReadExactLineText(fields));
                      });
  if (typed) return *typed;
  return Private::Answer(d.get(), widgetName, fallback, [&](const FieldList& fields) -> QString {
    // A combo box's current item (or a list's or radio group's selected
    // one), as the list kinds select it.
    if (IsListEntry(fields)) {
      std::vector<std::string> items;
      const qt::EntryValue<int> index = qt::ReadSavedItemIndex(fields, &items);
      if (!index) return fallback;
      if (*index < 0) return QStringLiteral("");
      return qt::ToQString(items[static_cast<size_t>(*index)]);
    }
    // Key sequences are not kept yet; once their kind writes them, their
    // entries are told apart and read here, before a line edit's one field.
    return qt::ToQString(*qt::ReadExactLineText(fields));
  });
}

QString StoredForm::plainText(const QString& widgetName, const QString& fallback) const {
  return Private::Answer(d.get(), widgetName, fallback, [](const FieldList& fields) {
    std::string text;
    qt::ReadMultiLineText(fields, &text);
    return qt::ToQString(text);
  });
}

std::optional<bool> StoredForm::checked(const QString& widgetName) const {
  return Private::Answer(d.get(), widgetName, std::optional<bool>(),
                         [](const FieldList& fields) -> std::optional<bool> {
                           const std::optional<Qt::CheckState> state = qt::ReadCheckState(fields);
                           if (state == Qt::Checked) return true;
                           if (state == Qt::Unchecked) return false;
                           return std::nullopt;  // partly checked
                         });
}

std::optional<double> StoredForm::number(const QString& widgetName) const {
  return Private::Answer(d.get(), widgetName, std::optional<double>(),
                         [](const FieldList& fields) -> std::optional<double> {
                           // A spin box's whole number ("$1F" too), else a number box's
                           // decimal one: no text is both with different values.
                           if (const qt::EntryValue<int> whole = qt::ReadWholeNumber(fields)) {
                             return static_cast<double>(*whole);
                           }
                           return qt::ReadDecimal(fields).Optional();
                         });
}

std::optional<int> StoredForm::index(const QString& widgetName) const {
  return Private::Answer(d.get(), widgetName, std::optional<int>(),
                         [](const FieldList& fields) -> std::optional<int> {
                           // A list's position, else a page control's.
                           if (IsListEntry(fields)) {
                             std::vector<std::string> items;
                             return qt::ReadSavedItemIndex(fields, &items).Optional();
                           }
                           return qt::ReadPageIndex(fields).Optional();
                         });
}

QStringList StoredForm::items(const QString& widgetName) const {
  return Private::Answer(d.get(), widgetName, QStringList(), [](const FieldList& fields) {
    std::vector<std::string> items;
    qt::ReadItems(fields, &items);
    return qt::ToQStringList(items);
  });
}

QDate StoredForm::date(const QString& widgetName) const {
  return Private::Answer(d.get(), widgetName, QDate(), [](const FieldList& fields) {
    return qt::ReadDate(fields).Optional().value_or(QDate());
  });
}

QTime StoredForm::time(const QString& widgetName) const {
  return Private::Answer(d.get(), widgetName, QTime(), [](const FieldList& fields) {
    return qt::ReadTime(fields).Optional().value_or(QTime());
  });
}

QDateTime StoredForm::dateTime(const QString& widgetName) const {
  return Private::Answer(d.get(), widgetName, QDateTime(), [](const FieldList& fields) {
    return qt::ReadDateTime(fields).Optional().value_or(QDateTime());
  });
}

}  // namespace formkeeper
