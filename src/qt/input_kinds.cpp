// SPDX-License-Identifier: MIT
// Input widgets the classic kinds leave out: an editable combo box's typed
// text (in an entry of its own, NAME.TEXT, so that the combo box's items and
// index keep their entry and its bytes), a key sequence edit's sequence in
// portable text and a calendar's selected date in ISO 8601. Each checks the
// value it reads against the live widget before touching it.
#include <QCalendarWidget>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QValidator>

#include "entry_values.h"
#include "kinds.h"

namespace formkeeper::qt {

namespace {

// The key sequence of an entry: its first field, trimmed, in portable
// text. Nothing with *why empty when the entry has no field; nothing with
// *why set when the text names a key Qt does not know.
std::optional<QKeySequence> ReadKeySequence(const FieldList& fields, std::string* why) {
  const std::optional<std::string_view> field = TrimmedField(fields, 0);
  if (!field) return std::nullopt;
  const QKeySequence sequence =
      QKeySequence::fromString(ToQString(*field), QKeySequence::PortableText);
  // Qt reads a key name it does not know as the unknown key (and a text
  // that names no key at all as no sequence).
  bool known = !sequence.isEmpty() || field->empty();
  for (int i = 0; i < sequence.count(); ++i) {
    if (sequence[i].key() == Qt::Key_unknown) known = false;
  }
  if (!known) {
    *why = Quoted(*field) + " is not a key sequence";
    return std::nullopt;
  }
  return sequence;
}

// A date for a reason, also one ISO 8601 cannot write (before year 0, as
// a calendar's default minimum is).
std::string DateText(QDate date) {
  QString text = date.toString(Qt::ISODate);
  if (text.isEmpty()) text = date.toString(QStringLiteral("yyyy-MM-dd"));
  return ToUtf8(text);
}

// Why edit would not hold text (field, as the entry has it, for the
// reason): longer than its maximum, refused by its validator, or changed
// by its input mask. Empty when it takes the text.
std::string WhyEditRefuses(const QLineEdit& edit, const QString& text, std::string_view field) {
  if (text.size() > edit.maxLength()) {
    return "the text has " + std::to_string(text.size()) + " characters, the box takes at most " +
           std::to_string(edit.maxLength());
  }
  if (const QValidator* validator = edit.validator()) {
    QString checked = text;
    int position = 0;
    if (validator->validate(checked, position) == QValidator::Invalid) {
      return "the box's validator refuses the text " + Quoted(field);
    }
  }
  if (const QString mask = edit.inputMask(); !mask.isEmpty()) {
    // Tried on a box of its own, so that the application's sees no change
    // it would not keep.
    QLineEdit probe;
    probe.setInputMask(mask);
    probe.setText(text);
    if (probe.text() != text) {
      return "the box's input mask " + Quoted(ToUtf8(mask)) + " does not take the text " +
             Quoted(field);
    }
  }
  return {};
}

// The text typed into an editable combo box, whatever its items: its own
// entry, applied after the combo box's, whose index would set the text.
class ComboBoxTextKind final : public WidgetKind<QComboBox> {
 public:
  std::string_view KindName() const override { return "combo box text"; }

 protected:
  WidgetPart KeptPart() const override { return WidgetPart::kEditText; }
  bool Accepts(const QComboBox& combo, const WidgetComponent& /*component*/) const override {
    return combo.isEditable();
  }

  KindResult CaptureWidget(const QComboBox& combo, const WidgetComponent& component,
                           FieldList& fields) const override {
    const QLineEdit* edit = combo.lineEdit();
    if (edit == nullptr) return KindResult::Written();  // no longer editable
    if (SkipsReadOnly(edit->isReadOnly(), component)) {
      return KindResult::Skipped(kReadOnlyReason);
    }
    AppendUtf8(edit->text(), &fields.AppendEmpty());
    return KindResult::Written();
  }

  KindResult ApplyWidget(QComboBox& combo, const WidgetComponent& component,
                         const FieldList& fields) const override {
    QLineEdit* edit = combo.lineEdit();
    if (edit == nullptr) return KindResult::Rejected("the combo box is no longer editable");
    if (SkipsReadOnly(edit->isReadOnly(), component)) {
      return KindResult::Skipped(kReadOnlyReason);
    }
    // Read as a line edit's text: exactly, blanks at its ends included.
    const std::optional<std::string_view> field = ReadExactLineText(fields);
    if (!field || SameText(edit->text(), *field)) return KindResult::Restored();
    const QString text = ToQString(*field);
    if (std::string why = WhyEditRefuses(*edit, text, *field); !why.empty()) {
      return KindResult::Rejected(why);
    }
    combo.setEditText(text);
    return KindResult::Restored();
  }
};

class KeySequenceKind final : public WidgetKind<QKeySequenceEdit> {
 public:
  std::string_view KindName() const override { return "key sequence"; }

 protected:
  KindResult CaptureWidget(const QKeySequenceEdit& edit, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    AppendUtf8(edit.keySequence().toString(QKeySequence::PortableText), &fields.AppendEmpty());
    return KindResult::Written();
  }

  KindResult ApplyWidget(QKeySequenceEdit& edit, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    std::string why;
    const std::optional<QKeySequence> sequence = ReadKeySequence(fields, &why);
    if (!sequence) return why.empty() ? KindResult::Restored() : KindResult::Rejected(why);
    if (*sequence != edit.keySequence()) edit.setKeySequence(*sequence);
    return KindResult::Restored();
  }
};

// A calendar's selected date, read as a date edit's (entry_values.h).
class CalendarKind final : public WidgetKind<QCalendarWidget> {
 public:
  std::string_view KindName() const override { return "calendar"; }

 protected:
  KindResult CaptureWidget(const QCalendarWidget& calendar, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    // A date ISO 8601 cannot write (before year 0) writes no entry.
    const QString date = calendar.selectedDate().toString(Qt::ISODate);
    if (!date.isEmpty()) AppendUtf8(date, &fields.AppendEmpty());
    return KindResult::Written();
  }

  KindResult ApplyWidget(QCalendarWidget& calendar, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    const EntryValue<QDate> date = ReadDate(fields);
    if (!date) return date.NotApplied();
    // The calendar would move a date outside its range onto the nearest
    // end, a day the user never chose: as for a date edit, it is rejected.
    if (*date < calendar.minimumDate() || *date > calendar.maximumDate()) {
      return KindResult::Rejected(DateText(*date) + " is outside " +
                                  DateText(calendar.minimumDate()) + ".." +
                                  DateText(calendar.maximumDate()));
    }
    if (*date != calendar.selectedDate()) calendar.setSelectedDate(*date);
    return KindResult::Restored();
  }
};

}  // namespace

std::shared_ptr<const KindAdapter> MakeComboBoxTextKind() {
  return std::make_shared<ComboBoxTextKind>();
}
std::shared_ptr<const KindAdapter> MakeKeySequenceKind() {
  return std::make_shared<KeySequenceKind>();
}
std::shared_ptr<const KindAdapter> MakeCalendarKind() { return std::make_shared<CalendarKind>(); }

}  // namespace formkeeper::qt
