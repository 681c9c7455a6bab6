// The journal files of the generated office (5,000 projects, 500,000
// invoice lines): ZAIM_S.TXT for the busiest month, ZAIM_M.TXT for the
// busiest month and ZAIM_Z.CSV for the busiest business year, each through
// the program's layer beside bare SQLite doing the same work: the same
// statements (for the summary the year's projects and the month's lines
// summed as the layer's reader sums them), a connection with the layer's
// flags, one read transaction per user action on both sides, and the same
// lines written with the same record-line functions into a file that takes
// its name when complete. ZAIM_Z.CSV has a second bare side: the statements
// through the C API, each line made by plain C++ (integers to text by
// integer arithmetic, snprintf for the project code and the date) and
// handed to the same code page 932 encoder and
// the same kind of file; its bytes are compared with the layer's once. The
// median ratios are printed at the end against the goal of 1.5.
#include "export/journal/account_names.h"
#include "export/journal/detail_journal.h"
#include "export/journal/inspection_file.h"
#include "export/journal/summary_journal.h"
#include "platform/text/cp932.h"
#include "platform/text/csv_writer.h"
#include "platform/text/format.h"
#include "shell/period.h"
#include "shell/shared.h"

#include "support/cached_office.h"
#include "support/inspection_bare.h"
#include "support/median_reporter.h"
#include "support/plain_file.h"
#include "support/plain_text.h"
#include "support/same_output.h"
#include "support/stored_rows.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace exports::journal;

namespace {

// Times the three journal files through the program's reader and writer functions and again from
// bare SQLite statements, then prints the ratio of the medians. One shared Setup, made on first
// use, holds the bare connection, the output folder and the month and years to export, so the
// sides work on the same selection. A benchmark prepares its statements before its timed loop, and
// a pass of that loop reads the rows, builds the lines, commits the file and ends with
// endUserAction. The plain C++ side is first checked against the layer's bytes, so its time stands
// for the same output.
struct Setup {
    sqlite3* bare = nullptr;
    QTemporaryDir out;
    QDate month;    // the month with the most invoice lines
    int monthYear;  // the business year with the most of that month's lines
    int busyYear;   // the business year with the most lines

    // The order of the steps matters: the connection must be open before text() can query it, and
    // monthYear's statement has the month's ISO text built into it. Months with equal line counts
    // are settled by the smaller YMD, so repeated runs pick the same month.
    Setup()
    {
        bare = bench_support::openCachedOffice("journal_bench");
        month = QDate::fromString(text("SELECT YMD FROM SEIK_HYO GROUP BY YMD ORDER BY count(*) DESC, YMD LIMIT 1"),
                                  Qt::ISODate);
        monthYear = text("SELECT k.NENDO FROM SEIK_HYO s JOIN KOJI_MST k ON k.KOJICD = s.KOJICD WHERE s.YMD = '"
                         + month.toString(Qt::ISODate) + "' GROUP BY 1 ORDER BY count(*) DESC LIMIT 1")
                        .toInt();
        busyYear = text("SELECT k.NENDO FROM SEIK_HYO s JOIN KOJI_MST k ON k.KOJICD = s.KOJICD"
                        " GROUP BY 1 ORDER BY count(*) DESC LIMIT 1")
                       .toInt();
        std::printf("busiest month %s (year %d), busiest year %d\n", qPrintable(month.toString(Qt::ISODate)), monthYear,
                    busyYear);
    }
    ~Setup() { bench_support::closeBare(bare); }
    QString text(const QString& sql) const
    {
        // Gives the first column of the first row. With no row, or a statement that does not
        // prepare, the result is an empty string, which toInt() in the constructor turns into 0
        // and fromString into an invalid date.
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_prepare_v2(bare, utf8.constData(), -1, &st, nullptr);
        QString v;
        if (sqlite3_step(st) == SQLITE_ROW)
            v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // The text was copied into v first, because SQLite's pointer to it ends with the
        // statement.
        sqlite3_finalize(st);
        return v;
    }
    // The files live in the temporary folder owned by Setup, which is removed when Setup is
    // destroyed.
    QString file(const char* name) const { return QDir(out.path()).filePath(QString::fromLatin1(name)); }
    // Prepared once for every action, as the layer's cache keeps its statements.
    sqlite3_stmt* prepare(const QString& sql) const
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        // The persistent flag tells SQLite that the statement will be kept and run many times. A
        // statement that fails to prepare ends the process here, so callers use the result
        // unchecked; they own it and must finalize it.
        if (sqlite3_prepare_v3(bare, utf8.constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "journal_bench: %s\n", sqlite3_errmsg(bare));
            std::exit(1);
        }
        return st;
    }
};

