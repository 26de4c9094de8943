// SPDX-License-Identifier: MIT
// The list controls behind one interface: items, selection, the classic
// replacement of items, and for radio groups the adding of buttons and the
// hiding of surplus ones.
#include "item_lists.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QVariant>
#include <algorithm>

#include "kinds.h"

namespace formkeeper::qt {
namespace {

constexpr char kRadioGroupProperty[] = "formkeeperRadioGroup";
// Buttons are widgets, made and laid out one by one: an entry does not grow
// a radio group past this many (an application's own group may hold more).
constexpr qsizetype kMostButtons = 1000;
// On a button a classic restore took out of its group's items; its value
// says whether the button was hidden already, as it will be when taken back.
constexpr char kRemovedProperty[] = "formkeeperRemoved";

bool IsRemoved(const QObject* button) {
  // Most buttons have no dynamic property at all; asking for one by name
  // costs a search through the class's properties first.
  return !button->dynamicPropertyNames().isEmpty() && button->property(kRemovedProperty).isValid();
}

// Unchecks a button even when it is the checked one of an exclusive set,
// which refuses that otherwise.
void Uncheck(QAbstractButton& button) {
  QButtonGroup* group = button.group();
  const bool group_exclusive = group != nullptr && group->exclusive();
  const bool auto_exclusive = button.autoExclusive();
  if (group_exclusive) group->setExclusive(false);
  if (auto_exclusive) button.setAutoExclusive(false);
  button.setChecked(false);
  if (auto_exclusive) button.setAutoExclusive(true);
  if (group_exclusive) group->setExclusive(true);
}

// The layout below layout that holds widget directly, and its position
// there; nullptr when none does.
QLayout* LayoutHolding(QLayout* layout, QWidget* widget, int* position) {
  if (layout == nullptr) return nullptr;
  const int index = layout->indexOf(widget);
  if (index >= 0) {
    *position = index;
    return layout;
  }
  for (int i = 0; i < layout->count(); ++i) {
    if (QLayout* found = LayoutHolding(layout->itemAt(i)->layout(), widget, position)) {
      return found;
    }
  }
  return nullptr;
}

// Puts a new button into parent after anchor (the group's last button, or
// nullptr): into anchor's layout right after it, else into parent's layout,
// else one row below anchor.
void Place(QAbstractButton& button, QWidget& parent, QAbstractButton* anchor,
           QAbstractButton* before_anchor) {
  int position = -1;
  QLayout* layout = anchor != nullptr ? LayoutHolding(parent.layout(), anchor, &position) : nullptr;
  if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
    box->insertWidget(position + 1, &button);
  } else if (layout != nullptr) {
    layout->addWidget(&button);
  } else if (parent.layout() != nullptr) {
    parent.layout()->addWidget(&button);
  } else if (anchor != nullptr) {
    const int step = before_anchor != nullptr ? anchor->y() - before_anchor->y() : anchor->height();
    button.setGeometry(anchor->geometry().translated(0, step > 0 ? step : anchor->height()));
  } else {
    button.adjustSize();
  }
  button.setVisible(anchor == nullptr || !anchor->isHidden());
}

}  // namespace

bool ItemList::HasItems(const std::vector<std::string>& items) const {
  const int count = Count();
  if (static_cast<size_t>(count) != items.size()) return false;
  for (int i = 0; i < count; ++i) {
    if (!SameText(ItemText(i), items[static_cast<size_t>(i)])) return false;
  }
  return true;
}

// --- list box ----------------------------------------------------------------

int ListBoxItems::Count() const { return list_.count(); }
QString ListBoxItems::ItemText(int index) const { return list_.item(index)->text(); }

namespace {

// The first and the last selected row of a list, -1 for none.
std::pair<int, int> SelectedRows(const QListWidget& list) {
  int first = -1;
  int last = -1;
  for (const QItemSelectionRange& range : list.selectionModel()->selection()) {
    if (first < 0 || range.top() < first) first = range.top();
    last = std::max(last, range.bottom());
  }
  return {first, last};
}

}  // namespace

int ListBoxItems::ItemIndex() const {
  // The selected row (not the current one, which focus moves without
  // selecting); the first of several.
  return SelectedRows(list_).first;
}

