// SPDX-License-Identifier: MIT
// A program outside the formkeeper tree that keeps a two-control form with
// the installed core: it saves the form into a state file in the folder given
// as its argument, reads the file back into a fresh form and checks that the
// state came back. Exit code 0 when it did.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <formkeeper/component_view.h>
#include <formkeeper/errors.h>
#include <formkeeper/user_config.h>

namespace {

class Edit : public formkeeper::EditView {
 public:
  std::string Name() const override { return "Edit1"; }
  std::string Text() const override { return text; }
  void SetText(const std::string& value) override { text = value; }
  std::string text;
};

class CheckBox : public formkeeper::CheckBoxView {
 public:
  std::string Name() const override { return "CheckBox1"; }
  bool Checked() const override { return checked; }
  void SetChecked(bool value) override { checked = value; }
  bool checked = false;
};

class Form : public formkeeper::ComponentOwner {
 public:
  int ComponentCount() const override { return 2; }
  formkeeper::Component* Components(int index) const override {
    return index == 0 ? static_cast<formkeeper::Component*>(&edit) : &check;
  }
  mutable Edit edit;
  mutable CheckBox check;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer FOLDER\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/WXYZ.TXT";
  try {
    Form saved;
    saved.edit.text = "Hello, world";
    saved.check.checked = true;
    formkeeper::TUserConfig(saved).SaveToFile2(path);

    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.find("EDIT1=\"Hello, world\"\r\nCHECKBOX1=1\r\n") == std::string::npos) {
      std::fprintf(stderr, "consumer: unexpected state file:\n%s\n", bytes.c_str());
      return 1;
    }

    Form restored;
    formkeeper::TUserConfig(restored).LoadFromFile2(path);
    if (restored.edit.text != "Hello, world" || !restored.check.checked) {
      std::fprintf(stderr, "consumer: the state did not come back\n");
      return 1;
    }
  } catch (const formkeeper::StateFileError& e) {
    std::fprintf(stderr, "consumer: %s\n", e.what());
    return 1;
  }
  std::printf("consumer: the state came back through the installed formkeeper\n");
  return 0;
}
