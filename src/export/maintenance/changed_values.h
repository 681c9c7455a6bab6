// The values a table backup wrote otherwise than stored, where its restore
// could not take them back as they stand (ValueChange), by table and field:
// each field's first rows by their key and value, and how many. The empty
// numbers are only told once the backup is done; every other change is
// asked about before an earlier file is replaced, and told again at the end.
// The backup's own: no other folder includes it.
#pragma once

#include "export/maintenance/table_csv.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <tuple>

namespace maintenance {

class ChangedValues {
public:
    // The change of a value of the row rowKey names, in the clerk's words
    // ("GYOSCD 3、YMD 2024/05/01、GYONO 1"): asked for a field's first rows only.
    void add(const QString& table, const QString& fileName, const QString& field, const ValueChange& change,
             const QVariant& stored, const std::function<QString()>& rowKey);
    // The changes to ask about before anything is replaced; empty when none.
    QString asked() const;
    // What the backup tells once it is done; empty when it changed nothing.
    QString notice() const;

private:
    struct Field {
        QString table, fileName, field;
        bool empty = false;  // empty numbers, told only
        QStringList rows;    // the first few
        qint64 count = 0;
    };
    QStringList paragraphs(bool empty) const;

    QList<Field> fields_;  // in the order first met
    std::map<std::tuple<QString, QString, bool>, qsizetype> at_;  // by table, field and empty
    qint64 marks_ = 0;         // characters written as "?"
    qint64 markedValues_ = 0;  // the values that held them
};

}  // namespace maintenance
