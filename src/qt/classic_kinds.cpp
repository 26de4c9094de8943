// SPDX-License-Identifier: MIT
// The six classic kinds over plain Qt widgets: edit box (QLineEdit), list
// box (QListWidget), combo box (QComboBox), check box (QCheckBox), radio
// group (QButtonGroup or a group box of radio buttons) and page control
// (QTabWidget, QStackedWidget, QToolBox). Their lines are exactly the classic
// keeper's for the same state; list kinds follow their ListMode. Their
// values are read by entry_values.h.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBox>
#include <QValidator>
#include <algorithm>

#include "entry_values.h"
#include "item_lists.h"
#include "kinds.h"

namespace formkeeper::qt {
namespace {

// exact: the text comes back as it was, blanks at its ends included (a
// library form); else it is trimmed, as the classic edit box reads it.
class EditKind final : public WidgetKind<QLineEdit> {
 public:
  explicit EditKind(bool exact) : exact_(exact) {}
  std::string_view KindName() const override { return "edit box"; }

 protected:
  KindResult CaptureWidget(const QLineEdit& edit, const WidgetComponent& component,
                           FieldList& fields) const override {
    if (IsSecret(edit, component)) return KindResult::Skipped(kSecretReason);
    if (SkipsReadOnly(edit.isReadOnly(), component)) return KindResult::Skipped(kReadOnlyReason);
    AppendUtf8(edit.text(), &fields.AppendEmpty());
    return KindResult::Written();
  }

  KindResult ApplyWidget(QLineEdit& edit, const WidgetComponent& component,
                         const FieldList& fields) const override {
    if (IsSecret(edit, component)) return KindResult::Skipped(kSecretReason);
    if (SkipsReadOnly(edit.isReadOnly(), component)) return KindResult::Skipped(kReadOnlyReason);
    const std::optional<std::string_view> field =
        exact_ ? ReadExactLineText(fields) : ReadLineText(fields);
    // The text it has already: nothing to check, nothing to change.
    if (!field || SameText(edit.text(), *field)) return KindResult::Restored();
    QString text = ToQString(*field);
    if (text.size() > edit.maxLength()) {
      return KindResult::Rejected("the text has " + std::to_string(text.size()) +
                                  " characters, the box takes at most " +
                                  std::to_string(edit.maxLength()));
    }
    if (const QValidator* validator = edit.validator()) {
      int position = 0;
      if (validator->validate(text, position) == QValidator::Invalid) {
        return KindResult::Rejected("the box's validator refuses the text " + Quoted(*field));
      }
    }
    if (const QString mask = edit.inputMask(); !mask.isEmpty()) {
      // An input mask drops the characters it does not take; a text the box
      // gave comes through it whole. Tried on a box of its own, so that the
      // application's sees no change it would not keep.
      QLineEdit probe;
      probe.setInputMask(mask);
      probe.setText(text);
      if (probe.text() != text) {
        return KindResult::Rejected("the box's input mask " + Quoted(ToUtf8(mask)) +
                                    " does not take the text " + Quoted(*field));
      }
    }
    edit.setText(text);
    return KindResult::Restored();
  }

 private:
  static constexpr char kSecretReason[] =
      "a password field (its echo mode hides the text): kept only when the application allows it";

  static bool IsSecret(const QLineEdit& edit, const WidgetComponent& component) {
    return edit.echoMode() != QLineEdit::Normal && !component.SecretAllowed();
  }

  bool exact_;
};

// List box, combo box and radio group: the items' comma text and the
// selected position, applied by the component's list mode. Items is the
// ItemList over a W.
template <class W, class Items>
class ListKind : public WidgetKind<W> {
 protected:
  KindResult CaptureWidget(const W& widget, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    // The accessors only read; they take a non-const widget to share one
    // interface with the writes.
    const Items list(const_cast<W&>(widget));
    // Storage reused from one control to the next.
    static thread_local std::vector<std::string> texts;
    const auto count = static_cast<size_t>(list.Count());
    if (texts.size() < count) texts.resize(count);
    for (size_t i = 0; i < count; ++i) {
      texts[i].clear();
      AppendUtf8(list.ItemText(static_cast<int>(i)), &texts[i]);
    }
    fields.AppendList({texts.data(), count});
    fields.Append(std::to_string(list.ItemIndex()));
    return KindResult::Written();
  }

