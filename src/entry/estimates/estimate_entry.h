// KJI0050 見積書・実行予算入力: a project's estimate by cost item (見積金額,
// 実行金額, 値引対応額). 登録 replaces the project's MITU_HYO rows and, when
// the execution amounts add up to more than 0, makes their total the
// project's execution budget, in the same transaction.
//
// KJI0060 注文書「予算」入力: a project's purchase-order lines, each taxed
// for its own date. 登録 replaces the project's CYUM_HYO rows.
#pragma once

#include "entry/estimates/project_lines.h"

#include <QDate>

class QLabel;

namespace entry::estimates {

class KJI0050 : public ProjectLinesScreen {
    Q_OBJECT
public:
    explicit KJI0050(QWidget* parent = nullptr);

protected:
    int fillLines(double project) override;
    bool cellRule(int row, int col, bool told) override;
    std::optional<CellFault> checkLines() override;
    void storeLines() override;
    std::optional<shell::StoredSet> storedSet() override;

private:
    std::vector<EstimateRow> rows() const;

    QLabel* note_ = nullptr;
};

class KJI0060 : public ProjectLinesScreen {
    Q_OBJECT
public:
    explicit KJI0060(QWidget* parent = nullptr);

protected:
    int fillLines(double project) override;
    bool cellRule(int row, int col, bool told) override;
    std::optional<CellFault> checkLines() override;
    void storeLines() override;
    std::optional<shell::StoredSet> storedSet() override;

private:
    std::vector<OrderRow> rows() const;
    // 消費税 from 注文金額 at the row's date, and 注文総額; none without a date.
    void taxRow(int row);
    void showGross(int row);
};

}  // namespace entry::estimates
