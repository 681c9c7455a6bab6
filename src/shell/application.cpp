/*
 * Last stop for exceptions that leave Qt event handlers, and the link between the input widgets
 * and the message catalogue. Constructing Application registers the widget callbacks, which look
 * up the message and the caption of the box or cell concerned. Events then pass through notify,
 * which turns an escaped exception into text for showEscaped, where a flag shared by nested calls
 * allows one such box at a time.
 */
#include "shell/application.h"

#include "platform/text/cp932.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "shell/dberror.h"
#include "shell/forms.h"
#include "shell/messages.h"

#include <exception>

namespace shell {

namespace {

// An error box shown while another is open (an escaped error inside the
// first box's own events) waits for it, so boxes never stack up.
bool g_showing = false;

void showEscaped(const QString& text)
{
    // A nested call leaves its text in the log and returns, so the outer call alone clears the
    // flag.
    if (g_showing) {
        qWarning("%s", qPrintable(text));
        return;
    }
    g_showing = true;
    ShowErrorBox(text);
    g_showing = false;
}

}  // namespace

void InstallBoxMessages()
{
    widgets::ImDate::setRefusalHandler([](widgets::ImDate* box) {
        ShowMessage(QStringLiteral("MSG0100"), MsgOk, CaptionName(box->displayName()));
    });
    widgets::ImNumber::setRefusalHandler([](widgets::ImNumber* box, widgets::ImNumber::Refusal why) {
        ShowMessage(why == widgets::ImNumber::Refusal::OverLimit ? kOverLimit : kNotANumber, MsgOk,
                    CaptionName(box->shownCaption()));
    });
    widgets::ImText::setLeftOutHandler([](widgets::ImText* box) {
        ShowMessage(kPasteLeftOut, MsgOk, CaptionName(box->shownCaption()));
    });
    widgets::Grid::setPasteHandler(
        [](widgets::Grid* grid, int row, int col, widgets::Grid::PasteRefusal why) {
            ShowMessage(why == widgets::Grid::PasteRefusal::OverLimit ? kOverLimit : kPasteLeftOut, MsgOk,
                        CaptionName(grid->cellName(row, col)));
        });
    widgets::ImMemo::setLeftOutHandler([](widgets::ImMemo* box, const QStringList& leftOut) {
        // The characters named too: the text is long, and what went missing hard to find.
        QStringList named;
        for (const QString& c : leftOut) {
            const QString number = cp932::unencodableCharacters(c).value(0);
            // A character beyond U+FFFF, such as U+20BB7, is two QChars in c; toUcs4 joins them
            // into one code point for the print test. Spaces and unprintable characters are listed
            // by number alone, since they would be invisible in the box.
            const char32_t code = c.toUcs4().value(0);
            named << (QChar::isPrint(code) && !QChar::isSpace(code) ? QStringLiteral("%1（%2）").arg(c, number) : number);
        }
        const QString text = GetMessage(kPasteLeftOut, CaptionName(box->captionName()));
        if (!text.isEmpty())
            MsgBox(text + QStringLiteral("\n除いた文字: %1").arg(named.join(u'、')), MsgOk | MsgInformation,
                   kMessageTitle);
    });
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { InstallBoxMessages(); }

Application::~Application() = default;

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // The std::exception branch keeps the error's own text; anything else thrown carries none,
        // hence the fixed sentence below.
        showEscaped(ErrorText(e));
    } catch (...) {
        showEscaped(QStringLiteral("予期しないエラーが発生しました。"));
    }
    // The handler never finished, so the event is reported as not handled.
    return false;
}

}  // namespace shell
