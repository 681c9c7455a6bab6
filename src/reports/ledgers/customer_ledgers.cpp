// KJP0250, 顧客別工事台帳: the screen's description, its designation and its three ledgers.
#include "reports/ledgers/customer_ledgers.h"

#include "shell/menu.h"

#include <QDateTime>

#include <set>

namespace reports {

namespace {

bool printCustomerConstructionLedger(ReportRun& run)
{
    const ProjectLedger& ledger = customerConstructionLedger();
    // 指定顧客: the codes of the grid, none of them perhaps.
    const std::optional<QStringList> codes = run.conditions().batch
                                                 ? std::nullopt
                                                 : std::optional<QStringList>(run.conditions().codeTexts);
    return run.draw(QString::fromUtf16(ledger.name), [&](print::PageDocument& vp) {
        std::vector<ProjectRow> rows = readProjectRows(periodOf(run), ledger.selection, ledger.order);
        if (codes)
            rows = DesignatedProjects(rows, *codes);
        // None passes: the document is dropped unseen, and MSG0070 may follow.
        if (rows.empty())
            return false;
        writeProjectLedger(vp, ledger, periodOf(run), rows, QDateTime::currentDateTime());
        return true;
    });
}

}  // namespace

const ReportScreenSpec& kjp0250()
{
    static const ReportScreenSpec spec = [] {
        ReportScreenSpec s = ledgerScreen(
            "KJP0250", u"顧客別工事台帳  【 B4用紙 】",
            {
                {0, u"顧客別工事台帳", &printCustomerConstructionLedger},
                {1, u"顧客別工事台帳(完成工事)",
                 [](ReportRun& run) { return printProjectLedger(customerCompletedWorksLedger(), run); }},
                {2, u"顧客別工事台帳(未完成工事)",
                 [](ReportRun& run) { return printProjectLedger(customerUncompletedWorksLedger(), run); }},
            },
            {.remembersPeriod = true,
             .forcedPreview = true,
             .gridCheckedFirst = true,
             .resetsGrid = false,
             .selectionFollowsBox = 0},
            print::Paper(print::PaperKind::B4, print::Landscape), u"出力対象年月.",
            // The frame's controls stand on the left half, the selection area on the right.
            {.yearFrame = {150, 300, 2220, 795},
             .monthFrame = {150, 1200, 2220, 795},
             .checks = {135, 2400, 4095, 1815}});
        s.width = 10620;
        s.buttons = {{Button::Preview, {120, 4440, 1200, 735}},
                     {Button::Print, {1680, 4440, 1095, 735}},
                     {Button::Search, {4560, 4440, 1095, 735}},
                     {Button::Close, {6000, 4440, 1095, 735}}};
        // Not a window key: F9 does nothing here, Alt+S presses 検索.
        s.searchKey = widgets::KeyMapping::PassOn;
        s.labels = {{"lblSetumei",
                     u"※下記の指定は顧客別工事台帳についての設定です。顧客別工事台帳（完成工事）、"
                     u"顧客別工事台帳（未完成工事）については、下記の設定は意味を持ちません。",
                     {4560, 360, 4335, 735},
                     true,
                     true}};
        s.options = {{.key = "customers",
                      .options = {{"optSelect(0)", u"全顧客", {240, 240, 1395, 330}},
                                  {"optSelect(1)", u"指定顧客", {1920, 240, 1395, 330}}},
                      .role = OptionRole::Selection,
                      .frame = FrameKind::Group,
                      .frameName = "frmSitei",
                      .frameCaption = u"顧客別工事台帳作成条件設定",
                      .framePlace = {4560, 1440, 3375, 735}}};
        s.grid = CodeGridSpec{
            .name = "pfgGyos",
            .place = {4560, 2400, 5850, 1840},
            .table = CodeTable::Customers,
            .codeCaption = u"顧客№",
            .rowHeaderWidth = 30,
            .codeColumn = {u"顧客№", 60, u"", 7},
            .nameColumn = {u"顧客名", 300},
            .picker = PickerList::Customers,
            .pickerCaption = u"顧客検索",
            .rows = 5,
            .compare = CodeCompare::ByText,
            // A code typed and not confirmed is looked up again at the run,
            // so one not on file stops it instead of printing part of the ledger.
            .duplicatesAtRun = false,
        };
        return s;
    }();
    return spec;
}

std::optional<CustomerOnFile> FindCustomer(const QString& code)
{
    const std::optional<CodeOnFile> found = lookUpCode(CodeTable::Customers, code);
    if (!found)
        return std::nullopt;
    return CustomerOnFile{found->code, found->name};
}

std::vector<ProjectRow> DesignatedProjects(const std::vector<ProjectRow>& rows, const QStringList& codes)
{
    std::set<QString> keys;
    for (const QString& c : codes)
        keys.insert(c.trimmed().toUpper());
    std::vector<ProjectRow> listed;
    for (const ProjectRow& r : rows)
        if (!r.customerCode.isEmpty() && keys.count(r.customerCode.toUpper()))
            listed.push_back(r);
    return listed;
}

}  // namespace reports

TAKUCHO_REPORT_SCREEN(KJP0250, reports::kjp0250);
