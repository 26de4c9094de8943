// SPDX-License-Identifier: MIT
// The three list controls (list box, combo box, radio group) behind one
// small interface, so that one kind implements both list modes for all
// three: their items, the selected position, the classic replacement of
// items and index, and the plain selection of an item.
#pragma once

#include <QList>
#include <QStringList>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QListWidget;
class QObject;

namespace formkeeper::qt {

class ItemList {
 public:
  virtual ~ItemList() = default;
  virtual int Count() const = 0;
  // 0 <= index < Count().
  virtual QString ItemText(int index) const = 0;
  // Whether the items are exactly these UTF-8 texts, in this order.
  bool HasItems(const std::vector<std::string>& items) const;
  // The selected position, -1 for none.
  virtual int ItemIndex() const = 0;
  // Classic: replaces the items, with what the control then does to its
  // selection (see ListMode::kClassic). False with *why when it cannot.
  virtual bool ReplaceItems(const QStringList& items, std::string* why) = 0;
  // Classic: writes the index as the control takes it (a list or combo box:
  // anything outside the items selects nothing; a radio group clamps into
  // -1..count-1). The selection it leaves does not depend on the one before,
  // so it is the same whether ReplaceItems ran or not; only a change
  // signals.
  virtual void SetItemIndex(int index) = 0;
  // Selects the item at index (0 <= index < count), or nothing for -1.
  virtual void Select(int index) = 0;
  // Why the user could not choose the item at index (0 <= index < count)
  // now, as a reason ("item 2 is disabled"); empty when they could.
  virtual std::string WhyNotChoosable(int /*index*/) const { return {}; }
  // Whether the position clamps (radio group) rather than selecting nothing.
  virtual bool Clamps() const { return false; }
  // What the items are called in reasons ("items", "buttons").
  virtual const char* Unit() const { return "items"; }
};

class ListBoxItems final : public ItemList {
 public:
  explicit ListBoxItems(QListWidget& list) : list_(list) {}
  int Count() const override;
  QString ItemText(int index) const override;
  int ItemIndex() const override;
  bool ReplaceItems(const QStringList& items, std::string* why) override;
  void SetItemIndex(int index) override;
  void Select(int index) override;
  // A list that takes no selection, or a row that is disabled or cannot be
  // selected.
  std::string WhyNotChoosable(int index) const override;

 private:
  QListWidget& list_;
};

class ComboBoxItems final : public ItemList {
 public:
  explicit ComboBoxItems(QComboBox& combo) : combo_(combo) {}
  int Count() const override;
  QString ItemText(int index) const override;
  int ItemIndex() const override;
  bool ReplaceItems(const QStringList& items, std::string* why) override;
  void SetItemIndex(int index) override;
  // -1 leaves an editable combo box's edit text as it is.
  void Select(int index) override;
  // A disabled item (a separator is one).
  std::string WhyNotChoosable(int index) const override;

 private:
  QComboBox& combo_;
};

// A QButtonGroup's buttons, or a QGroupBox's own radio buttons (its direct
// children), in order; buttons a classic restore took out of the items
// (hidden, marked by the dynamic property "formkeeperRemoved") are not
// among them until a later one takes them back.
class RadioGroupItems final : public ItemList {
 public:
  // object is a QButtonGroup or a QGroupBox.
  explicit RadioGroupItems(QObject& object);
  int Count() const override { return static_cast<int>(buttons_.size()); }
  QString ItemText(int index) const override;
  int ItemIndex() const override;
  bool ReplaceItems(const QStringList& items, std::string* why) override;
  void SetItemIndex(int index) override;
  void Select(int index) override;
  // A button the application disabled itself (not one inside a disabled
  // group, whose whole state is still restored).
  std::string WhyNotChoosable(int index) const override;
  bool Clamps() const override { return true; }
  const char* Unit() const override { return "buttons"; }

 private:
  // The group's buttons, those taken out of the items included.
  QList<QAbstractButton*> AllButtons() const;
  // The items' buttons as they are now.
  QList<QAbstractButton*> FindButtons() const;
  // Takes buttons taken out of the items back, in their order, up to count
  // items: unmarked, and shown unless they were hidden before.
  void TakeBack(qsizetype count);
  // Adds radio buttons up to count, each after the previous last one.
  bool AddButtons(qsizetype count, std::string* why);

  QButtonGroup* group_ = nullptr;
  QGroupBox* box_ = nullptr;
  QList<QAbstractButton*> buttons_;  // FindButtons(), kept up to date
};

// Whether a group box is a radio group: not checkable, and holding radio
// buttons of its own that no named QButtonGroup claims (that group is the
// radio group then), or marked by the dynamic property
// "formkeeperRadioGroup" (which a classic restore sets).
bool IsRadioGroupBox(const QGroupBox& box);

}  // namespace formkeeper::qt
