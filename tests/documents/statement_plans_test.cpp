// How SQLite runs the statements of the reports, files and archive on the
// voucher tables and the projects: each statement as the function that
// builds it returns it, its plan read on a fresh database and again under
// the statistics of the generated office (data/office_stat1.txt: the
// sqlite_stat1 rows that ANALYZE wrote on the default office of
// takucho-gendata). A plan builds no automatic index, reads none of these
// tables whole (the year's projects are found by the year), and sorts no
// lines where an index could give the order without reading lines outside
// the statement's range. What may do otherwise is named below with why.
#include "evaluation/evaluation_table.h"
#include "export/journal/detail_journal.h"
#include "export/journal/inspection_file.h"
#include "export/journal/package_journal.h"
#include "export/journal/summary_journal.h"
#include "export/maintenance/table_backup.h"
#include "export/maintenance/year_archive.h"
#include "platform/db/batches.h"
#include "reports/analysis/account_totals.h"
#include "reports/analysis/completed_deposits.h"
#include "reports/analysis/completed_payments.h"
#include "reports/analysis/invoice_line_listings.h"
#include "reports/analysis/monthly_deposits.h"
#include "reports/analysis/project_payment_ledger.h"
#include "reports/analysis/purchase_book.h"
#include "reports/analysis/selected_vendor_totals.h"
#include "reports/ledgers/payment_summary.h"
#include "reports/ledgers/project_account_ledger.h"
#include "reports/ledgers/project_ledger.h"
#include "reports/ledgers/vendor_ledger.h"
#include "reports/monthly/bills_payable.h"
#include "reports/monthly/method_summary.h"
#include "reports/monthly/payment_breakdown.h"
#include "reports/monthly/payment_plan.h"
#include "reports/monthly/vendor_payment_list.h"
#include "reports/payments/orders_execution.h"
#include "reports/payments/payment_record_cover.h"
#include "reports/payments/payment_record_detail.h"
#include "reports/payments/payment_statement.h"
#include "reports/payments/safety_receipts.h"
#include "reports/performance/work_data.h"

#include "support/fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

struct Statement {
    QString name;
    QString sql;
};

const reports::LedgerPeriod kPeriod{2020, QDate(2021, 3, 1)};

