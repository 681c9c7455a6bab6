// The construction history's screen.
#include "evaluation/history_screen.h"

#include "evaluation/construction_history.h"
#include "evaluation/forced_preview.h"
#include "platform/widgets/fixed_window.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/preview/preview.h"
#include "shell/settings.h"
#include "shell/shared.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace evaluation {

namespace {

// run() hands this one paper to the preview's PaperCode, to the report series and to the report
// description, so the three cannot disagree.
const print::Paper kPaper(print::PaperKind::B5, print::Landscape);

// The label belongs to its parent, which deletes it. It wraps its text unless the caller turns
// that off, as is done for LblKousyu.
QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 12));
    l->setWordWrap(true);
    widgets::placeTwips(l, left, top, width, height);
    return l;
}

}  // namespace

KSP0030::KSP0030(QWidget* parent) : widgets::FunctionKeyForm(widgets::KeyRegime::Report, parent)
{
    auto* frame = new widgets::ImFrame3D(this);
    frame->setObjectName(QStringLiteral("ImFrame3D1"));
    frame->setCaption(QStringLiteral("工事種類"));
    frame->setCaptionAlignment(Qt::AlignTop | Qt::AlignLeft);
    widgets::placeTwips(frame, 360, 480, 5175, 1215);
    ImKousyu = new widgets::ImNumber(frame);
    ImKousyu->setObjectName(QStringLiteral("ImKousyu"));
    ImKousyu->setFormat(QStringLiteral("###0"));
    // Zero has to stay in the range: it is the entry for all work types. The upper end is the
    // largest number the four places of the format can show.
    ImKousyu->setRange(0, 9999);
    widgets::placeTwips(ImKousyu, 1200, 390, 735, 345);
    LblKousyu = label(frame, "LblKousyu", QString(), 2040, 390, 3015, 300);
    LblKousyu->setWordWrap(false);
    label(this, "Label1", QStringLiteral("※全ての工種について出力する場合は、０を入力してください。"), 360, 1800, 5175,
          615);

    pfgSort = new widgets::Grid(this);
    pfgSort->setObjectName(QStringLiteral("pfgSort"));
    pfgSort->setCols(2);
    pfgSort->setColWidth(-1, 0);
    pfgSort->setColWidth(0, 100);
    pfgSort->setColStyle(0, widgets::ColStyle::Text);
    // One byte: seven ranks always fit SORT1.
    pfgSort->setColMaxLength(0, 1, widgets::LengthUnit::Bytes);
    pfgSort->setColAlignment(0, Qt::AlignCenter);
    pfgSort->setColIMEMode(0, widgets::ImeMode::Off);
    pfgSort->setColWidth(1, 200);
    pfgSort->setColStyle(1, widgets::ColStyle::Label);
    pfgSort->setCellText(widgets::Grid::HeaderRow, 0, QStringLiteral("並替順位"));
    pfgSort->setCellText(widgets::Grid::HeaderRow, 1, QStringLiteral("項目"));
    pfgSort->setExitAtMaxLength(true);
    pfgSort->setExitMode(widgets::ExitMode::RowStepAndColumn);
    // Enter in a rank goes on to the rank below.
    pfgSort->setColExitRow(0, 1);
    pfgSort->setColExitCol(0, 0);
    widgets::AddStripedRows(pfgSort, kSortItems);
    // A row's index is also the place of its rank in the rank string, both in ranks() and in the
    // load below. Reordering the captions alone would give kept ranks to other items.
    for (int row = 0; row < kSortItems; ++row)
        pfgSort->setCellText(row, 1, QString::fromUtf8(sortItemCaptions()[static_cast<size_t>(row)]));
    widgets::placeTwips(pfgSort, 480, 2640, 4575, 2500);
    label(this, "Label2",
          QStringLiteral("※並替不要な項目は０を、並替を行う項目はその順序を１から７で指定してください。"), 480, 5520,
          5175, 615);

    CmdPrev = new QPushButton(QStringLiteral(" ﾌﾟﾚﾋﾞｭｰ    ( &V ) "), this);
    CmdPrev->setObjectName(QStringLiteral("CmdPrev"));
    connect(CmdPrev, &QPushButton::clicked, this, [this] { run(false); });
    // Both buttons go through run(); the flag only decides whether the question about the paper
    // comes first.
    setFunctionKey(7, QStringLiteral("  印刷     ( &P ) "), [this] { run(true); });
    CmdSerch = new QPushButton(QStringLiteral(" 検索"), this);
    CmdSerch->setObjectName(QStringLiteral("CmdSerch"));
    connect(CmdSerch, &QPushButton::clicked, this, [this] { search(); });
    setFunctionKey(12, QStringLiteral("  終了     ( &E )"), [this] { finish(); });
    // Enter on a button presses none of them.
    for (QPushButton* b : {CmdPrev, cmdF(7), CmdSerch, cmdF(12)})
        b->setAutoDefault(false);
    widgets::SetUpFixedWindow(this, {.code = "KSP0030",
                                     .caption = QStringLiteral("工事経歴書  【 B5横用紙 】"),
                                     .buttons = {{CmdPrev, {240, 6480, 1200, 735}},
                                                 {cmdF(7), {1635, 6480, 1095, 735}},
                                                 {CmdSerch, {2925, 6480, 1200, 735}},
                                                 {cmdF(12), {4320, 6480, 1095, 735}}},
                                     .wrappedCaptions = true});

    // Only the two inputs are in the input order; the buttons are reached through the tab order
    // set below.
    setInputOrder({ImKousyu, pfgSort});
    // The check returns true whatever the lookup gives, so it refreshes the name beside the code
    // and never holds the cursor in the field.
    setEnterCheck(ImKousyu, [this] {
        LblKousyu->setText(shell::GetBumeName(int(ImKousyu->value())));
        return true;
    });
    widgets::SetTabOrder({ImKousyu, pfgSort, CmdPrev, cmdF(7), CmdSerch, cmdF(12)});

    widgets::FixWindowSize(this, 5820, 8000);
    shell::shared().DataFolderPath = shell::DataFolder();
    // The defaults are set first because a failed load is told and leaves this string as it is;
    // the grid is then filled from them.
    QString stored = defaultSortRanks();
    // Each row takes one character of the string: from "2010000" the first row gets 2, the second
    // 0 and the third 1. A shorter string leaves the remaining cells empty, which ranks() reads as
    // 0.
    shell::RunWithErrorBox([&] { stored = LoadSortRanks(); });
    for (int row = 0; row < kSortItems; ++row)
        pfgSort->setCellText(row, 0, stored.mid(row, 1));
}

