// The keeper: walks the form's components in creation order and turns each
// supported control into one state-file entry, or applies an entry back.
// Each operation builds its own entry list and field list as locals, so both
// are released on every path, also when a file error is thrown.
#include "user_config.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "state_file.h"

namespace formkeeper {

namespace {

// A component's kind together with the view of that kind.
struct KeptControl {
  ControlKind kind = ckNone;
  EditView* edit = nullptr;
  ItemListView* items = nullptr;  // list box, combo box or radio group
  CheckBoxView* check = nullptr;
  PageControlView* pages = nullptr;
};

// The view of a component whose kind is known. The item-list kinds are
// reached through their own class: a component that is two list kinds holds
// two ItemListView bases, and a cast to ItemListView itself is ambiguous.
KeptControl ViewAs(Component& component, ControlKind kind) {
  KeptControl c;
  c.kind = kind;
  switch (kind) {
    case ckEdit:
      c.edit = dynamic_cast<EditView*>(&component);
      break;
    case ckListBox:
      c.items = dynamic_cast<ListBoxView*>(&component);
      break;
    case ckComboBox:
      c.items = dynamic_cast<ComboBoxView*>(&component);
      break;
    case ckCheckBox:
      c.check = dynamic_cast<CheckBoxView*>(&component);
      break;
    case ckRadioGroup:
      c.items = dynamic_cast<RadioGroupView*>(&component);
      break;
    case ckPageControl:
      c.pages = dynamic_cast<PageControlView*>(&component);
      break;
    case ckNone:
      break;
  }
  return c;
}

// The kinds of the classes met during one keeper operation. A kind depends
// only on the component's class, and a form holds many components of a few
// classes, so the class tests run once per class instead of once per
// component: a dynamic_cast walks the class's bases comparing type names,
// and a page control fails five tests before it matches. For the same
// reason the view's place within an object of that class is remembered: the
// layout of a most-derived class is fixed, so the cast found for the first
// component of a class holds, as an offset, for every other.
class KindCache {
 public:
  explicit KindCache(ControlKind (*kind_of)(const Component&)) : kind_of_(kind_of) {}

  KeptControl Classify(Component& component) {
    const std::type_info* type = &typeid(component);
    // A handful of classes: a short linear search beats hashing.
    for (const Known& known : known_) {
      if (known.type == type) return Shifted(component, known);
    }
    const ControlKind kind = kind_of_(component);
    const KeptControl control = ViewAs(component, kind);
    known_.push_back(Known{type, control, Address(&component)});
    return control;
  }

 private:
  struct Known {
    const std::type_info* type;
    KeptControl control;  // the views of one component of the class...
    std::uintptr_t base;  // ...at this address
  };

  // The views of another component of the same class.
  static KeptControl Shifted(Component& component, const Known& known) {
    const std::uintptr_t by = Address(&component) - known.base;  // modulo 2^n
    KeptControl c = known.control;
    c.edit = Shift(c.edit, by);
    c.items = Shift(c.items, by);
    c.check = Shift(c.check, by);
    c.pages = Shift(c.pages, by);
    return c;
  }
  template <typename View>
  static View* Shift(View* view, std::uintptr_t by) {
    return view == nullptr ? nullptr : reinterpret_cast<View*>(Address(view) + by);
  }
  static std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

