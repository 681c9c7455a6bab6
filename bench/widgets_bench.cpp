// The grid at the size of the yearly project list and the slip screens:
// 800 rows of 20 columns filled, striped, numbered and painted (offscreen),
// beside a stock QTableView over a QStandardItemModel doing the same: the
// same texts (the amount column as the grid shows it), every other row
// striped, the row numbers in the vertical header, a grey totals row in a
// view of its own below, at the same size. The median ratio of the fill and
// repaint is printed at the end against the goal of 1.5 of the other pairs.
// The grid's load from a database is compared with bare SQLite in
// projects_bench (LoadYearIntoGrid).
#include "platform/text/format.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/units.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kRows = 800;
constexpr int kCols = 20;

widgets::Grid* makeGrid()
{
    static widgets::Grid* grid = [] {
        auto* g = new widgets::Grid;
        g->setCols(kCols);
        for (int c = 0; c < kCols; ++c) {
            g->setColWidth(c, 80);
            g->setCellText(widgets::Grid::HeaderRow, c, QStringLiteral("列%1").arg(c));
        }
        g->setColFormatString(3, QStringLiteral("##,###,###,##0"));
        g->setTotalsRowVisible(true);
        g->resize(1600, 900);
        g->show();
        QApplication::processEvents();
        return g;
    }();
    return grid;
}

void fill(widgets::Grid* g)
{
    widgets::Grid::Batch batch(g);
    widgets::ClearGrid(g);
    widgets::AddStripedRows(g, kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            g->setCellText(r, c, c == 1 ? QStringLiteral("株式会社山田工務店") : QString::number(r * 100 + c));
    widgets::NumberGridRows(g);
    g->setCellText(widgets::Grid::TotalsRow, 3, QStringLiteral("123456789"));
}

void BM_FillAndRepaint800x20(benchmark::State& state)
{
    widgets::Grid* g = makeGrid();
    for (auto _ : state) {
        fill(g);
        // The layout the rows ask for and one paint of everything, as the
        // user gets them once the screen's handler returns.
        QApplication::processEvents();
        g->repaint();
    }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_FillAndRepaint800x20)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

// The stock widgets: a body view and a one-row totals view under it.
struct Stock {
    QWidget window;
    QTableView* body;
    QTableView* totalsView;
    QStandardItemModel model, totals;

    Stock() : body(new QTableView), totalsView(new QTableView), totals(1, kCols)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(body);
        layout->addWidget(totalsView);
        model.setColumnCount(kCols);
        for (int c = 0; c < kCols; ++c)
            model.setHorizontalHeaderItem(c, new QStandardItem(QStringLiteral("列%1").arg(c)));
        body->setModel(&model);
        totalsView->setModel(&totals);
        totals.setVerticalHeaderItem(0, new QStandardItem);
        // One line a row at the grid's row height, as the grid draws them.
        const int rowHeight = makeGrid()->view()->verticalHeader()->defaultSectionSize();
        for (QTableView* v : {body, totalsView}) {
            v->setWordWrap(false);
            v->verticalHeader()->setDefaultSectionSize(rowHeight);
        }
        totalsView->horizontalHeader()->hide();
        totalsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        totalsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        totalsView->setFixedHeight(rowHeight + 2 * totalsView->frameWidth());
        for (QTableView* v : {body, totalsView})
            for (int c = 0; c < kCols; ++c)
                v->setColumnWidth(c, 80);
        for (int c = 0; c < kCols; ++c) {
            auto* item = new QStandardItem;
            item->setBackground(widgets::fromVbColor(widgets::VbColor::TotalsGrey));
            if (c == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            totals.setItem(0, c, item);
        }
        window.resize(1600, 900);
        window.show();
        QApplication::processEvents();
    }

    void fill()
    {
        static const text::Pattern amount(u"##,###,###,##0");
        const QBrush stripe(widgets::fromVbColor(widgets::VbColor::Stripe));
        model.removeRows(0, model.rowCount());
        for (int r = 0; r < kRows; ++r) {
            QList<QStandardItem*> items;
            items.reserve(kCols);
            for (int c = 0; c < kCols; ++c) {
                const QString t = c == 1 ? QStringLiteral("株式会社山田工務店") : QString::number(r * 100 + c);
                auto* item = new QStandardItem(c == 3 ? amount(t.toDouble()) : t);
                if (c == 3)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                if (r % 2 == 1)
                    item->setBackground(stripe);
                items << item;
            }
            model.appendRow(items);
            model.setVerticalHeaderItem(r, new QStandardItem(QStringLiteral("%1").arg(r + 1, 4, 10, QLatin1Char('0'))));
        }
        totals.item(0, 3)->setText(amount(123456789.0));
    }
};

Stock& stock()
{
    static Stock* s = new Stock;
    return *s;
}

void BM_StockFillAndRepaint800x20(benchmark::State& state)
{
    Stock& s = stock();
    for (auto _ : state) {
        s.fill();
        QApplication::processEvents();
        s.window.repaint();
    }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_StockFillAndRepaint800x20)->Unit(benchmark::kMillisecond)->Apply(bench_support::side);

void BM_FillOnly(benchmark::State& state)
{
    widgets::Grid* g = makeGrid();
    for (auto _ : state)
        fill(g);
}
BENCHMARK(BM_FillOnly)->Unit(benchmark::kMillisecond);

void BM_RepaintOnly(benchmark::State& state)
{
    widgets::Grid* g = makeGrid();
    fill(g);
    for (auto _ : state)
        g->view()->viewport()->repaint();
}
BENCHMARK(BM_RepaintOnly)->Unit(benchmark::kMillisecond);

void BM_ScrollAndRepaint(benchmark::State& state)
{
    widgets::Grid* g = makeGrid();
    fill(g);
    int row = 0;
    for (auto _ : state) {
        row = (row + 37) % kRows;
        g->visibleRow(row);
        g->view()->viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollAndRepaint)->Unit(benchmark::kMillisecond);

void BM_SumAColumn(benchmark::State& state)
{
    widgets::Grid* g = makeGrid();
    fill(g);
    for (auto _ : state) {
        double sum = 0;
        for (int r = 0; r < g->items(); ++r)
            sum += g->cellValue(r, 3);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SumAColumn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
        bench_support::printRatio("Fill and repaint, 800 x 20, against a stock QTableView", ms,
                                  "BM_FillAndRepaint800x20", "BM_StockFillAndRepaint800x20", bench_support::kReportGoal,
                                  "grid", "stock");
    });
}
