// KJP0070's description and its menu registration.
#include "reports/payments/orders_execution_screen.h"

#include "reports/payments/orders_execution.h"
#include "shell/menu.h"

namespace reports::payments {

namespace {

bool writeRun(const SelectionRun& run, print::PageDocument& vp)
{
    const QList<ProjectHead> projects = run.batch ? yearProjects(run.year) : chosenProjects(run.year, run.codes);
    return writeOrdersExecution(vp, projects, run.month, QDateTime::currentDateTime());
}

}  // namespace

const SelectionScreenSpec& ordersExecutionScreen()
{
    static const SelectionScreenSpec spec{
        .code = "KJP0070",
        .caption = u"注文額実行明細  【 A4用紙 】",
        .kind = SelectionKind::Project,
        .report = {.description = ordersExecutionReport(), .body = &writeRun, .previewCaption = {}},
        .checksBeforeQuestion = true,
    };
    return spec;
}

}  // namespace reports::payments

TAKUCHO_REGISTER_SCREEN_WITH(KJP0070, []() -> QWidget* { return new reports::payments::KJP0070; });
