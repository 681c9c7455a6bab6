// The project list print (工事マスタリスト): the projects a year, a code range
// or a part of the short name selects, one line each with its names,
// classes, amounts and person in charge, 45 lines a page under a page head,
// then the grand totals; JIS B4 landscape.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace shell {
struct ReportDescription;
class ReportPages;
}  // namespace shell

namespace projects {

struct ProjectPrintRange {
    int year = 0;      // 0: every year
    double start = 0;  // 0: no code range
    double end = 0;
    QString nameText;  // a part of KOJINM; "*" any run, "?" one character
};

struct ProjectPrintLine {
    QStringList cells;  // the eleven cells as printed
    double amount = 0, tax = 0, budget = 0;
};

inline constexpr int ProjectLinesPerPage = 45;
inline const QString kProjectListFormat = QStringLiteral(
    "<+1900|>+1200|<+4150|<+2400|<+1400|<+800|>+1600|>+1600|>+1600|>+1600|<+1100;");
inline const QString kProjectListHeader = QStringLiteral(
    "\r建築工種\r|工事№|工事名|発注者名|契約区分|請区分|工事契約金|契約消税|契約総額|実行予算額|担当者名;");

// The selected projects in code order, their names looked up.
std::vector<ProjectPrintLine> ReadProjectPrintLines(const ProjectPrintRange& range);

// "工事マスタリスト(全件)" for year 0, else "2005年度 工事マスタリスト".
QString ProjectListTitle(int year);

// B4 landscape, 45 lines a page under a page head: the title, the moment
// and the page number, the header row.
shell::ReportDescription ProjectListReport(const QString& title, const QDateTime& moment);

// The lines, then an empty line and the 【総合計】 line straight after the
// last one, with no page head of their own. False when there is no line.
bool WriteProjectList(shell::ReportPages& pages, const std::vector<ProjectPrintLine>& lines);

}  // namespace projects
