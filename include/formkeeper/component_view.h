// SPDX-License-Identifier: MIT
/// @file
/// The keeper's view of a form: an owner that lists its components in creation
/// order, and one abstract class per classic kind of control the keeper
/// recognises (control_kinds.h holds the kinds that work on them). A toolkit
/// implements these over its own controls; the keeper never sees anything else
/// of a form. Strings are UTF-8 throughout.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "formkeeper/persistence_export.h"

namespace formkeeper {

/// Something a form owns. Its name (UTF-8) names its state-file entry: it
/// should differ from every other component's name ignoring case and hold no
/// "=" or line break (see TUserConfig::SaveToFile2 for what the keeper does
/// when it does not).
class FORMKEEPER_PERSISTENCE_EXPORT Component {
 public:
  virtual ~Component() = default;
  /// The component's name (UTF-8), which names its entry.
  virtual std::string Name() const = 0;

  /// Components with the same non-null key are of the same kind in every
  /// table of kinds, so the keeper asks a table once per key and operation.
  /// The default, the component's own class, suits every component whose kind
  /// follows from its class alone; a component whose kind depends on its
  /// state returns nullptr.
  virtual const void* KindKey() const;
};

/// The form: the components it owns, in the order in which they were created.
class FORMKEEPER_PERSISTENCE_EXPORT ComponentOwner {
 public:
  virtual ~ComponentOwner() = default;
  /// Called by the keeper before it lists the components, once in each
  /// operation that reaches the form (a load only after reading its file, and
  /// not at all when there is none): an owner whose components come and go (a
  /// widget tree walked afresh) brings its list up to date here.
  virtual void Refresh() {}
  /// The number of components the form owns.
  virtual int ComponentCount() const = 0;
  /// The component at index in creation order:
  /// 0 <= index < ComponentCount(); never null.
  virtual Component* Components(int index) const = 0;
};

/// An edit box. Text() is the whole text of the box.
class FORMKEEPER_PERSISTENCE_EXPORT EditView : public Component {
 public:
  /// The whole text of the box.
  virtual std::string Text() const = 0;
  /// Replaces the whole text of the box.
  virtual void SetText(const std::string& text) = 0;
};

/// A control with a list of item texts and one selected position.
/// SetItems replaces all items; what happens to the selection depends on the
/// kind (see the subclasses). ItemIndex() is -1 when nothing is selected.
class FORMKEEPER_PERSISTENCE_EXPORT ItemListView : public Component {
 public:
  /// The item texts, in order.
  virtual std::vector<std::string> Items() const = 0;
  /// Replaces all items; the selection then is as the subclass says.
  virtual void SetItems(const std::vector<std::string>& items) = 0;
  /// The selected position, -1 when nothing is selected.
  virtual int ItemIndex() const = 0;
  /// Selects position index, as the subclass says for the current value and
  /// for one outside the items.
  virtual void SetItemIndex(int index) = 0;
};

/// A list box. SetItems leaves nothing selected. SetItemIndex with the current
/// value does nothing; any other value is handed to the control unchanged (a
/// position beyond the items selects nothing).
class FORMKEEPER_PERSISTENCE_EXPORT ListBoxView : public ItemListView {};

/// A combo box with an edit part. SetItems leaves nothing selected but keeps
/// the text shown in the edit part; SetItemIndex with the current value does
/// nothing (so -1 right after SetItems keeps that text), a valid position
/// shows that item.
class FORMKEEPER_PERSISTENCE_EXPORT ComboBoxView : public ItemListView {};

/// A radio group: the items are the buttons' captions. SetItems keeps the
/// selected position, lowered to the last button when fewer remain (-1 when
/// none remain). SetItemIndex clamps into -1..count-1.
class FORMKEEPER_PERSISTENCE_EXPORT RadioGroupView : public ItemListView {};

/// A check box. SetChecked with a state that differs from the current one
/// raises the box's click event exactly as a user's click does; with the
/// current state it does nothing.
class FORMKEEPER_PERSISTENCE_EXPORT CheckBoxView : public Component {
 public:
  /// Whether the box is checked.
  virtual bool Checked() const = 0;
  /// Checks or unchecks the box; a change raises its click event.
  virtual void SetChecked(bool checked) = 0;
};

/// A page control. ActivePageIndex() counts all pages and is -1 when no page
/// is active; SetActivePageIndex outside 0..pages-1 leaves no page active.
class FORMKEEPER_PERSISTENCE_EXPORT PageControlView : public Component {
 public:
  /// The active page's position among all pages, -1 when none is active.
  virtual int ActivePageIndex() const = 0;
  /// Makes page index active; outside 0..pages-1 none is.
  virtual void SetActivePageIndex(int index) = 0;
};

}  // namespace formkeeper
