// Pastes into the boxes and grid cells. A paste comes by the paste keys,
// the context menu's paste, the middle button (the selection) or a text
// dropped from elsewhere (where it lands); a control with a rule of its own
// (a text takes what fits, a number is taken whole or refused) hands it to
// that rule instead of inserting the text as it stands. The pasted text is
// the clipboard's text, read as text: nothing when it holds none.
#pragma once

#include <QString>

#include <functional>

class QEvent;
class QLineEdit;
class QPlainTextEdit;

namespace widgets {

// Inserts what it takes of a pasted text, where the cursor is (over the
// selection), or refuses it.
using PasteRule = std::function<void(const QString& text)>;

// When the event of the line edit is a paste, the rule takes it and the
// event is done with: true. Every other event is left alone.
bool takePaste(QLineEdit* edit, QEvent* event, const PasteRule& rule);

// The same for a box of many lines (the letter): the paste keys (Ctrl+V,
// Shift+Insert), the context menu, the middle button and a text dropped
// from elsewhere all reach the rule, never the edit's own insert.
bool takeTextPaste(QPlainTextEdit* edit, QEvent* event, const PasteRule& rule);

// A paste into a box of many lines as typing it would go in: its line
// breaks (CR LF, CR, LF) as the box's, each character with no
// code-page-932 form left out; *leftOut tells whether one was.
QString pastedText(const QString& text, bool* leftOut);

// A paste into a one-line box or text cell as typing it would go in: the
// line end a copied sheet cell brings dropped, a line break or a tab inside
// as one blank (text::oneLine), and each character with no code-page-932
// form left out, as typing refuses it; *leftOut tells whether one was.
QString pastedLine(const QString& text, bool* leftOut);

// The leading part of a pasted text that fits in room more bytes of code
// page 932 (bytes) or characters, a double-byte character never split.
QString fittingPart(const QString& text, int room, bool bytes);

// The text of the line edit once the inserted text replaced its selection
// (or went in at the cursor).
QString textWithInsert(const QLineEdit* edit, const QString& inserted);

}  // namespace widgets