// The benchmark library may call a benchmark function several times while it settles the number of
// iterations. The static keeps the office open and the month and years fixed across those calls,
// and since callers ask for it ahead of their loops, opening it is not timed.
Setup& setup()
{
    static Setup s;
    return s;
}

// A text as NzText gives it: without its leading and trailing U+0020 blanks.
QString columnText(sqlite3_stmt* st, int i)
{
    // The text is fetched before its byte count, so that the count is that of the UTF-8 form. A
    // null column has length 0 and comes out empty.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    int b = 0, e = sqlite3_column_bytes(st, i);
    // Comparing bytes is enough, as 0x20 never occurs inside a longer UTF-8 sequence. For two
    // blanks, AB and one blank, b stops at 2 and e at 4, leaving two bytes. A text of blanks alone
    // ends with b equal to e and gives an empty string; a full-width blank is kept.
    while (b < e && p[b] == ' ')
        ++b;
    while (e > b && p[e - 1] == ' ')
        --e;
    return QString::fromUtf8(p + b, e - b);
}

// For ASCII text such as ISO dates: toLatin1 would not carry Japanese text through.
void bindText(sqlite3_stmt* st, int i, const QString& text)
{
    const QByteArray t = text.toLatin1();
    // SQLite has to take its own copy, since t is gone when this function returns.
    sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}

// Binds 1 March 2021 as 2021-03-01, the form in which Setup reads YMD.
void bindText(sqlite3_stmt* st, int i, const QDate& d) { bindText(st, i, d.toString(Qt::ISODate)); }

// Runs the account statement to its end and files each name under its code. A code outside 0 to
// kAccountSlots - 1 stops the program, as it would have no place in the table. The statement is
// left reset for the next pass, and the caller keeps ownership of it.
AccountNames bareNames(sqlite3_stmt* st)
{
    AccountNames names;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int code = sqlite3_column_int(st, 0);
        if (code < 0 || code >= kAccountSlots)
            std::abort();
        names.set(code, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
    }
    sqlite3_reset(st);
    return names;
}

// --- ZAIM_S.TXT ---------------------------------------------------------

void BM_SummaryJournal_Layer(benchmark::State& state)
{
    // Fetched outside the loop, so a first call that opens the office does not count towards the
    // time.
    Setup& s = setup();
    qint64 lines = 0;
    for (auto _ : state) {
        AccountNames names;
        // The reader also receives names, which writeSummaryLines needs below, so the read has to
        // come before the write.
        const SummaryTotals totals = readSummaryTotals(s.monthYear, s.month, names);
        text::CsvFile file(s.file("ZAIM_S.TXT"));
        file.open();
        // For March 2021 the heading text is 2021/03 and journalDate is given 2021 * 10000 + 3 *
        // 100 + 1 = 20210301, the first day of the month.
        writeSummaryLines(file.writer(), totals, names, s.month.toString(QStringLiteral("yyyy/MM")),
                          journalDate(s.month.year() * 10000 + s.month.month() * 100 + 1));
        file.commit();
        lines = totals.lines;
        // Called inside the timed loop on the bare side too, so whatever it costs falls on both
        // sides.
        bench_support::endUserAction();
    }
    state.counters["invoice_lines"] = double(lines);
}

