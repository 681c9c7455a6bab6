// 工事証明発送一覧表: one line for each certificate number of the evaluation
// table's certificate customers, with the contract total and two columns
// left for the office to tick and note. Always previewed, under a caption
// without a paper name; the preview's F7 prints.
#pragma once

#include "reports/frame/report_screen.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace evaluation {

struct DispatchLine {
    QVariant number;  // KNO
    QString customer;
    QString name;
    double total = 0;  // contract amounts and taxes, a field with no value counting 0
    QString tel;
};

std::vector<DispatchLine> ReadDispatchLines();

// The list's description (28 lines a page under a head stamped `printed`)
// and one line's cells.
shell::ReportDescription dispatchListReport(const QDateTime& printed);
QStringList dispatchRow(const DispatchLine& line);

const reports::ReportScreenSpec& ksp0040();

}  // namespace evaluation
