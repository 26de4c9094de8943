// SPDX-License-Identifier: MIT
// Things a user checks on and off one by one: a checkable QAction (also one
// that lives only in a menu or a tool bar), a checkable push or tool button,
// and a radio button that no group kept as a whole holds. Each keeps 1 or 0;
// restoring one emits toggled() as setChecked does (no clicked(), no
// triggered()).
#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "entry_values.h"
#include "item_lists.h"
#include "kinds.h"

namespace formkeeper::qt {

bool KeptAlone(const QAbstractButton& button) {
  if (!button.isCheckable()) return false;
  // An exclusive group's buttons are its items: the group keeps which one
  // is checked, and a second entry could only contradict it.
  const QButtonGroup* group = button.group();
  if (group != nullptr && group->exclusive()) return false;
  if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
    // So are a radio group box's own radio buttons.
    const auto* box = qobject_cast<const QGroupBox*>(button.parentWidget());
    return box == nullptr || !IsRadioGroupBox(*box);
  }
  // A tool button showing an action follows the action, which is kept.
  const auto* tool = qobject_cast<const QToolButton*>(&button);
  return tool == nullptr || tool->defaultAction() == nullptr;
}

namespace {

// 1 or 0 for anything with isChecked() and setChecked(); W's own kind
// decides which of them are kept.
template <class W>
class CheckedKind : public WidgetKind<W> {
 protected:
  KindResult CaptureWidget(const W& widget, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    fields.Append(widget.isChecked() ? "1" : "0");
    return KindResult::Written();
  }

  KindResult ApplyWidget(W& widget, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    // Read as a checkable group box's flag (entry_values.h).
    const EntryValue<bool> checked = ReadChecked(fields);
    if (!checked) return checked.NotApplied();
    // Qt keeps the checked button of an auto-exclusive set checked until
    // another one is checked, which a later entry does.
    if (*checked != widget.isChecked()) widget.setChecked(*checked);
    return KindResult::Restored();
  }
};

class ActionKind final : public CheckedKind<QAction> {
 public:
  std::string_view KindName() const override { return "action"; }

 protected:
  bool Accepts(const QAction& action, const WidgetComponent& /*component*/) const override {
    return action.isCheckable();
  }
};

class ToggleButtonKind final : public CheckedKind<QAbstractButton> {
 public:
  std::string_view KindName() const override { return "toggle button"; }

 protected:
  bool Accepts(const QAbstractButton& button, const WidgetComponent& /*component*/) const override {
    return (qobject_cast<const QPushButton*>(&button) != nullptr ||
            qobject_cast<const QToolButton*>(&button) != nullptr) &&
           KeptAlone(button);
  }
};

class RadioButtonKind final : public CheckedKind<QRadioButton> {
 public:
  std::string_view KindName() const override { return "radio button"; }

 protected:
  bool Accepts(const QRadioButton& button, const WidgetComponent& /*component*/) const override {
    return KeptAlone(button);
  }
};

}  // namespace

std::shared_ptr<const KindAdapter> MakeActionKind() { return std::make_shared<ActionKind>(); }
std::shared_ptr<const KindAdapter> MakeToggleButtonKind() {
  return std::make_shared<ToggleButtonKind>();
}
std::shared_ptr<const KindAdapter> MakeRadioButtonKind() {
  return std::make_shared<RadioButtonKind>();
}

}  // namespace formkeeper::qt
