// The two longest reports written to PDF, on the generated office of four
// times the default size: the 工事別支払明細台帳 (KJP0310) of every project
// over twelve months and the 仕入帳 (KJP0300) of every vendor over the same
// months (about 6,000 and 7,200 pages), each document
// drawn once, then written by the program's renderer (PageDocument::writePdf)
// beside a plain QPainter on a QPdfWriter that draws the same texts at the
// same places in the same fonts and the same rules, from a copy of the
// pages made before the timing. Both run in a process that has written a
// PDF through the program once: its fonts loaded, and its heap keeping the
// PDF engine's page buffers as the program sets it (a process whose heap
// gives them back pays for that on every page, plain or not). The median
// ratios are printed at the end against the goal of 1.5.
//
//   --scale=N     the office of N times the default size instead of four
//   --months=N    N months from April 2020 instead of twelve (a shorter run,
//                 for callgrind)
//   --write=DIR   writes ledger.pdf, book.pdf and their plain twins into DIR
//                 and ends, without timing anything
#include "platform/print/page_document.h"
#include "platform/print/page_fonts.h"
#include "reports/analysis/project_payment_ledger.h"
#include "reports/analysis/purchase_book.h"
#include "shell/preview/preview.h"
#include "support/scaled_office.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

int gScale = 4;
int gMonths = 12;

const QDateTime kStart(QDate(2021, 4, 1), QTime(9, 0));

reports::analysis::RangeRequest request()
{
    const QDate first(2020, 4, 1);
    return {first, first.addMonths(gMonths - 1), std::nullopt};
}

using Writer = bool (*)(print::PageDocument&, const reports::analysis::RangeRequest&, reports::analysis::DataFile*,
                        const QDateTime&);

std::unique_ptr<print::PageDocument> drawn(Writer write)
{
    static const bool office = (bench_support::useOffice(bench_support::scaledOffice("pdf_bench", gScale)), true);
    (void)office;
    auto vp = std::make_unique<print::PageDocument>();
    shell::ResetPrinter(*vp);
    vp->setPreview(true);
    if (!write(*vp, request(), nullptr, kStart)) {
        std::fprintf(stderr, "pdf_bench: the report found no lines\n");
        std::exit(1);
    }
    vp->EndDoc();
    return vp;
}

const print::PageDocument& ledger()
{
    static const std::unique_ptr<print::PageDocument> doc = drawn(&reports::analysis::writeProjectLedger);
    return *doc;
}

const print::PageDocument& book()
{
    static const std::unique_ptr<print::PageDocument> doc = drawn(&reports::analysis::writePurchaseBook);
    return *doc;
}

// --- the plain side ------------------------------------------------------------

// A page as plain drawing calls: texts at their base line, rules, boxes and
// fills, in the order drawn, on the paper (the printable offset added).
struct PlainItem {
    enum Kind { Text, Line, Box, Fill } kind;
    QPointF a, b;
    QString text;
    int font = 0;
    QColor color, fill;
    qreal penWidth = 0;
    Qt::PenStyle penStyle = Qt::SolidLine;
};

struct PlainDocument {
    QString title;
    QPageLayout layout;
    std::vector<QFont> fonts;
    std::vector<std::vector<PlainItem>> pages;
};

Qt::PenStyle penStyle(quint8 style)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                          Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
    return style < 6 ? styles[style] : Qt::SolidLine;
}

PlainDocument plainCopy(const print::PageDocument& doc)
{
    PlainDocument plain;
    plain.title = doc.DocName();
    const QPageSize::PageSizeId size = doc.docPaperSize() == print::PaperB4   ? QPageSize::JisB4
                                       : doc.docPaperSize() == print::PaperB5 ? QPageSize::JisB5
                                       : doc.docPaperSize() == print::PaperA5 ? QPageSize::A5
                                                                              : QPageSize::A4;
    plain.layout = QPageLayout(QPageSize(size),
                               doc.docOrientation() == print::Landscape ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait,
                               QMarginsF());
    for (const print::PageFont& f : doc.fonts())
        plain.fonts.push_back(print::detail::drawingFont(f));
    const QPointF offset(print::PageDocument::printableOffset(), print::PageDocument::printableOffset());
    for (int i = 0; i < doc.PageCount(); ++i) {
        std::vector<PlainItem>& items = plain.pages.emplace_back();
        for (const print::PageOp& op : doc.pageOps(i)) {
            PlainItem& item = items.emplace_back();
            item.kind = PlainItem::Kind(op.kind);
            item.a = QPointF(op.x, op.kind == print::PageOp::Text ? op.baseline : op.y) + offset;
            item.b = QPointF(op.x2, op.y2) + offset;
            item.text = op.text;
            item.font = op.font;
            item.color = QColor::fromRgb(op.color);
            item.fill = QColor::fromRgba(op.fill);
            item.penWidth = op.penWidth;
            item.penStyle = penStyle(op.penStyle);
        }
    }
    return plain;
}

