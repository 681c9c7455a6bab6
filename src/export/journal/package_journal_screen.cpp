#include "export/journal/package_journal_screen.h"

#include "export/journal/package_journal.h"
#include "platform/text/csv_writer.h"
#include "platform/widgets/fonts.h"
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
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>

#include <cmath>
#include <stdexcept>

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

constexpr int kInfoBack = 0xFFFFC0;   // &H00FFFFC0

void boxed(QLabel* label)
{
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, widgets::fromVbColor(kInfoBack));
    label->setPalette(p);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

}  // namespace

KJD0006::KJD0006(QWidget* parent) : ExportScreen(kPackageJournalScreen, parent)
{
    auto frame = [&](const char* name, const QString& caption, int left, int top, int width, int height) {
        return captionFrame(this, name, caption, {left, top, width, height});
    };
    auto numberBox = [&](widgets::ImFrame3D* in, const char* name, int digits, int left, int width) {
        auto* box = new widgets::ImNumber(in);
        box->setObjectName(QString::fromLatin1(name));
        box->setFormat(QString(digits - 1, u'#') + u'0');
        box->setRange(0, std::pow(10.0, digits) - 1);
        widgets::placeTwips(box, left, 360, width, 345);
        return box;
    };
    ImFrame3D1 = frame("ImFrame3D1", QStringLiteral("開始伝票№."), 195, 1080, 2220, 795);
    cnbBangou = numberBox(ImFrame3D1, "cnbBangou", 6, 900, 1155);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    boxed(lblInfo);
    widgets::placeTwips(lblInfo, 2520, 120, 2415, 3015);
    boxed(Label1);
    fitLabelText(Label1);

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::VLine);
    Line1->setFrameShadow(QFrame::Sunken);
    widgets::placeTwips(Line1, 5160 - 15, 0, 30, 5280);

    Frame1 = new QGroupBox(QStringLiteral("会計王種別"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    widgets::placeTwips(Frame1, 5400, 1080, 4575, 855);
    auto option = [&](const char* name, const QString& caption, int left, int top, int width, int height) {
        auto* o = new QRadioButton(caption, Frame1);
        o->setObjectName(QString::fromLatin1(name));
        widgets::placeTwips(o, left, top, width, height);
        connect(o, &QRadioButton::toggled, this, [this] { imfTax->setVisible(opt3->isChecked()); });
        return o;
    };
    opt1 = option("opt1", QStringLiteral("会計王3"), 240, 360, 1095, 255);
    opt2 = option("opt2", QStringLiteral("会計王DX"), 1680, 240, 1215, 495);
    // Two lines, as the option's place is made for.
    opt3 = option("opt3", QStringLiteral("EPSON/\n財務応援"), 3240, 240, 1095, 495);

    cfrKCode1 = frame("cfrNendo", QStringLiteral("工事未払金"), 5400, 2100, 3300, 1035);
    cnbKCode1 = numberBox(cfrKCode1, "cnbKCode1", 8, 360, 2475);
    ImFrame3D3 = frame("ImFrame3D3", QStringLiteral("未払金"), 5400, 3240, 3300, 1035);
    cnbKCode2 = numberBox(ImFrame3D3, "cnbKCode2", 8, 360, 2475);
    imfTax = frame("imfTax", QStringLiteral("仮払消費税"), 5400, 4320, 3300, 1035);
    cnbKCode3 = numberBox(imfTax, "cnbKCode3", 8, 360, 2475);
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
    QWidget::setTabOrder(cnbBangou, CmdF7);
    QWidget::setTabOrder(CmdF7, CmdF12);
    QWidget::setTabOrder(CmdF12, opt1);
    QWidget::setTabOrder(opt1, opt2);
    QWidget::setTabOrder(opt2, opt3);
    QWidget::setTabOrder(opt3, cnbKCode1);
    QWidget::setTabOrder(cnbKCode1, cnbKCode2);
    QWidget::setTabOrder(cnbKCode2, cnbKCode3);

    // Load: the stored settings, voucher 5000, the text on the export folder.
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
    fitLabelText(lblInfo);
    imfTax->setVisible(opt3->isChecked());
}

int KJD0006::package() const
{
    return opt3->isChecked() ? EpsonZaimu : opt2->isChecked() ? KaikeioDX : Kaikeio3;
}

void KJD0006::SaveJournalSettings()
{
    const PackageSettings shown{int(cnbKCode1->value()), int(cnbKCode2->value()), int(cnbKCode3->value()), package()};
    // Without a company row (a new office's) nothing is kept: the month
    // quietly, the settings with a word where the user changed them.
    if (!savePackageSettings(shown) && shown != loaded_)
        throw std::runtime_error(QStringLiteral("会社情報が登録されていないため、会計王の設定を保存できませんでした。\n"
                                                "会社情報を登録してから、もう一度操作してください。")
                                     .toStdString());
    shell::RememberPeriod(std::nullopt, cdtYM->text());
}

void KJD0006::store()
{
    try {
        SaveJournalSettings();
    } catch (const std::exception& e) {
        shell::ShowErrorBox(shell::ErrorText(e));
    }
}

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
    if (cdtYM->number() == 0) {
        shell::ShowMessage(QStringLiteral("MSG0010"));
        cdtYM->setFocus();
        return RunEnd::Stayed;
    }
    run.begin();
    const PackageAccounts accounts = readPackageAccounts();
    text::CsvFile file(run.exportPath(QStringLiteral("SIWAKE.TXT")));
    file.open();
    PackageRun p;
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
    qint64 voucher = qint64(cnbBangou->value());
    const qint64 all = qint64(lines.size());
    qint64 done = 0;
    for (const PackageLine& l : lines) {
        voucher = writePackageEntries(file.writer(), p, accounts, l, voucher);
        run.progress(++done, all);
    }
    file.commit();
    // Only a complete file stores what it was made with.
    SaveJournalSettings();
    return RunEnd::Written;
}

TAKUCHO_REGISTER_SCREEN(KJD0006);
