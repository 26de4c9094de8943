// SPDX-License-Identifier: MIT
// Multi-line text: a QPlainTextEdit, or a QTextEdit that takes plain text
// only (acceptRichText() false), keeps its whole text in one escaped field
// (multi_line_text.h, read by entry_values.h), so that line breaks, tabs,
// quotes, delimiters and blanks at the ends all come back exactly.
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include "entry_values.h"
#include "formkeeper/code_page.h"
#include "kinds.h"
#include "multi_line_text.h"

namespace formkeeper::qt {
namespace {

class MultiLineTextKind final : public WidgetKind<QWidget> {
 public:
  std::string_view KindName() const override { return "multi-line text"; }

 protected:
  bool Accepts(const QWidget& widget, const WidgetComponent& /*component*/) const override {
    if (qobject_cast<const QPlainTextEdit*>(&widget) != nullptr) return true;
    const auto* edit = qobject_cast<const QTextEdit*>(&widget);
    return edit != nullptr && !edit->acceptRichText();
  }

  KindResult CaptureWidget(const QWidget& widget, const WidgetComponent& component,
                           FieldList& fields) const override {
    if (SkipsReadOnly(ReadOnly(widget), component)) return KindResult::Skipped(kReadOnlyReason);
    std::string& utf8 = Scratch();
    AppendUtf8(Text(widget), &utf8);
    // Escaped as the file will hold it: a character the code page lacks may
    // become a backslash or a blank there, which the escape must cover.
    if (!fields.CodePage().empty()) utf8 = FitToCodePage(utf8, fields.CodePage());
    AppendEscapedMultiLine(utf8, &fields.AppendEmpty());
    return KindResult::Written();
  }

  KindResult ApplyWidget(QWidget& widget, const WidgetComponent& component,
                         const FieldList& fields) const override {
    if (SkipsReadOnly(ReadOnly(widget), component)) return KindResult::Skipped(kReadOnlyReason);
    std::string& utf8 = Scratch();
    if (!ReadMultiLineText(fields, &utf8)) return KindResult::Restored();
    // Setting the same text would only reset the cursor and the undo history.
    if (SameText(Text(widget), utf8)) return KindResult::Restored();
    const QString text = ToQString(utf8);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(&widget)) {
      plain->setPlainText(text);
    } else {
      qobject_cast<QTextEdit*>(&widget)->setPlainText(text);
    }
    return KindResult::Restored();
  }

 private:
  static bool ReadOnly(const QWidget& widget) {
    const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget);
    return plain != nullptr ? plain->isReadOnly()
                            : qobject_cast<const QTextEdit*>(&widget)->isReadOnly();
  }

  // An empty text whose storage is reused from one control to the next.
  static std::string& Scratch() {
    static thread_local std::string text;
    text.clear();
    return text;
  }

  // The text as the widget holds it. toPlainText() would also turn
  // no-break spaces into spaces and line separators (U+2028) into line
  // breaks, so that they never came back: only the marks between
  // paragraphs and frames become line breaks here.
  static QString Text(const QWidget& widget) {
    const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget);
    const QTextDocument* document =
        plain != nullptr ? plain->document() : qobject_cast<const QTextEdit*>(&widget)->document();
    QString text = document->toRawText();
    for (QChar& c : text) {
      const char16_t unit = c.unicode();
      if (unit == QChar::ParagraphSeparator || unit == 0xFDD0 || unit == 0xFDD1) c = u'\n';
    }
    return text;
  }
};

}  // namespace

std::shared_ptr<const KindAdapter> MakeMultiLineTextKind() {
  return std::make_shared<MultiLineTextKind>();
}

}  // namespace formkeeper::qt