// The same two statements as readSummaryTotals: the year's projects, then
// their lines of the month and the earlier lines of those completed in it,
// summed by kind and account as it sums them.
void BM_SummaryJournal_Bare(benchmark::State& state)
{
    Setup& s = setup();
    sqlite3_stmt* names = s.prepare(QStringLiteral("SELECT ZAIMCD, ZAIMNM FROM ZAIM_MST"));
    sqlite3_stmt* projects = s.prepare(QStringLiteral("SELECT KOJICD FROM KOJI_MST WHERE NENDO = ? ORDER BY KOJICD"));
    sqlite3_stmt* sums = s.prepare(summaryLinesSql());
    qint64 lines = 0;
    for (auto _ : state) {
        SummaryTotals totals;
        // Declared outside the block because the names are still needed for writing after the
        // snapshot has closed.
        AccountNames n;
        {
            // The names, the projects and the lines are read under one snapshot, so they agree
            // with one another. It closes before the file is opened.
            bench_support::BareSnapshot snapshot(s.bare);
            n = bareNames(names);
            std::vector<double> codes;
            sqlite3_bind_int(projects, 1, s.monthYear);
            while (sqlite3_step(projects) == SQLITE_ROW)
                codes.push_back(sqlite3_column_double(projects, 0));
            // A statement that has been stepped refuses new bindings until it is reset, so without
            // this the next pass could not bind its year.
            sqlite3_reset(projects);
            totals.projects = int(codes.size());
            bindText(sums, 1, s.month);
            bindText(sums, 2, shell::MonthBound(s.month));
            sqlite3_bind_int(sums, 3, s.monthYear);
            size_t done = 0;
            while (sqlite3_step(sums) == SQLITE_ROW) {
                const double code = sqlite3_column_double(sums, 0);
                while (done < codes.size() && codes[done] < code)
                    ++done;
                // The type is asked for before the value is read, since reading may convert it. A
                // null account counts as account 0, and an account for which accountSlot gives a
                // negative number stops the run instead of being left out of the sums.
                const QVariant account = sqlite3_column_type(sums, 2) == SQLITE_NULL
                                             ? QVariant(0)
                                             : QVariant(sqlite3_column_int(sums, 2));
                const int slot = accountSlot(account);
                if (slot < 0)
                    std::abort();
                // Column 4 picks the kind, the slot picks the account, and column 3 is the amount
                // added. Column 4 is used as an index as it stands, so the statement must yield
                // only kinds that sum has room for.
                totals.sum[size_t(sqlite3_column_int(sums, 4))][size_t(slot)] += sqlite3_column_double(sums, 3);
                ++totals.lines;
            }
            sqlite3_reset(sums);
        }
        // A name of its own keeps this side from replacing the layer's file in the shared folder.
        text::CsvFile file(s.file("ZAIM_S_bare.TXT"));
        file.open();
        writeSummaryLines(file.writer(), totals, n, s.month.toString(QStringLiteral("yyyy/MM")),
                          journalDate(s.month.year() * 10000 + s.month.month() * 100 + 1));
        file.commit();
        lines = totals.lines;
        bench_support::endUserAction();
    }
    // Setup closes the connection later, at the end of the program, so the statements made on it
    // are finalized here first.
    for (sqlite3_stmt* st : {names, projects, sums})
        sqlite3_finalize(st);
    state.counters["invoice_lines"] = double(lines);
}

// --- ZAIM_M.TXT ---------------------------------------------------------

void BM_DetailJournal_Layer(benchmark::State& state)
{
    Setup& s = setup();
    // The date is the same for all passes and is worked out once, ahead of the timing.
    const int date = journalDate(s.month.year() * 10000 + s.month.month() * 100 + 1);
    qint64 lines = 0;
    for (auto _ : state) {
        AccountNames names;
        text::CsvFile file(s.file("ZAIM_M.TXT"));
        file.open();
        // The layer gathers all the month's lines in memory before the first is written, where the
        // bare side below writes each row as it is stepped.
        const std::vector<JournalLine> selected = readJournalLines(s.month, JournalOrder::Detail, names);
        writeJournal(file.writer(), selected, JournalOrder::Detail, date);
        file.commit();
        lines = qint64(selected.size());
        bench_support::endUserAction();
    }
    state.counters["lines"] = double(lines);
}