std::vector<Statement> reportStatements()
{
    using namespace reports;
    using namespace reports::analysis;
    using namespace reports::monthly;
    using namespace exports::journal;
    std::vector<Statement> s;
    const auto add = [&](const QString& name, const QString& sql) { s.push_back({name, sql}); };
    // Every batch of the project-row ledgers, in either order.
    for (const auto selection : {ProjectSelection::All, ProjectSelection::Completed, ProjectSelection::Uncompleted})
        for (const auto order : {ProjectOrder::WorkType, ProjectOrder::Customer}) {
            int form = 0;
            for (const QString& batch : db::KeyBatches::conditions(projectOrderKeys(order)))
                add(QStringLiteral("project ledger %1/%2 batch %3").arg(int(selection)).arg(int(order)).arg(form++),
                    projectRowsQuery(kPeriod, selection, order, batch).sql);
        }
    for (const auto mode : {MonthMode::Monthly, MonthMode::Cumulative}) {
        add(QStringLiteral("vendor ledger %1").arg(int(mode)), vendorSumsQuery(kPeriod, mode).sql);
        add(QStringLiteral("project account ledger %1").arg(int(mode)), projectSumsQuery(kPeriod, mode).sql);
        for (const auto section : {AccountSection::Completed, AccountSection::Uncompleted, AccountSection::Overhead})
            add(QStringLiteral("account totals %1/%2").arg(int(section)).arg(int(mode)),
                majorAccountQuery(section, mode, kPeriod).sql);
    }
    for (const auto order : {SummaryOrder::ByVendor, SummaryOrder::ByWorkType})
        add(QStringLiteral("payment summary %1").arg(int(order)), paymentGroupsQuery(kPeriod, order).sql);
    add(QStringLiteral("completed projects"), completedProjectsQuery(kPeriod).sql);
    add(QStringLiteral("completed costs"), completedCostsQuery(kPeriod).sql);
    for (const auto listing : {Listing::Accounts, Listing::CostItems})
        for (const auto order : {LineOrder::ByVendor, LineOrder::ByCostItem})
            add(QStringLiteral("line listing %1/%2").arg(int(listing)).arg(int(order)), listedLinesSql(listing, order));
    int form = 0;
    for (const QString& batch : db::CodeBatches::conditions(purchaseCodes()))
        add(QStringLiteral("purchase book batch %1").arg(form++), purchaseLinesSql(batch));
    form = 0;
    for (const QString& window : db::CodeBatches::windows(purchaseCodes()))
        add(QStringLiteral("purchase book window %1").arg(form++), window);
    add(QStringLiteral("selected vendor totals"), vendorTotalsSql(3));
    form = 0;
    for (const QString& batch : db::CodeBatches::conditions(projectLedgerCodes()))
        add(QStringLiteral("project payment ledger batch %1").arg(form++), projectLedgerSql(batch));
    form = 0;
    for (const QString& window : db::CodeBatches::windows(projectLedgerCodes()))
        add(QStringLiteral("project payment ledger window %1").arg(form++), window);
    add(QStringLiteral("method summary"), methodSummarySql());
    add(QStringLiteral("month bills"), monthBillsSql());
    add(QStringLiteral("bills payable"), billsPayableSql());
    add(QStringLiteral("payment plan lines"), paymentPlanLinesSql());
    add(QStringLiteral("payment plan headers"), paymentPlanHeadersSql());
    add(QStringLiteral("payment breakdown"), paymentBreakdownSql());
    add(QStringLiteral("vendor payment list"), vendorPaymentListSql());
    for (const auto order : {JournalOrder::Detail, JournalOrder::Voucher})
        add(QStringLiteral("detail journal %1").arg(int(order)), journalSql(order));
    add(QStringLiteral("summary journal"), summaryLinesSql());
    add(QStringLiteral("package journal"), packageSql());
    add(QStringLiteral("inspection file"), inspectionSql());
    add(QStringLiteral("inspection file projects"), inspectionProjectsSql());
    for (const auto grouping : {DepositGrouping::ByWorkType, DepositGrouping::ByCustomer})
        add(QStringLiteral("completed deposits %1").arg(int(grouping)), completedDepositsSql(grouping));
    for (const bool completed : {true, false})
        add(QStringLiteral("monthly deposits %1").arg(int(completed)), monthlyDepositsSql(completed));
    for (const auto part :
         {payments::MonthPart::LineSums, payments::MonthPart::HeaderSums, payments::MonthPart::ProjectRows})
        add(QStringLiteral("payment statement %1").arg(int(part)), payments::monthStatementSql(part));
    add(QStringLiteral("payment statement addressees"), payments::statementAddresseesSql());
    add(QStringLiteral("payment statement addressee"), payments::chosenAddresseeSql());
    add(QStringLiteral("safety receipts"), payments::monthSafetyReceiptsSql());
    add(QStringLiteral("safety receipt"), payments::chosenSafetyReceiptsSql());
    add(QStringLiteral("payment record lines"), payments::projectMonthLinesSql());
    add(QStringLiteral("payment record vendor"), payments::vendorFiguresSql());
    add(QStringLiteral("payment record cover"), payments::projectFiguresSql());
    add(QStringLiteral("orders month line"), payments::monthLineTestSql());
    add(QStringLiteral("orders to the month"), payments::ordersToMonthSql());
    add(QStringLiteral("orders paid"), payments::paidWithinOrdersSql());
    add(QStringLiteral("work data month line"), performance::sql::monthTest());
    for (const auto table : {performance::WorkTable::ByItem, performance::WorkTable::ByVendor})
        add(QStringLiteral("work data payments %1").arg(int(table)), performance::sql::payments(table));
    add(QStringLiteral("evaluation table"), evaluation::buildInsertSql());
    add(QStringLiteral("evaluation data"), evaluation::keisinSelectSql());
    for (const maintenance::ArchiveStep& step : maintenance::archiveSteps()) {
        const QString table = QString::fromLatin1(step.table);
        add(QStringLiteral("archive read ") + table, maintenance::archiveReadSql(table));
        add(QStringLiteral("archive count ") + table, maintenance::archiveCountSql(table));
        add(QStringLiteral("archive delete ") + table, maintenance::archiveDeleteSql(table));
    }
    return s;
}

