// SPDX-License-Identifier: MIT
// Fuzz target for StoredForm reading every kind's value from a damaged state
// file: the input is written as the state file (in a folder made once per
// process) and read, and every name the file holds (up to 64), the same
// name in another case, and a name it does not hold are asked for every
// value. Properties: nothing throws or crashes and the read never fails;
// a widget has an entry exactly when the file's first line of its name has
// fields; without one every answer is the fallback or none; names compare
// ignoring case; a list's text is its item at its index, and a number is
// finite; and every answer, written back as its kind writes it into a
// second file, reads back the same (what the reader gives, the writer keeps).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry_values.h"
#include "field_text.h"
#include "formkeeper/code_page.h"
#include "formkeeper/entry_list.h"
#include "formkeeper/fields.h"
#include "formkeeper/keeper_policy.h"
#include "formkeeper/stored_form.h"
#include "fuzz_check.h"
#include "multi_line_text.h"
#include "scratch_folder.h"

namespace formkeeper::fuzz {

namespace {

const ScratchFolder& Scratch() {
  static const ScratchFolder folder("fuzz_stored_form");
  return folder;
}

void WriteAll(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  FUZZ_CHECK(out.good());
}

// A fallback no file can hold: a lone surrogate, which no decoding yields.
const QString& NoText() {
  static const QString text(QChar(0xD800));
  return text;
}

// Every answer for one name.
struct Answers {
  bool contains = false;
  QString text;
  QString plain_text;
  std::optional<bool> checked;
  std::optional<double> number;
  std::optional<int> index;
  QStringList items;
  QDate date;
  QTime time;
  QDateTime date_time;

