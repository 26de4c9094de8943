// The keeper: captures the state of a form's supported controls into the
// state file and puts it back. It knows nothing of any particular form; it
// walks the components the form owns, in creation order, and recognises six
// kinds of control by their class.
#pragma once

#include <string>

#include "component_view.h"

namespace formkeeper {

// The kind the keeper assigns to a component; the numbers are part of the
// state file's meaning and never change.
enum ControlKind {
  ckNone = -1,
  ckEdit = 0,
  ckListBox = 1,
  ckComboBox = 2,
  ckCheckBox = 3,
  ckRadioGroup = 4,
  ckPageControl = 5,
};

class TUserConfig {
 public:
  // Binds the keeper to AOwner. The keeper does not own the form; the form
  // must outlive it.
  explicit TUserConfig(ComponentOwner& AOwner);

  // Captures every supported control, in creation order, one entry each, and
  // writes the state file fn (replacing it atomically). When no component is
  // of a supported kind, deletes fn instead (ignoring the outcome).
  // Throws FileCreateError when fn cannot be created or replaced (read-only
  // folder or file, another instance saving or loading it) and FileWriteError
  // when writing fails part-way; in both cases the previous file is intact.
  void SaveToFile2(const std::string& fn);

  // When fn exists (as a file), reads it and applies every entry that names a
  // supported control; controls without an entry keep their state. A missing
  // file changes nothing. Throws FileOpenError, before any control is
  // touched, when fn exists but cannot be read. Bad content never throws.
  void LoadFromFile2(const std::string& fn);

 private:
  // The first of TEdit, TListBox, TComboBox, TCheckBox, TRadioGroup,
  // TPageControl (or a class derived from one) that the component is.
  static ControlKind GetControlKind(const Component& component);

  ComponentOwner* F_Owner;
};

}  // namespace formkeeper