// The tables a plan must not read whole.
const QSet<QString>& guardedTables()
{
    static const QSet<QString> t{QStringLiteral("SEIK_HYO"), QStringLiteral("SIHA_HYO"), QStringLiteral("NYUK_HYO"),
                                 QStringLiteral("MITU_HYO"), QStringLiteral("CYUM_HYO"), QStringLiteral("KOJI_MST")};
    return t;
}

// The line tables, whose rows a plan must not sort.
bool isLineTable(const QString& table) { return guardedTables().contains(table) && table != u"KOJI_MST"; }

// Statements that sort lines, and why no index can give their order
// without reading lines outside the range.
const QSet<QString>& allowedSorts()
{
    static const QSet<QString> s{
        // A month's lines, headers or deposits in project, vendor, account,
        // settlement or receipt order: the same.
        QStringLiteral("payment breakdown"),
        QStringLiteral("payment plan lines"),
        QStringLiteral("payment plan headers"),
        QStringLiteral("month bills"),
        QStringLiteral("vendor payment list"),
        QStringLiteral("detail journal 0"),
        QStringLiteral("detail journal 1"),
        QStringLiteral("package journal"),
        QStringLiteral("payment statement 0"),
        QStringLiteral("payment statement 1"),
        QStringLiteral("payment statement 2"),
        QStringLiteral("safety receipts"),
        QStringLiteral("monthly deposits 0"),
        QStringLiteral("monthly deposits 1"),
        // A vendor's headers of the month (one or two) ranked by pay day.
        QStringLiteral("method summary"),
        // The lines of the year's projects, found project by project, summed
        // by account, vendor or date: an index in that order would read
        // every year's lines.
        QStringLiteral("vendor ledger 0"),
        QStringLiteral("vendor ledger 1"),
        QStringLiteral("payment summary 0"),
        QStringLiteral("payment summary 1"),
        QStringLiteral("selected vendor totals"),
        QStringLiteral("completed costs"),
        QStringLiteral("account totals 0/0"),
        QStringLiteral("account totals 0/1"),
        QStringLiteral("account totals 1/0"),
        QStringLiteral("account totals 1/1"),
        QStringLiteral("account totals 2/0"),
        QStringLiteral("account totals 2/1"),
        // Each project's lines by account: an index in project and account
        // order would read every month of the project for a month's sums.
        QStringLiteral("project account ledger 0"),
        QStringLiteral("project account ledger 1"),
        // A project's lines or orders by vendor, cost item or line number,
        // of a month or up to one: the same.
        QStringLiteral("payment record lines"),
        QStringLiteral("orders to the month"),
        QStringLiteral("orders paid"),
        QStringLiteral("work data payments 0"),
        QStringLiteral("work data payments 1"),
    };
    return s;
}

// Statements whose lines the program puts in order itself, and the
// batches of a long read, whose order an index gives: the engine sorts
// nothing for them, not even rows beside no line table (a batch that
// sorted would read the rest of its range every time).
bool sortedByTheProgram(const QString& name)
{
    // The batch of code 0 and Null (the first form) finds the two in two
    // searches and may sort them: it holds that one code's rows whole.
    if (name.endsWith(u" batch 0"))
        return false;
    return name == u"inspection file" || name.startsWith(u"project payment ledger ")
           || name.startsWith(u"purchase book ");
}

// One line of a plan: its node, the node it stands under, its text.
struct PlanLine {
    int id = 0;
    int parent = 0;
    QString text;
};

