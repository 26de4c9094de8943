// SPDX-License-Identifier: MIT
// An in-memory form for exercising the keeper without a toolkit: one small
// class per kind of control, with exactly the control behaviour the keeper
// relies on (what replacing items does to the selection, clamping, the check
// box's click event), components the keeper does not keep, and an owner that
// lists its components in creation order. BuildMainWindow() creates the main
// window's 34 components with their design values.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formkeeper/component_view.h"

namespace formkeeper::testing {

// An edit box: holds its text.
class MemoryEdit : public EditView {
 public:
  explicit MemoryEdit(std::string name, std::string text = {})
      : name_(std::move(name)), text_(std::move(text)) {}
  std::string Name() const override { return name_; }
  std::string Text() const override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }

 private:
  std::string name_;
  std::string text_;
};

// Items and a selected position, shared by the three list kinds; each kind
// says what replacing the items and writing the position do.
template <typename View>
class MemoryItemList : public View {
 public:
  explicit MemoryItemList(std::string name, std::vector<std::string> items)
      : name_(std::move(name)), items_(std::move(items)) {}
  std::string Name() const override { return name_; }
  std::vector<std::string> Items() const override { return items_; }
  int ItemIndex() const override { return index_; }

 protected:
  std::string name_;
  std::vector<std::string> items_;
  int index_ = -1;
};

// A list box with single selection. SetItems leaves nothing selected;
// SetItemIndex with the current value does nothing, a position outside the
// items selects nothing.
class MemoryListBox : public MemoryItemList<ListBoxView> {
 public:
  explicit MemoryListBox(std::string name, std::vector<std::string> items = {})
      : MemoryItemList(std::move(name), std::move(items)) {}
  void SetItems(const std::vector<std::string>& items) override;
  void SetItemIndex(int index) override;
};

// A combo box with an edit part. SetItems keeps the edit text and leaves
// nothing selected; SetItemIndex with the current value does nothing, a valid
// position selects that item and shows it in the edit part, any other value
// selects nothing and clears the edit part.
class MemoryComboBox : public MemoryItemList<ComboBoxView> {
 public:
  MemoryComboBox(std::string name, std::string edit_text, std::vector<std::string> items = {})
      : MemoryItemList(std::move(name), std::move(items)), edit_text_(std::move(edit_text)) {}
  void SetItems(const std::vector<std::string>& items) override;
  void SetItemIndex(int index) override;
  // The text shown in the edit part (not kept by the keeper).
  const std::string& EditText() const { return edit_text_; }
  void SetEditText(std::string text) { edit_text_ = std::move(text); }

 private:
  std::string edit_text_;
};

// A check box. SetChecked with a differing state changes it and then calls
// OnClick (when set), as a user's click does; the current state does nothing.
class MemoryCheckBox : public CheckBoxView {
 public:
  explicit MemoryCheckBox(std::string name, bool checked = false)
      : name_(std::move(name)), checked_(checked) {}
  std::string Name() const override { return name_; }
  bool Checked() const override { return checked_; }
  void SetChecked(bool checked) override;

  std::function<void()> OnClick;

 private:
  std::string name_;
  bool checked_;
};

// A radio group. SetItems keeps the selected position, lowered to the last
// button when fewer remain (-1 when none remain); SetItemIndex clamps into
// -1..count-1.
class MemoryRadioGroup : public MemoryItemList<RadioGroupView> {
 public:
  explicit MemoryRadioGroup(std::string name, std::vector<std::string> items = {})
      : MemoryItemList(std::move(name), std::move(items)) {}
  void SetItems(const std::vector<std::string>& items) override;
  void SetItemIndex(int index) override;
};

// A page control with a fixed number of pages. An index outside
// 0..pages-1 leaves no page active.
class MemoryPageControl : public PageControlView {
 public:
  MemoryPageControl(std::string name, int page_count, int active = -1)
      : name_(std::move(name)), page_count_(page_count) {
    SetActivePageIndex(active);
  }
  std::string Name() const override { return name_; }
  int ActivePageIndex() const override { return active_; }
  void SetActivePageIndex(int index) override;
  int PageCount() const { return page_count_; }

 private:
  std::string name_;
  int page_count_;
  int active_ = -1;
};

// A component the keeper does not keep (label, panel, tab sheet, button,
// up-down); the class name is only for reading test output.
class MemoryOther : public Component {
 public:
  MemoryOther(std::string name, std::string class_name)
      : name_(std::move(name)), class_name_(std::move(class_name)) {}
  std::string Name() const override { return name_; }
  const std::string& ClassName() const { return class_name_; }

 private:
  std::string name_;
  std::string class_name_;
};

// The form: owns its components and lists them in creation order.
class MemoryForm : public ComponentOwner {
 public:
  int ComponentCount() const override { return static_cast<int>(components_.size()); }
  Component* Components(int index) const override {
    return components_.at(static_cast<size_t>(index)).get();
  }

  // Creates a component owned by the form, as the last one.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    components_.push_back(std::move(owned));
    return ref;
  }

  // Takes a component built elsewhere (for classes with more than one
  // Component base, converted by the caller through the base of its choice).
  void Adopt(std::unique_ptr<Component> component) { components_.push_back(std::move(component)); }

  // The component named name as T; throws std::out_of_range when there is no
  // such component or it is not a T.
  template <class T>
  T& Get(std::string_view name) const {
    for (const auto& component : components_) {
      if (component->Name() == name) {
        if (auto* typed = dynamic_cast<T*>(component.get())) return *typed;
        break;
      }
    }
    throw std::out_of_range("no such component: " + std::string(name));
  }

 private:
  std::vector<std::unique_ptr<Component>> components_;
};

// The main window's 34 components in creation order, with their design
// values (texts, items, edit texts, page counts and active pages).
std::unique_ptr<MemoryForm> BuildMainWindow();

// A readable one-line-per-component description of every kept state of the
// form, plus each combo box's edit text: equal snapshots mean that loading
// changed nothing.
std::string Snapshot(const MemoryForm& form);

}  // namespace formkeeper::testing
