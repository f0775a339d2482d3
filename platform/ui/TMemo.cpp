// This file implements TMemo over a Qt plain-text editor.
#include "platform/ui/TMemo.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include "platform/ui/UiInternal.h"

namespace {

// Gives a line-based view of a Qt plain-text editor, whose document is the only store of the text.
// One text block is one line: SetText splits its input and Assign joins the lines into blocks,
// while Text reads them back. Scroll bar and wrap settings are kept as fields and combined in
// ApplyWrap.
QPlainTextEdit* EditorOf(TMemo* memo) { return static_cast<QPlainTextEdit*>(memo->Widget()); }

// CR, LF and CR LF each end one line. Blank lines inside are kept, but a final break adds none:
// "a\r\n\r\nb" gives three lines and "a\r\n" gives one.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const char character = text[index];
    if (character == '\r' || character == '\n') {
      if (character == '\r' && index + 1 < text.size() && text[index + 1] == '\n') ++index;
      lines.push_back(std::move(line));
      // A moved-from string has no guaranteed content, so it is cleared before the next line is
      // gathered.
      line.clear();
    } else {
      line += character;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

int TMemoLines::Count() const {
  QPlainTextEdit* editor = EditorOf(FMemo);
  // An empty Qt document still has one block, which would otherwise count as a line.
  if (!editor || editor->document()->isEmpty()) return 0;
  return editor->document()->blockCount();
}

std::string TMemoLines::Strings(int index) const {
  QPlainTextEdit* editor = EditorOf(FMemo);
  if (!editor || index < 0 || index >= Count()) return {};
  return FromQString(editor->document()->findBlockByNumber(index).text());
}

void TMemoLines::Add(const std::string& line) {
  if (QPlainTextEdit* editor = EditorOf(FMemo)) editor->appendPlainText(ToQString(line));
}

void TMemoLines::Clear() {
  if (QPlainTextEdit* editor = EditorOf(FMemo)) editor->clear();
}

// Every line gets a CR LF, the last included, so text set as "a\nb" comes back as "a\r\nb\r\n".
std::string TMemoLines::Text() const {
  std::string text;
  for (int index = 0; index < Count(); ++index) text += Strings(index) + "\r\n";
  return text;
}

void TMemoLines::SetText(const std::string& text) { Assign(SplitLines(text)); }

void TMemoLines::Assign(const std::vector<std::string>& lines) {
  QPlainTextEdit* editor = EditorOf(FMemo);
  if (!editor) return;
  QStringList texts;
  for (const std::string& line : lines) texts << ToQString(line);
  // Replaces the whole text and, as setPlainText does, drops the undo history.
  editor->setPlainText(texts.join(QLatin1Char('\n')));
}

TMemo::TMemo(TComponent* owner) : TWinControl(owner) {
  auto* widget = new QPlainTextEdit;
  SetColor(clWindow);
  // The scroll bar and wrap calls below reach the editor only once it is installed here.
  InitWidget(widget);
  WatchEvents(widget->viewport());
  SetBounds(0, 0, 185, 89);
  SetScrollBars(ssNone);
  ApplyWrap();
}

void TMemo::SetScrollBars(TScrollStyle scrollBars) {
  FScrollBars = scrollBars;
  if (QPlainTextEdit* editor = EditorOf(this)) {
    const bool horizontal = scrollBars == ssHorizontal || scrollBars == ssBoth;
    const bool vertical = scrollBars == ssVertical || scrollBars == ssBoth;
    editor->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }
  // Wrapping depends on the scroll bars too, so it is worked out again here.
  ApplyWrap();
}

// The wish is remembered even while a horizontal bar overrides it, so wrapping returns when that
// bar is removed.
void TMemo::SetWordWrap(bool wordWrap) {
  FWordWrap = wordWrap;
  ApplyWrap();
}

void TMemo::SetReadOnly(bool readOnly) {
  FReadOnly = readOnly;
  if (QPlainTextEdit* editor = EditorOf(this)) editor->setReadOnly(readOnly);
}

void TMemo::ApplyWrap() {
  // A horizontal scroll bar turns wrapping off, as lines then scroll instead.
  const bool wrap = FWordWrap && FScrollBars != ssHorizontal && FScrollBars != ssBoth;
  if (QPlainTextEdit* editor = EditorOf(this))
    editor->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::AppearanceChanged() {
  TWinControl::AppearanceChanged();
  if (QPlainTextEdit* editor = EditorOf(this)) {
    QPalette palette = editor->palette();
    // The editor fills its background from the Base role, so the control's colour goes there.
    palette.setColor(QPalette::Base, ToQColor(Color()));
    editor->setPalette(palette);
  }
}
