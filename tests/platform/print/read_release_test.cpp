// The page document lets go of the program's reads as the shell has it do
// (invariant L5): at its end every read, one still being stepped too, so
// that another computer's save goes in while the report is previewed,
// printed or written; at a new page only a read past its age, so a report
// that reads as it draws keeps its rows' statement.
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "support/child.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(PageDocumentReads, TheEndGivesUpAReadStillBeingSteppedAndANewPageDoesNot)
{
    // As the shell sets it for the program.
    print::setReadRelease([](bool pastAgeOnly) { db::Workspace::Default().ReleaseSnapshots(pastAgeOnly); });
    testing_support::DataFolder folder;
    const QString path = folder.databasePath();
    db::Database database = db::Database::Open(path);
    database.Execute(QStringLiteral("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '建築'), (2, '土木'), (3, '設備')"));
    const auto anotherSaves = [&](const QString& name) {
        return testing_support::saveGoesIn(path,
                                           QStringLiteral("UPDATE BUME_MST SET BUNM = '%1' WHERE BUCD = 3").arg(name));
    };

    print::PageDocument doc;
    doc.setPreview(true);
    doc.StartDoc();
    db::Recordset rs(database, QStringLiteral("SELECT BUNM FROM BUME_MST ORDER BY BUCD"), db::ReadOnly);
    ASSERT_FALSE(rs.Eof());
    doc.Text(rs.value(0).toString() + u'\r');
    db::Workspace::Default().AgeSnapshots();
    doc.NewPage();
    EXPECT_FALSE(anotherSaves(QStringLiteral("改ページ")));
    rs.MoveNext();
    doc.Text(rs.value(0).toString() + u'\r');
    ASSERT_TRUE(doc.EndDoc());
    // No turn of the event loop in between.
    EXPECT_TRUE(anotherSaves(QStringLiteral("外構")));

    // The statement's rows were kept as they were read.
    QStringList rest;
    for (rs.MoveNext(); !rs.Eof(); rs.MoveNext())
        rest << rs.value(0).toString();
    EXPECT_EQ(rest, QStringList{QStringLiteral("設備")});
    rs.Close();
    db::Recordset stored(database, QStringLiteral("SELECT BUNM FROM BUME_MST WHERE BUCD = 3"), db::ReadOnly);
    EXPECT_EQ(stored.value(0).toString(), QStringLiteral("外構"));
}

}  // namespace
