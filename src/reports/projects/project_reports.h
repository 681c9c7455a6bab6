// The three lists of the project report screen, one section per chosen
// project: estimates and execution budgets (KJP0100, A4), order lines
// (KJP0110, B4 landscape) and deposits (KJP0240, A4). Each page carries the
// title, the run's time and page number and the project line; a project
// begins on a page of its own and the page numbers run on through the
// document. The writers only draw; the screen's run asks, shows and prints.
#pragma once

#include "shell/report_run.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace reports::projects {

struct ProjectSection;

// What a list reads and draws for one project: false when the project has
// no rows (it leaves no page).
using SectionWriter = std::function<bool(shell::ReportPages& pages, ProjectSection& section)>;

struct ProjectReport {
    const char* code;         // the screen, "KJP0100"
    const char16_t* caption;  // the screen's window caption
    QString previewCaption;   // the preview window's
    QString title;            // printed at the top of each page
    print::Paper paper;
    int rowLimit;  // detail rows a page
    int blanks;    // before "工事名:"
    int lineEnds;  // after the project line
    QString format;
    QString header;
    SectionWriter section;
};

const ProjectReport& estimateBudgetList();  // 見積書(消費税抜き)
const ProjectReport& orderDetailList();     // 工事注文見積明細
const ProjectReport& depositList();         // 入金明細表

// The project a section is drawn for, and what every page of it repeats.
struct ProjectSection {
    double code = 0;
    QString name;         // KOJINAME
    QStringList headRow;  // a row drawn under the head of each page (the estimate list's 【合計】)
};

// The run's description: paper, lines, table and the page head.
shell::ReportDescription describe(const ProjectReport& report, const ProjectSection& section, const QDateTime& now);

// Draws every chosen project's section, in the order given (codes of 0 or
// less skipped); false when none had rows.
bool writeProjectReport(const ProjectReport& report, shell::ReportPages& pages, ProjectSection& section,
                        const std::vector<double>& codes);

// 施工比: an item's share of the project's budget in per cent, half up to
// two places, as a single; 0 when the budget total is 0 or less.
float BudgetShare(double itemBudget, double budgetTotal);

}  // namespace reports::projects
