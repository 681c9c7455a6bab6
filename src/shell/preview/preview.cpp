// The preview window and the page control's defaults.
#include "shell/preview/preview.h"

#include "platform/print/page_view.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/report_run.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace shell {

// The one preview window, or null. The QPointer clears itself when the window is destroyed by
// whatever route, so Load() then builds a new one instead of returning a dangling pointer.
QPointer<PRN0000> PRN0000::instance_;

// One set of values shared by the whole program and created at the first call. They stay as set
// from one preview to the next, so a report has to set its own before ShowModal() reads them.
PreviewValues& previewValues()
{
    static PreviewValues values;
    return values;
}

void ResetPrinter(print::PageDocument& vsPrinter)
{
    // Applied by name from top to bottom; a property that is not listed keeps its value.
    // EmptyColor is widened to qint64 because 0x8000000C, 2147483660, is beyond the largest int.
    const std::pair<const char*, QVariant> defaults[] = {
        {"PhysicalPage", false},
        {"AbortWindow", true},
        {"AbortWindowPos", 1},
        {"Action", 0},
        {"BrushColor", 0},
        {"BrushStyle", 0},
        {"Collate", 0},
        {"ColorMode", 1},
        {"Columns", 1},
        {"Copies", 1},
        {"CurrentX", 0},
        {"CurrentY", 0},
        {"Duplex", 1},
        {"EmptyColor", qint64(0x8000000C)},  // the application workspace colour
        {"Footer", QString()},
        {"FontName", QStringLiteral("ＭＳ ゴシック")},
        {"FontSize", 10},
        {"HdrColor", 0},
        {"HdrFontBold", false},
        {"HdrFontItalic", false},
        {"HdrFontName", QStringLiteral("ＭＳ 明朝")},
        {"HdrFontSize", 10},
        {"HdrFontStrikethru", false},
        {"HdrFontUnderline", false},
        {"Header", QString()},
        {"IndentLeft", 0},
        {"IndentRight", 0},
        {"IndentFirst", 0},
        {"IndentTab", 0},
        {"LineSpacing", 100},
        {"MarginBottom", 0},
        {"MarginTop", 1008},
        {"MarginLeft", 0},
        {"MarginRight", 0},
        {"MousePage", true},
        {"MouseScroll", true},
        {"MouseZoom", true},
        {"Orientation", 0},
        {"PageBorder", 0},
        {"PaperBin", 7},
        {"PenColor", 0},
        {"PenStyle", 0},
        {"PenWidth", 10},
        {"Preview", false},
        {"PreviewMode", 0},
        {"PreviewPage", 0},
        {"SpaceAfter", 20},
        {"SpaceBefore", 20},
        {"TableBorder", 0},
        {"TableSep", QStringLiteral("|;")},
        {"TextAlign", 0},
        {"TextAngle", 0},
        {"TextColor", 0},
        {"X1", 0},
        {"X2", 0},
        {"Y1", 0},
        {"Y2", 0},
        {"Zoom", 100},
    };
    for (const auto& [name, value] : defaults)
        vsPrinter.setByName(QString::fromLatin1(name), value);
}

QString paperLabel(int paperCode)
{
    switch (paperCode) {
    case 1: return QStringLiteral("【 A4用紙 】");
    case 2: return QStringLiteral("【 B4用紙 】");
    case 3: return QStringLiteral("【 A5用紙 】");
    // An unknown code gives an empty text, so the window title stays as the caller set it.
    default: return {};
    }
}

// Repeated calls return the same window with its document, so pages can be built first and shown
// later. The window has no parent, so Unload() has to dispose of it.
PRN0000* PRN0000::Load()
{
    if (!instance_)
        instance_ = new PRN0000();
    return instance_;
}

PRN0000* PRN0000::loaded() { return instance_; }

void PRN0000::Unload()
{
    if (PRN0000* w = instance_) {
        // Cleared first, so that a Load() before the event loop has deleted the old window builds
        // a fresh one instead of returning the one on its way out.
        instance_ = nullptr;
        w->hide();
        // The pages go now, not with the window: that waits for the event
        // loop, and in a run of several documents for the run's end.
        w->vsPrinter_->KillDoc();
        // Deletion is deferred because ShowModal() calls Unload() from inside the window's own
        // method, which must still return through a living object.
        w->deleteLater();
        GiveBackMemory();
    }
}