class Db {
public:
    explicit Db(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &h_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path.toStdString();
    }
    ~Db() { sqlite3_close(h_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void exec(const QString& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(h_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK)
            ADD_FAILURE() << sql.toStdString() << ": " << (err ? err : "");
        sqlite3_free(err);
    }

    // The plan's lines; empty when it fails.
    std::vector<PlanLine> plan(const QString& sql)
    {
        std::vector<PlanLine> lines;
        sqlite3_stmt* st = nullptr;
        const QByteArray q = ("EXPLAIN QUERY PLAN " + sql).toUtf8();
        if (sqlite3_prepare_v2(h_, q.constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(h_);
            return lines;
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            lines.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
                             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)))});
        sqlite3_finalize(st);
        return lines;
    }

    // Index name to its table.
    QHash<QString, QString> indexTables()
    {
        QHash<QString, QString> out;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h_, "SELECT upper(name), upper(tbl_name) FROM sqlite_schema WHERE type = 'index'", -1, &st,
                           nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            out.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* h_ = nullptr;
};

// The table a plan line's name stands for: the name itself, the table an
// alias of the statement stands for, or the table of the index it uses.
QString tableOf(const QString& name, const QString& line, const QString& sql, const QHash<QString, QString>& indexes)
{
    static const QRegularExpression index(QStringLiteral("USING (?:COVERING )?INDEX (\\w+)"));
    if (const auto m = index.match(line); m.hasMatch() && indexes.contains(m.captured(1).toUpper()))
        return indexes.value(m.captured(1).toUpper());
    if (guardedTables().contains(name.toUpper()))
        return name.toUpper();
    const QRegularExpression alias(
        QStringLiteral("(?:FROM|JOIN)\\s+(\\w+)\\s+(?:AS\\s+)?%1\\b").arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = alias.match(sql); m.hasMatch())
        return m.captured(1).toUpper();
    return name.toUpper();
}

// What is wrong with a plan; empty when nothing.
QStringList faultsOf(const Statement& s, const std::vector<PlanLine>& plan, const QHash<QString, QString>& indexes,
                     const QSet<QString>& wholeReadsAllowed)
{
    static const QRegularExpression loop(QStringLiteral("^(SCAN|SEARCH) (\\w+)"));
    const auto tableOfLoop = [&](const PlanLine& l) {
        const auto m = loop.match(l.text);
        return m.hasMatch() ? tableOf(m.captured(2), l.text, s.sql, indexes) : QString();
    };
    QStringList faults;
    // Every bound on a stored date meets one stored with blanks before it
    // (shell::StoredDateInSql and the others), which sorts before every date.
    static const QRegularExpression bound(QStringLiteral("([\\w.]*\\b(?:YMD|KANSEIYM))\\s*(?:<|>=)\\s*(?:\\?|CASE)"));
    for (auto m = bound.globalMatch(s.sql); m.hasNext();)
        if (const QString column = m.next().captured(1); !s.sql.contains(QStringLiteral("trim(%1)").arg(column)))
            faults << QStringLiteral("a bound on %1 that a date stored with blanks escapes").arg(column);
    // A statement of a month searches each line table with its months: its
    // code alone would read every month of the code.
    static const QRegularExpression dated(QStringLiteral("\\bYMD\\s*>=\\s*(?:\\?|CASE)"));
    static const QRegularExpression codeAlone(
        QStringLiteral("^SEARCH \\w+ USING (?:COVERING )?INDEX \\w+ \\(\\w+=\\?\\)"));
    if (dated.match(s.sql).hasMatch())
        for (const PlanLine& line : plan)
            if (codeAlone.match(line.text).hasMatch() && isLineTable(tableOfLoop(line)))
                faults << QStringLiteral("a code's lines of every month: ") + line.text;
    // A batch over a code looks each code up with its range of months.
    if (s.name.startsWith(u"project payment ledger batch") || s.name.startsWith(u"purchase book batch")) {
        static const QRegularExpression seek(
            QStringLiteral("^SEARCH \\w+ USING INDEX \\w+ \\((KOJICD|GYOSCD)=\\? AND YMD>\\? AND YMD<\\?\\)"));
        if (std::none_of(plan.begin(), plan.end(), [](const PlanLine& l) { return seek.match(l.text).hasMatch(); }))
            faults << QStringLiteral("no code looked up with its months");
    }
    for (const PlanLine& line : plan) {
        if (line.text.contains(u"AUTOMATIC"))
            faults << QStringLiteral("an automatic index: ") + line.text;
        if (line.text.startsWith(u"SCAN ")) {
            const QString table = tableOfLoop(line);
            if (guardedTables().contains(table) && !wholeReadsAllowed.contains(table))
                faults << QStringLiteral("reads %1 whole: ").arg(table) + line.text;
        }
        if (line.text.startsWith(u"USE TEMP B-TREE") && sortedByTheProgram(s.name))
            faults << QStringLiteral("sorts what the program orders: ") + line.text;
        // A sort orders the rows of the loops beside it; one of the right
        // part only orders the rows of one left part.
        if (line.text.startsWith(u"USE TEMP B-TREE FOR") && !line.text.contains(u"RIGHT PART")
            && !line.text.contains(u"LAST TERM") && !allowedSorts().contains(s.name) && wholeReadsAllowed.isEmpty()) {
            for (const PlanLine& beside : plan)
                if (beside.parent == line.parent && isLineTable(tableOfLoop(beside))) {
                    faults << QStringLiteral("sorts lines: ") + line.text;
                    break;
                }
        }
    }
    return faults;
}

class StatementPlansTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;

    // The generated office's statistics in the fresh database.
    void loadOfficeStatistics()
    {
        QFile file(testing_support::sourcePath(QStringLiteral("tests/documents/data/office_stat1.txt")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        Db db(folder.databasePath());
        db.exec(QStringLiteral("ANALYZE; DELETE FROM sqlite_stat1"));
        int rows = 0;
        while (!file.atEnd()) {
            const QStringList f = QString::fromUtf8(file.readLine()).trimmed().split(u'|');
            if (f.size() != 3)
                continue;
            db.exec(QStringLiteral("INSERT INTO sqlite_stat1 VALUES ('%1', %2, '%3')")
                        .arg(f[0], f[1].isEmpty() ? QStringLiteral("NULL") : u'\'' + f[1] + u'\'', f[2]));
            ++rows;
        }
        ASSERT_GT(rows, 30);
    }

    void checkEvery(const std::vector<Statement>& statements, const QSet<QString>& wholeReadsAllowed = {})
    {
        for (const bool analyzed : {false, true}) {
            if (analyzed)
                loadOfficeStatistics();
            // Opened afresh, so that the statistics are read.
            Db db(folder.databasePath());
            const auto indexes = db.indexTables();
            for (const Statement& s : statements) {
                const std::vector<PlanLine> plan = db.plan(s.sql);
                QString planText;
                for (const PlanLine& l : plan)
                    planText += l.text + u'\n';
                const QStringList faults = faultsOf(s, plan, indexes, wholeReadsAllowed);
                EXPECT_TRUE(faults.isEmpty())
                    << s.name.toStdString() << (analyzed ? " (office statistics)" : " (fresh)") << "\n"
                    << faults.join(u'\n').toStdString() << "\n"
                    << planText.toStdString() << s.sql.toStdString();
            }
        }
    }
};

TEST_F(StatementPlansTest, ReportsAndTheArchiveReadOnlyWhatTheySelect) { checkEvery(reportStatements()); }

// The backup writes every row of a table in its file's order, the restore
// replaces every row: both read the guarded tables whole by design, and a
// backup sorts the table where no index has its file's order.
TEST_F(StatementPlansTest, BackupAndRestoreReadWholeTablesOnly)
{
    std::vector<Statement> s;
    QSet<QString> tables;
    for (const maintenance::BackupTable& t : maintenance::backupTables()) {
        const QString table = QString::fromLatin1(t.table);
        s.push_back({QStringLiteral("backup ") + table,
                     maintenance::backupReadSql(table, QString::fromLatin1(t.sortFields))});
        s.push_back({QStringLiteral("restore ") + table, maintenance::restoreClearSql(table)});
        tables << table;
    }
    checkEvery(s, tables);
}

}  // namespace
