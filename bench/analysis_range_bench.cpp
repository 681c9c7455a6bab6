// Two analyses on the generated office (5,000 projects, 800 vendors,
// 500,000 invoice lines), each through the layer beside bare SQLite doing
// the same work: the same statements with the same values, prepared once,
// on a connection opened with the layer's flags, in one read transaction,
// their rows read with the same conversions and made into the same rows,
// bytes or document by the same code:
//
//   仕入帳 (KJP0300) for one month and all vendors (about 4,000 lines): the
//   row texts and the SIIRE.CSV bytes: the ordered query, the account
//   table, the vendor's name once a vendor and the project's name once a
//   line through the lookups' own statements. A second bare side runs the
//   same statements through the C API and makes every cell and file line
//   by plain C++ (integers to text with grouping, snprintf for codes and
//   quantities, the project's key rounded by snprintf and strtod), the
//   lines through the same code page 932 encoder into the same kind of
//   buffer; its rows and bytes are compared with the layer's once.
//
//   指定業者支払集計 (KJP0280) for the ten busiest vendors and one fiscal
//   year up to its last month: the grouped statement and the names of each
//   drawn group through the lookups' statements, drawn by the same
//   document class.
//
//   工事別支払明細台帳 (KJP0310) for every project over twelve months, with
//   its KMEISAI.CSV: the ledger's one ordered query and the major accounts'
//   names, each line read as the ledger reads it, drawn and written by the
//   same ledger code. A second bare side runs the same statements through
//   the C API and makes every cell, header line and file line by plain C++
//   (integers to text with grouping, snprintf for codes and dates), the sums
//   in whole yen: the same cells go to the same ledger document, the same
//   lines through the same code page 932 encoder into the same kind of
//   file. Document and file are compared with the layer's once.
//
// Each iteration is one user action on both sides. The median ratios are
// printed at the end against the goal of 1.5.
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/cp932.h"
#include "platform/text/csv_writer.h"
#include "reports/analysis/project_payment_ledger.h"
#include "reports/analysis/purchase_book.h"
#include "reports/analysis/selected_vendor_totals.h"
#include "reports/document/ledger_document.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/period.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"
#include "support/cached_office.h"
#include "support/median_reporter.h"
#include "support/plain_file.h"
#include "support/plain_text.h"
#include "support/report_bare.h"
#include "support/same_output.h"
#include "support/stored_rows.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

using reports::analysis::PurchaseLine;

// Setup counts this month's lines with dates written out in its SQL, so the two have to be changed
// together.
const QDate kMonth(2020, 6, 1);  // the purchase book's month
const int kYear = 2020;          // the totals' fiscal year, up to March 2021
const QDate kLastMonth(2021, 3, 1);
// A fixed print time instead of the clock, so that documents drawn one after the other can be
// compared page by page without differing in their time.
const QDateTime kStart(QDate(2021, 4, 1), QTime(9, 0));

// What the benchmarks share: the bare connection and figures read from the database once. They are
// found before any timed loop, since each benchmark calls setup() first.
struct Setup {
    sqlite3* bare = nullptr;
    QList<double> vendors;  // the ten busiest
    int lines = 0;          // of the month

