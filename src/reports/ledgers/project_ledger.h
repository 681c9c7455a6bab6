// The project-row ledgers: one row per project of a fiscal year with its
// contract, payments and deposits up to a month, grouped (by work type or
// by customer) under 【計】 rows and closed by 【総計】. Each ledger is a
// description (which projects, their order and grouping, the columns with
// their cells and sums, where the total label stands) over one reader and
// one writer.
//
//     const auto rows = reports::readProjectRows(period, ledger.selection, ledger.order);
//     if (!rows.empty()) reports::writeProjectLedger(vp, ledger, period, rows, now);
//
// The reader computes every sum in the database, a statement for each
// batch of projects (grouped over the invoice lines and the deposits),
// never one query per project.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <span>
#include <vector>

namespace print {
class PageDocument;
}

namespace reports {

// The fiscal year and the month a ledger is drawn for.
struct LedgerPeriod {
    int year = 0;
    QDate month;  // its first day
    // The bound of the month's stored dates (shell::MonthBound): up to the
    // end of the month is YMD < end().
    QString end() const;
};

enum class ProjectSelection {
    All,          // every project of the year
    Completed,    // completed in the month or before
    Uncompleted,  // not completed, or completed after the month
};
enum class ProjectOrder { WorkType, Customer };

// A project of the year as the ledgers read it, its sums to the month.
struct ProjectRow {
    int year = 0;          // NENDO
    int workType = 0;      // BUCD
    double code = 0;       // KOJICD
    QString name;          // KOJINM
    QString customerCode;  // KKYACD as stored
    QString customerName;  // its KKYANM
    QString personName;    // SYAINM of TANTOCD
    QDate started;         // Startym
    QDate completed;       // KANSEIYM
    double contract = 0;   // KINGAKU
    double budget = 0;     // ZIKKOKIN
    double paid = 0;       // invoice lines up to and in the month
    double paidInMonth = 0;
    double received = 0;  // deposits up to and in the month
    double receivedInMonth = 0;
};

// Projects of the year outside the overhead work type, in the order asked.
std::vector<ProjectRow> readProjectRows(const LedgerPeriod& period, ProjectSelection selection, ProjectOrder order);
// The statement of one batch of the reader (db::KeyBatches), and its bound
// values but the batch's own: those of `batch`, the condition on the
// order's key after the last batch ("1" for the first), and the most rows
// of a batch, bound last.
struct ProjectQuery {
    QString sql;
    QVariantList params;
};
ProjectQuery projectRowsQuery(const LedgerPeriod& period, ProjectSelection selection, ProjectOrder order,
                              const QString& batch = QStringLiteral("1"));
// The key of the order the reader's batches continue from, as the
// statement orders by it: the code and the rowid make it unique.
const QStringList& projectOrderKeys(ProjectOrder order);

// One column of a project ledger: its head and format piece, the cell of a
// project row and, for a summed column, the amount the group and total rows
// add up.
struct ProjectColumn {
    const char16_t* head;
    const char16_t* format;
    QString (*cell)(const ProjectRow&, const LedgerPeriod&);
    double (*amount)(const ProjectRow&) = nullptr;  // none: not summed
};

enum class GroupBy {
    WorkType,  // BUCD
    Customer,  // KKYACD in upper case
};

struct ProjectLedger {
    const char16_t* name;  // the preview window's caption and the title's piece
    ProjectSelection selection;
    ProjectOrder order;
    GroupBy groupBy;
    // A group whose sums all come to 0 gets a 【計】 row only when set.
    bool subtotalAlways;
    std::vector<ProjectColumn> columns;
    int labelColumn;  // 0-based; the sums stand in the summed columns after it
    const char16_t* subtotalLabel;
    const char16_t* totalLabel;
};

// The three ledgers of all, completed and uncompleted projects by work type.
const ProjectLedger& constructionLedger();
const ProjectLedger& completedWorksLedger();
const ProjectLedger& uncompletedWorksLedger();
// The same three by customer, each customer closed by 【計】 whatever its sums.
const ProjectLedger& customerConstructionLedger();
const ProjectLedger& customerCompletedWorksLedger();
const ProjectLedger& customerUncompletedWorksLedger();

// Draws the ledger of `rows` (at least one) into the page document, which
// the caller has reset and given its Preview; it is started here and left
// for the caller to end (EndDoc). Returns the number of pages.
int writeProjectLedger(print::PageDocument& vp, const ProjectLedger& ledger, const LedgerPeriod& period,
                       const std::vector<ProjectRow>& rows, const QDateTime& printedAt);

// The ledger's column heads and format text.
QStringList projectLedgerHead(const ProjectLedger& ledger);
QString projectLedgerFormat(const ProjectLedger& ledger);

// The percentages, one decimal, halves up (negative ones too), 0 when the
// ledger's guard fails.
float expenseRatio(const ProjectRow& row);           // all projects: unpaid share of the contract
float completedExpenseRatio(const ProjectRow& row);  // completed works: the same, guarded by the payments
float progressRate(const ProjectRow& row);           // uncompleted works: payments against the budget
// "###0.0"
QString rateText(float rate);

}  // namespace reports