  KindResult ApplyWidget(W& widget, const WidgetComponent& component,
                         const FieldList& fields) const override {
    Items list(widget);
    return component.GetListMode() == ListMode::kClassic ? ApplyClassic(list, fields)
                                                         : ApplyKeepingItems(list, fields);
  }

 private:
  // The saved items replace the control's, then the index is written as
  // the control takes it; an index that does not fit is still written (the
  // classic contract) and reported with what the control did with it.
  static KindResult ApplyClassic(ItemList& list, const FieldList& fields) {
    // Storage reused from one control to the next.
    static thread_local std::vector<std::string> saved;
    if (ReadItems(fields, &saved)) {
      // Items the control holds already stay: replacing them with equal
      // ones would only rebuild its model and signal changes that are none.
      // SetItemIndex leaves the same selection either way.
      if (!list.HasItems(saved)) {
        std::string why;
        if (!list.ReplaceItems(ToQStringList(saved), &why)) return KindResult::Rejected(why);
      }
    }
    const EntryValue<int> index = ReadItemIndex(fields);
    if (index.IsAbsent()) return KindResult::Restored();
    const int count = list.Count();
    // The item the index comes to: a choice the user could not make now is
    // no choice for the file either, and the selection stays.
    const int target = list.Clamps() ? std::clamp(index.Optional().value_or(-1), -1, count - 1)
                       : index && *index >= 0 && *index < count ? *index
                                                                : -1;
    if (target >= 0) {
      // Asked first: the selected position costs more to learn.
      if (std::string why = list.WhyNotChoosable(target);
          !why.empty() && target != list.ItemIndex()) {
        return KindResult::Rejected(why);
      }
    }
    list.SetItemIndex(index.Optional().value_or(-1));
    const std::string outcome =
        list.Clamps() ? (list.ItemIndex() < 0 ? "; none is checked" : "; the last one is checked")
                      : "; nothing is selected";
    if (!index) return KindResult::Rejected(index.Why() + outcome);
    if (*index < -1)
      return KindResult::Rejected("index " + std::to_string(*index) + " is below -1" + outcome);
    if (*index >= count) {
      return KindResult::Rejected("index " + std::to_string(*index) + " is past the " +
                                  std::to_string(count) + " " + list.Unit() + outcome);
    }
    return KindResult::Restored();
  }

  // The control's items stay; the saved item is selected by its text, at
  // its saved position when the text is still there, else at its first.
  static KindResult ApplyKeepingItems(ItemList& list, const FieldList& fields) {
    // Storage reused from one control to the next.
    static thread_local std::vector<std::string> saved;
    const EntryValue<int> index = ReadSavedItemIndex(fields, &saved, list.Unit());
    if (!index) return index.NotApplied();
    if (*index == -1) {
      list.Select(-1);
      return KindResult::Restored();
    }
    const std::string& item = saved[static_cast<size_t>(*index)];
    const int count = list.Count();
    int found = *index < count && SameText(list.ItemText(*index), item) ? *index : -1;
    for (int i = 0; i < count && found < 0; ++i) {
      if (SameText(list.ItemText(i), item)) found = i;
    }
    if (found < 0) return KindResult::Rejected("item " + Quoted(item) + " is no longer there");
    // Asked first: the selected position costs more to learn.
    if (std::string why = list.WhyNotChoosable(found); !why.empty() && found != list.ItemIndex()) {
      return KindResult::Rejected("item " + Quoted(item) + ": " + why);
    }
    list.Select(found);
    return KindResult::Restored();
  }
};

class ListBoxKind final : public ListKind<QListWidget, ListBoxItems> {
 public:
  std::string_view KindName() const override { return "list box"; }
};

class ComboBoxKind final : public ListKind<QComboBox, ComboBoxItems> {
 public:
  std::string_view KindName() const override { return "combo box"; }
};

// An exclusive QButtonGroup, or a group box whose own radio buttons form
// the group. A group that is not exclusive only bundles its buttons' signals:
// each button keeps its own state, which one "checked position" would undo.
class RadioGroupKind final : public ListKind<QObject, RadioGroupItems> {
 public:
  std::string_view KindName() const override { return "radio group"; }

 protected:
  bool Accepts(const QObject& object, const WidgetComponent& /*component*/) const override {
    if (const auto* group = qobject_cast<const QButtonGroup*>(&object)) return group->exclusive();
    const auto* box = qobject_cast<const QGroupBox*>(&object);
    return box != nullptr && IsRadioGroupBox(*box);
  }
};

class CheckBoxKind final : public WidgetKind<QCheckBox> {
 public:
  std::string_view KindName() const override { return "check box"; }

