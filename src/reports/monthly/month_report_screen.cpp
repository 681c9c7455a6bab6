// The single-input report screen and the order of its runs.
#include "reports/monthly/month_report_screen.h"

#include "platform/widgets/caption_button.h"
#include "shell/report_run.h"

#include "platform/db/db.h"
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
#include "shell/today.h"

#include <QApplication>
#include <QPushButton>

namespace reports::monthly {

namespace {

// Builds a report window from a MonthScreenSpec and runs its report to the preview or the printer.
// The constructor creates either one month box or a pair of date boxes, and later code tells the
// two kinds apart by whether cdtYM is null. Both buttons first check the input through
// monthMissing(), then run() gathers the condition and hands the spec's report function to a
// ReportSeries, which supplies the document to draw on.
QString str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

}  // namespace

QString savedMonthText()
{
    try {
        return shell::GetSavedDate();
    } catch (const db::Error&) {
        // QDate writes the month as MM, whereas the date box's own format spells it mm; both give
        // text such as 2024/03.
        return shell::Today().toString(QStringLiteral("yyyy/MM"));
    }
}

// The spec is held by reference and read again at each run, so it must outlive the window.
MonthReportScreen::MonthReportScreen(const MonthScreenSpec& spec, QWidget* parent)
    : widgets::FunctionKeyForm(widgets::KeyRegime::Report, parent), spec_(spec)
{
    setObjectName(QString::fromLatin1(spec_.code));
    setWindowTitle(str(spec_.caption));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Closing deletes the window, so it has to be created with new and not used after close().
    setAttribute(Qt::WA_DeleteOnClose);

    // Windows above 4000 twips show the condition area; their month box moves up and their buttons
    // move down to make room for it.
    const bool taller = spec_.heightTwips > 4000;
    auto dateFrame = [&](const char* name, const QString& caption, int left, int top) {
        auto* frame = new widgets::ImFrame3D(this);
        frame->setObjectName(QString::fromLatin1(name));
        frame->setCaption(caption);
        frame->setCaptionAlignment(Qt::AlignLeft | Qt::AlignTop);   // above the box, not beside it
        widgets::placeTwips(frame, left, top, 2220, 795);
        return frame;
    };
    auto dateBox = [&](widgets::ImFrame3D* frame, const char* name, const QString& format, int left, int width) {
        auto* box = new widgets::ImDate(frame);
        box->setObjectName(QString::fromLatin1(name));
        box->setFormat(format);
        widgets::placeTwips(box, left, 360, width, 345);
        connect(box, &widgets::ImDate::lostFocus, this, [box] { widgets::MarkFocus(box, 2); });
        return box;
    };
    // Only the boxes of the chosen input are created; the pointers of the other kind stay null.
    if (spec_.input == ConditionInput::Month) {
        cfrYM = taller ? dateFrame("cfrYM", QStringLiteral("出力対象年月."), 960, 240)
                       : dateFrame("cfrYM", QStringLiteral("出力対象年月."), 1390, 1080);
        cdtYM = dateBox(cfrYM, "cdtYM", QStringLiteral("yyyy/mm"), 900, 1155);
        connect(cdtYM, &widgets::ImDate::keyDown, this, &MonthReportScreen::monthKey);
    } else {
        auto* frm1 = dateFrame("frm1", QStringLiteral("開始年月日"), 1440, 240);
        auto* frm2 = dateFrame("frm2", QStringLiteral("終了年月日"), 1440, 1200);
        cdtYMStart = dateBox(frm1, "cdtYMStart", QStringLiteral("yyyy/mm/dd"), 480, 1395);
        cdtYMEnd = dateBox(frm2, "cdtYMEnd", QStringLiteral("yyyy/mm/dd"), 480, 1395);
        QWidget::setTabOrder(cdtYMStart, cdtYMEnd);
    }
    // Created even where it is hidden, so conditionArea() gives a derived screen a real widget.
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("conditionArea"));
    if (taller)
        widgets::placeTwips(area_, 0, 1080, 5000, 2100);
    else
        area_->hide();

