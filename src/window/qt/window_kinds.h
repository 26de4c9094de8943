// SPDX-License-Identifier: MIT
// The kinds the keeper uses for the window: the binding's classic six (its
// kept controls are fixed: no kind the binding adds writes an entry here,
// such as an editable combo box's typed text; its edit boxes trim their
// text as read) with the window's own page control (page_control.h)
// registered before them, so that it wins over the binding's QTabWidget
// kind. It writes the same field,
// the active page's index, and -1 when no page is active; an index beyond the
// pages (or one that does not parse) leaves no page active, as the classic
// page control does, where the binding's kind would keep the page.
#pragma once

#include "formkeeper/control_kinds.h"

namespace formkeeper::window {

const KindTable& WindowKinds();

}  // namespace formkeeper::window