 protected:
  KindResult CaptureWidget(const QCheckBox& box, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    switch (box.checkState()) {
      case Qt::Checked:
        fields.Append("1");
        break;
      case Qt::PartiallyChecked:
        fields.Append(box.isTristate() ? "2" : "0");
        break;
      case Qt::Unchecked:
        fields.Append("0");
        break;
    }
    return KindResult::Written();
  }

  KindResult ApplyWidget(QCheckBox& box, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    std::optional<Qt::CheckState> state = ReadCheckState(fields);
    if (!state) return KindResult::Restored();
    // The third state only for a tristate box; another box is unchecked.
    if (*state == Qt::PartiallyChecked && !box.isTristate()) state = Qt::Unchecked;
    if (*state != box.checkState()) box.setCheckState(*state);
    return KindResult::Restored();
  }
};

// QTabWidget, QStackedWidget and QToolBox: the current page's index.
class PageControlKind final : public WidgetKind<QWidget> {
 public:
  std::string_view KindName() const override { return "page control"; }

 protected:
  bool Accepts(const QWidget& widget, const WidgetComponent& /*component*/) const override {
    return qobject_cast<const QTabWidget*>(&widget) != nullptr ||
           qobject_cast<const QStackedWidget*>(&widget) != nullptr ||
           qobject_cast<const QToolBox*>(&widget) != nullptr;
  }

  KindResult CaptureWidget(const QWidget& widget, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    fields.Append(std::to_string(Pages(widget).current));
    return KindResult::Written();
  }

  KindResult ApplyWidget(QWidget& widget, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    const EntryValue<int> index = ReadPageIndex(fields);
    if (!index) return index.NotApplied();
    const PageState pages = Pages(widget);
    if (*index == -1 && pages.count == 0) return KindResult::Restored();
    if (*index < 0 || *index >= pages.count) {
      return KindResult::Rejected("page " + std::to_string(*index) + " does not exist (" +
                                  std::to_string(pages.count) + " pages)");
    }
    if (*index == pages.current) return KindResult::Restored();
    if (auto* tabs = qobject_cast<QTabWidget*>(&widget)) {
      // A tab its user could not choose now is no choice for the file either.
      if (!tabs->isTabVisible(*index) || !tabs->isTabEnabled(*index)) {
        return KindResult::Rejected("page " + std::to_string(*index) + " is " +
                                    (tabs->isTabVisible(*index) ? "disabled" : "hidden"));
      }
      tabs->setCurrentIndex(*index);
    } else if (auto* box = qobject_cast<QToolBox*>(&widget)) {
      // Nor is a page whose button is disabled.
      if (!box->isItemEnabled(*index)) {
        return KindResult::Rejected("page " + std::to_string(*index) + " is disabled");
      }
      box->setCurrentIndex(*index);
    } else {
      qobject_cast<QStackedWidget*>(&widget)->setCurrentIndex(*index);
    }
    return KindResult::Restored();
  }

 private:
  struct PageState {
    int count;
    int current;
  };
  static PageState Pages(const QWidget& widget) {
    if (const auto* tabs = qobject_cast<const QTabWidget*>(&widget)) {
      return {tabs->count(), tabs->currentIndex()};
    }
    if (const auto* box = qobject_cast<const QToolBox*>(&widget)) {
      return {box->count(), box->currentIndex()};
    }
    const auto* stack = qobject_cast<const QStackedWidget*>(&widget);
    return {stack->count(), stack->currentIndex()};
  }
};

}  // namespace

std::shared_ptr<const KindAdapter> MakeEditKind() { return std::make_shared<EditKind>(true); }
std::shared_ptr<const KindAdapter> MakeClassicEditKind() {
  return std::make_shared<EditKind>(false);
}
std::shared_ptr<const KindAdapter> MakeListBoxKind() { return std::make_shared<ListBoxKind>(); }
std::shared_ptr<const KindAdapter> MakeComboBoxKind() { return std::make_shared<ComboBoxKind>(); }
std::shared_ptr<const KindAdapter> MakeCheckBoxKind() { return std::make_shared<CheckBoxKind>(); }
std::shared_ptr<const KindAdapter> MakeRadioGroupKind() {
  return std::make_shared<RadioGroupKind>();
}
std::shared_ptr<const KindAdapter> MakePageControlKind() {
  return std::make_shared<PageControlKind>();
}

}  // namespace formkeeper::qt