// Streams the rows: one JournalLine is filled from the current row and written before the next
// step, so no list is built. The snapshot therefore stays open while the file is written.
void BM_DetailJournal_Bare(benchmark::State& state)
{
    Setup& s = setup();
    sqlite3_stmt* names = s.prepare(QStringLiteral("SELECT ZAIMCD, ZAIMNM FROM ZAIM_MST"));
    sqlite3_stmt* st = s.prepare(journalSql(JournalOrder::Detail));
    // writeJournalLine takes the date as text, so it is formatted once here and not again for each
    // line.
    const QString date = text::Format(journalDate(s.month.year() * 10000 + s.month.month() * 100 + 1),
                                      QStringLiteral("00000000"));
    const QString colon = QStringLiteral(":");
    qint64 lines = 0;
    for (auto _ : state) {
        bench_support::BareSnapshot snapshot(s.bare);
        const AccountNames n = bareNames(names);
        text::CsvFile file(s.file("ZAIM_M_bare.TXT"));
        file.open();
        bindText(st, 1, s.month);
        bindText(st, 2, shell::MonthBound(s.month));
        qint64 number = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            JournalLine l;
            l.vendor = sqlite3_column_int(st, 0);
            l.vendorName = columnText(st, 1);
            l.project = sqlite3_column_double(st, 2);
            l.account = sqlite3_column_int(st, 3);
            // The code indexes the names on the next line, so the range must be checked first.
            if (l.account < 0 || l.account >= kAccountSlots)
                std::abort();
            l.debit = n[l.account];
            // Column 4 decides the credit account: 89 gives 工事未払金 and 90 gives 未払金. A null reads
            // as 0 and so falls in the first group.
            l.credit = sqlite3_column_int(st, 4) < 90 ? QStringLiteral("工事未払金") : QStringLiteral("未払金");
            // Both parts are trimmed before they are joined, and the colon is written even when
            // one of them is empty.
            l.description = columnText(st, 5) + colon + columnText(st, 6);
            l.amount = sqlite3_column_double(st, 7);
            // Reading a null as a double gives 0, so this flag is what tells a missing tax from a
            // tax of 0. It is taken before the value is read, while the column still has its
            // stored type.
            l.taxNull = sqlite3_column_type(st, 8) == SQLITE_NULL;
            l.tax = sqlite3_column_double(st, 8);
            l.taxClass = sqlite3_column_int(st, 9);
            writeJournalLine(file.writer(), ++number, date, l);
        }
        // Needed before the next pass binds the month and its bound again.
        sqlite3_reset(st);
        file.commit();
        lines = number;
        bench_support::endUserAction();
    }
    sqlite3_finalize(names);
    sqlite3_finalize(st);
    state.counters["lines"] = double(lines);
}

// --- ZAIM_Z.CSV ---------------------------------------------------------

void BM_InspectionFile_Layer(benchmark::State& state)
{
    Setup& s = setup();
    qint64 lines = 0;
    for (auto _ : state) {
        AccountNames names;
        text::CsvFile file(s.file("ZAIM_Z.CSV"));
        file.open();
        // Fills names as well as the lines, and writeInspectionLine uses those names, so the read
        // comes first.
        const std::vector<InspectionLine> selected = readInspectionLines(s.busyYear, names);
        writeInspectionHeading(file.writer());
        qint64 n = 0;
        for (const InspectionLine& l : selected)
            writeInspectionLine(file.writer(), ++n, l, names);
        file.commit();
        lines = n;
        bench_support::endUserAction();
    }
    state.counters["lines"] = double(lines);
}

