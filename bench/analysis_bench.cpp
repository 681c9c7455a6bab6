// 工事別支払財務科目明細 (KJP0190) for the ten projects of the generated office
// (5,000 projects, 500,000 invoice lines) with the most invoice lines,
// through the layer beside bare SQLite doing the same work: the same
// statements with the same values (one query per project, the account's
// name once a line, the vendor's once a vendor, the project's once a
// project, through the lookups' own statements), prepared once, on a
// connection opened with the layer's flags, in one read transaction, the
// lines read into the same listed lines with the same conversions:
//   AccountDetails  the row texts and the MEISAI.CSV bytes of the lines,
//                   made by the same row and CSV code on both sides;
//   WholeRun        the whole run: the page document with its heads and
//                   totals, and MEISAI.CSV written to a file and renamed
//                   into place, by the same listing writer on both sides.
// Each iteration is one user action on both sides. The median ratios are
// printed at the end against the goal of 1.5.
#include "platform/print/page_document.h"
#include "platform/text/csv_writer.h"
#include "reports/analysis/invoice_line_listings.h"
#include "shell/lookups.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"
#include "support/cached_office.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

namespace {

using bench_support::BareStatement;
using reports::analysis::LineOrder;
using reports::analysis::ListedLine;
using reports::analysis::Listing;

struct Setup {
    QTemporaryDir out;  // the whole runs' MEISAI.CSV
    sqlite3* bare = nullptr;
    QList<double> projects;
    int lines = 0;

