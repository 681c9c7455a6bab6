// The master list printer's window: the code boxes and its three buttons
// over the shared report run.
#include "masters/lists/master_list_window.h"

#include "masters/lists/master_lists.h"
#include "platform/widgets/caption_button.h"
#include "platform/widgets/fixed_window.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/dberror.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/report_run.h"
#include "shell/settings.h"
#include "shell/shared.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace masters {

KJM9999::KJM9999(QWidget* parent) : widgets::FunctionKeyForm(widgets::KeyRegime::Report, parent)
{
    const QFont mincho = widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 11.25);

    ImFrame3D1 = new widgets::ImFrame3D(this);
    ImFrame3D1->setObjectName(QStringLiteral("ImFrame3D1"));
    widgets::placeTwips(ImFrame3D1, 480, 360, 3975, 2175);

    // The label, the line and both code boxes are children of the frame, so Qt places them from
    // the frame's corner, not the window's. Moving the frame carries them along.
    Label3 = new QLabel(QStringLiteral("(全件印刷はそのまま)"), ImFrame3D1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(mincho);
    Label3->setAlignment(Qt::AlignCenter);
    widgets::placeTwips(Label3, 600, 360, 2775, 375);

    Line1 = new QFrame(ImFrame3D1);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    widgets::placeTwips(Line1, 120, 790, 3720, 30);

    // One hint serves twice, as the grey text shown while the box is empty and as the name given
    // to the box.
    auto codeBox = [&](const char* name, const QString& hint, int top) {
        auto* box = new widgets::ImText(ImFrame3D1);
        box->setObjectName(QString::fromLatin1(name));
        box->setPlaceholderText(hint);
        box->setName(hint);
        widgets::placeTwips(box, 360, top, 3000, 405);
        return box;
    };
    ImStart = codeBox("ImStart", QStringLiteral("開始コード"), 1095);
    ImEnd = codeBox("ImEnd", QStringLiteral("終了コード"), 1605);
    setInputOrder({ImStart, ImEnd});

    CmdPrev = new widgets::CaptionButton(QStringLiteral(" ﾌﾟﾚﾋﾞｭｰ    ( &V ) "), this);
    CmdPrev->setObjectName(QStringLiteral("CmdPrev"));
    // An auto-default button in a Qt dialog can answer Enter. Turned off, so that Enter typed in a
    // code box does not start a preview.
    CmdPrev->setAutoDefault(false);
    connect(CmdPrev, &QPushButton::clicked, this, &KJM9999::previewList);

    // 印刷 and 終了 are the report keys F7 and F12, their buttons beside プレビュー.
    setFunctionKey(7, QStringLiteral("  印 刷     ( &P ) "), [this] { printList(); });
    setFunctionKey(12, QStringLiteral("  終 了     ( &E )"), [this] { close(); });
    // These two buttons belong to the base form. The pointers are taken here because the layout
    // list below places them in one row with CmdPrev.
    CmdF7 = cmdF(7);
    CmdF12 = cmdF(12);
    // The main window closes the menu's list window for good; one made on its own is its maker's.
    widgets::SetUpFixedWindow(this, {.code = "KJM9999",
                                     .buttons = {{CmdPrev, {550, 3000, 1200, 735}},
                                                 {CmdF7, {1800, 3000, 1200, 735}},
                                                 {CmdF12, {3050, 3000, 1200, 735}}},
                                     .deleteOnClose = false});

    // Load steps: size, centre, the data folder, both code boxes empty.
    widgets::FixWindowSize(this, 5000, 4700);
    // This writes state shared with the rest of the program: each new window sets the data folder
    // again.
    shell::shared().DataFolderPath = shell::DataFolder();
    ImStart->clear();
    ImEnd->clear();
    ImStart->setFocus();
}

void KJM9999::previewList() { buildList(true); }

void KJM9999::printList() { buildList(false); }

// The code is stored unchecked and the title changes at once. Whether it names a list is found out
// only in buildList.
void KJM9999::setListCode(int code)
{
    listCode_ = code;
    setWindowTitle(shell::masterListCaption(code));
}

void KJM9999::buildList(bool preview)
{
    // Looked up on each run, so a code set after construction counts. The initial 0 and the unused
    // 7 find no list, and the run ends before the boxes are read.
    const MasterList* list = masterListByCode(listCode_);
    if (!list)
        return;
    // The callback below borrows this local range by reference, so it may be called only while
    // buildList is still running. With 5 and 3 typed for a number list, the range is 5 to 5 and
    // the end box changes to "5".
    const ListRange range = masterListRange(*list, ImStart->text(), ImEnd->text());
    const shell::ReportDescription report = masterListReport(*list);
    const auto output = preview ? shell::ReportOutput::Preview : shell::ReportOutput::Print;
    shell::RunReport(report, output, [&](shell::ReportPages& pages) {
        // The end box shows the range as the run read it.
        if (range.endText != ImEnd->text())
            ImEnd->setText(range.endText);
        return writeMasterList(*list, range, pages);
    });
}

}  // namespace masters

TAKUCHO_REGISTER_SCREEN_WITH(KJM9999, []() -> QWidget* { return new masters::KJM9999; });
