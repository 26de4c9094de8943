// SPDX-License-Identifier: MIT
// Tests of StoredForm, the state file read without the form: for every kind,
// the value read is the value restore gives the widget, and nothing where
// restore applies nothing; the file read as restore reads it (code pages,
// names ignoring case, the first of two entries) with restore's errors; the
// answers that by design differ from restore's; and the default path of a
// form's name.
#include <sys/stat.h>
#include <unistd.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolBox>
#include <QVBoxLayout>
#include <QVariant>
#include <functional>
#include <optional>

#include <gmock/gmock.h>

#include "binding_test_support.h"
#include "formkeeper/form_state.h"
#include "formkeeper/stored_form.h"
#include "item_lists.h"

// Prints an answer in failure messages: "(none)" for an invalid QVariant.
inline void PrintTo(const QVariant& value, std::ostream* out) {
  // A list needs a branch of its own because QVariant::toString() gives no text for a list of
  // several items; the separator keeps neighbouring items apart in the message.
  if (!value.isValid()) {
    *out << "(none)";
  } else if (value.userType() == QMetaType::QStringList) {
    *out << '[' << value.toStringList().join(u'|').toStdString() << ']';
  } else {
    *out << value.typeName() << ' ' << value.toString().toStdString();
  }
}

namespace formkeeper::qt_test {
namespace {

namespace fs = std::filesystem;

// The widget every case keeps, and its entry's name as the keeper writes it.
constexpr char kName[] = "theWidget";
// A case appends its value straight after the equals sign, so the value 42 makes the line
// THEWIDGET=42.
constexpr char kEntry[] = "THEWIDGET=";

// A fallback no file can hold: a lone surrogate, which no decoding yields.
const QString kNoText(QChar(0xD800));

// An answer in common terms: an invalid QVariant stands for none (the
// fallback, std::nullopt, an invalid date).
QVariant Text(const QString& text) { return text == kNoText ? QVariant() : QVariant(text); }
// Turns the answers of checked(), number() and index() into common terms.
template <class T>
QVariant Optional(const std::optional<T>& value) {
  // This asks whether the optional holds something, not what it holds, so a stored false or 0
  // becomes a valid QVariant and stays distinct from none.
  return value ? QVariant::fromValue(*value) : QVariant();
}
// For date and time types, which carry their own invalid state instead of an optional.
template <class T>
QVariant Valid(const T& value) {
  return value.isValid() ? QVariant::fromValue(value) : QVariant();
}

// The control's report of a restore.
const ControlReport& Only(const KeeperReport& report) {
  // Throwing stops a badly built case before controls[0] could index an empty list. The result
  // refers into report, so a caller that passes a temporary has to copy it in the same statement,
  // as the read test does.
  if (report.controls.size() != 1) throw std::logic_error("one kept control expected");
  return report.controls[0];
}

// ---------------------------------------------------------------------------
// Every kind: the reader's answer is the widget's value after restore, or
// none where restore applied nothing.

using Make = std::function<void(QWidget& root)>;  // the widget in its design state
using WidgetValue = std::function<QVariant(QObject& widget)>;
using Read = std::function<QVariant(const StoredForm& stored)>;

// The object must really be a W, because the cast's result is dereferenced without a test. In the
// table this holds when a case's widget_value names the class its make creates.
template <class W>
W& As(QObject& object) {
  return *qobject_cast<W*>(&object);
}

// Returns a recipe rather than a widget, so one case can build a new widget for each of its
// values. The root passed in becomes the parent and owns the widget.
template <class W>
Make Widget(std::function<void(W&)> setup = {}) {
  return [setup](QWidget& root) {
    auto* widget = new W(&root);
    widget->setObjectName(kName);
    // An empty std::function throws when called, so a case without setup keeps the class's own
    // defaults as its design state.
    if (setup) setup(*widget);
  };
}

// The box alone gets an object name; the radio buttons are its children, reached through it.
Make RadioGroupBox(const QStringList& texts) {
  return [texts](QWidget& root) {
    auto* box = new QGroupBox(&root);
    box->setObjectName(kName);
    auto* layout = new QVBoxLayout(box);
    for (const QString& text : texts) layout->addWidget(new QRadioButton(text, box));
    // Checks the second button, index 1, so texts needs at least two entries. A restore that
    // applies nothing has to leave this button checked.
    qobject_cast<QRadioButton*>(layout->itemAt(1)->widget())->setChecked(true);
  };
}

// A QButtonGroup is a QObject and not a widget: the buttons are children of root, and the group
// merely refers to them. No button starts out checked.
Make ButtonGroup(const QStringList& texts) {
  return [texts](QWidget& root) {
    auto* group = new QButtonGroup(&root);
    group->setObjectName(kName);
    // The constructor installs the layout on root, which the root.layout() call in the loop
    // depends on.
    new QVBoxLayout(&root);
    for (const QString& text : texts) {
      auto* radio = new QRadioButton(text, &root);
      root.layout()->addWidget(radio);
      group->addButton(radio);
    }
  };
}

// RadioGroupItems takes a group box and a button group alike, so one function serves both kinds of
// radio case.
QVariant RadioIndex(QObject& group) { return qt::RadioGroupItems(group).ItemIndex(); }
QVariant RadioTexts(QObject& group) {
  const qt::RadioGroupItems items(group);
  QStringList texts;
  for (int i = 0; i < items.Count(); ++i) texts.append(items.ItemText(i));
  return texts;
}
// Asks for the selection and not the current row, since a list can have a current row with nothing
// selected. No selection gives -1.
QVariant ListRow(QObject& list) {
  const QList<QListWidgetItem*> selected = As<QListWidget>(list).selectedItems();
  return selected.isEmpty() ? -1 : As<QListWidget>(list).row(selected[0]);
}
// With nothing selected this is an empty text, which is a valid QVariant and so not the same as
// none.
QVariant ListItemText(QObject& list) {
  const QList<QListWidgetItem*> selected = As<QListWidget>(list).selectedItems();
  return selected.isEmpty() ? QString() : selected[0]->text();
}
QVariant ListTexts(QObject& list) {
  QStringList texts;
  for (int i = 0; i < As<QListWidget>(list).count(); ++i) {
    texts.append(As<QListWidget>(list).item(i)->text());
  }
  return texts;
}
QVariant ComboTexts(QObject& combo) {
  QStringList texts;
  for (int i = 0; i < As<QComboBox>(combo).count(); ++i) {
    texts.append(As<QComboBox>(combo).itemText(i));
  }
  return texts;
}
// A text edit's text as its kind keeps it: the document's own characters
// (no-break spaces and line separators too), a line break between
// paragraphs.
QVariant EditText(const QTextDocument& document) {
  // toPlainText() would turn no-break spaces into ordinary ones and line separators into line
  // feeds, which would hide the very characters the cases put in.
  QString text = document.toRawText();
  for (QChar& c : text) {
    // Paragraphs are divided by U+2029 inside the document, so an entry restored as two
    // paragraphs, first and second, compares as first, a line feed, second.
    if (c == QChar::ParagraphSeparator || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1) c = u'\n';
  }
  return text;
}
// Tab widgets, stacked widgets and tool boxes share no class that declares currentIndex, but each
// has a property of that name, so no cast is needed.
QVariant PageIndex(QObject& widget) { return widget.property("currentIndex"); }
// A partially checked box comes out as none, because checked() can answer just true, false or
// std::nullopt.
QVariant CheckState(QObject& box) {
  switch (As<QCheckBox>(box).checkState()) {
    case Qt::Checked:
      return true;
    case Qt::Unchecked:
      return false;
    case Qt::PartiallyChecked:
      break;
  }
  return QVariant();
}
// A number as the reader gives it: a double, whatever the widget holds.
QVariant NumberValue(QObject& widget) { return widget.property("value").toDouble(); }

// Passing kNoText as the fallback separates a stored empty text, which Text() keeps as a valid
// empty string, from no answer at all.
Read TextOf() {
  return [](const StoredForm& s) { return Text(s.text(kName, kNoText)); };
}
Read PlainTextOf() {
  return [](const StoredForm& s) { return Text(s.plainText(kName, kNoText)); };
}
Read CheckedOf() {
  return [](const StoredForm& s) { return Optional(s.checked(kName)); };
}
Read NumberOf() {
  return [](const StoredForm& s) { return Optional(s.number(kName)); };
}
Read IndexOf() {
  return [](const StoredForm& s) { return Optional(s.index(kName)); };
}
// A list cannot say none by itself, since an empty list is a possible answer, so contains()
// decides whether there is an entry.
Read ItemsOf() {
  return
      [](const StoredForm& s) { return s.contains(kName) ? QVariant(s.items(kName)) : QVariant(); };
}

// One kind of widget with one question asked of it. widget_value and read have to express their
// answers in the same terms, because the test compares the two QVariants directly.
struct ReadCase {
  // Also the source of the test's name, so it must stay distinct after its punctuation and blanks
  // have become underscores.
  const char* what;
  Make make;
  WidgetValue widget_value;
  Read read;
  // Entry values, each restored alone into a fresh widget.
  std::vector<const char*> values;
  // Handed to Load; the cases that compare whole item lists set kClassic.
  ListMode mode = ListMode::kKeepItems;
};

// GoogleTest finds this overload by the argument's type and shows the title instead of the raw
// bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.what; }

// These two lists have to stay above kReadCases: its initialiser copies kColours into the radio
// makers, and objects in one source file are initialised from top to bottom.
const QStringList kSizes = {"Small", "Medium", "Large"};
const QStringList kColours = {"Red", "Green", "Blue"};

// Good and bad values stand side by side without an expected result. The test takes it from
// restore's own report, so a new value can be added without saying whether it is valid.
const ReadCase kReadCases[] = {
    {"line edit",
     Widget<QLineEdit>([](QLineEdit& e) { e.setText("design"); }),
     [](QObject& w) { return QVariant(As<QLineEdit>(w).text()); },
     TextOf(),
     {"abc", R"("Hello, world")", R"("")", R"(C:\new\temp)", "\"  padded\t\"", "\xC3\xBCnicode",
      R"("say ""hi""")", ""}},
    {"multi-line text, plain text edit",
     Widget<QPlainTextEdit>(),
     [](QObject& w) { return EditText(*As<QPlainTextEdit>(w).document()); },
     PlainTextOf(),
     {R"(first\nsecond)", R"("a ""b""; c")", R"(\sx\s)", R"(C:\new)", R"(tab\there\\)", R"("")",
      ""}},
    {"multi-line text, plain QTextEdit",
     Widget<QTextEdit>([](QTextEdit& e) { e.setAcceptRichText(false); }),
     [](QObject& w) { return EditText(*As<QTextEdit>(w).document()); },
     PlainTextOf(),
     {R"(one\r\ntwo\rthree)", "para\xE2\x80\xA9graph", "no-break\xC2\xA0space\xE2\x80\xA8line",
      "plain"}},
    {"combo box, its current text",
     Widget<QComboBox>([](QComboBox& c) {
       c.addItems(kSizes);
       // Starts at Small. In the value Large,Medium;0 the file's item 0 is Large while the
       // widget's item 0 is Small, so mixing up the two lists would show.
       c.setCurrentIndex(0);
     }),
     [](QObject& w) { return QVariant(As<QComboBox>(w).currentText()); },
     TextOf(),
     {"Small,Medium,Large;1", "Large,Medium;0", "Small,Medium;-1", "Small,Large;7", "Small;-2"}},
    {"combo box, its index",
     Widget<QComboBox>([](QComboBox& c) {
       c.addItems(kSizes);
       // Where a value's index lies inside its list, the items are in the widget's own order, so a
       // position in the file and one in the widget mean the same item.
       c.setCurrentIndex(0);
     }),
     [](QObject& w) { return QVariant(As<QComboBox>(w).currentIndex()); },
     IndexOf(),
     {"Small,Medium,Large;2", "Small,Medium,Large;-1", "Small,Medium,Large;$1", "A,B;x",
      "Small,Large;7"}},
    {"combo box, classic items",
     Widget<QComboBox>([](QComboBox& c) { c.addItems(kSizes); }),
     ComboTexts,
     ItemsOf(),
     {"X,Y,Z;1", R"("""a b"",c";0)", ";-1", R"("""""";0)"},
     ListMode::kClassic},
    {"combo box, classic current text",
     Widget<QComboBox>([](QComboBox& c) { c.addItems(kSizes); }),
     [](QObject& w) { return QVariant(As<QComboBox>(w).currentText()); },
     TextOf(),
     {"X,Y,Z;1", "X,Y;-1"},
     ListMode::kClassic},
    {"list box, its selected row",
     Widget<QListWidget>([](QListWidget& l) {
       l.addItems(kSizes);
       // In the default single selection mode this also selects the row, so ListRow gives 0 in the
       // design state and not -1.
       l.setCurrentRow(0);
     }),
     ListRow,
     IndexOf(),
     {"Small,Medium,Large;2", "Small,Medium,Large;-1", "Small;-5", "S;1"}},
    {"list box, its selected text",
     Widget<QListWidget>([](QListWidget& l) {
       l.addItems(kSizes);
       l.setCurrentRow(0);
     }),
     ListItemText,
     TextOf(),
     {"Large,Medium;1"}},
    {"list box, classic items and row",
     Widget<QListWidget>([](QListWidget& l) { l.addItems(kSizes); }),
     [](QObject& w) {
       // Texts and row go into one answer, so both are checked after the same restore.
       return QVariant(QVariantList{ListTexts(w), ListRow(w)});
     },
     [](const StoredForm& s) {
       // Without the contains() test a missing entry would give a list holding an empty list and
       // an invalid index, which is not equal to none.
       return s.contains(kName) ? QVariant(QVariantList{s.items(kName), Optional(s.index(kName))})
                                : QVariant();
     },
     {"One,Two;1", "One,Two;-1"},
     ListMode::kClassic},
    {"radio group box, its checked button",
     RadioGroupBox(kColours),
     RadioIndex,
     IndexOf(),
     {"Red,Green,Blue;2", "Red,Green,Blue;-1", "Red,Green,Blue;9"}},
    {"radio group box, classic texts",
     RadioGroupBox(kColours),
     RadioTexts,
     ItemsOf(),
     {"One,Two;1", "A,B,C,D;3"},
     ListMode::kClassic},
    {"button group, its checked button",
     ButtonGroup(kColours),
     RadioIndex,
     IndexOf(),
     {"Red,Green,Blue;1", "Red,Green,Blue;x"}},
    {"tab widget",
     Widget<QTabWidget>([](QTabWidget& t) {
       // The titles count from 1 but the index from 0: the value 2 selects the tab titled 3, the
       // last one.
       for (const char* title : {"1", "2", "3"}) t.addTab(new QWidget, title);
     }),
     PageIndex,
     IndexOf(),
     {"2", "0x1", "two", "-2"}},
    {"stacked widget",
     Widget<QStackedWidget>([](QStackedWidget& s) {
       // The first page added becomes the current one, so the value 1 is a visible change from the
       // design state 0.
       s.addWidget(new QWidget);
       s.addWidget(new QWidget);
     }),
     PageIndex,
     IndexOf(),
     {"1", "x"}},
    {"tool box",
     Widget<QToolBox>([](QToolBox& t) {
       t.addItem(new QWidget, "1");
       t.addItem(new QWidget, "2");
     }),
     PageIndex,
     IndexOf(),
     {"1", "-3"}},
    {"check box",
     Widget<QCheckBox>([](QCheckBox& b) { b.setChecked(true); }),
     CheckState,
     CheckedOf(),
     {"1", "0", "yes", "01", ""}},
    {"check box, tristate",
     Widget<QCheckBox>([](QCheckBox& b) {
       b.setTristate(true);
       // Starting from checked makes both values, 2 and 0, a change of state.
       b.setChecked(true);
     }),
     CheckState,
     CheckedOf(),
     {"2", "0"}},
    {"group box, checkable",
     Widget<QGroupBox>([](QGroupBox& b) {
       b.setCheckable(true);
       // Has to follow setCheckable(true), which checks the box. Starting unchecked makes the
       // value 1 a visible change.
       b.setChecked(false);
     }),
     [](QObject& w) { return QVariant(As<QGroupBox>(w).isChecked()); },
     CheckedOf(),
     {"1", "0"}},
    {"spin box",
     Widget<QSpinBox>([](QSpinBox& s) { s.setRange(-100, 100); }),
     NumberValue,
     NumberOf(),
     {"42", "-7", "$1F", "+5", "0x0A", "ten"}},
    {"slider",
     Widget<QSlider>([](QSlider& s) { s.setRange(0, 100); }),
     NumberValue,
     NumberOf(),
     {"73", "x"}},
    {"dial", Widget<QDial>([](QDial& d) { d.setRange(-10, 10); }), NumberValue, NumberOf(), {"-5"}},
    {"number box",
     Widget<QDoubleSpinBox>([](QDoubleSpinBox& b) {
       // With the default two decimals the box would round -0.000001 to 0 and could not match the
       // number read from the file.
       b.setDecimals(6);
       b.setRange(-1e6, 1e6);
     }),
     NumberValue,
     NumberOf(),
     {"0.1", "-2", "1e3", "+0.5", "nan", "0,5", "1e999", "-0.000001"}},
    {"date edit, its date",
     Widget<QDateEdit>([](QDateEdit& e) {
       // A design date that none of the values names. 2023 was not a leap year, so 2023-02-29 is
       // no date at all, while 2024-02-29 is one.
       e.setDate({2000, 1, 1});
     }),
     [](QObject& w) { return QVariant(As<QDateEdit>(w).date()); },
     [](const StoredForm& s) { return Valid(s.date(kName)); },
     {"2024-02-29", "2023-02-29", "2024-1-1", "someday"}},
    {"date edit, its text",
     Widget<QDateEdit>([](QDateEdit& e) {
       e.setDate({2000, 1, 1});
     }),
     [](QObject& w) { return QVariant(As<QDateEdit>(w).date().toString(Qt::ISODate)); },
     TextOf(),
     {"2024-02-29"}},
    {"time edit",
     Widget<QTimeEdit>([](QTimeEdit& e) {
       // The format goes down to milliseconds because the value 13:45:10.250 has them.
       e.setDisplayFormat("HH:mm:ss.zzz");
       e.setTime({7, 0});
     }),
     [](QObject& w) { return QVariant(As<QTimeEdit>(w).time()); },
     [](const StoredForm& s) { return Valid(s.time(kName)); },
     {"13:45:10.250", "08:30", "24:00:01", "noon"}},
    {"date-time edit, its value",
     Widget<QDateTimeEdit>([](QDateTimeEdit& e) {
       // QDateTime compares points in time, so the values with Z or +02:00 may come back in
       // another time zone and still be equal.
       e.setDateTime({{2000, 1, 1}, {0, 0}});
     }),
     [](QObject& w) { return QVariant(As<QDateTimeEdit>(w).dateTime()); },
     [](const StoredForm& s) { return Valid(s.dateTime(kName)); },
     {"2024-05-17T08:00:00", "2024-05-17T08:00:00Z", "2024-05-17T08:00:00+02:00", "tomorrow"}},
    {"date-time edit, its text",
     Widget<QDateTimeEdit>([](QDateTimeEdit& e) {
       e.setDateTime({{2000, 1, 1}, {0, 0}});
     }),
     [](QObject& w) { return QVariant(As<QDateTimeEdit>(w).dateTime().toString(Qt::ISODate)); },
     TextOf(),
     {"2024-05-17T08:00:00"}},
};

class StoredFormReadTest : public BindingTest, public ::testing::WithParamInterface<ReadCase> {};

// Load leaves its entry in kStateFile and restores it into the widget; StoredForm then reads the
// same file. The reported outcome picks the yardstick: the widget's new value, or none.
TEST_P(StoredFormReadTest, ValueReadIsTheValueRestoreGivesTheWidget) {
  const ReadCase& c = GetParam();
  for (const char* value : c.values) {
    SCOPED_TRACE(value);
    // A new root for each value, so that a value restored earlier cannot pass for the design state
    // of the next.
    QWidget root;
    c.make(root);
    // Searches for a QObject because a button group would not be found as a QWidget.
    QObject* widget = root.findChild<QObject*>(kName);
    ASSERT_NE(widget, nullptr);
    // Must be taken before Load, which may change the widget.
    const QVariant design = c.widget_value(*widget);
    const ControlReport report = Only(Load(root, {std::string(kEntry) + value}, c.mode));
    const QVariant read = c.read(StoredForm(kStateFile));
    if (report.outcome == ControlOutcome::kRestored) {
      EXPECT_EQ(read, c.widget_value(*widget));
    } else {
      // Two things are checked here: the reader gives no answer, and the widget still shows its
      // design value, so a restore that reports nothing applied has not altered it either.
      EXPECT_EQ(read, QVariant()) << "restore applied nothing: " << report.reason;
      EXPECT_EQ(c.widget_value(*widget), design);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, StoredFormReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& test_info) {
                           // GoogleTest accepts letters, digits and underscores in these names:
                           // "combo box, its index" becomes combo_box__its_index. The cast is
                           // needed because isalnum is undefined for negative char values.
                           std::string name = test_info.param.what;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// An editable combo box keeps its typed text in an entry of its own; the
// reader's text is that text, exactly as restore gives it, not an item.
TEST_F(BindingTest, StoredFormGivesAnEditableComboBoxItsTypedText) {
  QWidget root;
  auto* combo = new QComboBox(&root);
  combo->setObjectName("Server");
  combo->setEditable(true);
  combo->addItems({"localhost:5432", "db:5432"});
  // The text equals no item and has a blank at either end, so trimming it or picking an item
  // instead would be noticed.
  combo->setEditText(" 10.0.0.7:5432 ");
  FormState state(&root, kStateFile);
  ASSERT_TRUE(state.save());
  // Overwrites the saved text, so the comparison after restore cannot succeed on what was left in
  // the widget.
  combo->setEditText("changed");
  ASSERT_TRUE(state.restore());
  EXPECT_EQ(combo->currentText(), " 10.0.0.7:5432 ");
  EXPECT_EQ(StoredForm(kStateFile).text("Server"), combo->currentText());
  EXPECT_EQ(StoredForm(kStateFile).items("Server"), QStringList({"localhost:5432", "db:5432"}));
}

// ---------------------------------------------------------------------------
// The file, read as restore reads it.

// A line edit named name, restored from bytes, against the reader's text
// for that name: the same text, or the fallback where restore applied
// nothing.
void ExpectSameTextAsRestore(const char* name, const std::string& bytes) {
  WriteBytes(kStateFile, bytes);
  QWidget root;
  auto* edit = new QLineEdit("design", &root);
  edit->setObjectName(QString::fromUtf8(name));
  FormState state(&root, kStateFile);
  // A failing ASSERT returns from this helper alone, which has to be void for that, so the calling
  // loop carries on with its next case.
  ASSERT_TRUE(state.restore()) << state.errorString().toStdString();
  const StoredForm stored(kStateFile);
  EXPECT_EQ(stored.errorString(), "");
  if (Only(state.report()).outcome == ControlOutcome::kRestored) {
    EXPECT_EQ(stored.text(edit->objectName(), kNoText), edit->text());
  } else {
    // Expects the fallback itself, so an empty text given for an entry that was not applied would
    // fail.
    EXPECT_EQ(stored.text(edit->objectName(), kNoText), kNoText);
  }
}

TEST_F(BindingTest, StoredFormReadsTheFileAsRestoreDoes) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    const char* name;  // the widget's objectName
    // A std::string because some cases contain zero bytes. Those pass an explicit length, as a
    // plain literal would end at its first zero: the UTF-16 cases have a 2-byte mark and five
    // 2-byte units, 12 bytes in all.
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-8 with its mark", "host", bom + "HOST=\xC3\xA9t\xC3\xA9\r\n"},
      {"UTF-16LE", "h", std::string("\xFF\xFEH\0=\0\xE9\0\r\0\n\0", 12)},
      {"UTF-16BE", "h", std::string("\xFE\xFF\0H\0=\0\xE9\0\r\0\n", 12)},
      {"the locale's code page, no mark", "host", "HOST=plain\n"},
      {"invalid UTF-8 after the mark: nothing", "host", bom + "HOST=\xFF\r\n"},
      {"a NUL ends the text", "host", std::string("OTHER=1\r\n\0HOST=x\r\n", 18)},
      {"lone CR breaks", "host", "A=1\rHOST=cr\rB=2"},
      {"the first of two entries", "host", "HOST=first\r\nHost=second\r\n"},
      {"a name in another case", "Host", "hoST=any case\r\n"},
      {"a name beyond ASCII", "\xC3\xA4rger", "\xC3\x84RGER=umlaut\r\n"},
      {"an entry with nothing after =", "host", "HOST=\r\n"},
      {"blanks only", "host", "HOST=  \t\r\n"},
      {"no entry", "host", "OTHER=1\r\n"},
      {"an empty file", "host", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameTextAsRestore(c.name, c.bytes);
  }
}

// errorString() is restore's, exactly when restore fails.
TEST_F(BindingTest, StoredFormErrorIsRestoresError) {
  struct Case {
    const char* what;
    // Puts the path into the state under test, or leaves it absent.
    std::function<void(const fs::path&)> stage;
    bool as_nobody = false;
  };
  const Case cases[] = {
      {"a readable file", [](const fs::path& p) { WriteBytes(p, "HOST=x\r\n"); }},
      {"no file", [](const fs::path&) {}},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a file too large",
       [](const fs::path& p) {
         WriteBytes(p, "HOST=x\r\n");
         // One byte above the limit, reached by extending the file rather than writing that much
         // data.
         fs::resize_file(p, kMaxStateFileSize + 1);
       }},
      {"an unreadable file",
       [](const fs::path& p) {
         WriteBytes(p, "HOST=x\r\n");
         // Takes the owner's rights away as well, but root ignores permission bits, hence the flag
         // that has this case run as nobody.
         fs::permissions(p, fs::perms::none);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.as_nobody && !test::CanActAsNobody()) continue;  // root reads anything
    // nobody may enter the folder; only the file stops it.
    fs::permissions(Folder(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Each title doubles as a file name, so no case meets what an earlier one staged.
    const fs::path path = Folder() / c.what;
    c.stage(path);
    QWidget root;
    (new QLineEdit(&root))->setObjectName("host");
    FormState state(&root, QString::fromStdString(path.string()));
    // Declared outside the block so that the reader can be built inside it and examined after it.
    std::optional<StoredForm> stored;
    bool restored = false;
    {
      // Restore and reader run in the same block to meet the same permissions, and the object is
      // gone again before the checks and the next case's staging.
      std::optional<test::Unprivileged> nobody;
      if (c.as_nobody) nobody.emplace();
      restored = state.restore();
      stored.emplace(QString::fromStdString(path.string()));
    }
    EXPECT_EQ(stored->errorString(), state.errorString());
    EXPECT_EQ(stored->errorString().isEmpty(), restored);
    // The report may hold no controls, so empty() is tested before controls[0]. contains() has to
    // be true exactly when the report shows that an entry was found.
    const auto& controls = state.report().controls;
    EXPECT_EQ(stored->contains("host"),
              !controls.empty() && controls[0].outcome != ControlOutcome::kNoEntry);
  }
}

// ---------------------------------------------------------------------------
// Where the reader's answer differs from what restore does, as documented:
// it cannot know the widget's kind, its live checks or its items.

TEST_F(BindingTest, StoredFormGivesTheFilesValueWhereOnlyTheLiveWidgetDecides) {
  struct Case {
    const char* what;
    Make make;
    const char* value;
    Read read;
    // Written out by hand, since here the widget after restore is not the yardstick: with a range
    // of 0 to 10, the value 11 is still read as 11.0.
    QVariant answer;
  };
  const Case cases[] = {
      {"a spin box rejects what a number box takes",
       Widget<QSpinBox>([](QSpinBox& s) { s.setRange(0, 10); }), "1.5", NumberOf(), 1.5},
      {"a range", Widget<QSpinBox>([](QSpinBox& s) { s.setRange(0, 10); }), "11", NumberOf(), 11.0},
      {"a line edit's maximum length", Widget<QLineEdit>([](QLineEdit& e) { e.setMaxLength(3); }),
       "abcd", TextOf(), QString("abcd")},
      {"a page past the widget's",
       Widget<QTabWidget>([](QTabWidget& t) { t.addTab(new QWidget, "only"); }), "4", IndexOf(), 4},
      {"an item the application no longer has",
       Widget<QComboBox>([](QComboBox& c) { c.addItems(kSizes); }), "Tiny,Small;0", TextOf(),
       QString("Tiny")},
      {"a group box takes 1 or 0 only",
       Widget<QGroupBox>([](QGroupBox& b) { b.setCheckable(true); }), "yes", CheckedOf(), false},
      {"a box that is not tristate", Widget<QCheckBox>(), "2", CheckedOf(), QVariant()},
      {"a hand-edited line edit's entry of a list's shape", Widget<QLineEdit>(), "left;5", TextOf(),
       QVariant()},
      {"a hand-edited combo box's entry of no list's shape",
       Widget<QComboBox>([](QComboBox& c) { c.addItems(kSizes); }), "Small,Large;x", TextOf(),
       QString("Small,Large")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget root;
    c.make(root);
    // Called for the file it leaves behind and for running a restore; its report is not used.
    Load(root, {std::string(kEntry) + c.value});
    EXPECT_EQ(c.read(StoredForm(kStateFile)), c.answer);
  }
}

// ---------------------------------------------------------------------------
// Names

TEST_F(BindingTest, StoredFormFindsNoEntryForANameNoWidgetCanHave) {
  // The second line splits at its first equals sign into the name A and the value B=C, which the
  // last check finds by asking for a in lower case.
  WriteBytes(kStateFile, "=empty name\r\nA=B=C\r\n");
  const StoredForm stored(kStateFile);
  EXPECT_FALSE(stored.contains(""));
  EXPECT_EQ(stored.text("", kNoText), kNoText);
  EXPECT_FALSE(stored.contains("A=B")) << "an entry's name ends at its first =";
  EXPECT_EQ(stored.text("a", kNoText), "B=C");
}

TEST_F(BindingTest, DefaultFilePathOfANameIsThatOfAFormOfThatName) {
  // Blanks, a slash, a dot and a letter beyond ASCII are included so that both overloads must
  // treat such characters alike.
  for (const char* name : {"PrefsDialog", "Prefs Dialog/\xC3\xBC.v2", "qt-form_1"}) {
    SCOPED_TRACE(name);
    QWidget form;
    form.setObjectName(QString::fromUtf8(name));
    EXPECT_EQ(FormState::defaultFilePath(QString::fromUtf8(name)),
              FormState::defaultFilePath(&form));
  }
  // A null name has to give the same path as no form at all.
  EXPECT_EQ(FormState::defaultFilePath(QString()), FormState::defaultFilePath(nullptr));
}

}  // namespace
}  // namespace formkeeper::qt_test