bool writePlain(const PlainDocument& doc, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(int(print::kTwipsPerInch));
    writer.setCreator(QStringLiteral("Takucho"));
    writer.setTitle(doc.title);
    writer.setPageLayout(doc.layout);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const PlainItem& item : doc.pages[p]) {
            switch (item.kind) {
            case PlainItem::Text:
                painter.setFont(doc.fonts[size_t(item.font)]);
                painter.setPen(item.color);
                painter.drawText(item.a, item.text);
                break;
            case PlainItem::Line:
                painter.setPen(QPen(item.color, item.penWidth, item.penStyle, Qt::FlatCap, Qt::MiterJoin));
                painter.drawLine(item.a, item.b);
                break;
            case PlainItem::Box:
                painter.setPen(QPen(item.color, item.penWidth, item.penStyle, Qt::FlatCap, Qt::MiterJoin));
                painter.setBrush(item.fill.alpha() ? QBrush(item.fill) : QBrush());
                painter.drawRect(QRectF(item.a, item.b).normalized());
                painter.setBrush(QBrush());
                break;
            case PlainItem::Fill: painter.fillRect(QRectF(item.a, item.b).normalized(), item.fill); break;
            }
        }
    }
    return painter.end();
}

// --- the benchmarks ---------------------------------------------------------------

// One page written by the program, before whichever side runs first.
void warmUp()
{
    static const bool written = [] {
        QTemporaryDir out;
        print::PageDocument doc;
        doc.setPreview(true);
        doc.StartDoc();
        doc.Text(QStringLiteral("工事別支払明細台帳 2020/04月\r"));
        doc.EndDoc();
        return doc.writePdf(QDir(out.path()).filePath(QStringLiteral("warm.pdf")));
    }();
    (void)written;
}

void program(benchmark::State& state, const print::PageDocument& doc)
{
    warmUp();
    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath(QStringLiteral("program.pdf"));
    for (auto _ : state)
        if (!doc.writePdf(path))
            state.SkipWithError("the PDF was not written");
    state.counters["pages"] = doc.PageCount();
}

void plain(benchmark::State& state, const print::PageDocument& doc)
{
    const PlainDocument copy = plainCopy(doc);
    warmUp();
    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath(QStringLiteral("plain.pdf"));
    for (auto _ : state)
        if (!writePlain(copy, path))
            state.SkipWithError("the PDF was not written");
    state.counters["pages"] = doc.PageCount();
}

void BM_LedgerPdf_Program(benchmark::State& state) { program(state, ledger()); }
void BM_LedgerPdf_Plain(benchmark::State& state) { plain(state, ledger()); }
void BM_BookPdf_Program(benchmark::State& state) { program(state, book()); }
void BM_BookPdf_Plain(benchmark::State& state) { plain(state, book()); }

BENCHMARK(BM_LedgerPdf_Program)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_LedgerPdf_Plain)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_BookPdf_Program)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);
BENCHMARK(BM_BookPdf_Plain)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

// Writes the four files into `dir`.
int writeAll(const QString& dir)
{
    QDir().mkpath(dir);
    const QDir d(dir);
    bool ok = ledger().writePdf(d.filePath(QStringLiteral("ledger.pdf")))
              && writePlain(plainCopy(ledger()), d.filePath(QStringLiteral("ledger-plain.pdf")))
              && book().writePdf(d.filePath(QStringLiteral("book.pdf")))
              && writePlain(plainCopy(book()), d.filePath(QStringLiteral("book-plain.pdf")));
    std::printf("ledger %d pages, book %d pages\n", ledger().PageCount(), book().PageCount());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QString writeDir;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--scale=", 8) == 0)
            gScale = std::max(1, std::atoi(argv[i] + 8));
        else if (std::strncmp(argv[i], "--months=", 9) == 0)
            gMonths = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--write=", 8) == 0)
            writeDir = QString::fromLocal8Bit(argv[i] + 8);
        else
            rest.push_back(argv[i]);
    }
    int n = int(rest.size());
    if (!writeDir.isEmpty()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(n, rest.data());
        bench_support::refuseMessageBoxes();
        return writeAll(writeDir);
    }
    return bench_support::runWithMedians(n, rest.data(), [](const bench_support::Medians& ms) {
        bench_support::printRatio("工事別支払明細台帳 PDF against a plain QPainter", ms, "BM_LedgerPdf_Program",
                                  "BM_LedgerPdf_Plain", bench_support::kReportGoal, "program", "plain");
        bench_support::printRatio("仕入帳 PDF against a plain QPainter", ms, "BM_BookPdf_Program", "BM_BookPdf_Plain",
                                  bench_support::kReportGoal, "program", "plain");
    });
}