  bool operator==(const Answers&) const = default;
};

Answers Ask(const StoredForm& stored, const QString& name) {
  return {stored.contains(name), stored.text(name, NoText()), stored.plainText(name, NoText()),
          stored.checked(name),  stored.number(name),         stored.index(name),
          stored.items(name),    stored.date(name),           stored.time(name),
          stored.dateTime(name)};
}

void CheckNone(const Answers& a) {
  FUZZ_CHECK(!a.contains);
  FUZZ_CHECK(a.text == NoText() && a.plain_text == NoText());
  FUZZ_CHECK(!a.checked && !a.number && !a.index && a.items.isEmpty());
  FUZZ_CHECK(!a.date.isValid() && !a.time.isValid() && !a.date_time.isValid());
}

// One field joined as an entry's value.
std::string Field(std::string field) { return JoinFields({std::move(field)}, ';'); }

std::string Utf8(const QString& text) { return qt::ToUtf8(text); }

// The answers for one name of the input, and the entries that write them
// back under names of their own (K<i>: the kind of value, i: the name).
struct Written {
  std::string suffix;
  Answers answers;
  bool list_entry = false;  // an entry of items and a whole-number index
};

void WriteBack(const Written& w, EntryList* out) {
  const Answers& a = w.answers;
  const auto put = [&](const char* kind, const std::string& value) {
    out->AppendEntry(kind + w.suffix, value);
  };
  if (!w.list_entry && a.text != NoText()) put("T", Field(Utf8(a.text)));
  if (a.plain_text != NoText()) {
    put("P", Field(qt::EscapeMultiLine(Utf8(a.plain_text))));
  }
  if (a.checked) put("C", *a.checked ? "1" : "0");
  if (a.number) put("N", qt::ExactDecimal(*a.number));
  if (a.contains) {
    std::vector<std::string> items;
    for (const QString& item : a.items) items.push_back(Utf8(item));
    // A list's own index, else none: the items come back either way.
    const int index = w.list_entry && a.index ? *a.index : -1;
    put("L", JoinFields({JoinFields(items, ','), std::to_string(index)}, ';'));
  }
  if (!w.list_entry && a.index) put("G", std::to_string(*a.index));
  if (a.date.isValid()) put("D", qt::IsoDate(a.date));
  if (a.time.isValid()) put("H", qt::IsoTime(a.time));
  if (a.date_time.isValid()) put("W", qt::IsoDateTime(a.date_time));
}

void CheckReadBack(const Written& w, const StoredForm& back) {
  const Answers& a = w.answers;
  const auto name = [&](const char* kind) { return QString::fromStdString(kind + w.suffix); };
  if (!w.list_entry && a.text != NoText()) FUZZ_CHECK(back.text(name("T")) == a.text);
  if (a.plain_text != NoText()) FUZZ_CHECK(back.plainText(name("P")) == a.plain_text);
  if (a.checked) FUZZ_CHECK(back.checked(name("C")) == a.checked);
  if (a.number) FUZZ_CHECK(back.number(name("N")) == a.number);
  if (a.contains) {
    FUZZ_CHECK(back.items(name("L")) == a.items);
    if (w.list_entry && a.index) {
      FUZZ_CHECK(back.index(name("L")) == a.index);
      FUZZ_CHECK(back.text(name("L"), NoText()) == a.text);
    }
  }
  if (!w.list_entry && a.index) FUZZ_CHECK(back.index(name("G")) == a.index);
  if (a.date.isValid()) FUZZ_CHECK(back.date(name("D")) == a.date);
  if (a.time.isValid()) FUZZ_CHECK(back.time(name("H")) == a.time);
  if (a.date_time.isValid()) FUZZ_CHECK(back.dateTime(name("W")) == a.date_time);
}

constexpr int kMostNames = 64;

}  // namespace

int StoredFormTarget(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string input = Scratch().File("input.txt");
  const std::string again = Scratch().File("again.txt");
  WriteAll(input, bytes);
  const StoredForm stored(QString::fromStdString(input));
  FUZZ_CHECK(stored.errorString().isEmpty());

  // The entries as the file holds them, read as a library form reads them
  // (leniently), to find its names and their fields.
  EntryList entries;
  LoadStateFile(input, entries, KeeperPolicy::Library());
  std::vector<Written> written;
  EntryList back;
  FieldList fields(';');
  for (int line = 0; line < entries.Count() && static_cast<int>(written.size()) < kMostNames;
       ++line) {
    const std::string name(entries.NameAt(line));
    if (name.empty() || entries.IndexOf(name) != line) continue;  // the first line of a name
    const QString qname = qt::ToQString(name);
    Written w{std::to_string(written.size()), Ask(stored, qname)};
    const Answers& a = w.answers;
    fields.Split(entries.ValueAt(line));
    FUZZ_CHECK(a.contains == (fields.Count() > 0));
    if (!a.contains) {
      CheckNone(a);
      continue;
    }
    FUZZ_CHECK(Ask(stored, qt::ToQString(OtherCase(name))) == a);
    FUZZ_CHECK(!a.number || std::isfinite(*a.number));
    w.list_entry = fields.Count() >= 2 && qt::ReadItemIndex(fields);
    if (w.list_entry && a.index) {
      FUZZ_CHECK(*a.index >= -1 && *a.index < a.items.size());
      FUZZ_CHECK(a.text == (*a.index < 0 ? QString() : a.items[*a.index]));
    }
    WriteBack(w, &back);
    written.push_back(std::move(w));
  }
  // A name the file does not hold.
  std::string absent = "absent";
  while (entries.IndexOf(absent) >= 0) absent += '_';
  CheckNone(Ask(stored, qt::ToQString(absent)));
  CheckNone(Ask(stored, QString()));

  // What was read, written back as the kinds write it (UTF-8, so that any
  // character survives whatever the locale's code page).
  WriteAll(again, back.ToBytes("UTF-8"));
  const StoredForm reread(QString::fromStdString(again));
  FUZZ_CHECK(reread.errorString().isEmpty());
  for (const Written& w : written) CheckReadBack(w, reread);
  return 0;
}

}  // namespace formkeeper::fuzz

FORMKEEPER_FUZZ_ENTRY(StoredFormTarget)
