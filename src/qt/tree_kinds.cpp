// SPDX-License-Identifier: MIT
// The expanded items of a tree view (QTreeView, QTreeWidget), in an entry of
// their own, NAME.EXPANDED, so that the view's header entry keeps its bytes.
// An item is named by the path of its first column's texts from the top,
// since rows move as a model changes and texts are what the user sees; the
// path's separator inside a text is escaped (widget_form.h).
#include <QAbstractItemModel>
#include <QHash>
#include <QTreeView>
#include <unordered_set>

#include "kinds.h"

namespace formkeeper::qt {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// text escaped as one step of a path, appended to *out (UTF-8). Every
// character the escape writes or changes is ASCII.
void AppendPathStep(const QString& text, std::string* out) {
  std::string utf8;
  AppendUtf8(text, &utf8);
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '/') {
      *out += '\\';
      *out += c;
    } else if (byte < 32) {
      *out += "\\x";
      *out += kHex[byte >> 4];
      *out += kHex[byte & 15];
    } else {
      *out += c;
    }
  }
}

}  // namespace

std::string JoinItemPath(const QStringList& texts) {
  std::string path;
  for (qsizetype i = 0; i < texts.size(); ++i) {
    if (i > 0) path += '/';
    AppendPathStep(texts[i], &path);
  }
  return path;
}

QStringList SplitItemPath(std::string_view path) {
  QStringList texts;
  std::string step;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '/') {
      texts.append(ToQString(step));
      step.clear();
    } else if (c == '\\' && i + 1 < path.size() && (path[i + 1] == '\\' || path[i + 1] == '/')) {
      step += path[++i];
    } else if (c == '\\' && i + 3 < path.size() && path[i + 1] == 'x' &&
               HexValue(path[i + 2]) >= 0 && HexValue(path[i + 3]) >= 0 &&
               HexValue(path[i + 2]) < 8) {
      // Only ASCII, so that the text stays valid UTF-8.
      step += static_cast<char>(HexValue(path[i + 2]) * 16 + HexValue(path[i + 3]));
      i += 3;
    } else {
      step += c;  // a backslash that starts no escape stands for itself
    }
  }
  texts.append(ToQString(step));
  return texts;
}

std::optional<std::vector<QStringList>> ReadExpandedPaths(const FieldList& fields,
                                                          std::string* why) {
  const std::optional<std::string_view> field = TrimmedField(fields, 0);
  if (!field) return std::nullopt;
  const std::vector<std::string> saved = SplitFields(*field, ',');
  // Each path costs a search among the items of every level it passes: a
  // hostile entry must not stall the application.
  if (saved.size() > kMostExpandedPaths) {
    *why = std::to_string(saved.size()) + " expanded items are more than an entry may hold (" +
           std::to_string(kMostExpandedPaths) + ")";
    return std::nullopt;
  }
  std::vector<QStringList> paths;
  paths.reserve(saved.size());
  for (const std::string& path : saved) paths.push_back(SplitItemPath(path));
  return paths;
}

namespace {

// One saved path on its way down the tree.
struct Wanted {
  const QStringList* texts;
  bool found = false;
};

class ExpandedItemsKind final : public WidgetKind<QTreeView> {
 public:
  std::string_view KindName() const override { return "expanded items"; }

 protected:
  WidgetPart KeptPart() const override { return WidgetPart::kExpandedItems; }

  KindResult CaptureWidget(const QTreeView& view, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    const QAbstractItemModel* model = view.model();
    if (model == nullptr) return KindResult::Written();  // no items: nothing to keep
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    QStringList texts;
    const bool whole = Collect(view, *model, view.rootIndex(), &texts, &paths, &seen);
    // Nothing expanded is a state too: "" (an empty list) collapses all.
    AppendJoinedFields(paths, ',', &fields.AppendEmpty());
    if (!whole) {
      return {ControlOutcome::kWritten, "more than " + std::to_string(kMostExpandedPaths) +
                                            " items are expanded: the first ones are kept"};
    }
    return KindResult::Written();
  }

  KindResult ApplyWidget(QTreeView& view, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    std::string why;
    const std::optional<std::vector<QStringList>> paths = ReadExpandedPaths(fields, &why);
    if (!paths) return why.empty() ? KindResult::Restored() : KindResult::Rejected(why);
    std::vector<Wanted> wanted(paths->size());
    std::vector<Wanted*> all(paths->size());
    for (size_t i = 0; i < paths->size(); ++i) {
      wanted[i].texts = &(*paths)[i];
      all[i] = &wanted[i];
    }
    if (QAbstractItemModel* model = view.model()) Apply(view, *model, view.rootIndex(), all, 0);
    std::string missing;
    for (const Wanted& path : wanted) {
      if (path.found) continue;
      missing += missing.empty() ? "expanded items no longer there: " : ", ";
      missing += '"' + JoinItemPath(*path.texts) + '"';
    }
    return missing.empty() ? KindResult::Restored() : KindResult::Rejected(missing);
  }

 private:
  static QString TextOf(const QModelIndex& index) { return index.data(Qt::DisplayRole).toString(); }

  // The expanded items below parent (whose path is *texts), in the tree's
  // order, each path once, into *paths. False when they were more than an
  // entry holds (the first ones are there).
  static bool Collect(const QTreeView& view, const QAbstractItemModel& model,
                      const QModelIndex& parent, QStringList* texts,
                      std::vector<std::string>* paths, std::unordered_set<std::string>* seen) {
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
      const QModelIndex item = model.index(row, 0, parent);
      if (!view.isExpanded(item)) continue;
      texts->append(TextOf(item));
      std::string path = JoinItemPath(*texts);
      bool whole = true;
      if (seen->insert(path).second) {
        if (paths->size() == kMostExpandedPaths) {
          whole = false;
        } else {
          paths->push_back(std::move(path));
        }
      }
      if (whole) whole = Collect(view, model, item, texts, paths, seen);
      texts->removeLast();
      if (!whole) return false;
    }
    return true;
  }

  // Expands the items below parent that a path of wanted (those through
  // parent, at depth) ends at, collapses the others, and goes down the
  // items the longer paths pass. Items of one path share one state.
  static void Apply(QTreeView& view, QAbstractItemModel& model, const QModelIndex& parent,
                    const std::vector<Wanted*>& wanted, qsizetype depth) {
    // A model that loads its items when asked (fetchMore) is asked now, as
    // the view would on expanding the parent.
    if (!wanted.empty() && model.canFetchMore(parent)) model.fetchMore(parent);
    QHash<QString, std::vector<Wanted*>> by_text;
    for (Wanted* path : wanted) by_text[path->texts->at(depth)].push_back(path);
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
      const QModelIndex item = model.index(row, 0, parent);
      const auto through = by_text.constFind(TextOf(item));
      bool expand = false;
      std::vector<Wanted*> longer;
      if (through != by_text.constEnd()) {
        for (Wanted* path : *through) {
          if (path->texts->size() == depth + 1) {
            expand = true;
            path->found = true;
          } else {
            longer.push_back(path);
          }
        }
      }
      if (expand != view.isExpanded(item)) view.setExpanded(item, expand);
      if (!longer.empty()) Apply(view, model, item, longer, depth + 1);
    }
  }
};

}  // namespace

std::shared_ptr<const KindAdapter> MakeExpandedItemsKind() {
  return std::make_shared<ExpandedItemsKind>();
}

}  // namespace formkeeper::qt