bool ListBoxItems::ReplaceItems(const QStringList& items, std::string* /*why*/) {
  list_.clear();
  list_.addItems(items);
  list_.clearSelection();
  return true;
}

void ListBoxItems::SetItemIndex(int index) {
  // Exactly that row, also where several were selected.
  Select(index >= 0 && index < list_.count() ? index : -1);
}

void ListBoxItems::Select(int index) {
  if (SelectedRows(list_) == std::pair{index, index}) return;  // already so
  if (index >= 0) {
    list_.setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  } else {
    list_.clearSelection();
  }
}

std::string ListBoxItems::WhyNotChoosable(int index) const {
  if (list_.selectionMode() == QAbstractItemView::NoSelection) {
    return "the list takes no selection";
  }
  const Qt::ItemFlags flags = list_.item(index)->flags();
  if (!flags.testFlag(Qt::ItemIsEnabled)) return "row " + std::to_string(index) + " is disabled";
  if (!flags.testFlag(Qt::ItemIsSelectable)) {
    return "row " + std::to_string(index) + " cannot be selected";
  }
  return {};
}

// --- combo box ---------------------------------------------------------------

int ComboBoxItems::Count() const { return combo_.count(); }
QString ComboBoxItems::ItemText(int index) const { return combo_.itemText(index); }

int ComboBoxItems::ItemIndex() const { return combo_.currentIndex(); }

bool ComboBoxItems::ReplaceItems(const QStringList& items, std::string* /*why*/) {
  // Qt clears the edit part with the items and selects the first new item;
  // the edit text is not one of the items, so it is put back.
  const QString text = combo_.currentText();
  combo_.clear();
  combo_.addItems(items);
  combo_.setCurrentIndex(-1);
  if (combo_.isEditable()) combo_.setEditText(text);
  return true;
}

void ComboBoxItems::SetItemIndex(int index) {
  if (index >= 0 && index < combo_.count()) {
    if (index != combo_.currentIndex()) {
      combo_.setCurrentIndex(index);
    } else if (combo_.isEditable()) {
      // The edit text shows the item, as it does when the index is set anew.
      const QString item = combo_.itemText(index);
      if (combo_.currentText() != item) combo_.setEditText(item);
    }
  } else if (index == -1) {
    // No item: an editable box keeps its edit text, as after ReplaceItems.
    if (combo_.currentIndex() < 0) return;
    const QString text = combo_.currentText();
    combo_.setCurrentIndex(-1);
    if (combo_.isEditable()) combo_.setEditText(text);
  } else if (combo_.currentIndex() >= 0 || !combo_.currentText().isEmpty()) {
    // An index outside the items selects nothing and empties the edit text.
    combo_.setCurrentIndex(-1);
  }
}

void ComboBoxItems::Select(int index) {
  if (index < 0 && combo_.isEditable()) return;
  if (index != combo_.currentIndex()) combo_.setCurrentIndex(index);
}

std::string ComboBoxItems::WhyNotChoosable(int index) const {
  const QModelIndex item =
      combo_.model()->index(index, combo_.modelColumn(), combo_.rootModelIndex());
  // The box's popup and its keys pass over disabled items.
  if (!item.flags().testFlag(Qt::ItemIsEnabled)) {
    return "item " + std::to_string(index) + " is disabled";
  }
  return {};
}

// --- radio group -------------------------------------------------------------

RadioGroupItems::RadioGroupItems(QObject& object)
    : group_(qobject_cast<QButtonGroup*>(&object)),
      box_(qobject_cast<QGroupBox*>(&object)),
      buttons_(FindButtons()) {}

QList<QAbstractButton*> RadioGroupItems::AllButtons() const {
  if (group_ != nullptr) return group_->buttons();
  QList<QAbstractButton*> buttons;
  buttons.reserve(box_->children().size());
  for (QObject* child : box_->children()) {
    if (auto* radio = qobject_cast<QRadioButton*>(child)) buttons.append(radio);
  }
  return buttons;
}

QList<QAbstractButton*> RadioGroupItems::FindButtons() const {
  QList<QAbstractButton*> buttons = AllButtons();
  buttons.removeIf(IsRemoved);  // copies nothing when none is removed
  return buttons;
}

QString RadioGroupItems::ItemText(int index) const { return buttons_[index]->text(); }