// Rebuilds the layer's result in three stages: the names are read into known, the statement's rows
// are turned into lines with a sort key beside each, and the lines are arranged and then numbered
// and written. All of it runs under one snapshot, so the lookups match the rows.
void BM_InspectionFile_Bare(benchmark::State& state)
{
    Setup& s = setup();
    sqlite3_stmt* names = s.prepare(QStringLiteral("SELECT ZAIMCD, ZAIMNM FROM ZAIM_MST"));
    sqlite3_stmt* st = s.prepare(inspectionSql());
    bench_support::InspectionNamesBare known(s.bare);
    qint64 lines = 0;
    for (auto _ : state) {
        bench_support::BareSnapshot snapshot(s.bare);
        const AccountNames n = bareNames(names);
        // Inside the loop on purpose: reading the names is part of the work of one user action and
        // has to be timed.
        known.read(s.busyYear);
        text::CsvFile file(s.file("ZAIM_Z_bare.CSV"));
        file.open();
        writeInspectionHeading(file.writer());
        sqlite3_bind_int(st, 1, s.busyYear);
        std::vector<InspectionLine> read;
        db::StoredOrder<3> order;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const bench_support::InspectionNamesBare::Vendor* vendor = known.vendor(st, 1);
            // A line whose vendor is not found is left out. The skip comes before both order.add
            // and read.push_back, which keeps the keys and the lines equal in number.
            if (!vendor)
                continue;
            InspectionLine l;
            l.account = sqlite3_column_int(st, 0);
            if (l.account < 0 || l.account >= kAccountSlots)
                std::abort();
            l.vendor = sqlite3_column_int(st, 1);
            // A date column reads as a date, as the layer's reader gives it.
            l.ymd = QDate::fromString(QLatin1String(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                                    sqlite3_column_bytes(st, 2)),
                                      Qt::ISODate);
            l.amount = sqlite3_column_double(st, 3);
            l.tax = sqlite3_column_double(st, 4);
            l.quantity = sqlite3_column_double(st, 5);
            l.taxClass = sqlite3_column_double(st, 6);
            l.project = sqlite3_column_double(st, 7);
            l.text = columnText(st, 8);
            l.vendorName = vendor->name;
            l.address = vendor->address;
            l.projectName = known.project(sqlite3_column_int64(st, 9));
            // The key is made of the stored values of account, vendor and date, not the converted
            // ones in l, with column 10 passed beside them. No line is handed over with it, so
            // keys and lines belong together by position.
            order.add({bench_support::storedValue(st, 0), bench_support::storedValue(st, 1),
                       bench_support::storedValue(st, 2)},
                      sqlite3_column_int64(st, 10));
            read.push_back(std::move(l));
        }
        sqlite3_reset(st);
        qint64 number = 0;
        // Must come before the loop, because the running number follows the arranged order and not
        // the order in which the rows were read.
        order.arrange(read);
        for (const InspectionLine& l : read)
            writeInspectionLine(file.writer(), ++number, l, n);
        file.commit();
        lines = number;
        bench_support::endUserAction();
    }
    sqlite3_finalize(names);
    sqlite3_finalize(st);
    state.counters["lines"] = double(lines);
}

using bench_support::plain::PlainFile;
using bench_support::plain::quoted;

// One line of the statement as the plain side keeps it until the lines
// are in order.
struct PlainInspectionLine {
    // The slot is the account code itself, used later as the index into the table of account
    // names.
    int slot = 0, vendor = 0;
    bench_support::plain::Day day{};
    // While this is false, day holds no date and the line's date column is written as an empty
    // pair of quotes.
    bool dated = false;
    double amount = 0, tax = 0, quantity = 0, taxClass = 0, project = 0;
    QString text, vendorName, address, projectName;
};

