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

#include <vector>

namespace projects {

namespace {
// Sizes are in twips, 1440 to the inch, so a button is just over an inch wide.
constexpr int ButtonWidth = 1455;
constexpr int ButtonHeight = 615;

// The screen's controls in the order they are made: the heading, the frame
// and on it the year with its note, then under the rule the code range.
std::vector<widgets::ControlSpec> controlTable(KJM0011& s)
{
    // Codes run to 9999999.99.
    const QString code = QStringLiteral("######0.00");
    // For labels the format entry is the text shown, for number boxes the pattern of the number.
    // Qt draws later siblings over earlier ones, so the frame has to come before the boxes that
    // lie inside its rectangle.
    return {
        {.member = &s.Label1,
         .objectName = "Label1",
         .format = QStringLiteral("出力範囲を設定してください"),
         .twips = {240, 240, 5800, 360},
         .align = Qt::AlignCenter},
        {.member = &s.ImFrame, .objectName = "ImFrame", .twips = {240, 780, 5800, 3000}},
        {.member = &s.cnbYear,
         .objectName = "cnbYear",
         .format = QStringLiteral("###0"),
         .caption = QStringLiteral("年度"),
         .twips = {480, 1020, 1800, 345},
         .max = 9999},
        {.member = &s.lblYearNote,
         .objectName = "lblYearNote",
         .format = QStringLiteral("（0を入力すると全件作成）"),
         .twips = {2400, 1060, 3500, 300}},
        {.member = &s.lblCodeNote,
         .objectName = "lblCodeNote",
         .format = QStringLiteral("<--- 工事コード(全件印刷はそのまま) --->"),
         .twips = {360, 1800, 5560, 300},
         .align = Qt::AlignCenter},
        {.member = &s.cnbStart,
         .objectName = "cnbStart",
         .format = code,
         .caption = QStringLiteral("開始"),
         .twips = {480, 2400, 2500, 345},
         .max = MaxProjectCode},
        {.member = &s.cnbEnd,
         .objectName = "cnbEnd",
         .format = code,
         .caption = QStringLiteral("終了"),
         .twips = {3240, 2400, 2500, 345},
         .max = MaxProjectCode},
    };
}

}  // namespace

KJM0011::KJM0011(QWidget* parent) : widgets::FunctionKeyForm(widgets::KeyRegime::Search, parent)
{
    setObjectName(QStringLiteral("KJM0011"));
    setWindowTitle(QStringLiteral("工事名出力  【 B4用紙 】"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setSizeTwips(6400, 5600);

    // The table holds the addresses of the member pointers, which have no initial value. The lines
    // below that use Label1 or the number boxes depend on this call having set them.
    widgets::AddControls(this, controlTable(*this));
    // A Gothic heading, which a control table does not name.
    Label1->setFont(widgets::screenFont(QStringLiteral("ＭＳ ゴシック"), 12, true));
    // The rule between the year and the codes, plain (AddRule draws a sunken one).
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    widgets::placeTwips(line, 360, 1620, 5560, 30);
    // Zero in all three boxes is the widest selection: every year and no code range.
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
    // All twelve keys get the same left edge, since key 1 is the one given an action here. At 2400
    // it ends at 3855, which leaves 585 twips to the preview button on its left (360 + 1455 =
    // 1815) and 585 to the cancel button at 4440.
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
    // Print comes before preview in the tab order, although the preview button stands further
    // left.
    widgets::SetTabOrder({cnbYear, cnbStart, cnbEnd, cmdF(1), CmdPrev, CmdESC});

    widgets::CenterForm(this);
    shell::shared().DataFolderPath = shell::DataFolder();
    cnbYear->setFocus();
}

void KJM0011::yearKey(widgets::KeyArgs* key)
{
    using namespace widgets;
    // Other keys, such as digits, go on to the box untouched; the name question belongs to the
    // keys that finish the year entry.
    if (key->keyCode != Key::Return && key->keyCode != Key::Tab && key->keyCode != Key::Down && key->keyCode != Key::Up)
        return;
    // The name search is offered only for year 0. Cancelling the question gives an empty text,
    // which means no name condition, and any other year drops a text entered earlier so that it
    // can't narrow the new selection unseen.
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
    // The raised end is written back to the box, so the user sees the range that is used. Start
    // 120.5 with end 0 becomes 120.5 to 120.5 and selects that one project. With start 0 nothing
    // is raised, as the boxes' lowest useful range is no range at all.
    if (cnbStart->value() > cnbEnd->value())
        cnbEnd->setValue(cnbStart->value());
    // The values are matched to ProjectPrintRange by position: year, start, end, name text.
    // Reordering that struct's fields would swap the conditions without an error where the types
    // agree.
    return {int(cnbYear->value()), cnbStart->value(), cnbEnd->value(), nameSearchText_};
}

void KJM0011::PrintProjectList(bool preview)
{
    const QDateTime moment = QDateTime::currentDateTime();
    // Read once, before the report starts, so the title and the query use the same year. The call
    // can also change the end box.
    const ProjectPrintRange selection = range();
    // The function passed in holds a reference to the local selection, so it must be called before
    // RunReport returns. Running the query inside it keeps reading and writing within the report
    // run, and its false result reports that no project was found.
    shell::RunReport(ProjectListReport(ProjectListTitle(selection.year), moment),
                     preview ? shell::ReportOutput::Preview : shell::ReportOutput::Print,
                     [&](shell::ReportPages& pages) {
                         return WriteProjectList(pages, ReadProjectPrintLines(selection));
                     });
    // Back to the year box, where the next selection starts and where leaving with year 0 asks for
    // the name again.
    cnbYear->setFocus();
}

TAKUCHO_REGISTER_SCREEN(KJM0011);

}  // namespace projects