    const QFont mincho = widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 11.25);
    CmdPrev = new QPushButton(QStringLiteral(" ﾌﾟﾚﾋﾞｭｰ    ( &V ) "), this);
    CmdPrev->setObjectName(QStringLiteral("CmdPrev"));
    CmdPrev->setAutoDefault(false);
    connect(CmdPrev, &QPushButton::clicked, this, &MonthReportScreen::preview);
    setFunctionKey(7, QStringLiteral("  印刷     ( &P ) "), [this] { printOut(); });
    setFunctionKey(12, QStringLiteral("  終了     ( &E )"), [this] { close(); });
    CmdF7 = cmdF(7);
    CmdF12 = cmdF(12);
    // The bar itself is hidden; the loop below moves its F7 and F12 buttons onto the form, where
    // they stay visible.
    functionKeyBar()->hide();
    const int top = taller ? 3180 : 2700;
    const int left = taller ? 615 : 1095;
    const struct {
        // Offsets from the preview button: with left at 1095 the three stand at 1095, 2385 and
        // 3540.
        QPushButton* button;
        int left, width;
    } buttons[] = {{CmdPrev, left, 1200}, {CmdF7, left + 1290, 1095}, {CmdF12, left + 2445, 1095}};
    for (const auto& b : buttons) {
        b.button->setParent(this);
        b.button->setFont(mincho);
        b.button->setText(widgets::wrappedCaption(b.button->text()));
        widgets::placeTwips(b.button, b.left, top, b.width, 735);
        // Qt hides a widget when its parent changes, so each button must be shown again.
        b.button->show();
    }
    QWidget::setTabOrder(firstInput(), CmdF7);
    QWidget::setTabOrder(CmdF7, CmdF12);
    QWidget::setTabOrder(CmdF12, CmdPrev);

    // Load steps: size, centre, the data folder, the condition's defaults.
    setSizeTwips(5000, spec_.heightTwips);
    // Fixes the size just set from twips, so it has to follow setSizeTwips(); centring then works
    // with the final size.
    setFixedSize(size());
    widgets::CenterForm(this);
    shell::shared().DataFolderPath = shell::DataFolder();
    if (cdtYM) {
        cdtYM->setText(savedMonthText());
    } else {
        const QDate today = shell::Today();
        cdtYMStart->setValue(today);
        // About half a year ahead: from 1 April, 183 days lead to 1 October.
        cdtYMEnd->setValue(today.addDays(183));
    }
    firstInput()->setFocus();
}

QWidget* MonthReportScreen::firstInput() const
{
    return cdtYM ? cdtYM : cdtYMStart;
}

// Shows the message itself when input is missing, so callers need only stop on true.
bool MonthReportScreen::monthMissing() const
{
    // Both ends of a date range are required: an empty start would
    // otherwise reach the query as a range without a beginning.
    const bool missing = cdtYM ? cdtYM->number() == 0 : (cdtYMStart->number() == 0 || cdtYMEnd->number() == 0);
    if (!missing)
        return false;
    shell::ShowMessage(QStringLiteral("MSG0010"));
    return true;
}

void MonthReportScreen::monthKey(widgets::KeyArgs* key)
{
    using widgets::Key::Down;
    using widgets::Key::Return;
    using widgets::Key::Tab;
    if (key->keyCode == Return || key->keyCode == Tab || key->keyCode == Down) {
        key->swallow();
        // The result is not used: the message appears, but the focus moves on to the print button
        // either way. preview() and printOut() check again before they run.
        monthMissing();
        CmdF7->setFocus();
    } else if (key->keyCode == widgets::Key::Up && spec_.upConsumed) {
        key->swallow();
    }
}

// Fills only the fields of the input that exists; the others keep their defaults, as does choice,
// which is left to an override.
ReportCondition MonthReportScreen::condition() const
{
    ReportCondition c;
    if (cdtYM)
        c.month = monthOf(cdtYM->number());
    if (cdtYMStart) {
        c.from = cdtYMStart->value();
        c.to = cdtYMEnd->value();
    }
    return c;
}

void MonthReportScreen::preview()
{
    if (!monthMissing()) {
        // Set before the run and only for a preview; printing leaves the stored paper code as it
        // was.
        shell::previewValues().PaperCode = spec_.paperCode;
        run(true);
    }
    // The focus returns to the input after a run, a refusal or a missing value alike.
    if (firstInput())
        firstInput()->setFocus();
}

void MonthReportScreen::printOut()
{
    // The order of the two tests matters: the paper question comes up only once the input is
    // complete, and any answer but yes ends here.
    if (!monthMissing()
        && shell::ShowMessage(QStringLiteral("MSG0200"), shell::MsgYesNo, str(spec_.paperName)) == shell::AnswerYes)
        run(false);
    if (firstInput())
        firstInput()->setFocus();
}

void MonthReportScreen::run(bool preview)
{
    // Read once before the series starts, so the report works from the values present when the
    // button was pressed.
    const ReportCondition c = condition();
    // The paper question is asked by 印刷 itself, after the month check.
    shell::ReportSeries series(preview ? shell::ReportOutput::Preview : shell::ReportOutput::Print, spec_.paperCode,
                               str(spec_.paperName));
    if (!series.start(true))
        return;
    shell::ReportDescription description;
    description.previewCaption = str(spec_.previewCaption);
    description.paperCode = spec_.paperCode;
    description.paperName = str(spec_.paperName);
    series.write(description, [&](print::PageDocument& vp) {
        // The report asks for its document through this function and receives the series' own, so
        // a report that finds no rows need never ask.
        const ListRun r = spec_.report(c, [&]() -> print::PageDocument& { return vp; }, &QDateTime::currentDateTime);
        shell::ReportWritten written;
        // Zero records means nothing was drawn, whatever the report returned in sent and pages.
        written.drew = r.records > 0;
        written.sent = r.sent;
        written.rows = r.records;
        written.pages = r.pages;
        written.notes = r.notes;
        return written;
    });
    series.finish();
}

}  // namespace reports::monthly