// ZAIM_Z.CSV from the statement's rows by plain C++.
qint64 inspectionPlain(sqlite3* h, bench_support::BareStatement& names, bench_support::BareStatement& st,
                       bench_support::InspectionNamesBare& known, int year, const QString& path)
{
    using namespace bench_support::plain;
    // Stands outside the block below so that the snapshot is released before the file is
    // committed.
    PlainFile file(path);
    qint64 number = 0;
    {
        bench_support::BareSnapshot snapshot(h);
        std::array<QString, kAccountSlots> account;
        for (names.reset(); names.next();) {
            const double code = names.number(0);
            // The code is read as a double so that a fraction shows: 12.5 is refused, where an
            // integer read would have made it 12. Null needs its own test because it reads as 0, a
            // valid slot.
            if (names.isNull(0) || code < 0 || code >= kAccountSlots || code != std::floor(code))
                bench_support::fail("ZAIM_MST", "an account code without a slot");
            account[size_t(code)] = names.storedText(1);
        }
        // Has to run before the rows are stepped, as vendor() and project() are asked about this
        // year's lines.
        known.read(year);
        std::vector<PlainInspectionLine> read;
        db::StoredOrder<3> order;
        sqlite3_stmt* r = st.get();
        for (st.bind(1, year); st.next();) {
            const bench_support::InspectionNamesBare::Vendor* vendor = known.vendor(r, 1);
            if (!vendor)
                continue;
            const double code = sqlite3_column_double(r, 0);
            // The same test as for the names but without one for null, so a line with a null
            // account takes slot 0.
            if (code < 0 || code >= kAccountSlots || code != std::floor(code))
                bench_support::fail("SEIK_HYO", "an account code without a slot");
            PlainInspectionLine p;
            p.slot = int(code);
            p.vendor = sqlite3_column_int(r, 1);
            p.dated = isoDay(r, 2, &p.day);
            p.amount = sqlite3_column_double(r, 3);
            p.tax = sqlite3_column_double(r, 4);
            p.quantity = sqlite3_column_double(r, 5);
            p.taxClass = sqlite3_column_double(r, 6);
            p.project = sqlite3_column_double(r, 7);
            p.text = trimmed(r, 8);
            p.vendorName = vendor->name;
            p.address = vendor->address;
            p.projectName = known.project(sqlite3_column_int64(r, 9));
            order.add({bench_support::storedValue(r, 0), bench_support::storedValue(r, 1),
                       bench_support::storedValue(r, 2)},
                      sqlite3_column_int64(r, 10));
            read.push_back(std::move(p));
        }
        // One buffer serves the whole file: the code below only appends to l, and endLine() closes
        // off the line each time.
        QString& l = file.line();
        for (const char16_t* caption :
             {u"連番", u"科目CD", u"科目名", u"支払先CD", u"支払先", u"支払先所在地", u"年月日", u"金額", u"消費税",
              u"支払額", u"数量", u"課税区分", u"工事CD", u"工事名", u"支払内容"})
            quoted(l, QString::fromUtf16(caption));
        // quoted() puts a comma after the closing quote, so the one after the last caption is
        // taken off. That leaves 15 captions with 14 commas.
        l.chop(1);
        file.endLine();
        order.arrange(read);
        for (const PlainInspectionLine& p : read) {
            // Numbers are not passed through quoted(), so their quotes and commas are added by
            // hand around them: the running number with a width of 6, then the slot with a width
            // of 2.
            l += u'"';
            zeros(l, ++number, 6);
            l += QLatin1StringView("\",\"");
            zeros(l, p.slot, 2);
            l += QLatin1StringView("\",");
            quoted(l, account[size_t(p.slot)]);
            l += u'"';
            zeros(l, p.vendor, 4);
            l += QLatin1StringView("\",");
            quoted(l, p.vendorName);
            quoted(l, p.address);
            l += u'"';
            // 1 March 2021 becomes 20210301. An undated line skips this but keeps its quotes, so
            // the columns after it do not shift.
            if (p.dated)
                date(l, "%04d%02d%02d", p.day.year, p.day.month, p.day.day);
            l += QLatin1StringView("\",");
            // These five columns carry no quotes. The third is worked out here: an amount of 1000
            // with a tax of 100 gives 1000, 100, 1100.
            for (const double v : {p.amount, p.tax, p.amount + p.tax, p.quantity, p.taxClass}) {
                shortest(l, v);
                l += u',';
            }
            l += u'"';
            cents(l, p.project, 10);
            l += QLatin1StringView("\",");
            quoted(l, p.projectName);
            // The last column gets its quotes by hand because quoted() would leave a comma at the
            // end of the line.
            l += u'"';
            l += p.text;
            l += u'"';
            file.endLine();
        }
    }
    file.commit();
    return number;
}