int RadioGroupItems::ItemIndex() const {
  for (qsizetype i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->isChecked()) return static_cast<int>(i);
  }
  return -1;
}

bool RadioGroupItems::ReplaceItems(const QStringList& items, std::string* why) {
  const int kept = std::min(ItemIndex(), static_cast<int>(items.size()) - 1);
  if (buttons_.size() < items.size()) {
    if (items.size() > kMostButtons && items.size() > AllButtons().size()) {
      *why = std::to_string(items.size()) + " buttons are more than an entry may give a group (" +
             std::to_string(kMostButtons) + ")";
      return false;
    }
    TakeBack(items.size());
    if (buttons_.size() < items.size() && !AddButtons(items.size(), why)) return false;
    buttons_ = FindButtons();
  }
  // The buttons are the application's (members, Designer's pointers): the
  // surplus ones, from the end, leave the items but are never destroyed.
  while (buttons_.size() > items.size()) {
    QAbstractButton* button = buttons_.takeLast();
    Uncheck(*button);
    button->setProperty(kRemovedProperty, button->isHidden());
    button->hide();
  }
  for (qsizetype i = 0; i < buttons_.size(); ++i) buttons_[i]->setText(items[i]);
  if (box_ != nullptr) box_->setProperty(kRadioGroupProperty, true);
  Select(kept);
  return true;
}

void RadioGroupItems::TakeBack(qsizetype count) {
  qsizetype missing = count - buttons_.size();
  const QList<QAbstractButton*> all = AllButtons();
  for (qsizetype i = 0; i < all.size() && missing > 0; ++i) {
    QAbstractButton* button = all[i];
    if (!IsRemoved(button)) continue;
    const bool was_hidden = button->property(kRemovedProperty).toBool();
    button->setProperty(kRemovedProperty, QVariant());  // no dynamic property left
    button->setHidden(was_hidden);
    --missing;
  }
  buttons_ = FindButtons();
}

bool RadioGroupItems::AddButtons(qsizetype count, std::string* why) {
  const QList<QAbstractButton*>& buttons = buttons_;
  QAbstractButton* anchor = buttons.isEmpty() ? nullptr : buttons.last();
  QWidget* parent = box_ != nullptr ? box_ : (anchor != nullptr ? anchor->parentWidget() : nullptr);
  if (parent == nullptr) {
    *why = "the group has no button to place new ones by";
    return false;
  }
  // A group box's buttons that share a QButtonGroup keep sharing it.
  QButtonGroup* group =
      group_ != nullptr ? group_ : (anchor != nullptr ? anchor->group() : nullptr);
  QAbstractButton* before_anchor = buttons.size() >= 2 ? buttons[buttons.size() - 2] : nullptr;
  for (qsizetype i = buttons.size(); i < count; ++i) {
    auto* button = new QRadioButton(parent);
    if (group != nullptr) group->addButton(button);
    Place(*button, *parent, anchor, before_anchor);
    before_anchor = anchor;
    anchor = button;
  }
  return true;
}

void RadioGroupItems::SetItemIndex(int index) { Select(std::clamp(index, -1, Count() - 1)); }

void RadioGroupItems::Select(int index) {
  const QList<QAbstractButton*>& buttons = buttons_;
  if (index >= 0) buttons[index]->setChecked(true);
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    if (i != index && buttons[i]->isChecked()) Uncheck(*buttons[i]);
  }
}

std::string RadioGroupItems::WhyNotChoosable(int index) const {
  if (buttons_[index]->testAttribute(Qt::WA_ForceDisabled)) {
    return "button " + std::to_string(index) + " is disabled";
  }
  return {};
}

bool IsRadioGroupBox(const QGroupBox& box) {
  if (box.isCheckable()) return false;
  for (const QObject* child : box.children()) {
    if (!child->isWidgetType()) continue;  // layouts: no class test needed
    const auto* radio = qobject_cast<const QRadioButton*>(child);
    if (radio == nullptr) continue;
    const QButtonGroup* group = radio->group();
    return group == nullptr || group->objectName().isEmpty();
  }
  // Most boxes have no dynamic property at all; asking for one by name
  // costs a search through the class's properties first.
  if (box.dynamicPropertyNames().isEmpty()) return false;
  return box.property(kRadioGroupProperty).toBool();
}

}  // namespace formkeeper::qt
