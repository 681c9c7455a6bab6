/*
 * Shows the screen for the accounting-package journal and runs its export to SIWAKE.TXT. The
 * constructor makes and wires the controls, then load() fills them from the stored settings and
 * keeps a copy in loaded_. A run passes readyToRun() for the account codes and body() for the
 * month, and body() then writes the entries line by line, handing the voucher number from one line
 * to the next. SaveJournalSettings() serves both a completed run, where its exception leaves
 * body(), and store(), which shows the error in a box instead.
 */
#include "export/journal/package_journal_screen.h"

#include "export/journal/package_journal.h"
#include "platform/text/csv_writer.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "reports/document/report_values.h"
#include "shell/dberror.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/period.h"
#include "shell/shared.h"
#include "shell/tax.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <stdexcept>
#include <vector>

using namespace exports;
using namespace exports::journal;

namespace {

const ExportScreenSpec kPackageJournalScreen{
    .code = "KJD0006",
    .caption = u"財務ソフト用データ作成【完成工事基準】",
    .status = u"会計王用ﾃﾞｰﾀ作成中......",
    .label = u"財務ソフトに工事未払金と未払金の勘定科目を登録し、下記の欄にその勘定科目コードを入力してください。",
    .year = false,
    // Its checks come in an order of their own (readyToRun, body).
    .checksInputs = false,
    .widthTwips = 10365,
    .heightTwips = 5800,
    .monthFrame = {195, 120, 2220, 795},
    .labelPlace = {5400, 120, 4575, 615},
    .bar = {495, 3405, 4005, 390},
    .message = {495, 3795, 4005, 375},
    .runButton = {1440, 4395, 1095, 735},
    .closeButton = {3360, 4395, 1095, 735},
};

// A VB colour holds blue in its high byte: this is red C0, green FF, blue FF, a light cyan. It has
// to pass through fromVbColor before Qt can use it.
constexpr int kInfoBack = 0xFFFFC0;  // &H00FFFFC0

void boxed(QLabel* label)
{
    // Without this a child label leaves its background unpainted, and the Window colour set below
    // would not show.
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, widgets::fromVbColor(kInfoBack));
    label->setPalette(p);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// The screen's controls in the order they are made: the voucher number
// under the month and the note beside them, then on the right half the
// package and its three account codes, each box in its frame.
std::vector<widgets::ControlSpec> controlTable(KJD0006& s)
{
    const Qt::Alignment above = Qt::AlignTop | Qt::AlignLeft;
    // The formats and the .max values below belong together: six places with 999999 for the
    // voucher number, eight with 99999999 for the account codes. Change them as a pair.
    const QString digits6 = QStringLiteral("#####0"), digits8 = QStringLiteral("#######0");
    // A row with .in names its frame by objectName, not by member: cnbKCode1 goes into "cfrNendo",
    // which is the member cfrKCode1. Its place counts from the frame's corner, and the frame's own
    // row stands before it.
    return {
        {.member = &s.ImFrame3D1,
         .objectName = "ImFrame3D1",
         .caption = QStringLiteral("開始伝票№."),
         .twips = {195, 1080, 2220, 795},
         .align = above},
        {.member = &s.cnbBangou,
         .objectName = "cnbBangou",
         .format = digits6,
         .twips = {900, 360, 1155, 345},
         .max = 999999,
         .in = "ImFrame3D1"},
        {.member = &s.lblInfo, .objectName = "lblInfo", .twips = {2520, 120, 2415, 3015}},
        {.member = &s.Frame1,
         .objectName = "Frame1",
         .format = QStringLiteral("会計王種別"),
         .twips = {5400, 1080, 4575, 855}},
        {.member = &s.opt1,
         .objectName = "opt1",
         .format = QStringLiteral("会計王3"),
         .twips = {240, 360, 1095, 255},
         .in = "Frame1"},
        {.member = &s.opt2,
         .objectName = "opt2",
         .format = QStringLiteral("会計王DX"),
         .twips = {1680, 240, 1215, 495},
         .in = "Frame1"},
        // Two lines, as the option's place is made for.
        {.member = &s.opt3,
         .objectName = "opt3",
         .format = QStringLiteral("EPSON/\n財務応援"),
         .twips = {3240, 240, 1095, 495},
         .in = "Frame1"},
        {.member = &s.cfrKCode1,
         .objectName = "cfrNendo",
         .caption = QStringLiteral("工事未払金"),
         .twips = {5400, 2100, 3300, 1035},
         .align = above},
        {.member = &s.cnbKCode1,
         .objectName = "cnbKCode1",
         .format = digits8,
         .twips = {360, 360, 2475, 345},
         .max = 99999999,
         .in = "cfrNendo"},
        {.member = &s.ImFrame3D3,
         .objectName = "ImFrame3D3",
         .caption = QStringLiteral("未払金"),
         .twips = {5400, 3240, 3300, 1035},
         .align = above},
        {.member = &s.cnbKCode2,
         .objectName = "cnbKCode2",
         .format = digits8,
         .twips = {360, 360, 2475, 345},
         .max = 99999999,
         .in = "ImFrame3D3"},
        {.member = &s.imfTax,
         .objectName = "imfTax",
         .caption = QStringLiteral("仮払消費税"),
         .twips = {5400, 4320, 3300, 1035},
         .align = above},
        {.member = &s.cnbKCode3,
         .objectName = "cnbKCode3",
         .format = digits8,
         .twips = {360, 360, 2475, 345},
         .max = 99999999,
         .in = "imfTax"},
    };
}

}  // namespace