// The layer's file and the plain one, once, byte for byte.
void compareInspectionFiles()
{
    Setup& s = setup();
    {
        // Writes the layer's file with the same calls as the timed benchmark, under a separate
        // name, and ends the user action before the plain side begins.
        AccountNames names;
        text::CsvFile file(s.file("ZAIM_Z_compared.CSV"));
        file.open();
        writeInspectionHeading(file.writer());
        qint64 n = 0;
        for (const InspectionLine& l : readInspectionLines(s.busyYear, names))
            writeInspectionLine(file.writer(), ++n, l, names);
        file.commit();
        bench_support::endUserAction();
    }
    bench_support::BareStatement names(s.bare, "SELECT ZAIMCD, ZAIMNM FROM ZAIM_MST"), st(s.bare, inspectionSql());
    bench_support::InspectionNamesBare known(s.bare);
    inspectionPlain(s.bare, names, st, known, s.busyYear, s.file("ZAIM_Z_plain_compared.CSV"));
    // Both files are committed by now, which matters because a file takes its name only on commit.
    bench_support::expectSameBytes("ZAIM_Z.CSV, layer and plain C++", s.file("ZAIM_Z_compared.CSV"),
                                   s.file("ZAIM_Z_plain_compared.CSV"));
}

void BM_InspectionFile_BarePlain(benchmark::State& state)
{
    Setup& s = setup();
    // The comma expression runs the comparison and then yields true. Being static, it happens once
    // however often the library calls this function, and it comes before the timed loop.
    static const bool compared = (compareInspectionFiles(), true);
    (void)compared;
    // Prepared once per call of this function and reused by all its passes, as on the other bare
    // sides.
    bench_support::BareStatement names(s.bare, "SELECT ZAIMCD, ZAIMNM FROM ZAIM_MST"), st(s.bare, inspectionSql());
    bench_support::InspectionNamesBare known(s.bare);
    qint64 lines = 0;
    for (auto _ : state) {
        lines = inspectionPlain(s.bare, names, st, known, s.busyYear, s.file("ZAIM_Z_plain.CSV"));
        bench_support::endUserAction();
    }
    state.counters["lines"] = double(lines);
}

// The function names registered here are the keys by which main finds the medians, so renaming a
// benchmark means changing the names there too. The sides are registered with the same unit and
// the same settings, which keeps their medians comparable.
BENCHMARK(BM_SummaryJournal_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_SummaryJournal_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_DetailJournal_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_DetailJournal_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_InspectionFile_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_InspectionFile_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_InspectionFile_BarePlain)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

}  // namespace

// Prints each _Layer / _Bare pair's median ratio after the table.
int main(int argc, char** argv)
{
    // A pair's name is completed to two benchmark names: SummaryJournal gives
    // BM_SummaryJournal_Layer and BM_SummaryJournal_Bare. The inspection file's layer median is
    // used twice, against the bare side and against the plain C++ side.
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        for (const char* pair : {"SummaryJournal", "DetailJournal", "InspectionFile"})
            bench_support::printRatio(pair, ms, std::string("BM_") + pair + "_Layer",
                                      std::string("BM_") + pair + "_Bare", bench_support::kReportGoal);
        bench_support::printRatio("InspectionFile against plain C++", ms, "BM_InspectionFile_Layer",
                                  "BM_InspectionFile_BarePlain", bench_support::kReportGoal);
    });
}
