#include "platform/widgets/paste.h"

#include "platform/text/bytetext.h"
#include "platform/text/cp932.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace widgets {

namespace {

// The paste of an edit's own menu: its text is the translated "&Paste"
// (in the edit's translation context), with the paste keys after a tab
// where the menu shows keys.
QAction* pasteAction(QMenu* menu, const char* context)
{
    const QString caption = QCoreApplication::translate(context, "&Paste");
    const QString keys = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* a : menu->actions()) {
        const QString t = a->text();
        if (t.section(u'\t', 0, 0) == caption || (!keys.isEmpty() && t.section(u'\t', 1) == keys))
            return a;
    }
    return nullptr;
}

// Where the edit's cursor goes before a paste by the mouse lands.
using Place = std::function<void(const QPoint& at)>;

// The paste keys: the clipboard's text.
bool pasteByKeys(QEvent* event, const PasteRule& rule)
{
    if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
        return false;
    rule(QGuiApplication::clipboard()->text());
    event->accept();
    return true;
}

// The edit's own context menu, its paste handed to the rule.
bool popUpMenu(QWidget* edit, QMenu* menu, const char* context, QContextMenuEvent* event, const PasteRule& rule)
{
    if (QAction* paste = pasteAction(menu, context)) {
        paste->disconnect();
        QObject::connect(paste, &QAction::triggered, edit, [rule] { rule(QGuiApplication::clipboard()->text()); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
    return true;
}

// The middle button's paste: the selection, where the button was let go.
void pasteSelection(QMouseEvent* event, const Place& place, const PasteRule& rule)
{
    place(event->position().toPoint());
    rule(QGuiApplication::clipboard()->text(QClipboard::Selection));
}

// A text dropped from elsewhere: a paste where it lands.
bool pasteDrop(QDropEvent* event, const Place& place, const PasteRule& rule)
{
    place(event->position().toPoint());
    rule(event->mimeData()->text());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

}  // namespace

bool takePaste(QLineEdit* edit, QEvent* event, const PasteRule& rule)
{
    if (edit->isReadOnly())
        return false;
    const Place placeAt = [edit](const QPoint& at) {
        edit->deselect();
        edit->setCursorPosition(edit->cursorPositionAt(at));
    };
    switch (event->type()) {
    case QEvent::KeyPress: return pasteByKeys(event, rule);
    case QEvent::ContextMenu:
        return popUpMenu(edit, edit->createStandardContextMenu(), "QLineEdit", static_cast<QContextMenuEvent*>(event),
                         rule);
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
            return false;
        pasteSelection(e, placeAt, rule);
        event->accept();
        return true;
    }
    case QEvent::Drop: {
        // A drag within the edit moves its own text, as Qt does.
        auto* e = static_cast<QDropEvent*>(event);
        if (!e->mimeData()->hasText() || e->source() == edit)
            return false;
        return pasteDrop(e, placeAt, rule);
    }
    default: return false;
    }
}

bool takeTextPaste(QPlainTextEdit* edit, QEvent* event, const PasteRule& rule)
{
    if (edit->isReadOnly())
        return false;
    const Place placeAt = [edit](const QPoint& at) {
        QTextCursor c = edit->cursorForPosition(at);
        edit->setTextCursor(c);
    };
    switch (event->type()) {
    case QEvent::KeyPress: return pasteByKeys(event, rule);
    case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        return popUpMenu(edit, edit->createStandardContextMenu(e->pos()), "QWidgetTextControl", e, rule);
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::MiddleButton)
            return false;
        // The edit's own middle-button paste never runs, selection or none.
        if (QGuiApplication::clipboard()->supportsSelection())
            pasteSelection(e, placeAt, rule);
        event->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!e->mimeData() || !e->mimeData()->hasText() || e->source() == edit || e->source() == edit->viewport())
            return false;
        return pasteDrop(e, placeAt, rule);
    }
    default: return false;
    }
}

namespace {

// The text without the characters that have no code-page-932 form.
QString encodablePart(const QString& text, bool* leftOut)
{
    if (cp932::isEncodable(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = cp932::unitsAt(text, i);
        const QStringView c = QStringView(text).mid(i, units);
        if (cp932::isEncodable(c.toString()))
            out += c;
        else
            *leftOut = true;
        i += units;
    }
    return out;
}

}  // namespace

QString pastedText(const QString& text, bool* leftOut)
{
    *leftOut = false;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    // Each line apart: a line break is the box's, not a character of the code page.
    for (QString& line : lines)
        line = encodablePart(line, leftOut);
    return lines.join(u'\n');
}

QString pastedLine(const QString& text, bool* leftOut)
{
    *leftOut = false;
    QStringView t(text);
    if (t.endsWith(u"\r\n"))
        t.chop(2);
    else if (t.endsWith(u'\n') || t.endsWith(u'\r'))
        t.chop(1);
    return encodablePart(text::oneLine(t.toString()), leftOut);
}

QString fittingPart(const QString& text, int room, bool bytes)
{
    if (room <= 0)
        return {};
    if (bytes)
        return text::TruncateBytes(text, room);
    if (text.size() <= room)
        return text;
    return text.left(text[room - 1].isHighSurrogate() ? room - 1 : room);
}

QString textWithInsert(const QLineEdit* edit, const QString& inserted)
{
    QString t = edit->text();
    if (edit->hasSelectedText())
        return t.replace(edit->selectionStart(), edit->selectionLength(), inserted);
    return t.insert(edit->cursorPosition(), inserted);
}

}  // namespace widgets