KSP0030::~KSP0030() = default;

// Builds the string that both the report and SaveSortRanks take, one character per sort item in
// row order. Cells "2", empty, "1" and four more empty ones give "2010000"; filling the gaps with
// "0" keeps every later rank at its own place.
QString KSP0030::ranks() const
{
    QString ranks;
    for (int row = 0; row < kSortItems; ++row) {
        const QString cell = pfgSort->cellText(row, 0).trimmed();
        ranks += cell.isEmpty() ? QStringLiteral("0") : cell.left(1);
    }
    return ranks;
}

// The picker gets the code field and its name label together as its target, and the list of work
// types to choose from.
void KSP0030::search()
{
    shell::ShowPicker(shell::PickerTarget::forControl(ImKousyu, LblKousyu), shell::FillBumeListUnsorted(),
                      QStringLiteral("建設工事の種類検索"));
}

void KSP0030::run(bool print)
{
    shell::previewValues().PaperCode = qint16(kPaper.code());
    // Only 印刷 asks, and any answer but Yes ends the run before a report is started.
    if (print
        && shell::ShowMessage(QStringLiteral("MSG0200"), shell::MsgYesNo, QStringLiteral("B5横用紙"))
               != shell::AnswerYes)
        return;
    // The inputs are read once, before the preview opens, and the writing callback below works
    // from these copies.
    const int workType = int(ImKousyu->value());
    const QString order = ranks();
    {
        // Both buttons preview; the preview's 印刷 stays off until the run
        // ends, and F7 there prints.
        const PrintKeyInPreview printKey;
        // Being declared after printKey, the series is destroyed before it. F7 therefore stays
        // allowed until the series is gone, also when an exception leaves the block.
        shell::ReportSeries series(shell::ReportOutput::Preview, kPaper, false);
        series.start(true);
        shell::ReportDescription report;
        report.previewCaption = QStringLiteral("工事経歴書");
        report.paper = kPaper;
        // The rows are read inside the callback, so the query runs as part of the series' write,
        // between start and finish.
        series.write(report, [&](print::PageDocument& vp) {
            return WriteConstructionHistory(vp, ReadHistoryRows(workType, order));
        });
        series.finish();
    }
}

// Reached from finish() and from closeEvent(); saved_ limits the window to one attempt.
void KSP0030::saveRanks()
{
    if (saved_)
        return;
    // Set before the attempt and not after it, so a failure is told once and not again by a close
    // event that follows.
    saved_ = true;
    // A failure is told, and the window closes all the same: the ranks are
    // a convenience, never a reason to keep the user in.
    const QString r = ranks();
    shell::RunWithErrorBox([&] { SaveSortRanks(r); });
}

// The ranks are stored here because close() sends an event that is not spontaneous, for which
// closeEvent() stores nothing.
void KSP0030::finish()
{
    saveRanks();
    close();
}

void KSP0030::closeEvent(QCloseEvent* event)
{
    // The close box keeps the ranks as 終了 does; a close ordered by the
    // program (the main window's exit) keeps nothing.
    if (event->spontaneous())
        saveRanks();
    // The event goes on to the base class in either case; keeping the ranks neither accepts nor
    // refuses the close.
    widgets::FunctionKeyForm::closeEvent(event);
}

}  // namespace evaluation

using evaluation::KSP0030;
TAKUCHO_REGISTER_SCREEN(KSP0030);