PRN0000::PRN0000(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("PRN0000"));
    setWindowTitle(QString());
    vsPrinter_ = new print::PageDocument(this);
    view_ = new print::PageView(this);
    view_->setObjectName(QStringLiteral("vsPrinter"));
    view_->setDocument(vsPrinter_);

    const QFont font = widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 9.75);
    // Makes one button of the top row; all share the top of 120 and the height of 525 twips.
    // SP_CustomBase serves as the mark for "no icon".
    auto button = [&](const char* name, const QString& caption, const QString& tip, int left, int width,
                      void (PRN0000::*action)(), QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(font);
        // Reached by Tab only, so a mouse click on a button leaves the keyboard focus on the
        // pages.
        b->setFocusPolicy(Qt::TabFocus);
        // In a QDialog push buttons are auto-default, and Enter would press one of them unasked.
        b->setAutoDefault(false);
        if (!tip.isEmpty())
            b->setToolTip(tip);
        if (icon != QStyle::SP_CustomBase)
            b->setIcon(style()->standardIcon(icon));
        widgets::placeTwips(b, left, 120, width, 525);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    CmdTopPage = button("CmdTopPage", {}, QStringLiteral("先頭へ"), 300, 600, &PRN0000::topPage,
                        QStyle::SP_MediaSkipBackward);
    CmdPrevPage = button("CmdPrevPage", {}, QStringLiteral("前頁へ"), 905, 600, &PRN0000::previousPage,
                         QStyle::SP_MediaSeekBackward);
    CmdNextPage = button("CmdNextPage", {}, QStringLiteral("次頁へ"), 1505, 600, &PRN0000::nextPage,
                         QStyle::SP_MediaSeekForward);
    CmdBttmPage = button("CmdBttmPage", {}, QStringLiteral("最後へ"), 2105, 600, &PRN0000::bottomPage,
                         QStyle::SP_MediaSkipForward);
    CmdSmall = button("CmdSmall", QStringLiteral("縮小(&D)"), {}, 3525, 930, &PRN0000::smaller);
    CmdBig = button("CmdBig", QStringLiteral("拡大(&U)"), {}, 4485, 930, &PRN0000::bigger);
    CmdPrint = button("CmdPrint", QStringLiteral("印刷(&P)"), {}, 8000, 1300, &PRN0000::printDocument);
    CmdEnd = button("CmdEnd", QStringLiteral("閉じる(&E)"), {}, 10000, 1300, &PRN0000::reject);

    // The window sees the function keys before any of its controls.
    installEventFilter(this);
    // This reaches only the widgets that exist now, at every depth. A control created later needs
    // the filter installed separately, or function keys pressed in it bypass the window.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // Load steps: 12000 x 8000 twips, centred on a wider screen, else maximised.
    resize(widgets::twipsToPixels(12000, this), widgets::twipsToPixels(8000, this));
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenTwips = screen ? widgets::pixelsToTwips(screen->geometry().width(), this) : 0;
    // At 15 twips to the pixel, a screen 1920 wide gives 28800 and the window is centred, while
    // one 800 wide gives exactly 12000 and it is maximised. Without a screen the width counts as
    // 0, which also maximises.
    maximised_ = screenTwips <= 12000;
    if (!maximised_)
        widgets::CenterForm(this);
    CmdPrint->setEnabled(previewValues().PreviewPrintEnabled);
}

// Blocks until the user closes the window, then unloads it. Afterwards the pages are gone and
// loaded() is null, so another preview starts again from Load().
void PRN0000::ShowModal()
{
    // The print button follows the flag at every showing, so a window left
    // loaded by a direct print never offers printing to a view-only report.
    CmdPrint->setEnabled(previewValues().PreviewPrintEnabled);
    // The bare caption is kept so that the paper label is added for this showing only and cannot
    // pile up in the title.
    const QString caption = windowTitle();
    setWindowTitle(caption + paperLabel(previewValues().PaperCode));
    setModal(true);
    if (maximised_)
        setWindowState(windowState() | Qt::WindowMaximized);
    view_->setFocus();
    exec();
    setWindowTitle(caption);
    Unload();
}

void PRN0000::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The view starts at 100, 700 twips, so these deductions leave 400 free on the right and 100
    // at the bottom: a 12000 x 8000 window gives a view of 11500 x 7200. The lower limit of 0
    // keeps a tiny window from asking for a negative size.
    const int width = std::max(0, widgets::pixelsToTwips(this->width(), this) - 500);
    const int height = std::max(0, widgets::pixelsToTwips(this->height(), this) - 800);
    widgets::placeTwips(view_, 100, 700, width, height);
}

bool PRN0000::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12)
            return functionKey(key->key());
        // The window closes by F12, its button and its close box only.
        if (key->key() == Qt::Key_Escape)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool PRN0000::functionKey(int key)
{
    switch (key) {
    case Qt::Key_F1: topPage(); return true;
    case Qt::Key_F2: previousPage(); return true;
    case Qt::Key_F3: nextPage(); return true;
    case Qt::Key_F4: bottomPage(); return true;
    case Qt::Key_F5: smaller(); return true;
    case Qt::Key_F6: bigger(); return true;
    case Qt::Key_F7:
        // PrintKeyAlways lets F7 print even while the button is disabled. The key counts as
        // handled either way, so a refused F7 does not reach the focused control.
        if (CmdPrint->isEnabled() || previewValues().PrintKeyAlways)
            printDocument();
        return true;
    case Qt::Key_F12: reject(); return true;
    default: return false;
    }
}

void PRN0000::topPage() { vsPrinter_->setPreviewPage(1); }

// Pages count from 1, so on the first page this asks for page 1 again.
void PRN0000::previousPage() { vsPrinter_->setPreviewPage(std::max(1, vsPrinter_->PreviewPage() - 1)); }

void PRN0000::nextPage()
{
    // On the last page the count wins: at page 5 of 5, min(5, 6) stays at 5.
    vsPrinter_->setPreviewPage(std::min(vsPrinter_->PageCount(), vsPrinter_->PreviewPage() + 1));
}

void PRN0000::bottomPage() { vsPrinter_->setPreviewPage(vsPrinter_->PageCount()); }

void PRN0000::smaller()
{
    // Zoom moves in steps of 10: from the default 100 it takes five presses to reach 50, where the
    // key stops working.
    if (vsPrinter_->Zoom() > 50)
        vsPrinter_->setZoom(vsPrinter_->Zoom() - 10);
}

void PRN0000::bigger()
{
    // The upper end is 200, ten presses from the default of 100.
    if (vsPrinter_->Zoom() < 200)
        vsPrinter_->setZoom(vsPrinter_->Zoom() + 10);
}

void PRN0000::printDocument()
{
    // A print that did not go through says why; the pages stay up to try again.
    if (vsPrinter_->PageCount() > 0 && !vsPrinter_->PrintDoc()) {
        ShowPrintFailure();
        // Returning before accept() keeps the modal loop in ShowModal() running, and with it the
        // window and its pages.
        return;
    }
    // Ends exec(), after which ShowModal() unloads the window. A document without pages comes
    // straight here, with no print attempted.
    accept();
}

}  // namespace shell
