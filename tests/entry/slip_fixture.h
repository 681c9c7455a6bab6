// A fresh data folder with a few masters for the slip tests, and direct
// reads of what the screens stored.
#pragma once

#include "platform/db/db.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "support/fixture.h"
#include "support/program_data.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

namespace slip_test {

// Gives each test the same small set of masters in a folder of its own and a way to look at the
// tables behind the stores. exec and rows open the database by its path on each call, so a test
// checks what was stored and not what a store still holds in memory.
class SlipData : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::copy(testing_support::sourcePath(QStringLiteral("data/Message.ini")),
                    data.file(QStringLiteral("Message.ini")));
        shell::setProgramFolder(data.path());
        testing_support::UseDataFolder(data);
        // The rows hold the edge cases the tests lean on: vendor 2 has no pay day, vendor 3 no
        // full name, and project 102.5 a code with a fraction.
        exec("INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD) VALUES"
             " (1, '株式会社山田建設', '山田建設', 25, 2, 3),"
             " (2, '田中工業', '田中工業', NULL, 1, 1),"
             " (3, NULL, '名無し', 10, 2, 4)");
        exec("INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES (101, '本町邸'), (102.5, '中央ビル')");
        exec("INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (1, '材料費'), (3, '外注費'), (4, '経費')");
    }
    // The program folder is set through a free function and outlives the fixture object, so it is
    // cleared before the next test.
    void TearDown() override { shell::setProgramFolder(QString()); }

    void exec(const char* sql, const db::Params& params = {})
    {
        db::Database d = db::Database::Open(data.databasePath());
        d.Execute(QString::fromUtf8(sql), params);
    }
    // The rows of a query, each as its values joined by "|".
    QStringList rows(const char* sql, const db::Params& params = {})
    {
        db::Database d = db::Database::Open(data.databasePath());
        db::Recordset rs(d, QString::fromUtf8(sql), db::ReadOnly, params);
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList values;
            for (int i = 0; i < rs.FieldCount(); ++i) {
                // NULL is spelled out to tell it from an empty text, and a whole double loses its
                // decimals: 1000.0 gives "1000", 102.5 stays "102.5".
                const QVariant v = rs.value(i);
                values << (v.isNull() ? QStringLiteral("NULL")
                           : v.typeId() == QMetaType::Double && v.toDouble() == qint64(v.toDouble())
                               ? QString::number(qint64(v.toDouble()))
                               : v.toString());
            }
            out << values.join(u'|');
        }
        return out;
    }

    testing_support::DataFolder data;
};

}  // namespace slip_test
