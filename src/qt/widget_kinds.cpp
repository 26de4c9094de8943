// The one table of the built-in widget kinds, in the order of their tests,
// and the helpers the kinds share.
#include <QAnyStringView>
#include <QUtf8StringView>

#include "formkeeper/fields.h"
#include "kinds.h"

namespace formkeeper {

namespace {

// The classic six in their fixed order, added to table.
KindTable& AddClassicKinds(KindTable& table) {
  return table.Add(qt::MakeEditKind())
      .Add(qt::MakeListBoxKind())
      .Add(qt::MakeComboBoxKind())
      .Add(qt::MakeCheckBoxKind())
      .Add(qt::MakeRadioGroupKind())
      .Add(qt::MakePageControlKind());
}

}  // namespace

const KindTable& WidgetKinds() {
  // The root window first: a form's root may be of any class, also one
  // that another kind keeps. Then the classic six in their fixed order; the
  // others claim classes none of the earlier ones does (or another entry of
  // an object: combo box text, expanded items).
  static const KindTable table = [] {
    KindTable kinds;
    kinds.Add(qt::MakeWindowKind());
    AddClassicKinds(kinds)
        .Add(qt::MakeGroupBoxKind())
        .Add(qt::MakeSpinBoxKind())
        .Add(qt::MakeNumberBoxKind())
        .Add(qt::MakeSliderKind())
        .Add(qt::MakeDateTimeKind())
        .Add(qt::MakeMultiLineTextKind())
        .Add(qt::MakeSplitterKind())
        .Add(qt::MakeHeaderKind())
        .Add(qt::MakeComboBoxTextKind())
        .Add(qt::MakeKeySequenceKind())
        .Add(qt::MakeCalendarKind())
        .Add(qt::MakeToolBoxKind())
        .Add(qt::MakeActionKind())
        .Add(qt::MakeToggleButtonKind())
        .Add(qt::MakeRadioButtonKind())
        .Add(qt::MakeExpandedItemsKind());
    return kinds;
  }();
  return table;
}

const KindTable& ClassicWidgetKinds() {
  static const KindTable table = [] {
    KindTable kinds;
    AddClassicKinds(kinds);
    return kinds;
  }();
  return table;
}

namespace qt {

QStringList ToQStringList(const std::vector<std::string>& items) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(items.size()));
  for (const std::string& item : items) list.append(ToQString(item));
  return list;
}

std::string ToUtf8(QStringView text) {
  std::string utf8;
  AppendUtf8(text, &utf8);
  return utf8;
}

void AppendUtf8(QStringView text, std::string* out) {
  // Two loops without branches: whether all is ASCII, then the copy.
  const auto units = static_cast<size_t>(text.size());
  const char16_t* u = text.utf16();
  unsigned high = 0;
  for (size_t i = 0; i < units; ++i) high |= u[i];
  if (high >= 0x80) {
    const QByteArray utf8 = text.toUtf8();
    out->append(utf8.constData(), static_cast<size_t>(utf8.size()));
    return;
  }
  const size_t at = out->size();
  out->resize(at + units);
  char* copy = out->data() + at;
  for (size_t i = 0; i < units; ++i) copy[i] = static_cast<char>(u[i]);
}

bool SameText(QStringView text, std::string_view utf8) {
  // Every UTF-16 unit takes at least one byte of UTF-8 (an invalid byte
  // reads as one replacement character), so texts of ASCII characters only,
  // most of a form's, are the same exactly when they are so unit for byte:
  // a loop without branches, much faster than Qt's general comparison.
  const auto units = static_cast<size_t>(text.size());
  if (units > utf8.size()) return false;
  const char16_t* u = text.utf16();
  const char* b = utf8.data();
  unsigned differ = 0;
  unsigned high = 0;
  for (size_t i = 0; i < units; ++i) {
    const unsigned byte = static_cast<unsigned char>(b[i]);
    differ |= u[i] ^ byte;
    high |= u[i] | byte;
  }
  if (high >= 0x80) {
    return QAnyStringView::equal(text, QUtf8StringView(b, static_cast<qsizetype>(utf8.size())));
  }
  // All ASCII: any bytes left are characters the text does not have.
  return differ == 0 && units == utf8.size();
}

std::optional<std::string_view> TrimmedField(const FieldList& fields, int p) {
  if (p >= fields.Count()) return std::nullopt;
  return TrimField(fields[p]);
}

std::string Quoted(std::string_view field) {
  constexpr size_t kMax = 40;
  if (field.size() <= kMax) return "\"" + std::string(field) + "\"";
  // Cut at a character boundary of the UTF-8 text.
  size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(field[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + std::string(field.substr(0, cut)) + "...\"";
}

std::optional<int> ReadInteger(std::string_view field) {
  const std::optional<int32_t> value = ParseIntegerField(field);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<std::vector<int>> ReadIntegerList(std::string_view field) {
  std::vector<int> values;
  for (const std::string& item : SplitFields(field, ',')) {
    const std::optional<int> value = ReadInteger(TrimField(item));
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

std::string JoinIntegers(const std::vector<int>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(values[i]);
  }
  return text;
}

std::optional<bool> ReadFlag(std::string_view field) {
  if (field == "1") return true;
  if (field == "0") return false;
  return std::nullopt;
}

}  // namespace qt
}  // namespace formkeeper
