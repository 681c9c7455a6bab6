// KJP0030's description, its options and its menu registration.
#include "reports/monthly/method_summary_screen.h"

#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "reports/monthly/method_summary.h"
#include "shell/menu.h"

#include <QRadioButton>

namespace reports::monthly {

const MonthScreenSpec& methodSummaryScreen()
{
    static const MonthScreenSpec spec{
        "KJP0030",
        u"支払内訳集計表  【 A4用紙 】",
        u"支払内訳集計表",
        1,
        u"Ａ４用紙",
        [](const ReportCondition& c, const DocumentSource& document, const Clock& clock) {
            return runMethodSummary(c.month, MethodChoice(c.choice), document, clock);
        },
        5000,
        ConditionInput::Month,
        true,
    };
    return spec;
}

KJP0030::KJP0030(QWidget* parent) : MonthReportScreen(methodSummaryScreen(), parent)
{
    // The condition area starts 1080 twips down the window.
    auto* frame = new widgets::ImFrame3D(conditionArea());
    frame->setObjectName(QStringLiteral("Frame1"));
    widgets::placeTwips(frame, 720, 1200 - 1080, 3375, 1935);
    auto option = [frame](const char* name, const QString& text, int top) {
        auto* b = new QRadioButton(text, frame);
        b->setObjectName(QString::fromLatin1(name));
        widgets::placeTwips(b, 480, top, 2655, 495);
        return b;
    };
    Option1 = option("Option1", QStringLiteral("集金分を出力する"), 240);
    Option2 = option("Option2", QStringLiteral("振込分を出力する"), 720);
    Option3 = option("Option3", QStringLiteral("両方出力する"), 1200);
    Option1->setChecked(true);
}

ReportCondition KJP0030::condition() const
{
    ReportCondition c = MonthReportScreen::condition();
    c.choice = int(Option2->isChecked() ? MethodChoice::Transferred
                   : Option3->isChecked() ? MethodChoice::Both
                                          : MethodChoice::Collected);
    return c;
}

}  // namespace reports::monthly

TAKUCHO_REGISTER_SCREEN_WITH(KJP0030, []() -> QWidget* { return new reports::monthly::KJP0030; });
