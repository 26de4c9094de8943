// The list controls behind one interface: items, selection, the classic
// replacement of items, and for radio groups the adding and removing of
// buttons.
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

namespace formkeeper::qt {
namespace {

constexpr char kRadioGroupProperty[] = "formkeeperRadioGroup";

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

// --- list box ----------------------------------------------------------------

QStringList ListBoxItems::Items() const {
  QStringList items;
  items.reserve(list_.count());
  for (int row = 0; row < list_.count(); ++row) items.append(list_.item(row)->text());
  return items;
}

int ListBoxItems::ItemIndex() const {
  // The selected row (not the current one, which focus moves without
  // selecting); the first of several.
  const QModelIndexList rows = list_.selectionModel()->selectedRows();
  int first = -1;
  for (const QModelIndex& row : rows) {
    if (first < 0 || row.row() < first) first = row.row();
  }
  return first;
}

bool ListBoxItems::ReplaceItems(const QStringList& items, std::string* /*why*/) {
  list_.clear();
  list_.addItems(items);
  list_.clearSelection();
  return true;
}

void ListBoxItems::SetItemIndex(int index) {
  if (index == ItemIndex()) return;
  Select(index >= 0 && index < list_.count() ? index : -1);
}

void ListBoxItems::Select(int index) {
  if (index >= 0) {
    list_.setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  } else {
    list_.clearSelection();
  }
}

// --- combo box ---------------------------------------------------------------

QStringList ComboBoxItems::Items() const {
  QStringList items;
  items.reserve(combo_.count());
  for (int i = 0; i < combo_.count(); ++i) items.append(combo_.itemText(i));
  return items;
}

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
  if (index == ItemIndex()) return;
  combo_.setCurrentIndex(index >= 0 && index < combo_.count() ? index : -1);
}

void ComboBoxItems::Select(int index) {
  if (index < 0 && combo_.isEditable()) return;
  combo_.setCurrentIndex(index);
}

// --- radio group -------------------------------------------------------------

QList<QAbstractButton*> RadioGroupItems::Buttons() const {
  if (group_ != nullptr) return group_->buttons();
  QList<QAbstractButton*> buttons;
  for (QObject* child : box_->children()) {
    if (auto* radio = qobject_cast<QRadioButton*>(child)) buttons.append(radio);
  }
  return buttons;
}

QStringList RadioGroupItems::Items() const {
  QStringList items;
  for (const QAbstractButton* button : Buttons()) items.append(button->text());
  return items;
}

int RadioGroupItems::ItemIndex() const {
  const QList<QAbstractButton*> buttons = Buttons();
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    if (buttons[i]->isChecked()) return static_cast<int>(i);
  }
  return -1;
}

bool RadioGroupItems::ReplaceItems(const QStringList& items, std::string* why) {
  const int kept = std::min(ItemIndex(), static_cast<int>(items.size()) - 1);
  QList<QAbstractButton*> buttons = Buttons();
  if (buttons.size() < items.size() && !AddButtons(items.size(), why)) return false;
  // Surplus buttons go from the end; a button leaves its group as it dies.
  while (buttons.size() > items.size()) delete buttons.takeLast();
  buttons = Buttons();
  for (qsizetype i = 0; i < buttons.size(); ++i) buttons[i]->setText(items[i]);
  if (box_ != nullptr) box_->setProperty(kRadioGroupProperty, true);
  Select(kept);
  return true;
}

bool RadioGroupItems::AddButtons(qsizetype count, std::string* why) {
  QList<QAbstractButton*> buttons = Buttons();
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

void RadioGroupItems::SetItemIndex(int index) {
  Select(std::clamp(index, -1, static_cast<int>(Buttons().size()) - 1));
}

void RadioGroupItems::Select(int index) {
  const QList<QAbstractButton*> buttons = Buttons();
  if (index >= 0) buttons[index]->setChecked(true);
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    if (i != index && buttons[i]->isChecked()) Uncheck(*buttons[i]);
  }
}

bool IsRadioGroupBox(const QGroupBox& box) {
  if (box.isCheckable()) return false;
  for (const QObject* child : box.children()) {
    const auto* radio = qobject_cast<const QRadioButton*>(child);
    if (radio == nullptr) continue;
    const QButtonGroup* group = radio->group();
    return group == nullptr || group->objectName().isEmpty();
  }
  return box.property(kRadioGroupProperty).toBool();
}

}  // namespace formkeeper::qt
