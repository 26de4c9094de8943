// SPDX-License-Identifier: MIT
// The window's page control kind and the window's table of kinds.
#include "window_kinds.h"

#include <memory>
#include <optional>
#include <string>

#include "formkeeper/fields.h"
#include "formkeeper/widget_form.h"
#include "page_control.h"

namespace formkeeper::window {
namespace {

class PageControlKind final : public WidgetKind<PageControl> {
 public:
  std::string_view KindName() const override { return "page control"; }

 protected:
  KindResult CaptureWidget(const PageControl& pages, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    fields.Append(std::to_string(pages.ActivePageIndex()));
    return KindResult::Written();
  }

  KindResult ApplyWidget(PageControl& pages, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    const std::string_view field = TrimField(fields[0]);
    const std::optional<int32_t> index = ParseIntegerField(field);
    pages.SetActivePageIndex(index.value_or(-1));
    // Applied either way (the classic contract); the report says when the
    // entry named no page.
    if (!index) {
      return KindResult::Rejected("the page is not a number; no page is active");
    }
    if (*index < -1 || *index >= pages.count()) {
      return KindResult::Rejected("page " + std::to_string(*index) + " does not exist (" +
                                  std::to_string(pages.count()) + " pages); no page is active");
    }
    return KindResult::Restored();
  }
};

}  // namespace

const KindTable& WindowKinds() {
  static const KindTable table =
      KindTable(ClassicWidgetKinds()).AddFirst(std::make_shared<PageControlKind>());
  return table;
}

}  // namespace formkeeper::window
