// SPDX-License-Identifier: MIT
// Input widgets the classic kinds leave out: an editable combo box's typed
// text, in an entry of its own, NAME.TEXT, so that the combo box's items
// and index keep their entry and its bytes. Each reads its entry with its
// one reading of entry_values.h and checks the value against the live widget
// before touching it.
#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

#include "entry_values.h"
#include "kinds.h"

namespace formkeeper::qt {

namespace {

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

}  // namespace

std::shared_ptr<const KindAdapter> MakeComboBoxTextKind() {
  return std::make_shared<ComboBoxTextKind>();
}

}  // namespace formkeeper::qt
