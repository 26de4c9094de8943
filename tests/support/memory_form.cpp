// SPDX-License-Identifier: MIT
// The in-memory controls' behaviour and the main window's design values.
#include "memory_form.h"

#include <sstream>

namespace formkeeper::testing {

void MemoryListBox::SetItems(const std::vector<std::string>& items) {
  items_ = items;
  // The selection is dropped even when the new items equal the old ones, so a caller that restores
  // a list must set the items first and the position afterwards.
  index_ = -1;
}

void MemoryListBox::SetItemIndex(int index) {
  if (index == index_) return;
  index_ = (index >= 0 && index < static_cast<int>(items_.size())) ? index : -1;
}

void MemoryComboBox::SetItems(const std::vector<std::string>& items) {
  items_ = items;
  index_ = -1;  // the edit text stays
}

void MemoryComboBox::SetItemIndex(int index) {
  // Unlike in the list box, this early return is visible from outside: with nothing selected,
  // writing -1 keeps the edit text, while writing 99 goes on to the else branch and clears it.
  if (index == index_) return;
  if (index >= 0 && index < static_cast<int>(items_.size())) {
    index_ = index;
    edit_text_ = items_[static_cast<size_t>(index)];
  } else {
    index_ = -1;
    edit_text_.clear();
  }
}

void MemoryCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  // The state is stored before the handler runs, so OnClick reads the new value, and a handler
  // that writes that same value again stops at the check above instead of recursing.
  checked_ = checked;
  if (OnClick) OnClick();
}

void MemoryRadioGroup::SetItems(const std::vector<std::string>& items) {
  items_ = items;
  // The size becomes signed before 1 is subtracted, so an empty list gives -1 rather than a huge
  // unsigned number. Position 5 with three items left becomes 2; with none left it becomes -1.
  const int last = static_cast<int>(items_.size()) - 1;
  if (index_ > last) index_ = last;
}

void MemoryRadioGroup::SetItemIndex(int index) {
  const int last = static_cast<int>(items_.size()) - 1;
  // Too high a position picks the last button here, where the list box would select nothing: with
  // seven items 9 becomes 6. With no items last is -1, so 0 ends as -1 too.
  index_ = index < -1 ? -1 : (index > last ? last : index);
}

void MemoryPageControl::SetActivePageIndex(int index) {
  // The constructor also sets its starting page through here, which works because page_count_ is
  // initialised before the constructor body runs. With no pages every index gives -1.
  active_ = (index >= 0 && index < page_count_) ? index : -1;
}

// The order of the Add calls is part of the result: the kept controls must come in the same order
// as the entries of UntouchedStateLines(), and their values must match too.
std::unique_ptr<MemoryForm> BuildMainWindow() {
  auto form = std::make_unique<MemoryForm>();
  MemoryForm& f = *form;
  f.Add<MemoryPageControl>("PageControlA", 3, 2);
  f.Add<MemoryOther>("TabSheet1", "TTabSheet");
  f.Add<MemoryEdit>("Edit1", "Edit1");
  // The vector type is spelled out because Add forwards its arguments through a template, which
  // cannot deduce a type from a bare braced list.
  f.Add<MemoryRadioGroup>(
      "RadioGroup1", std::vector<std::string>{"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG"});
  f.Add<MemoryOther>("TabSheet2", "TTabSheet");
  f.Add<MemoryOther>("Panel1", "TPanel");
  f.Add<MemoryCheckBox>("CheckBox1");
  f.Add<MemoryListBox>("ListBox1", std::vector<std::string>{"1", "2", "3", "4", "5", "6"});
  // The second argument is the edit text, not an item. No position is given, so index_ stays -1
  // while the edit part shows "ComboBox1".
  f.Add<MemoryComboBox>("ComboBox1", "ComboBox1",
                        std::vector<std::string>{"A", "B", "C", "D", "E", "F"});
  f.Add<MemoryOther>("TabSheet3", "TTabSheet");
  f.Add<MemoryPageControl>("PageControl1", 2, 1);
  f.Add<MemoryOther>("TabSheet4", "TTabSheet");
  f.Add<MemoryPageControl>("PageControl2", 0);
  f.Add<MemoryPageControl>("PageControl3", 1, 0);
  f.Add<MemoryOther>("TabSheet6", "TTabSheet");
  f.Add<MemoryEdit>("Edit4", "Edit4");
  f.Add<MemoryOther>("TabSheet5", "TTabSheet");
  f.Add<MemoryPageControl>("PageControl4", 0);
  f.Add<MemoryComboBox>("ComboBox2", "ComboBox2",
                        std::vector<std::string>{"AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH"});
  f.Add<MemoryListBox>("ListBox2",
                       std::vector<std::string>{"A1", "B1", "C1", "D1", "E1", "F1", "G1"});
  f.Add<MemoryEdit>("Edit2", "Edit2");
  f.Add<MemoryPageControl>("PageControl5", 2, 1);
  f.Add<MemoryOther>("TabSheet7", "TTabSheet");
  f.Add<MemoryOther>("Label1", "TLabel");
  f.Add<MemoryEdit>("Edit3", "Edit3");
  f.Add<MemoryOther>("TabSheet8", "TTabSheet");
  f.Add<MemoryEdit>("Edit5", "Edit5");
  f.Add<MemoryOther>("Panel2", "TPanel");
  f.Add<MemoryOther>("Label2", "TLabel");
  f.Add<MemoryEdit>("Edit6", "2");
  f.Add<MemoryOther>("UpDown1", "TUpDown");
  f.Add<MemoryCheckBox>("CheckBox2");
  f.Add<MemoryOther>("Button1", "TButton");
  f.Add<MemoryOther>("Button2", "TButton");
  return form;
}

namespace {

// Items A and B with the second selected read "[A|B] @1"; an empty list reads "[] @-1".
std::string ItemsText(const ItemListView& view) {
  std::string text = "[";
  const auto items = view.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += "|";
    text += items[i];
  }
  return text + "] @" + std::to_string(view.ItemIndex());
}

}  // namespace

std::string Snapshot(const MemoryForm& form) {
  std::ostringstream out;
  for (int i = 0; i < form.ComponentCount(); ++i) {
    const Component* c = form.Components(i);
    out << c->Name() << ": ";
    if (auto* edit = dynamic_cast<const EditView*>(c)) {
      out << "text '" << edit->Text() << "'";
    } else if (auto* combo = dynamic_cast<const MemoryComboBox*>(c)) {
      // The cast above names the concrete class because EditText() is declared there. ComboBox2 as
      // built reads "[AA|BB|CC|DD|EE|FF|GG|HH] @-1 edit 'ComboBox2'".
      out << ItemsText(*combo) << " edit '" << combo->EditText() << "'";
    } else if (auto* list = dynamic_cast<const ListBoxView*>(c)) {
      out << ItemsText(*list);
    } else if (auto* radio = dynamic_cast<const RadioGroupView*>(c)) {
      out << ItemsText(*radio);
    } else if (auto* check = dynamic_cast<const CheckBoxView*>(c)) {
      out << (check->Checked() ? "checked" : "unchecked");
    } else if (auto* pages = dynamic_cast<const PageControlView*>(c)) {
      out << "page " << pages->ActivePageIndex();
    } else {
      // Components without kept state still get a line, so a snapshot also shows a change in their
      // number, names or order.
      out << "-";
    }
    out << "\n";
  }
  return out.str();
}

}  // namespace formkeeper::testing
