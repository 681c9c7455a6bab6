// The ledger screens' frame and their print dispatcher.
#include "reports/ledgers/ledger_screen.h"

#include "platform/widgets/caption_button.h"
#include "shell/report_run.h"

#include "platform/print/page_document.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/dberror.h"
#include "shell/messages.h"
#include "shell/period.h"
#include "shell/preview/preview.h"
#include "shell/settings.h"
#include "shell/shared.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>


namespace reports {

namespace {

// Twips each check box takes, and what the output frame, the buttons and the window gain for each
// box beyond three. With five boxes the frame is 1815 + 840 = 2655 high and the buttons stand at
// 4260 + 840 = 5100.
constexpr int kBoxStep = 420;

shell::ReportDescription ledgerReport(const QString& caption)
{
    shell::ReportDescription report;
    report.previewCaption = caption;
    report.paperCode = 2;
    report.paperName = QStringLiteral("Ｂ４用紙");
    report.paperSize = print::PaperB4;
    report.orientation = print::Landscape;
    report.tableBorder = 1;
    return report;
}

}  // namespace

bool LedgerRun::documentIfRows(const QString& caption, const std::function<bool(print::PageDocument&)>& write)
{
    // The series keeps the count of documents drawn, so comparing it before and after tells
    // whether this ledger added one; a dropped document leaves it unchanged and LedgerPrinted
    // stays as it was.
    const int before = series_.drawn();
    series_.document(ledgerReport(caption),
                     [&](shell::ReportPages& pages) { return write(pages.document()); });
    if (series_.drawn() == before)
        return false;
    screen_.LedgerPrinted = true;
    return true;
}

void LedgerRun::document(const QString& caption, const std::function<void(print::PageDocument&)>& write)
{
    // The constant true means that a ledger going this way counts as having something to show,
    // even when its own `write` put nothing on the page.
    documentIfRows(caption, [&](print::PageDocument& vp) {
        write(vp);
        return true;
    });
}

bool printProjectLedger(const ProjectLedger& ledger, LedgerRun& run)
{
    // Read inside the document, so a failing read ends in the run's error box.
    return run.documentIfRows(QString::fromUtf16(ledger.name), [&](print::PageDocument& vp) {
        const std::vector<ProjectRow> rows = readProjectRows(run.period(), ledger.selection, ledger.order);
        if (rows.empty())
            return false;
        writeProjectLedger(vp, ledger, run.period(), rows, QDateTime::currentDateTime());
        return true;
    });
}

// The spec is held by reference, not copied, so it must outlive the window, which deletes itself
// when closed.
LedgerScreen::LedgerScreen(const LedgerScreenSpec& spec, QWidget* parent)
    : widgets::FunctionKeyForm(widgets::KeyRegime::Report, parent), spec_(spec)
{
    setObjectName(QString::fromLatin1(spec.code));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf16(spec.caption));
    const QFont mincho = widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 11.25);

    auto frame = [&](const char* name, const QString& caption, int left, int top, int width, int height) {
        auto* f = new widgets::ImFrame3D(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setCaption(caption);
        f->setCaptionAlignment(Qt::AlignTop | Qt::AlignLeft);
        widgets::placeTwips(f, left, top, width, height);
        return f;
    };
    cfrNendo = frame("cfrNendo", QStringLiteral("出力対象年度."), 510, 300, 2220, 795);
    cfrYM = frame("cfrYM", QStringLiteral("出力対象年月."), 510, 1200, 2220, 795);
    // The size is cast to int before the subtraction: it is unsigned, and one box minus 3 would
    // wrap to a huge number instead of giving -2, which max turns into 0.
    const int extraBoxes = std::max(0, int(spec.boxes.size()) - 3);
    cfrOutput = frame("cfrOutput", QStringLiteral("出力対象表."), 495, 2160, 4095, 1815 + extraBoxes * kBoxStep);

    cnbNendo = new widgets::ImNumber(cfrNendo);
    cnbNendo->setObjectName(QStringLiteral("cnbNendo"));
    cnbNendo->setFormat(QStringLiteral("###0"), QStringLiteral("0000"));
    cnbNendo->setRange(0, 9999);
    widgets::placeTwips(cnbNendo, 900, 360, 1155, 345);
    cdtYM = new widgets::ImDate(cfrYM);
    cdtYM->setObjectName(QStringLiteral("cdtYM"));
    cdtYM->setFormat(QStringLiteral("yyyy/mm"));
    widgets::placeTwips(cdtYM, 900, 360, 1155, 345);

    // Both places are window coordinates less the frame's origin, since the boxes are children of
    // cfrOutput: the first box stands at 480 from its top and 135 from its left, the next ones at
    // 900 and 1320.
    int top = 2640 - 2160;
    QList<QCheckBox*> order;
    for (const LedgerBox& b : spec.boxes) {
        auto* box = new QCheckBox(QString::fromUtf16(b.caption), cfrOutput);
        box->setObjectName(QStringLiteral("ChkOption(%1)").arg(b.index));
        box->setFont(mincho);
        box->setChecked(true);
        widgets::placeTwips(box, 630 - 495, top, 3600, 375);
        top += kBoxStep;
        // The map sorts by index while `order` keeps the table's order. The tab chain below uses
        // `order` and checkBoxKey uses the map, so the two agree only when a spec lists its boxes
        // by rising index. Indexes must also differ, as a second insert replaces the first.
        boxes_.insert(b.index, box);
        order << box;
    }

    CmdPrev = new QPushButton(widgets::wrappedCaption(QStringLiteral(" ﾌﾟﾚﾋﾞｭｰ    ( &V ) ")), this);
    CmdPrev->setObjectName(QStringLiteral("CmdPrev"));
    CmdPrev->setAutoDefault(false);
    connect(CmdPrev, &QPushButton::clicked, this, [this] { PrintLedgers(true); });
    // 印刷 and 終了 are the window's keys F7 and F12.
    setFunctionKey(7, QStringLiteral("  印刷     ( &P ) "), [this] { PrintLedgers(false); });
    setFunctionKey(12, QStringLiteral("  終了     ( &E )"), [this] { finish(); });
    CmdF7 = cmdF(7);
    CmdF12 = cmdF(12);
    functionKeyBar()->hide();
    const int buttonTop = 4260 + extraBoxes * kBoxStep;
    const struct {
        QPushButton* button;
        int left, width;
    } buttons[] = {{CmdPrev, 480, 1200}, {CmdF7, 2160, 1095}, {CmdF12, 3450, 1095}};
    for (const auto& b : buttons) {
        // Moving a button to a new parent makes its place count from this window, and Qt hides a
        // widget whose parent changes, hence the show() at the end of the loop.
        b.button->setParent(this);
        b.button->setFont(mincho);
        b.button->setText(widgets::wrappedCaption(b.button->text()));
        widgets::placeTwips(b.button, b.left, buttonTop, b.width, 735);
        b.button->show();
    }

    setInputOrder({cnbNendo, cdtYM});
    setEnterCheck(cnbNendo, [this] { return checkYear(); });
    setEnterCheck(cdtYM, [this] { return checkMonth(); });
    setPreviousInput(cnbNendo, nullptr);
    setNextInput(cdtYM, CmdF7);
    // The check boxes are not in the input order set above, so their key handling comes from the
    // form's own key signal.
    connect(this, &widgets::FunctionKeyForm::formKeyDown, this, &LedgerScreen::checkBoxKey);
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);

    // Load steps: size, centre, the data folder, the remembered year and month.
    setSizeTwips(spec.widthTwips, spec.heightTwips + extraBoxes * kBoxStep);
    setFixedSize(size());
    widgets::CenterForm(this);
    shell::shared().DataFolderPath = shell::DataFolder();
    // A failure here is reported and the window still opens. If the year cannot be read the month
    // is not tried either, and PrintLedgers refuses to run while one of them is zero.
    try {
        cnbNendo->setValue(shell::GetSavedYear());
        cdtYM->setText(shell::GetSavedDate());
    } catch (const std::exception& e) {
        shell::ShowErrorBox(shell::ErrorText(e));
    }
    cnbNendo->setFocus();
}

