// The page document on a long report: 200 pages of a 13-column table, 45
// rows a page, as the ledgers draw them (one AddTable per row), and one
// page drawn onto an image the size of a preview page. No bare side: no
// database is read, and the page document and its renderer are this
// program's own, with nothing below them to compare against (the report
// benchmarks draw the same documents on both of their sides).
#include "platform/print/page_document.h"
#include "platform/text/format.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

const QString kFormat = QStringLiteral(
    ">+600|<+2400|>+1600|^+100|>+1600|^+100|>+1600|>+1600|>+1600|^+100|>+1600|>+1000|>+1600;");
const QString kHeader = QStringLiteral(
    "|工事種目名|実行予算金額||支払累計金額||注文内支払額|予算外支払額|注文書金額||実行差額金額|出来高|今回支払金額;");

void drawReport(print::PageDocument& doc, int pages)
{
    doc.setPreview(true);
    doc.setPaperSize(print::PaperB4);
    doc.setOrientation(print::Landscape);
    doc.setMarginLeft(288);
    doc.setMarginRight(288);
    doc.StartDoc();
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            doc.NewPage();
        doc.setFontSize(14);
        doc.setFontBold(true);
        doc.setTextAlign(print::AlignCenter);
        doc.Text(QStringLiteral("2024/03月支払実績算定表(消費税抜き)"));
        doc.setFontSize(10);
        doc.setFontBold(false);
        doc.setTextAlign(print::AlignRight);
        doc.Text(QStringLiteral("2024.03.31 12:00:00  Page:") + QString::number(p) + u'\r');
        doc.setTableBorder(7);
        doc.setTextAlign(print::AlignLeft);
        doc.AddTable(kFormat, kHeader, QString());
        for (int r = 0; r < 45; ++r) {
            const double v = p * 1000.0 + r;
            QString row = text::Format(r, "###0") + QStringLiteral("|基礎工事|");
            row += text::Format(v * 1234, "##,###,###,##0") + QStringLiteral("||");
            row += text::Format(v * 321, "##,###,###,##0") + QStringLiteral("||");
            row += text::Format(v, "##,###,###,##0") + u'|' + text::Format(v * 2, "##,###,###,##0") + u'|';
            row += text::Format(v * 3, "##,###,###,##0") + QStringLiteral("||");
            row += text::Format(v * 913, "##,###,###,##0") + u'|' + text::Format(33.3, "#,##0.0") + u'|';
            row += text::Format(v * 7, "##,###,###,##0") + u'|';
            doc.AddTable(kFormat, kHeader, row, 0, 0, true);
        }
    }
    doc.EndDoc();
}

void BM_Record200Pages(benchmark::State& state)
{
    size_t bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        print::PageDocument doc;
        drawReport(doc, 200);
        bytes = doc.approximateBytes();
        pages = doc.PageCount();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pages"] = pages;
    state.counters["bytes_per_page"] = double(bytes) / std::max(1, pages);
}
BENCHMARK(BM_Record200Pages)->Unit(benchmark::kMillisecond);

void BM_RenderPreviewPage(benchmark::State& state)
{
    print::PageDocument doc;
    drawReport(doc, 3);
    // B4 landscape at 100 % on a 96 dpi screen.
    const double perTwip = 96.0 / print::kTwipsPerInch;
    QImage image(int(doc.docPageWidth() * perTwip), int(doc.docPageHeight() * perTwip), QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.scale(perTwip, perTwip);
        doc.renderPage(1, p);
    }
}
BENCHMARK(BM_RenderPreviewPage)->Unit(benchmark::kMillisecond);

}  // namespace
