// The grid at the size of the yearly project list and the slip screens:
// 800 rows of 20 columns filled, striped, numbered and painted. The budget
// is 50 ms for a fill and a repaint (offscreen). No bare side: a widget's
// fill and paint read no database; the grid's load from one is compared
// with bare SQLite in projects_bench (LoadYearIntoGrid).
#include "platform/widgets/grid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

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
BENCHMARK(BM_FillAndRepaint800x20)->Unit(benchmark::kMillisecond);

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