// Zero counts as not entered. PrintLedgers makes the same test again, so a run does not depend on
// this check having been passed.
bool LedgerScreen::checkYear()
{
    if (cnbNendo->value() != 0)
        return true;
    shell::ShowMessage(QStringLiteral("MSG0010"));
    return false;
}

bool LedgerScreen::checkMonth()
{
    if (cdtYM->number() != 0)
        return true;
    shell::ShowMessage(QStringLiteral("MSG0010"));
    return false;
}

void LedgerScreen::checkBoxKey(widgets::KeyArgs* key)
{
    auto* focused = qobject_cast<QCheckBox*>(QApplication::focusWidget());
    const QList<QCheckBox*> order = boxes_.values();
    // Gives -1 when the focus is on no check box or on none at all, and the key is then left to
    // others. With three boxes, Down on the third goes to the year and Up on the first to the
    // month.
    const qsizetype at = order.indexOf(focused);
    if (at < 0)
        return;
    const int code = key->keyCode;
    if (code == widgets::Key::Return || code == widgets::Key::Tab || code == widgets::Key::Down) {
        if (at + 1 < order.size())
            order[at + 1]->setFocus();
        else
            cnbNendo->setFocus();
        // Swallowed because the focus has already been moved here; further handling of the same
        // key could move it again.
        key->swallow();
    } else if (code == widgets::Key::Up) {
        if (at > 0)
            order[at - 1]->setFocus();
        else
            cdtYM->setFocus();
        key->swallow();
    }
}

