// SPDX-License-Identifier: MIT
// The table of kinds and the six classic kinds, each a capture and an apply
// over one view of component_view.h. Every field is trimmed before use;
// items always come before the index, so a stored index refers to the stored
// items.
#include "formkeeper/control_kinds.h"

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace formkeeper {

namespace {

// The trimmed field at position p into *field; false when the entry has no
// such field (the control keeps that part of its state).
bool FieldAt(const FieldList& fields, int p, std::string_view* field) {
  // One call for the fields, not one for their count and one for the field.
  const std::span<const std::string> all = fields.Fields();
  if (static_cast<size_t>(p) >= all.size()) return false;
  *field = TrimField(all[static_cast<size_t>(p)]);
  return true;
}

class EditKind final : public ViewKind<EditView> {
 public:
  std::string_view KindName() const override { return "edit box"; }

 protected:
  KindResult CaptureView(const EditView& edit, FieldList& fields) const override {
    fields.Append(edit.Text());
    return KindResult::Written();
  }
  KindResult ApplyView(EditView& edit, const FieldList& fields) const override {
    std::string_view text;
    if (!FieldAt(fields, 0, &text)) return KindResult::Restored();
    // A field that needed no trimming is passed as it is, without a copy.
    if (const std::string& field = fields.Fields()[0]; text.size() == field.size()) {
      edit.SetText(field);
    } else {
      edit.SetText(std::string(text));
    }
    return KindResult::Restored();
  }
};

// List box, combo box and radio group: the items' comma text, then the
// selected index.
template <class View>
class ItemListKind final : public ViewKind<View> {
 public:
  explicit ItemListKind(std::string_view name) : name_(name) {}
  std::string_view KindName() const override { return name_; }

 protected:
  KindResult CaptureView(const View& list, FieldList& fields) const override {
    fields.AppendList(list.Items());
    fields.Append(std::to_string(list.ItemIndex()));
    return KindResult::Written();
  }
  KindResult ApplyView(View& list, const FieldList& fields) const override {
    std::string_view field;
    if (FieldAt(fields, 0, &field)) {
      // Storage reused from one control to the next.
      static thread_local std::vector<std::string> items;
      SplitFieldsInto(field, ',', &items);
      list.SetItems(items);
    }
    if (FieldAt(fields, 1, &field)) list.SetItemIndex(IntegerFieldOr(field));
    return KindResult::Restored();
  }

 private:
  std::string_view name_;
};

class CheckBoxKind final : public ViewKind<CheckBoxView> {
 public:
  std::string_view KindName() const override { return "check box"; }

 protected:
  KindResult CaptureView(const CheckBoxView& box, FieldList& fields) const override {
    fields.Append(box.Checked() ? "1" : "0");
    return KindResult::Written();
  }
  KindResult ApplyView(CheckBoxView& box, const FieldList& fields) const override {
    std::string_view field;
    // Only "1" exactly means checked.
    if (FieldAt(fields, 0, &field)) box.SetChecked(field == "1");
    return KindResult::Restored();
  }
};

class PageControlKind final : public ViewKind<PageControlView> {
 public:
  std::string_view KindName() const override { return "page control"; }

 protected:
  KindResult CaptureView(const PageControlView& pages, FieldList& fields) const override {
    fields.Append(std::to_string(pages.ActivePageIndex()));
    return KindResult::Written();
  }
  KindResult ApplyView(PageControlView& pages, const FieldList& fields) const override {
    std::string_view field;
    if (FieldAt(fields, 0, &field)) pages.SetActivePageIndex(IntegerFieldOr(field));
    return KindResult::Restored();
  }
};

}  // namespace

// The table's kinds, here only, so that the table can change without
// changing KindTable's size or layout.
class FORMKEEPER_PERSISTENCE_NO_EXPORT KindTable::Private {
 public:
  std::vector<std::shared_ptr<const KindAdapter>> kinds_;
};

KindTable::KindTable() : d_(std::make_unique<Private>()) {}
KindTable::KindTable(const KindTable& other) : d_(std::make_unique<Private>(*other.d_)) {}
KindTable::KindTable(KindTable&& other) noexcept = default;
KindTable& KindTable::operator=(KindTable&& other) noexcept = default;
KindTable::~KindTable() = default;

KindTable& KindTable::operator=(const KindTable& other) {
  if (d_ == nullptr) {
    d_ = std::make_unique<Private>(*other.d_);
  } else if (this != &other) {
    *d_ = *other.d_;
  }
  return *this;
}

KindTable& KindTable::Add(std::shared_ptr<const KindAdapter> kind) {
  d_->kinds_.push_back(std::move(kind));
  return *this;
}

KindTable& KindTable::AddFirst(std::shared_ptr<const KindAdapter> kind) {
  d_->kinds_.insert(d_->kinds_.begin(), std::move(kind));
  return *this;
}

const std::vector<std::shared_ptr<const KindAdapter>>& KindTable::Kinds() const {
  return d_->kinds_;
}

const KindAdapter* KindTable::Find(const Component& component) const {
  for (const auto& kind : d_->kinds_) {
    if (kind->Matches(component)) return kind.get();
  }
  return nullptr;
}

const KindTable& KindTable::Classic() {
  // In the order of the tests: a component that is two kinds at once is the
  // earlier one.
  static const KindTable table =
      KindTable()
          .Add(std::make_shared<EditKind>())
          .Add(std::make_shared<ItemListKind<ListBoxView>>("list box"))
          .Add(std::make_shared<ItemListKind<ComboBoxView>>("combo box"))
          .Add(std::make_shared<CheckBoxKind>())
          .Add(std::make_shared<ItemListKind<RadioGroupView>>("radio group"))
          .Add(std::make_shared<PageControlKind>());
  return table;
}

const KindAdapter& ClassicKind(ControlKind kind) {
  return *KindTable::Classic().Kinds().at(static_cast<size_t>(kind));
}

}  // namespace formkeeper