    Setup()
    {
        bare = bench_support::openCachedOffice("analysis_bench");
        shell::shared().ExportFolder = out.path() + QDir::separator();
        BareStatement st(bare, "SELECT KOJICD, count(*) FROM SEIK_HYO GROUP BY KOJICD ORDER BY count(*) DESC, KOJICD"
                               " LIMIT 10");
        while (st.next()) {
            projects << st.number(0);
            lines += st.integer(1);
        }
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// The rows and the file's bytes of one project's lines, as the report makes them.
struct Output {
    QBuffer buffer;
    text::CsvWriter csv{&buffer};
    qsizetype rowChars = 0;

    Output()
    {
        buffer.open(QIODevice::WriteOnly);
        reports::analysis::writeCsvCaptions(csv, Listing::Accounts);
        csv.endLine();
    }
    void add(double project, const QString& projectName, const ListedLine& line)
    {
        rowChars += reports::analysis::lineRow(Listing::Accounts, line).size();
        reports::analysis::writeCsvLine(csv, Listing::Accounts, project, projectName, line);
        csv.endLine();
    }
    qint64 finish()
    {
        csv.flush();
        return buffer.size();
    }
};

// The bare reader: the listing's statement and the lookups' statements.
class BareListing {
public:
    explicit BareListing(sqlite3* h)
        : h_(h), lines_(h, reports::analysis::listedLinesSql(Listing::Accounts, LineOrder::ByVendor)),
          accounts_(h, shell::Lookups::statementFor(u"ZAIM_MST")),
          vendors_(h, shell::Lookups::statementFor(u"GYOS_MST")),
          projects_(h, shell::Lookups::statementFor(u"KOJI_MST")), vendor_(lines_.column("GYOSCD")),
          ymd_(lines_.column("YMD")), text_(lines_.column("NAIYO")), account_(lines_.column("ZAIMCD")),
          amount_(lines_.column("KINGAKU")), tax_(lines_.column("Tax")), zaimnm_(accounts_.column("ZAIMNM")),
          gyosname_(vendors_.column("GYOSNAME")), kojiname_(projects_.column("KOJINAME"))
    {}
    std::vector<ListedLine> lines(double project)
    {
        std::vector<ListedLine> out;
        int namedVendor = 0;
        QString vendorName;
        bool named = false;
        for (lines_.bind(1, project); lines_.next();) {
            ListedLine l;
            l.vendor = lines_.integer(vendor_);
            l.month = reports::analysis::monthText(lines_.value(ymd_, true));
            l.text = lines_.text(text_);
            l.amount = lines_.number(amount_);
            l.tax = lines_.number(tax_);
            l.account = lines_.integer(account_);
            l.itemName = bench_support::lookUp(accounts_, l.account, zaimnm_);
            if (!named || l.vendor != namedVendor) {
                vendorName = bench_support::lookUp(vendors_, l.vendor, gyosname_);
                namedVendor = l.vendor;
                named = true;
            }
            l.vendorName = vendorName;
            out.push_back(std::move(l));
        }
        return out;
    }
    QString projectName(double project)
    {
        return bench_support::lookUp(projects_, shell::Lookups::projectKey(project), kojiname_);
    }
    sqlite3* handle() const { return h_; }

private:
    sqlite3* h_;
    BareStatement lines_, accounts_, vendors_, projects_;
    int vendor_, ymd_, text_, account_, amount_, tax_, zaimnm_, gyosname_, kojiname_;
};

void BM_AccountDetails_Layer(benchmark::State& state)
{
    Setup& s = setup();
    qint64 bytes = 0;
    for (auto _ : state) {
        Output out;
        shell::Lookups names;
        for (const double project : s.projects) {
            const std::vector<ListedLine> lines = reports::analysis::readListedLines(Listing::Accounts,
                                                                                     LineOrder::ByVendor, project,
                                                                                     names);
            const QString projectName = names.GetKojiName(project, shell::NameKind::Full);
            for (const ListedLine& line : lines)
                out.add(project, projectName, line);
        }
        bytes = out.finish();
        benchmark::DoNotOptimize(out.rowChars);
        bench_support::endUserAction();
    }
    state.counters["lines"] = s.lines;
    state.counters["bytes"] = double(bytes);
}

void BM_AccountDetails_Bare(benchmark::State& state)
{
    Setup& s = setup();
    BareListing bare(s.bare);
    qint64 bytes = 0;
    for (auto _ : state) {
        Output out;
        {
            bench_support::BareSnapshot snapshot(s.bare);
            for (const double project : s.projects) {
                const std::vector<ListedLine> lines = bare.lines(project);
                const QString projectName = bare.projectName(project);
                for (const ListedLine& line : lines)
                    out.add(project, projectName, line);
            }
        }
        bytes = out.finish();
        benchmark::DoNotOptimize(out.rowChars);
        bench_support::endUserAction();
    }
    state.counters["lines"] = s.lines;
    state.counters["bytes"] = double(bytes);
}

// The whole run with its page document and its file, by one writer on both sides.
template <typename Draw>
void wholeRun(benchmark::State& state, const char* fileName, Draw draw)
{
    Setup& s = setup();
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        reports::analysis::DataFile file(shell::shared().ExportFolder + QString::fromLatin1(fileName));
        file.open();
        draw(vp, reports::analysis::ListingRequest{Listing::Accounts, s.projects}, file);
        file.commit();
        vp.EndDoc();
        pages = vp.PageCount();
        bench_support::endUserAction();
    }
    state.counters["pages"] = pages;
}

void BM_WholeRun_Layer(benchmark::State& state)
{
    wholeRun(state, "MEISAI.CSV", [](print::PageDocument& vp, const auto& request, auto& file) {
        reports::analysis::writeListing(vp, request, &file, QDateTime::currentDateTime());
    });
}

void BM_WholeRun_Bare(benchmark::State& state)
{
    BareListing bare(setup().bare);
    wholeRun(state, "MEISAI_bare.CSV", [&](print::PageDocument& vp, const auto& request, auto& file) {
        bench_support::BareSnapshot snapshot(bare.handle());
        reports::analysis::drawListing(vp, request, &file, QDateTime::currentDateTime(),
                                       {[&](double project) { return bare.lines(project); },
                                        [&](double project) { return bare.projectName(project); }});
    });
}

}  // namespace

BENCHMARK(BM_AccountDetails_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_AccountDetails_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_WholeRun_Layer)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_WholeRun_Bare)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        bench_support::printRatio("工事別支払財務科目明細 rows and bytes", ms, "BM_AccountDetails_Layer",
                                  "BM_AccountDetails_Bare", bench_support::kReportGoal);
        bench_support::printRatio("工事別支払財務科目明細 whole run", ms, "BM_WholeRun_Layer", "BM_WholeRun_Bare",
                                  bench_support::kReportGoal);
    });
}
