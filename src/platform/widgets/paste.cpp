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

}  // namespace

bool takePaste(QLineEdit* edit, QEvent* event, const PasteRule& rule)
{
    if (edit->isReadOnly())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
            return false;
        rule(QGuiApplication::clipboard()->text());
        event->accept();
        return true;
    case QEvent::ContextMenu: {
        QMenu* menu = edit->createStandardContextMenu();
        if (QAction* paste = pasteAction(menu, "QLineEdit")) {
            paste->disconnect();
            QObject::connect(paste, &QAction::triggered, edit, [rule] { rule(QGuiApplication::clipboard()->text()); });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
            return false;
        edit->deselect();
        edit->setCursorPosition(edit->cursorPositionAt(e->position().toPoint()));
        rule(QGuiApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return true;
    }
    case QEvent::Drop: {
        // A text dropped from elsewhere is a paste where it lands; a drag
        // within the edit moves its own text, as Qt does.
        auto* e = static_cast<QDropEvent*>(event);
        if (!e->mimeData()->hasText() || e->source() == edit)
            return false;
        edit->deselect();
        edit->setCursorPosition(edit->cursorPositionAt(e->position().toPoint()));
        rule(e->mimeData()->text());
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
    }
    default: return false;
    }
}

bool takeTextPaste(QPlainTextEdit* edit, QEvent* event, const PasteRule& rule)
{
    if (edit->isReadOnly())
        return false;
    const auto placeAt = [edit](const QPoint& at) {
        QTextCursor c = edit->cursorForPosition(at);
        edit->setTextCursor(c);
    };
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
            return false;
        rule(QGuiApplication::clipboard()->text());
        event->accept();
        return true;
    case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        QMenu* menu = edit->createStandardContextMenu(e->pos());
        if (QAction* paste = pasteAction(menu, "QWidgetTextControl")) {
            paste->disconnect();
            QObject::connect(paste, &QAction::triggered, edit, [rule] { rule(QGuiApplication::clipboard()->text()); });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->globalPos());
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::MiddleButton)
            return false;
        // The edit's own middle-button paste never runs, selection or none.
        if (QGuiApplication::clipboard()->supportsSelection()) {
            placeAt(e->position().toPoint());
            rule(QGuiApplication::clipboard()->text(QClipboard::Selection));
        }
        event->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!e->mimeData() || !e->mimeData()->hasText() || e->source() == edit || e->source() == edit->viewport())
            return false;
        placeAt(e->position().toPoint());
        rule(e->mimeData()->text());
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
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
        const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                                                 : 1;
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