  ControlKind (*kind_of_)(const Component&);
  std::vector<Known> known_;
};

// The fields of one control, in the layout of its kind.
void AppendFields(const KeptControl& c, FieldList& fields) {
  switch (c.kind) {
    case ckEdit:
      fields.Append(c.edit->Text());
      break;
    case ckListBox:
    case ckComboBox:
    case ckRadioGroup:
      fields.Append(JoinFields(c.items->Items(), ','));  // the items' comma text
      fields.Append(std::to_string(c.items->ItemIndex()));
      break;
    case ckCheckBox:
      fields.Append(c.check->Checked() ? "1" : "0");
      break;
    case ckPageControl:
      fields.Append(std::to_string(c.pages->ActivePageIndex()));
      break;
    case ckNone:
      break;
  }
}

// Applies the trimmed field at position p; positions the kind does not use
// are ignored. Items always come before the index (p = 0 before p = 1), so
// the stored index refers to the stored items.
void ApplyField(const KeptControl& c, int p, std::string_view field) {
  switch (c.kind) {
    case ckEdit:
      if (p == 0) c.edit->SetText(std::string(field));
      break;
    case ckListBox:
    case ckComboBox:
    case ckRadioGroup:
      if (p == 0) {
        c.items->SetItems(SplitFields(field, ','));
      } else if (p == 1) {
        c.items->SetItemIndex(IntegerFieldOr(field));
      }
      break;
    case ckCheckBox:
      if (p == 0) c.check->SetChecked(field == "1");
      break;
    case ckPageControl:
      if (p == 0) c.pages->SetActivePageIndex(IntegerFieldOr(field));
      break;
    case ckNone:
      break;
  }
}

}  // namespace

TUserConfig::TUserConfig(ComponentOwner& AOwner) : F_Owner(&AOwner) {}

ControlKind TUserConfig::GetControlKind(const Component& component) {
  // The class tests in their fixed order; the first match wins, so a
  // component that is two kinds at once is the earlier one.
  if (dynamic_cast<const EditView*>(&component)) return ckEdit;
  if (dynamic_cast<const ListBoxView*>(&component)) return ckListBox;
  if (dynamic_cast<const ComboBoxView*>(&component)) return ckComboBox;
  if (dynamic_cast<const CheckBoxView*>(&component)) return ckCheckBox;
  if (dynamic_cast<const RadioGroupView*>(&component)) return ckRadioGroup;
  if (dynamic_cast<const PageControlView*>(&component)) return ckPageControl;
  return ckNone;
}

void TUserConfig::SaveToFile2(const std::string& fn) {
  EntryList entries;
  FieldList fields(';');
  KindCache kinds(&GetControlKind);
  const int count = F_Owner->ComponentCount();
  // Names within a form differ, so the entries are first simply appended
  // and checked for a repeated name once at the end, which is much cheaper
  // for a large form than a look-up per control. Should two names be the
  // same (ignoring case), the form is captured again the exact way: a name
  // already present has its line replaced in place.
  const auto capture = [&](bool replace) {
    for (int i = 0; i < count; ++i) {
      Component* component = F_Owner->Components(i);
      const KeptControl control = kinds.Classify(*component);
      if (control.kind == ckNone) continue;
      fields.Clear();
      AppendFields(control, fields);
      const std::string joined = fields.Join();
      if (joined.empty()) continue;
      if (replace) {
        entries.SetValue(UpperCaseName(component->Name()), joined);
      } else {
        entries.AppendEntry(UpperCaseName(component->Name()), joined);
      }
    }
  };
  entries.Reserve(static_cast<size_t>(count), static_cast<size_t>(count) * 32);
  capture(false);
  if (entries.HasRepeatedNames()) {
    entries.Clear();
    capture(true);
  }
  if (entries.Count() > 0) {
    entries.SaveToFile(fn);
  } else {
    DeleteStateFile(fn);
  }
}

void TUserConfig::LoadFromFile2(const std::string& fn) {
  if (!FileExists(fn)) return;
  EntryList entries;
  FieldList fields(';');
  // The whole file is read before any control is touched, so a file that
  // cannot be read leaves the form as it was.
  entries.LoadFromFile(fn);
  KindCache kinds(&GetControlKind);
  const int count = F_Owner->ComponentCount();
  for (int i = 0; i < count; ++i) {
    Component* component = F_Owner->Components(i);
    const KeptControl control = kinds.Classify(*component);
    if (control.kind == ckNone) continue;
    // No entry gives no fields: the control keeps its state.
    // The look-up ignores case, so the name needs no upper-casing here.
    fields.Split(entries.Value(component->Name()));
    for (int p = 0; p < fields.Count(); ++p) ApplyField(control, p, TrimField(fields[p]));
  }
}

}  // namespace formkeeper