    Setup()
    {
        bare = bench_support::openCachedOffice("analysis_range_bench");
        sqlite3_stmt* st = nullptr;
        // The vendor code breaks ties in the line count, so the same ten vendors are chosen on
        // every run.
        sqlite3_prepare_v2(bare, "SELECT GYOSCD FROM SEIK_HYO GROUP BY GYOSCD ORDER BY count(*) DESC, GYOSCD LIMIT 10",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            vendors << sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
        // The upper bound is exclusive: a line dated 2020-06-30 is counted and one dated
        // 2020-07-01 is not. The count is only reported beside the times and steers nothing.
        sqlite3_prepare_v2(bare, "SELECT count(*) FROM SEIK_HYO WHERE YMD >= '2020-06-01' AND YMD < '2020-07-01'", -1,
                           &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            lines = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    // Runs at program exit, as the object is a function static. The statements of the benchmarks
    // are locals and are gone by then.
    ~Setup() { bench_support::closeBare(bare); }
};

// Built on the first call, after main has started, and shared by every later caller.
Setup& setup()
{
    static Setup s;
    return s;
}

using bench_support::BareStatement;

// --- 仕入帳: rows and SIIRE.CSV ---------------------------------------------

// The rows' texts, kept only for the comparison, and the file's bytes.
struct BookOutput {
    // csv keeps a pointer to this buffer, so the buffer must be declared ahead of it: it is then
    // constructed first and destroyed last.
    QBuffer buffer;
    text::CsvWriter csv{&buffer};
    // Adds up the number of cells in each row. The benchmarks hand it to DoNotOptimize, so that
    // the making of the rows has a result that is used.
    qsizetype rowChars = 0;
    // Null in the timed runs, so that storing the rows is not measured. comparePurchaseBooks
    // points it at a list.
    std::vector<QStringList>* kept = nullptr;

    BookOutput()
    {
        // The buffer has to be open before the captions, the first line of the file, are written
        // through csv.
        buffer.open(QIODevice::WriteOnly);
        reports::analysis::writeSiireCaptions(csv);
        csv.endLine();
    }
    void add(const PurchaseLine& l, const QString& vendorName, const QString& projectName, const QString& account)
    {
        const QStringList row = reports::analysis::purchaseRow(l, account);
        rowChars += row.size();
        if (kept)
            kept->push_back(row);
        reports::analysis::writeSiireLine(csv, l, vendorName, projectName, account);
        csv.endLine();
    }
    // Flushes before asking for the size, so that text still held by the writer is counted.
    qint64 finish()
    {
        csv.flush();
        return buffer.size();
    }
};

// One complete run through the layer. The account names and the lookups are made anew on each
// call, so no name remembered from an earlier iteration shortens a later one.
void layerBook(BookOutput& out)
{
    const reports::analysis::PurchaseNames accounts;
    shell::Lookups names;
    // Together with vendorName this remembers the last vendor looked up. Both live outside the
    // batches, so a vendor whose lines run across two batches is still looked up once.
    int vendor = -1;
    QString vendorName;
    reports::analysis::PurchaseLines lines(kMonth, shell::MonthBound(kMonth));
    // The batch is emptied in the step expression, after its lines have been added and before
    // next() fills it again. The loop ends when next() returns false.
    for (std::deque<PurchaseLine> batch; lines.next(batch); batch.clear())
        for (const PurchaseLine& l : batch) {
            if (l.vendor != vendor) {
                vendor = l.vendor;
                vendorName = names.GetGyosText(vendor, shell::NameKind::Full);
            }
            out.add(l, vendorName, names.GetKojiName(l.project, shell::NameKind::Short), accounts.account(l.account));
        }
    out.finish();
}

void BM_PurchaseBook_Layer(benchmark::State& state)
{
    Setup& s = setup();
    qint64 bytes = 0;
    for (auto _ : state) {
        BookOutput out;
        layerBook(out);
        // layerBook has already called finish(), so the buffer holds the whole file here.
        bytes = out.buffer.size();
        benchmark::DoNotOptimize(out.rowChars);
        bench_support::endUserAction();
    }
    state.counters["lines"] = s.lines;
    state.counters["bytes"] = double(bytes);
}

// The text PurchaseNames runs.
const char* const kAccountNamesSql = "SELECT ZAIMCD, ZAIMNM FROM ZAIM_MST";

// The same book through the bare reader. Rows and file lines go through BookOutput as on the
// layer's side, so the reading is what differs.
void BM_PurchaseBook_Bare(benchmark::State& state)
{
    Setup& s = setup();
    // Constructed once, outside the loop, and used again by every iteration.
    bench_support::PurchaseBookBare book(s.bare);
    qint64 bytes = 0;
    for (auto _ : state) {
        BookOutput out;
        {
            // The block ends the read transaction before the writer is flushed and the action is
            // closed.
            bench_support::BareSnapshot snapshot(s.bare);
            const std::array<QString, 100> accountNames = book.accountNames();
            // Codes index an array of 100 names. A code outside 0 to 99, such as 100 or -1, gives
            // an empty name instead of a read past the array.
            const auto accountName = [&](int code) {
                return code >= 0 && code < int(accountNames.size()) ? accountNames[size_t(code)] : QString();
            };
            int named = -1;
            QString vendorName;
            for (const PurchaseLine& l : book.lines(kMonth, shell::MonthBound(kMonth))) {
                // One lookup for each run of lines with the same vendor, which comes to one a
                // vendor as long as the lines arrive in vendor order.
                if (l.vendor != named) {
                    named = l.vendor;
                    vendorName = book.vendorName(l.vendor);
                }
                out.add(l, vendorName, book.projectName(l.project), accountName(l.account));
            }
        }
        bytes = out.finish();
        benchmark::DoNotOptimize(out.rowChars);
        bench_support::endUserAction();
    }
    state.counters["lines"] = s.lines;
    state.counters["bytes"] = double(bytes);
}

// --- 仕入帳 by plain C++ ---------------------------------------------------

// The rows' texts and SIIRE.CSV's lines, encoded as the layer's writer
// encodes them into the same kind of buffer, in blocks of 64 KiB.
struct PlainBook {
    QBuffer buffer;
    // Encoded bytes waiting for the next write to the buffer, while line holds the text of the
    // file line being built.
    QByteArray pending;
    QString line;
    qsizetype rowChars = 0;
    std::vector<QStringList>* kept = nullptr;

    PlainBook()
    {
        buffer.open(QIODevice::WriteOnly);
        // endLine empties the line by truncating it, which keeps this capacity, so an ordinary
        // line is built without a new allocation.
        line.reserve(512);
    }
    // Closes the current line, encodes it into pending and leaves line empty for the next one. The
    // size is tested after appending: with 65,500 bytes waiting, a line of 100 bytes makes 65,600,
    // and all of them are written together.
    void endLine()
    {
        line += QLatin1StringView("\r\n");
        cp932::appendEncoded(pending, line);
        line.truncate(0);
        if (pending.size() >= 64 * 1024)
            flush();
    }
    // endLine calls this only at the block size, so whoever fills the book must call it once more
    // at the end for the remainder.
    void flush()
    {
        buffer.write(pending);
        pending.truncate(0);
    }
};

// The book's statements, prepared once.
struct PlainBookStatements {
    BareStatement lines, accounts, vendors, projects;
    explicit PlainBookStatements(sqlite3* h)
        : lines(h, reports::analysis::purchaseLinesSql(bench_support::everyVendor())), accounts(h, kAccountNamesSql),
          vendors(h, shell::Lookups::statementFor(u"GYOS_MST")), projects(h, shell::Lookups::statementFor(u"KOJI_MST"))
    {}
};

// Reads all lines of the month first, arranges them in the book's order, and then makes the row
// and the file line of each. The sorting is done here and not by the statement, which is why the
// lines are held in memory.
void plainBook(sqlite3* h, PlainBookStatements& st, PlainBook& out)
{
    using namespace bench_support::plain;
    // Column positions in the statement from purchaseLinesSql. They are used directly with the C
    // API, so a change to that select list has to be repeated here in the same order.
    enum {
        kVendor,
        kYmd,
        kText,
        kProject,
        kAccount,
        kQuantity,
        kUnit,
        kPrice,
        kAmount,
        kTax,
        kTaxClass,
        kPayDay,
        kLineNo,
        kRowid
    };
    const int gyosname = st.vendors.column("GYOSNAME"), kojinm = st.projects.column("KOJINM");
    // Held to the end of the function, because the vendor and project names are still looked up
    // while the lines are written.
    bench_support::BareSnapshot snapshot(h);
    std::array<QString, 100> accountNames;
    for (st.accounts.reset(); st.accounts.next();) {
        const int code = st.accounts.integer(0);
        // A null code is skipped rather than filed under a number, and the range test keeps the
        // index inside the 100 places.
        if (!st.accounts.isNull(0) && code >= 0 && code < int(accountNames.size()))
            accountNames[size_t(code)] = st.accounts.text(1);
    }
    // An alias of the line that endLine empties, so what is appended after each endLine starts a
    // new file line.
    QString& l = out.line;
    for (const char16_t* c : {u"仕入先CD", u"仕入先名", u"日付", u"品名", u"工事CD", u"工事名", u"科目CD", u"科目名",
                              u"数量", u"単位", u"単価", u"金額", u"消費税", u"課税区分CD", u"課税区分"})
        quoted(l, QString::fromUtf16(c));
    // quoted ends each field with a comma, so the one after the last caption is removed.
    l.chop(1);
    out.endLine();
    const QString taxable = QStringLiteral("課税"), exempt = QStringLiteral("非課税");
    // The raw handle of the statement that st.lines steps. Its text pointers hold only until the
    // next step, so each string is copied into the Read before next() runs again.
    sqlite3_stmt* r = st.lines.get();
    // Every line read, then put in the book's order.
    struct Read {
        int vendor, account, taxClass;
        double project, quantity, price, amount, tax;
        QString month, text, unit;
    };
    std::deque<Read> read;
    // Sorts by four keys: vendor, date, pay day and line number.
    db::StoredOrder<4> order;
    for (st.lines.bind(1, bench_support::isoDate(kMonth)).bind(2, shell::MonthBound(kMonth)); st.lines.next();) {
        // Codes are read as doubles and cut to int, so 3.0 becomes 3. The C API returns 0.0 for a
        // null, which makes a null code 0.
        Read line{int(sqlite3_column_double(r, kVendor)),   int(sqlite3_column_double(r, kAccount)),
                  int(sqlite3_column_double(r, kTaxClass)), sqlite3_column_double(r, kProject),
                  sqlite3_column_double(r, kQuantity),      sqlite3_column_double(r, kPrice),
                  sqlite3_column_double(r, kAmount),        sqlite3_column_double(r, kTax),
                  QString(),                                trimmed(r, kText),
                  trimmed(r, kUnit)};
        // The text is fetched before its length, the order SQLite advises, since fetching may
        // convert the value. A null has length 0, so the pointer is not followed. 2020-06-15
        // becomes 2020/06, and a value that is too short or lacks the dash leaves the month empty.
        const auto* ymd = reinterpret_cast<const char*>(sqlite3_column_text(r, kYmd));
        if (sqlite3_column_bytes(r, kYmd) >= 7 && ymd[4] == '-')
            line.month = QLatin1StringView(ymd, 4) + u'/' + QLatin1StringView(ymd + 5, 2);
        // The key keeps the stored value, but a null vendor is sorted as 0, in agreement with the
        // 0 that the line itself carries for it.
        db::StoredValue code = bench_support::storedValue(r, kVendor);
        // One key set is added for each line pushed to read, in the same sequence, so that
        // arrange() can match the keys to the lines. Adding one without the other would put lines
        // in wrong places.
        order.add({code.isNull() ? db::StoredValue::integer(0) : std::move(code), bench_support::storedValue(r, kYmd),
                   bench_support::storedValue(r, kPayDay), bench_support::storedValue(r, kLineNo)},
                  sqlite3_column_int64(r, kRowid));
        read.push_back(std::move(line));
    }
    int named = -1;
    QString vendorName;
    order.arrange(read);
    for (const Read& line : read) {
        const int vendor = line.vendor, account = line.account, taxClass = line.taxClass;
        const double project = line.project, quantity = line.quantity, price = line.price, amount = line.amount,
                     tax = line.tax;
        // The vendor is the first sort key, so its lines are now adjacent and its name is looked
        // up once.
        if (vendor != named) {
            named = vendor;
            vendorName = bench_support::lookUp(st.vendors, vendor, gyosname);
        }
        // Looked up for every line: within a vendor the lines run by date, so the project can
        // change from one to the next.
        const QString projectName = bench_support::lookUp(st.projects, round15(project), kojinm);
        // One arm is an array element and the other a temporary, so the reference binds to a copy
        // that lives until the end of this pass through the loop.
        const QString& accountName = account >= 0 && account < int(accountNames.size()) ? accountNames[size_t(account)]
                                                                                        : QString();
        const QString &month = line.month, &text = line.text, &unit = line.unit;
        // Class 0 gives 課税, class 1 gives 非課税, and any other, such as 2, an empty label.
        const QString& taxLabel = taxClass == 0 ? taxable : taxClass == 1 ? exempt : QString();
        // the row
        QStringList row;
        row.reserve(10);
        QString code, count;
        // The row takes project and quantity through cents, while the file below takes the same
        // two values through rounded15.
        cents(code, project);
        cents(count, quantity);
        row << month << text << code << accountName << count << unit << grouped(price) << grouped(amount)
            << grouped(tax) << taxLabel;
        out.rowChars += row.size();
        if (out.kept)
            out.kept->push_back(row);
        // SIIRE.CSV
        integer(l, vendor);
        // The number helpers add no separator, so a comma follows each of them by hand. quoted
        // brings its own.
        l += u',';
        quoted(l, vendorName);
        quoted(l, month);
        quoted(l, text);
        rounded15(l, project);
        l += u',';
        quoted(l, projectName);
        integer(l, account);
        l += u',';
        quoted(l, accountName);
        rounded15(l, quantity);
        l += u',';
        quoted(l, unit);
        for (const double v : {price, amount, tax}) {
            rounded15(l, v);
            l += u',';
        }
        integer(l, taxClass);
        // The last field is quoted by hand, because quoted would leave a comma at the end of the
        // line.
        l += QLatin1StringView(",\"");
        l += taxLabel;
        l += u'"';
        out.endLine();
    }
    // Writes the last block, which is normally below the 64 KiB at which endLine flushes. Without
    // it the end of the file would be missing.
    out.flush();
}

// The layer's rows and bytes beside the plain ones, once.
void comparePurchaseBooks(PlainBookStatements& st)
{
    // Runs both ways once with the rows kept, compares the rows as text and then the two files
    // byte for byte. Row differences are looked for first because they can name the row and show
    // both versions.
    std::vector<QStringList> layerRows, plainRows;
    BookOutput layer;
    layer.kept = &layerRows;
    layerBook(layer);
    bench_support::endUserAction();
    PlainBook plain;
    plain.kept = &plainRows;
    plainBook(setup().bare, st, plain);
    // Goes to the longer of the two lists, so a surplus row counts as a difference: with 3 rows
    // against 4, row 4 is compared with (none).
    for (size_t i = 0; i < std::max(layerRows.size(), plainRows.size()); ++i) {
        const QString a = i < layerRows.size() ? layerRows[i].join(u'|') : QStringLiteral("(none)");
        const QString b = i < plainRows.size() ? plainRows[i].join(u'|') : QStringLiteral("(none)");
        if (a != b)
            bench_support::fail("仕入帳 rows, layer and plain C++",
                                qPrintable(QStringLiteral("row %1: %2 beside %3").arg(i + 1).arg(a, b)));
    }
    std::printf("仕入帳 rows, layer and plain C++: the same %zu rows on both sides\n", layerRows.size());
    // The bytes are put into files because expectSameBytes takes paths. The directory and both
    // files are removed when the function returns.
    QTemporaryDir dir;
    const QString layerFile = QDir(dir.path()).filePath(QStringLiteral("SIIRE.CSV")),
                  plainFile = QDir(dir.path()).filePath(QStringLiteral("SIIRE_plain.CSV"));
    for (const auto& [path, bytes] :
         {std::pair{layerFile, layer.buffer.data()}, std::pair{plainFile, plain.buffer.data()}}) {
        // Scoped to one pass, so the file is closed and complete before the comparison reads it. A
        // write shorter than the data counts as a failure.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            bench_support::fail(qPrintable(path), qPrintable(f.errorString()));
    }
    bench_support::expectSameBytes("SIIRE.CSV, layer and plain C++", layerFile, plainFile);
}

void BM_PurchaseBook_BarePlain(benchmark::State& state)
{
    Setup& s = setup();
    PlainBookStatements st(s.bare);
    // The framework may enter this function several times, and the static makes the comparison run
    // only on the first entry. It stands ahead of the loop, so it is not timed.
    static const bool compared = (comparePurchaseBooks(st), true);
    (void)compared;
    qint64 bytes = 0;
    for (auto _ : state) {
        // A new book for each iteration, so every run fills its buffer from empty.
        PlainBook out;
        plainBook(s.bare, st, out);
        bytes = out.buffer.size();
        benchmark::DoNotOptimize(out.rowChars);
        bench_support::endUserAction();
    }
    state.counters["lines"] = s.lines;
    state.counters["bytes"] = double(bytes);
}

// --- 指定業者支払集計: the recorded document ------------------------------

reports::analysis::VendorTotalsRequest totalsRequest() { return {kYear, kLastMonth, setup().vendors}; }

// Resetting, drawing and closing a new document are all inside the loop, as in the bare version,
// so both sides carry the same cost for the document.
void BM_VendorTotals_Layer(benchmark::State& state)
{
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        reports::analysis::writeVendorTotals(vp, totalsRequest(), kStart);
        vp.EndDoc();
        pages = vp.PageCount();
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}

void BM_VendorTotals_Bare(benchmark::State& state)
{
    Setup& s = setup();
    const auto request = totalsRequest();
    // The statement's text depends on the number of vendors, so it is made for exactly the vendors
    // bound below.
    BareStatement st(s.bare, reports::analysis::vendorTotalsSql(int(s.vendors.size()))),
        vendorNames(s.bare, shell::Lookups::statementFor(u"GYOS_MST")),
        projectNames(s.bare, shell::Lookups::statementFor(u"KOJI_MST")),
        accountNames(s.bare, shell::Lookups::statementFor(u"ZAIM_MST"));
    // The order must follow the statement's placeholders: year, month bound, then one value for
    // each vendor.
    db::Params params{request.year, shell::MonthBound(request.month)};
    for (const double v : s.vendors)
        params << v;
    const int vendor = st.column("VENDOR"), project = st.column("PROJECT"), account = st.column("ACCOUNT"),
              amount = st.column("AMOUNT"), tax = st.column("TAX");
    const int gyosnm = vendorNames.column("GYOSNM"), kojinm = projectNames.column("KOJINM"),
              zaimnm = accountNames.column("ZAIMNM");
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        {
            bench_support::BareSnapshot snapshot(s.bare);
            // Created inside the snapshot block, because finish() must come after the last group
            // and before EndDoc closes the pages.
            reports::analysis::VendorTotalsDocument doc(vp, request, kStart);
            int named = 0;
            QString vendorName;
            // Binding in the loop's first part restarts the statement in every iteration with the
            // same values.
            for (st.bind(params); st.next();) {
                reports::analysis::VendorGroup g;
                g.vendor = st.integer(vendor);
                g.project = st.number(project);
                g.account = st.integer(account);
                g.amount = st.number(amount);
                g.tax = st.number(tax);
                // Names are looked up only for groups that the document will draw. The others are
                // still passed to add(), without names.
                if (doc.drawn(g.amount, g.tax)) {
                    // The null test forces a lookup for the first drawn group even when its vendor
                    // is 0, the starting value of named.
                    if (vendorName.isNull() || g.vendor != named) {
                        vendorName = bench_support::lookUp(vendorNames, g.vendor, gyosnm);
                        named = g.vendor;
                    }
                    g.vendorName = vendorName;
                    g.projectName = bench_support::lookUp(projectNames, shell::Lookups::projectKey(g.project), kojinm);
                    g.accountName = bench_support::lookUp(accountNames, g.account, zaimnm);
                }
                doc.add(g);
            }
            doc.finish();
        }
        vp.EndDoc();
        pages = vp.PageCount();
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}

// --- 工事別支払明細台帳: the document and KMEISAI.CSV ---------------------

const reports::analysis::RangeRequest kTwelveMonths{QDate(2020, 4, 1), QDate(2021, 3, 1), std::nullopt};

// The timed loop shared by the Layer and Bare side of the payment ledger. draw fills the document
// and the file and returns whether it found lines; creating, committing and closing them is done
// here for both.
template <typename Draw>
void paymentLedger(benchmark::State& state, const char* fileName, Draw draw)
{
    // Called only for its effect: the connection is opened before the timing starts.
    setup();
    // Outlives the loop, so every iteration writes to the same path, and the directory is removed
    // once the benchmark is done.
    QTemporaryDir out;
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        reports::analysis::DataFile file(QDir(out.path()).filePath(QString::fromLatin1(fileName)));
        // A ledger without lines would finish very quickly, so the run is marked as an error
        // instead of passing as a good time.
        if (!draw(vp, file))
            state.SkipWithError("the ledger found no lines");
        file.commit();
        vp.EndDoc();
        pages = vp.PageCount();
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}

void BM_ProjectPaymentLedger_Layer(benchmark::State& state)
{
    paymentLedger(state, "KMEISAI.CSV", [](print::PageDocument& vp, reports::analysis::DataFile& file) {
        return reports::analysis::writeProjectLedger(vp, kTwelveMonths, &file, kStart);
    });
}

// Feeds the ledger's own drawing code with rows from a bare statement. Both statements are
// prepared outside the loop and used again by each iteration.
void BM_ProjectPaymentLedger_Bare(benchmark::State& state)
{
    Setup& s = setup();
    BareStatement lines(s.bare, reports::analysis::projectLedgerSql(bench_support::everyProject())),
        majors(s.bare, bench_support::kMajorNamesSql);
    paymentLedger(state, "KMEISAI_bare.CSV", [&](print::PageDocument& vp, reports::analysis::DataFile& file) {
        bench_support::BareSnapshot snapshot(s.bare);
        const reports::analysis::MajorAccountNames names = bench_support::readMajorAccountNames(majors);
        // The rows are created only when drawProjectLedger asks for them. The optional stands
        // outside the callback because the callback returns a reference, which must stay valid
        // while the ledger is being drawn.
        std::optional<bench_support::PaymentLedgerRows> rows;
        const bool drew = reports::analysis::drawProjectLedger(vp, kTwelveMonths, &file, kStart, names,
                                                               [&]() -> reports::analysis::PaymentLedgerRows& {
                                                                   return rows.emplace(lines, kTwelveMonths);
                                                               });
        // Reset while the snapshot is still open: a statement left in the middle of its rows would
        // keep the read going after the snapshot's end.
        lines.reset();
        return drew;
    });
}

// --- the same ledger and file by plain C++ -----------------------------------

// The ledger's table format, as it draws it.
const QString kLedgerFormat = QStringLiteral(
    "^+1008|>+720|<+1872|<+2880|>+1152|>+1152|>+1152|>+1152|>+1152|>+1152|>+1296|>+1152|>+1440;");
// The major accounts that have a column of their own. Account 4 has none, so an amount under it
// appears only in the sum columns. Four leading cells, these six and three sums make the 13
// columns of kLedgerFormat.
constexpr std::array<int, 6> kMajorColumns{1, 2, 3, 5, 6, 7};

using bench_support::plain::PlainFile;
using bench_support::plain::quoted;

using enum bench_support::PaymentLedgerColumn;

bool isNull(sqlite3_stmt* st, int column) { return sqlite3_column_type(st, column) == SQLITE_NULL; }

// "yy/mm/dd" or "yyyy/mm/dd" of a date column as the ledger writes it;
// nothing for Null.
void isoDate(QString& out, sqlite3_stmt* st, int column, const char* format)
{
    // isoDay reports whether the column holds a date, and nothing is appended otherwise. Year,
    // month and day are always passed; a format that names only the first two leaves the day
    // unused, as printf allows.
    if (bench_support::plain::Day d; bench_support::plain::isoDay(st, column, &d))
        bench_support::plain::date(out, format, d.year, d.month, d.day);
}

// Reads the row the statement stands on, so it has to be called before the next step.
QString headerLine(sqlite3_stmt* r)
{
    using namespace bench_support::plain;
    QString h = QStringLiteral("    工事:");
    // Stays empty for a null code, which still fills its place with 11 blanks below.
    char code[48] = "";
    if (!isNull(r, kKojicd))
        std::snprintf(code, sizeof code, "%.2f", sqlite3_column_double(r, kKojicd));
    char padded[16];
    // Pads and cuts to exactly 11 characters, so the captions after it stay in place: 1234.50 is
    // followed by four blanks.
    ascii(h, padded, std::snprintf(padded, sizeof padded, "%-11.11s", code));
    h += QStringLiteral("  工事名:") + stored(r, kKojinm) + QStringLiteral("  契約金:");
    // A null contract sum leaves the place after its caption empty instead of showing 0.
    if (!isNull(r, kContract))
        grouped(h, sqlite3_column_double(r, kContract));
    h += QStringLiteral("  消費税:");
    if (!isNull(r, kContractTax))
        grouped(h, sqlite3_column_double(r, kContractTax));
    h += QStringLiteral("          着工:");
    isoDate(h, r, kStartym, "%04d/%02d/%02d");
    h += QStringLiteral("  完工:");
    isoDate(h, r, kEndym, "%04d/%02d/%02d");
    h += QStringLiteral("    完成月:");
    isoDate(h, r, kKanseiym, "%04d/%02d");
    return h + QStringLiteral("    工種:") + stored(r, kBunm);
}

// Sums by major account (1 to 7), of the amounts (10), the tax (11), both (12).
using PlainTotals = std::array<long long, 13>;

// Lays a set of totals out over the 13 columns, with the label in the third. The amount columns
// follow kMajorColumns, so they stand under the same heads as in the detail rows.
QStringList plainTotalsRow(const QString& label, const PlainTotals& t)
{
    QStringList cells{QString(), QString(), label, QString()};
    for (const int c : kMajorColumns)
        cells << bench_support::plain::grouped(double(t[size_t(c)]));
    for (const size_t c : {10, 11, 12})
        cells << bench_support::plain::grouped(double(t[c]));
    return cells;
}

// One line of the statement as the plain side keeps it until the lines
// are in order.
struct PlainLedgerLine {
    // Holds everything the row and the file line need, since the statement has moved on by the
    // time the lines are written.
    double project = 0;
    bench_support::plain::Day ymd{};
    // Whole yen as integers, so that the month and project totals add up without rounding errors.
    long long amount = 0, tax = 0;
    int major = 0, vendor = 0;
    // The vendor's name is kept twice because the document shows it trimmed and the file takes the
    // stored form.
    QString day, vendorName, storedVendorName, text, storedProjectName;
    quint32 header = 0;  // its project's header line
};

// The ordering for the map of project codes. Two codes count as the same when neither sorts before
// the other.
struct SameCode {
    bool operator()(const db::StoredValue& a, const db::StoredValue& b) const { return db::compareStored(a, b) < 0; }
};

// The ledger and its file from the statement's rows; false when it found none.
bool drawPlainLedger(sqlite3* h, BareStatement& lines, BareStatement& majors, print::PageDocument& vp,
                     const QString& path)
{
    using namespace bench_support::plain;
    // Covers the account names and the ledger's lines, so both come from one state of the
    // database.
    bench_support::BareSnapshot snapshot(h);
    const reports::analysis::MajorAccountNames names = bench_support::readMajorAccountNames(majors);
    QStringList heads{QStringLiteral("年月日"), QStringLiteral("No"), QStringLiteral("支払先"),
                      QStringLiteral("支払内容（備考）")};
    for (const int c : kMajorColumns)
        heads << names[size_t(c)];
    heads << QStringLiteral("合計") << QStringLiteral("消費税") << QStringLiteral("総合計");
    reports::LedgerDocument doc(vp, kTwelveMonths.title(QStringLiteral("工事別支払明細台帳")), kLedgerFormat,
                                reports::ledgerHead(heads), kStart);
    doc.setRules({.groupRowsOpenPages = true, .totalsBorder = print::BorderAll});
    doc.begin();
    sqlite3_stmt* r = lines.get();
    std::deque<PlainLedgerLine> read;
    // The header line of each project is made once, while its row is current, and kept here. The
    // lines carry only an index into this list, which stays right after they are sorted.
    std::vector<QString> headers;
    std::map<db::StoredValue, quint32, SameCode> headerOfCode;
    db::StoredOrder<6> order;
    // The bounds are bound as the first day of the range and its end. The statement does not have
    // to deliver the lines in order, as they are arranged afterwards.
    for (lines.bind(1, bench_support::isoDate(kTwelveMonths.from())).bind(2, kTwelveMonths.end()); lines.next();) {
        PlainLedgerLine p;
        p.project = sqlite3_column_double(r, kKojicd);
        isoDay(r, kYmd, &p.ymd);
        // Rounds to the nearest yen with halves going away from zero, so 1234.5 becomes 1235.
        p.amount = std::llround(sqlite3_column_double(r, kAmount));
        p.tax = std::llround(sqlite3_column_double(r, kTax));
        p.major = int(sqlite3_column_double(r, kDaicd));
        p.vendor = int(sqlite3_column_double(r, kGyoscd));
        // A null pay day leaves the text empty, and 99 is written as 末.
        if (!isNull(r, kPayDay)) {
            const int payDay = sqlite3_column_int(r, kPayDay);
            if (payDay == 99)
                p.day = QStringLiteral("末");
            else
                integer(p.day, payDay, 2);
        }
        p.vendorName = trimmed(r, kGyosnm);
        p.storedVendorName = stored(r, kGyosnm);
        p.text = trimmed(r, kNaiyo);
        p.storedProjectName = stored(r, kKojinm);
        db::StoredValue code = bench_support::storedValue(r, kKojicd);
        // Inserts only when the code is new, giving it the index its header is about to take: the
        // third different code gets 2. The map keeps its own copy, as code itself is moved into
        // the sort key below.
        const auto [header, added] = headerOfCode.try_emplace(code, quint32(headers.size()));
        if (added)
            headers.push_back(headerLine(r));
        p.header = header->second;
        // The keys run from project and date through pay day and vendor to HARAIBI and GYONO. A
        // null project sorts as 0, the same number that p.project holds for it.
        order.add({code.isNull() ? db::StoredValue::integer(0) : std::move(code), bench_support::storedValue(r, kYmd),
                   bench_support::storedValue(r, kPayDay), bench_support::storedValue(r, kGyoscd),
                   bench_support::storedValue(r, kHaraibi), bench_support::storedValue(r, kGyono)},
                  sqlite3_column_int64(r, kRowid));
        read.push_back(std::move(p));
    }
    // Returns before PlainFile is created, so an empty ledger writes no file.
    if (read.empty())
        return false;
    order.arrange(read);
    const std::deque<PlainLedgerLine>& sorted = read;
    PlainFile file(path);
    QString& l = file.line();
    for (const char16_t* c : {u"工事CD", u"工事名", u"年月日", u"No", u"支払先", u"支払内容（備考）"})
        quoted(l, QString::fromUtf16(c));
    for (const int c : kMajorColumns)
        quoted(l, names[size_t(c)]);
    for (const char16_t* c : {u"合計", u"消費税", u"総合計"})
        quoted(l, QString::fromUtf16(c));
    l.chop(1);
    file.endLine();
    QStringList cells;
    // One pass for each project. The header has no step, because the inner loop moves the same
    // iterator on to the first line of the next project.
    for (auto line = sorted.begin(); line != sorted.end();) {
        const double project = line->project;
        // Set ahead of the page break, so that the page being opened already has this project's
        // heading.
        doc.setHeading(headers[line->header]);
        doc.breakPage();
        PlainTotals projectTotals{}, monthTotals{};
        // -1 stands for no month yet, which keeps a subtotal from being drawn before the first
        // line.
        int month = -1;
        // Captures by reference, so each call uses the month and totals of that moment. For 202006
        // the remainder is 6 and the label reads 6月小計.
        const auto monthRow = [&] {
            return plainTotalsRow(QStringLiteral("*  %1月小計  *").arg(month % 100), monthTotals);
        };
        // The project is the first sort key, so all its lines are adjacent and the comparison of
        // equal doubles finds the end of the group.
        for (; line != sorted.end() && line->project == project; ++line) {
            const PlainLedgerLine& p = *line;
            // The year is part of the number, 202006 for June 2020, so the same month of two years
            // would not be added together.
            const int m = p.ymd.year * 100 + p.ymd.month;
            if (m != month) {
                // The finished month is drawn before its number and its totals are replaced.
                if (month >= 0)
                    doc.groupRow(monthRow());
                month = m;
                monthTotals = {};
            }
            // KMEISAI.CSV
            rounded15(l, project);
            l += u',';
            quoted(l, p.storedProjectName);
            // The date is put together from two pieces inside one pair of quotes, the year and
            // month and then the day text, as in 2020/06/末.
            l += u'"';
            date(l, "%04d/%02d/", p.ymd.year, p.ymd.month);
            l += p.day;
            l += QLatin1StringView("\",");
            integer(l, p.vendor);
            l += u',';
            quoted(l, p.storedVendorName);
            quoted(l, p.text);
            for (const int c : kMajorColumns) {
                // In the file the other accounts get 0, while the document row below leaves their
                // cells empty.
                integer(l, c == p.major ? p.amount : 0);
                l += u',';
            }
            integer(l, p.amount);
            l += u',';
            integer(l, p.tax);
            // A blank takes the place of the sign when the sum is not negative, and another blank
            // always follows: 1500 is written as a blank, 1500 and a blank, and -1500 without the
            // leading blank.
            l += p.amount + p.tax < 0 ? QLatin1StringView(",") : QLatin1StringView(", ");
            integer(l, p.amount + p.tax);
            l += u' ';
            file.endLine();
            // the row
            for (PlainTotals* t : {&projectTotals, &monthTotals}) {
                (*t)[size_t(p.major)] += p.amount;
                (*t)[10] += p.amount;
                (*t)[11] += p.tax;
                (*t)[12] += p.tax + p.amount;
            }
            cells.clear();
            QString first;
            // The document shows a two-digit year, 20/06/ for June 2020, where the file has four
            // digits.
            date(first, "%02d/%02d/", p.ymd.year % 100, p.ymd.month);
            cells << first + p.day << integer(p.vendor) << p.vendorName << p.text;
            for (const int c : kMajorColumns)
                cells << (c == p.major ? grouped(double(p.amount)) : QString());
            cells << grouped(double(p.amount)) << grouped(double(p.tax)) << grouped(double(p.amount + p.tax));
            doc.detailRow(cells);
        }
        // The change of month draws only subtotals of earlier months, so the last one is drawn
        // here, followed by the project's total.
        doc.closingRow(monthRow());
        doc.closingRow(plainTotalsRow(QStringLiteral("*** 合  計 ***"), projectTotals));
    }
    doc.end();
    file.commit();
    return true;
}

// The layer's ledger and file beside the plain ones, once.
void comparePaymentLedgers(BareStatement& lines, BareStatement& majors)
{
    QTemporaryDir dir;
    const QString layerFile = QDir(dir.path()).filePath(QStringLiteral("KMEISAI.CSV")),
                  plainFile = QDir(dir.path()).filePath(QStringLiteral("KMEISAI_plain.CSV"));
    print::PageDocument layer, plain;
    // Both documents get the same settings before drawing, so any difference between their pages
    // comes from the ledger itself.
    for (print::PageDocument* vp : {&layer, &plain}) {
        shell::ResetPrinter(*vp);
        vp->setPreview(true);
    }
    {
        // The layer's side is finished first, with its file committed and its document closed,
        // before the plain side begins.
        reports::analysis::DataFile file(layerFile);
        reports::analysis::writeProjectLedger(layer, kTwelveMonths, &file, kStart);
        file.commit();
        layer.EndDoc();
        bench_support::endUserAction();
    }
    drawPlainLedger(setup().bare, lines, majors, plain, plainFile);
    lines.reset();
    plain.EndDoc();
    // Pages and file are compared separately, because the document and the file are made by
    // different code and could differ independently.
    bench_support::expectSamePages("工事別支払明細台帳, layer and plain C++", layer, plain);
    bench_support::expectSameBytes("KMEISAI.CSV, layer and plain C++", layerFile, plainFile);
}

void BM_ProjectPaymentLedger_BarePlain(benchmark::State& state)
{
    Setup& s = setup();
    BareStatement lines(s.bare, reports::analysis::projectLedgerSql(bench_support::everyProject())),
        majors(s.bare, bench_support::kMajorNamesSql);
    // Runs on the first entry only and ahead of the loop. It uses the same prepared statements as
    // the timed runs, so the code that is measured is the code that was compared.
    static const bool compared = (comparePaymentLedgers(lines, majors), true);
    (void)compared;
    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath(QStringLiteral("KMEISAI_plain.CSV"));
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        if (!drawPlainLedger(s.bare, lines, majors, vp, path))
            state.SkipWithError("the ledger found no lines");
        // Placed after the call so that it applies whether the ledger was drawn or found empty,
        // leaving the statement ready for the next binding.
        lines.reset();
        vp.EndDoc();
        pages = vp.PageCount();
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}

// The function names become the benchmark names by which main looks up the medians, so renaming
// one means changing its text there too.
BENCHMARK(BM_PurchaseBook_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_PurchaseBook_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_PurchaseBook_BarePlain)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_VendorTotals_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_VendorTotals_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_ProjectPaymentLedger_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_ProjectPaymentLedger_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_ProjectPaymentLedger_BarePlain)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

}  // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        bench_support::printRatio("仕入帳 rows and bytes", ms, "BM_PurchaseBook_Layer", "BM_PurchaseBook_Bare",
                                  bench_support::kReportGoal);
        // The layer's median is used a second time, now against the plain C++ version, so this
        // ratio also includes the cost of making the texts.
        bench_support::printRatio("仕入帳 against plain C++", ms, "BM_PurchaseBook_Layer", "BM_PurchaseBook_BarePlain",
                                  bench_support::kReportGoal);
        bench_support::printRatio("指定業者支払集計 document", ms, "BM_VendorTotals_Layer", "BM_VendorTotals_Bare",
                                  bench_support::kReportGoal);
        bench_support::printRatio("工事別支払明細台帳 document and KMEISAI.CSV", ms, "BM_ProjectPaymentLedger_Layer",
                                  "BM_ProjectPaymentLedger_Bare", bench_support::kReportGoal);
        bench_support::printRatio("工事別支払明細台帳 against plain C++", ms, "BM_ProjectPaymentLedger_Layer",
                                  "BM_ProjectPaymentLedger_BarePlain", bench_support::kReportGoal);
    });
}
