// The project list print's window and run.
#include "projects/project_list_printer.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "projects/project_record.h"
#include "shell/dberror.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/report_run.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/textprompt.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace projects {

namespace {
constexpr int ButtonWidth = 1455;
constexpr int ButtonHeight = 615;
}  // namespace

KJM0011::KJM0011(QWidget* parent) : widgets::FunctionKeyForm(widgets::KeyRegime::Search, parent)
{
    setObjectName(QStringLiteral("KJM0011"));
    setWindowTitle(QStringLiteral("工事名出力  【 B4用紙 】"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setSizeTwips(6400, 5600);

    Label1 = new QLabel(QStringLiteral("出力範囲を設定してください"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(widgets::screenFont(QStringLiteral("ＭＳ ゴシック"), 12, true));
    Label1->setAlignment(Qt::AlignCenter);
    widgets::placeTwips(Label1, 240, 240, 5800, 360);

    ImFrame = new widgets::ImFrame3D(this);
    ImFrame->setObjectName(QStringLiteral("ImFrame"));
    widgets::placeTwips(ImFrame, 240, 780, 5800, 3000);
    cnbYear = new widgets::ImNumber(this);
    cnbYear->setObjectName(QStringLiteral("cnbYear"));
    cnbYear->setCaption(QStringLiteral("年度"));
    cnbYear->setRange(0, 9999);
    cnbYear->setFormat(QStringLiteral("###0"));
    widgets::placeTwips(cnbYear, 480, 1020, 1800, 345);
    lblYearNote = new QLabel(QStringLiteral("（0を入力すると全件作成）"), this);
    lblYearNote->setObjectName(QStringLiteral("lblYearNote"));
    widgets::placeTwips(lblYearNote, 2400, 1060, 3500, 300);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    widgets::placeTwips(line, 360, 1620, 5560, 30);
    lblCodeNote = new QLabel(QStringLiteral("<--- 工事コード(全件印刷はそのまま) --->"), this);
    lblCodeNote->setObjectName(QStringLiteral("lblCodeNote"));
    lblCodeNote->setAlignment(Qt::AlignCenter);
    widgets::placeTwips(lblCodeNote, 360, 1800, 5560, 300);
    // Codes run to 9999999.99.
    cnbStart = new widgets::ImNumber(this);
    cnbStart->setObjectName(QStringLiteral("cnbStart"));
    cnbStart->setCaption(QStringLiteral("開始"));
    cnbStart->setRange(0, MaxProjectCode);
    cnbStart->setFormat(QStringLiteral("######0.00"));
    widgets::placeTwips(cnbStart, 480, 2400, 2500, 345);
    cnbEnd = new widgets::ImNumber(this);
    cnbEnd->setObjectName(QStringLiteral("cnbEnd"));
    cnbEnd->setCaption(QStringLiteral("終了"));
    cnbEnd->setRange(0, MaxProjectCode);
    cnbEnd->setFormat(QStringLiteral("######0.00"));
    widgets::placeTwips(cnbEnd, 3240, 2400, 2500, 345);
    for (widgets::ImNumber* box : {cnbYear, cnbStart, cnbEnd})
        box->setValue(0);

    const QFont buttonFont = widgets::screenFont(QStringLiteral("ＭＳ Ｐ明朝"), 9.75);
    CmdPrev = new QPushButton(QStringLiteral(" ﾌﾟﾚﾋﾞｭｰ      ( &V )"), this);
    CmdPrev->setObjectName(QStringLiteral("CmdPrev"));
    CmdPrev->setFont(buttonFont);
    widgets::placeTwips(CmdPrev, 360, 4200, ButtonWidth, ButtonHeight);
    connect(CmdPrev, &QPushButton::clicked, this, [this] { PrintProjectList(true); });
    setFunctionKey(1, QStringLiteral("  印  刷        ( &P )"), [this] { PrintProjectList(false); });
    cmdF(1)->setFont(buttonFont);
    functionKeyBar()->setButtonLefts(QList<int>(12, 2400), ButtonWidth, ButtonHeight);
    placeFunctionKeyBar(4200);
    CmdESC = new QPushButton(QStringLiteral("  中  止        ( &E )"), this);
    CmdESC->setObjectName(QStringLiteral("CmdESC"));
    CmdESC->setFont(buttonFont);
    widgets::placeTwips(CmdESC, 4440, 4200, ButtonWidth, ButtonHeight);
    connect(CmdESC, &QPushButton::clicked, this, &QWidget::close);
    widgets::SetLeavesScreen(CmdESC);  // as Escape, it closes whatever the boxes hold
    setEscapeAction([this] { close(); });
    for (QPushButton* b : {CmdPrev, cmdF(1), CmdESC})
        b->setAutoDefault(false);

    connect(cnbYear, &widgets::ImBox::keyDown, this, &KJM0011::yearKey);
    setTabOrder(cnbYear, cnbStart);
    setTabOrder(cnbStart, cnbEnd);
    setTabOrder(cnbEnd, cmdF(1));
    setTabOrder(cmdF(1), CmdPrev);
    setTabOrder(CmdPrev, CmdESC);

    widgets::CenterForm(this);
    shell::shared().DataFolderPath = shell::DataFolder();
    cnbYear->setFocus();
}

void KJM0011::yearKey(widgets::KeyArgs* key)
{
    using namespace widgets;
    if (key->keyCode != Key::Return && key->keyCode != Key::Tab && key->keyCode != Key::Down && key->keyCode != Key::Up)
        return;
    if (cnbYear->value() == 0)
        nameSearchText_ = shell::InputBox(QStringLiteral("工事名で検索する場合は、工事名を一部分入力してください"),
                                          QStringLiteral("工事名検索"))
                              .value_or(QString());
    else
        nameSearchText_.clear();
    key->swallow();
}

ProjectPrintRange KJM0011::range()
{
    if (cnbStart->value() > cnbEnd->value())
        cnbEnd->setValue(cnbStart->value());
    return {int(cnbYear->value()), cnbStart->value(), cnbEnd->value(), nameSearchText_};
}

void KJM0011::PrintProjectList(bool preview)
{
    const QDateTime moment = QDateTime::currentDateTime();
    const ProjectPrintRange selection = range();
    shell::RunReport(ProjectListReport(ProjectListTitle(selection.year), moment),
                     preview ? shell::ReportOutput::Preview : shell::ReportOutput::Print,
                     [&](shell::ReportPages& pages) {
                         return WriteProjectList(pages, ReadProjectPrintLines(selection));
                     });
    cnbYear->setFocus();
}

TAKUCHO_REGISTER_SCREEN(KJM0011);

}  // namespace projects