void LedgerScreen::PrintLedgers(bool preview)
{
    if (cnbNendo->value() == 0) {
        shell::ShowMessage(QStringLiteral("MSG0010"));
        cnbNendo->setFocus();
        return;
    }
    const int number = cdtYM->number();
    if (number == 0) {
        shell::ShowMessage(QStringLiteral("MSG0010"));
        cdtYM->setFocus();
        return;
    }
    // Asked last, so an override can count on a year and a month that are not zero.
    if (!readyToRun())
        return;
    // A forced preview asks no paper question and keeps the preview's 印刷 off for the run.
    shell::ReportSeries series(preview ? shell::ReportOutput::Preview : shell::ReportOutput::Print, 2,
                               QStringLiteral("Ｂ４用紙"), !spec_.forcedPreview);
    if (!series.start()) {
        cnbNendo->setFocus();
        return;
    }
    // Raised only after the series was built: the series is told which button was pressed, while
    // the ledgers of a forced preview see true for 印刷 as well.
    preview = preview || spec_.forcedPreview;

    // The number is read as yyyymmdd: 20240401 / 10000 gives 2024, and 20240401 / 100 % 100 gives
    // 4. The day is dropped and the first of the month stands for it.
    const LedgerPeriod period{int(cnbNendo->value()), QDate(number / 10000, number / 100 % 100, 1)};
    const QString caption = QString::fromUtf16(spec_.caption);
    LedgerPrinted = false;
    bool failed = false;
    try {
        for (const LedgerBox& box : spec_.boxes) {
            if (!boxes_.value(box.index)->isChecked())
                continue;
            // A breakdown box makes nine passes, groups 1 to 9; a plain box makes one, with group
            // 0. A failed series ends the passes here and the check after them ends the boxes.
            const int first = box.byGroup ? 1 : 0;
            const int last = box.byGroup ? 9 : 0;
            for (int group = first; group <= last && !series.failed(); ++group) {
                if (box.progress)
                    setWindowTitle(box.byGroup ? QString::fromUtf16(box.progress).arg(group)
                                               : QString::fromUtf16(box.progress));
                // Lets the window repaint its progress caption between ledgers. User input is held
                // back, so a click cannot start a second run inside this one.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                LedgerRun run(*this, period, series, preview, group);
                box.ledger(run);
            }
            if (series.failed())
                break;
        }
    } catch (const std::exception& e) {
        // A ledger that failed outside its document.
        failed = true;
        // Put back before the error box opens, so the progress caption of the failed ledger does
        // not stay behind it.
        setWindowTitle(caption);
        shell::ShowErrorBox(shell::ErrorText(e));
    }
    setWindowTitle(caption);
    // Skipped after an exception, so the user does not get the no-data message on top of the error
    // just shown.
    if (!failed)
        series.finish();   // MSG0070 when no ledger drew
    cnbNendo->setFocus();
}

void LedgerScreen::storePeriod()
{
    if (!spec_.storesPeriod || stored_)
        return;
    // Set before saving, so a save that throws shows its box once and is not tried again on the
    // next way out.
    stored_ = true;
    try {
        shell::SaveYear(int(cnbNendo->value()));
        shell::SaveDate(cdtYM->text());
    } catch (const std::exception& e) {
        shell::ShowErrorBox(shell::ErrorText(e));
    }
}

void LedgerScreen::finish()
{
    // Must come before close(): a close called from code is not spontaneous, so closeEvent would
    // not store the period itself.
    storePeriod();
    close();
}

void LedgerScreen::closeEvent(QCloseEvent* event)
{
    // The close box stores as 終了 does; a close ordered by the program
    // (the main window's exit) stores nothing.
    if (event->spontaneous())
        storePeriod();
    event->accept();
}

}  // namespace reports