KJD0006::KJD0006(QWidget* parent) : ExportScreen(kPackageJournalScreen, parent)
{
    // This fills the control pointers through the addresses in the table. They are null until
    // then, so it must come before the code that uses them.
    widgets::AddControls(this, controlTable(*this));
    for (QLabel* label : {lblInfo, Label1})
        boxed(label);
    // lblInfo has no text before load(), so it is fitted there and not here.
    fitLabelText(Label1);

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::VLine);
    Line1->setFrameShadow(QFrame::Sunken);
    // The divider is centred on 5160 and covers 5145 to 5175, between lblInfo, which ends at 2520
    // + 2415 = 4935, and the right half, which begins at 5400.
    widgets::placeTwips(Line1, 5160 - 15, 0, 30, 5280);

    // The handler asks opt3 itself and ignores the signal's argument, so the answer is right
    // whichever button sent it.
    for (QRadioButton* o : {opt1, opt2, opt3})
        connect(o, &QRadioButton::toggled, this, [this] { imfTax->setVisible(opt3->isChecked()); });
    // This keeps one option chosen even when load() cannot read the settings.
    opt1->setChecked(true);

    // The month hands the cursor to the voucher number, that one to 実行;
    // Up in the month keeps it there.
    setInputOrder({cdtYM, cnbBangou});
    setNextInput(cdtYM, cnbBangou);
    setPreviousInput(cdtYM, nullptr);
    setEnterCheck(cnbBangou, [this] {
        if (cnbBangou->value() != 0)
            return true;
        shell::ShowMessage(QStringLiteral("MSG0010"));
        return false;
    });
    setNextInput(cnbBangou, CmdF7);
    setPreviousInput(cnbBangou, cdtYM);
    widgets::SetTabOrder({cnbBangou, CmdF7, CmdF12, opt1, opt2, opt3, cnbKCode1, cnbKCode2, cnbKCode3});

    load();
}

// A failed read shows its error and leaves loaded_ unchanged. The voucher number, the note and the
// tax frame are set after the try block, so they are filled either way.
void KJD0006::load()
{
    // The stored settings, voucher 5000, the text on the export folder.
    try {
        const PackageSettings s = loaded_ = readPackageSettings();
        cnbKCode1->setValue(s.constructionPayable);
        cnbKCode2->setValue(s.otherPayable);
        cnbKCode3->setValue(s.inputTax);
        (s.package == EpsonZaimu ? opt3 : s.package == KaikeioDX ? opt2 : opt1)->setChecked(true);
    } catch (const std::exception& e) {
        shell::ShowErrorBox(shell::ErrorText(e));
    }
    cnbBangou->setValue(5000);
    lblInfo->setText(QStringLiteral("■会計王の仕訳データを作成します。\n"
                                    "■開始伝票№は会計王の伝票№です｡\n"
                                    "■カンマ区切りのテキストデータ (CSV形式ファイル)\n"
                                    "■会計王の「仕訳データ受入」で読込みます。\n"
                                    "■作成される場所は､「%1」です｡\n"
                                    "■ファイル名称は「SIWAKE.TXT」です。\n"
                                    "■処理は何度でも可能ですが､会計王で受入データが重複しないようにしてください｡")
                         .arg(shell::shared().ExportFolder));
    // The export folder put in for %1 decides how long the note is, so the fitting has to follow
    // setText.
    fitLabelText(lblInfo);
    // toggled is sent only on a change of state, so the frame is set here without relying on the
    // handler.
    imfTax->setVisible(opt3->isChecked());
}

// The counterpart of the choice in load(). A stored number that is neither EpsonZaimu nor
// KaikeioDX selects opt1 there and so comes back from here as Kaikeio3.
int KJD0006::package() const { return opt3->isChecked() ? EpsonZaimu : opt2->isChecked() ? KaikeioDX : Kaikeio3; }

void KJD0006::SaveJournalSettings()
{
    // The boxes stop at 99999999, which fits an int. When the save returns false, codes equal to
    // loaded_ pass on to RememberPeriod, while a single changed code throws and the month is not
    // remembered either.
    const PackageSettings shown{int(cnbKCode1->value()), int(cnbKCode2->value()), int(cnbKCode3->value()), package()};
    // Without a company row (a new office's) nothing is kept: the month
    // quietly, the settings with a word where the user changed them.
    if (!savePackageSettings(shown) && shown != loaded_)
        throw std::runtime_error(QStringLiteral("会社情報が登録されていないため、会計王の設定を保存できませんでした。\n"
                                                "会社情報を登録してから、もう一度操作してください。")
                                     .toStdString());
    shell::RememberPeriod(std::nullopt, shell::MonthToRemember(cdtYM));
}

void KJD0006::store()
{
    try {
        SaveJournalSettings();
    } catch (const std::exception& e) {
        shell::ShowErrorBox(shell::ErrorText(e));
    }
}

// Only the two payable codes must differ from 0; the tax code may stay 0 with each package.
bool KJD0006::readyToRun()
{
    if (cnbKCode1->value() != 0 && cnbKCode2->value() != 0)
        return true;
    shell::MsgBox(QStringLiteral("会計王の勘定科目の入力が行われていません。入力して再度実行してください。"),
                  shell::MsgOk | shell::MsgExclamation, QStringLiteral("ご注意"));
    return false;
}

RunEnd KJD0006::body(ExportRun& run)
{
    int oldRate = 0, newRate = 0;
    QDate revision;
    shell::GetTaxRates(oldRate, newRate, revision);
    // The month is checked before run.begin(), so a missing one returns to the screen with no run
    // begun.
    if (cdtYM->number() == 0) {
        shell::ShowMessage(QStringLiteral("MSG0010"));
        cdtYM->setFocus();
        return RunEnd::Stayed;
    }
    run.begin();
    // Reading the accounts before file.open() means that an error here ends the run before the
    // output is opened.
    const PackageAccounts accounts = readPackageAccounts();
    text::CsvFile file(run.exportPath(QStringLiteral("SIWAKE.TXT")));
    file.open();
    PackageRun p;
    // These come from the boxes and not from loaded_, so codes changed since the screen opened
    // count for this run.
    p.settings = {int(cnbKCode1->value()), int(cnbKCode2->value()), int(cnbKCode3->value()), package()};
    // Every line takes the current rate, whatever its month.
    p.rate = newRate;
    p.journalDate = journalDate(cdtYM->number());
    const std::vector<PackageLine> lines = readPackageLines(reports::monthOf(cdtYM->number()).from);
    if (lines.empty()) {
        // The earlier file is replaced by an empty one; nothing is stored.
        shell::ShowMessage(QStringLiteral("MSG0070"));
        file.commit();
        return RunEnd::NoData;
    }
    // writePackageEntries returns the number the next line starts from, so the result must be
    // carried through the loop. The first line takes the box's number, 5000 unless it was changed.
    qint64 voucher = qint64(cnbBangou->value());
    const qint64 all = qint64(lines.size());
    qint64 done = 0;
    for (const PackageLine& l : lines) {
        voucher = writePackageEntries(file.writer(), p, accounts, l, voucher);
        run.progress(++done, all);
    }
    // An exception in the loop skips both the commit and the save. One from the save comes after
    // the commit, so the file is already in place.
    file.commit();
    // Only a complete file stores what it was made with.
    SaveJournalSettings();
    return RunEnd::Written;
}

TAKUCHO_REGISTER_SCREEN(KJD0006);
