// The completion-month list KJM0015 and the list-individual entry KJM0016
// as the office meets them: amounts, tax and months corrected in place, a
// project called into a row by its code and changed; the fields the grids
// do not show read back unchanged.
#include "projects/completion_list.h"
#include "projects/list_entry.h"

#include "entry/number_cells.h"
#include "masters/gridmaster_test_support.h"
#include "platform/widgets/inputbox.h"
#include "projects_fixture.h"
#include "shell/menu.h"
#include "support/child.h"
#include "support/raw_read.h"

#include <QPushButton>
#include <QStatusBar>

using namespace projects;
using namespace projects::SheetCol;

namespace {

class SheetListTest : public projects_test::ProjectScreenTest {
protected:
    void SetUp() override
    {
        ProjectScreenTest::SetUp();
        // Two projects with every field the sheets do not show filled in.
        exec(QStringLiteral(
            "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME, KANKOJICD, BUCD, BASYOCD, MENSEKI, KEISKB, "
            "UKEKB, KINGAKU, Tax, ZIKKOKIN, PC, KKYACD, Startym, Endym, TANTOCD, EIGYOCD, KOUKI, KANSEIYM) VALUES "
            "(10, 2004, '甲', '甲工事', 10, 1, 3, 120.5, 1, 2, 1000000, 80000, 0, 777, 'C01', '2004-03-17', "
            "'2004-12-20', 'T1', 'E2', '工期甲', NULL), "
            "(20, 2004, '乙', '乙工事', 10, 90, 3, 0, 2, 1, 2000000, 160000, 1500000, 888, 'C02', '2004-04-01', "
            "NULL, 'T1', 'E2', '工期乙', '2004-09-15')"));
    }
    static QString at(ProjectListScreen* s)
    {
        return QStringLiteral("%1,%2").arg(s->grid()->row()).arg(s->grid()->col());
    }
    static void enterCell(const QString& text = QString())
    {
        masters_test::enter(text);
        settle();
    }
    // The fields neither sheet shows, as stored.
    QString unshown(double code) const
    {
        const QVariantMap p = project(code);
        QStringList v;
        for (const char* f : {"Startym", "Endym", "BASYOCD", "KEISKB", "UKEKB", "PC", "EIGYOCD"})
            v << p.value(QLatin1String(f)).toString();
        return v.join(u'|');
    }
};

TEST_F(SheetListTest, CompletionListCorrectsAmountsAndMonthsInPlace)
{
    EXPECT_TRUE(shell::isScreenRegistered(QStringLiteral("KJM0015")));
    const QString before10 = unshown(10), before20 = unshown(20);
    auto s = open<KJM0015>();
    EXPECT_EQ(s->windowTitle(), u"完成月（一覧）入力"_qs);
    typeEnter(u"2003"_qs);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0070"))});
    EXPECT_FALSE(s->listLoaded());
    EXPECT_EQ(focus(), s->cnbYear);
    retype(u"2004"_qs);
    enter();
    ASSERT_TRUE(s->listLoaded());
    widgets::Grid* g = s->grid();
    EXPECT_EQ(g->items(), 400);
    EXPECT_EQ(at(s.get()), u"0,4"_qs);
    EXPECT_EQ(g->cellText(0, ManagerName), u"山田"_qs);
    EXPECT_EQ(g->cellText(0, Kouki), u"工期甲"_qs);
    EXPECT_EQ(g->cellText(1, Completion), u"2004/09"_qs);
    EXPECT_FALSE(g->cellEnabled(1, Completion));  // work type 90
    EXPECT_EQ(g->cellText(2, Year), u"2004"_qs);
    EXPECT_EQ(g->colStyle(ShortName), widgets::ColStyle::Label);

    // 1,500,000 at 8 %: tax 120,000, and the empty budget 1,200,000.
    enterCell(u"1,500,000"_qs);
    EXPECT_EQ(g->cellText(0, Tax), u"120000"_qs);
    EXPECT_EQ(g->cellText(0, Budget), u"1200000"_qs);
    EXPECT_EQ(at(s.get()), u"0,12"_qs);
    enterCell();
    EXPECT_EQ(s->stbMessage->currentMessage(), message(QStringLiteral("MSG0020")));
    enterCell(u"2005/13"_qs);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0100"), QStringLiteral("完成月"))});
    EXPECT_EQ(at(s.get()), u"0,16"_qs);
    key(Qt::Key_A, Qt::ControlModifier);
    enterCell(u"2005/03"_qs);
    EXPECT_EQ(at(s.get()), u"1,4"_qs);
    // 0 clears the tax and leaves the budget.
    enterCell(u"0"_qs);
    EXPECT_EQ(g->cellText(1, Tax), u"0"_qs);
    EXPECT_EQ(g->cellText(1, Budget), u"1500000"_qs);

    // F2 .. F9 do nothing here; F1 writes the three values and the budget.
    key(Qt::Key_F2);
    EXPECT_EQ(g->items(), 400);
    key(Qt::Key_F1);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(s->isVisible());
    QVariantMap p = project(10);
    EXPECT_EQ(p["KINGAKU"].toDouble(), 1500000);
    EXPECT_EQ(p["Tax"].toDouble(), 120000);
    EXPECT_EQ(p["ZIKKOKIN"].toDouble(), 1200000);
    EXPECT_EQ(p["KANSEIYM"].toString(), u"2005-03-01"_qs);
    EXPECT_EQ(p["KOUKI"].toString(), u"工期甲"_qs);
    EXPECT_EQ(project(20)["KINGAKU"].toDouble(), 0);
    EXPECT_EQ(project(20)["KANSEIYM"].toString(), u"2004-09-01"_qs);  // stored again as the 1st
    EXPECT_EQ(unshown(10), before10);
    EXPECT_EQ(unshown(20), before20);
}

TEST_F(SheetListTest, CompletionListTellsOfAProjectThatVanishedBeforeTheSave)
{
    auto s = open<KJM0015>();
    typeEnter(u"2004"_qs);
    enterCell(u"3000000"_qs);
    enterCell();
    enterCell();
    enterCell(u"2500000"_qs);  // project 20
    exec(QStringLiteral("DELETE FROM KOJI_MST WHERE KOJICD = 20"));
    EXPECT_TRUE(masters_test::closeBox(s.get()));
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0060"), QStringLiteral("工事№ 20.00"))});
    EXPECT_EQ(project(10)["KINGAKU"].toDouble(), 3000000);
    EXPECT_EQ(count(QStringLiteral("KOJI_MST")), 1);
}

// Another computer changes a project while the sheet shows it: the save
// writes only the rows changed here, so that project keeps the other
// computer's values; a row changed here whose project changed there
// refuses the save, naming it, and nothing is written.
TEST_F(SheetListTest, BothSheetsWriteOnlyTheirChangedRowsAndRefuseOneChangedOnBoth)
{
    const auto otherComputer = [&](const char* statements) {
        QApplication::processEvents();  // this program's reads let the file go
        testing_support::Child other({u"exec"_qs, data.databasePath(), QString::fromUtf8(statements)});
        ASSERT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
        ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    };
    auto s = open<KJM0015>();
    typeEnter(u"2004"_qs);
    enterCell(u"3000000"_qs);  // project 10
    otherComputer("UPDATE KOJI_MST SET KINGAKU = 2222222 WHERE KOJICD = 20");
    key(Qt::Key_F1);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(project(10)["KINGAKU"].toDouble(), 3000000);
    EXPECT_EQ(project(20)["KINGAKU"].toDouble(), 2222222);

    s = open<KJM0015>();
    typeEnter(u"2004"_qs);
    enterCell(u"4000000"_qs);
    otherComputer("UPDATE KOJI_MST SET KANSEIYM = '2005-01-01' WHERE KOJICD = 10");
    key(Qt::Key_F1);
    QStringList boxesShown = shown();
    ASSERT_EQ(boxesShown.size(), 1);
    EXPECT_TRUE(boxesShown.front().startsWith(u"工事№ 10は、"_qs)) << boxesShown.front().toStdString();
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(project(10)["KINGAKU"].toDouble(), 3000000);
    s.reset();

    auto l = open<KJM0016>();
    enterCell(u"10"_qs);
    enterCell(u"2006"_qs);
    l->grid()->selectCell(1, Code);
    enterCell(u"20"_qs);  // called up, left as it is
    otherComputer("UPDATE KOJI_MST SET KOJINM = '乙（他）' WHERE KOJICD = 20");
    EXPECT_TRUE(l->close());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(project(10)["NENDO"].toInt(), 2006);
    EXPECT_EQ(project(20)["KOJINM"].toString(), u"乙（他）"_qs);

    l = open<KJM0016>();
    enterCell(u"20"_qs);
    enterCell(u"2007"_qs);
    otherComputer("UPDATE KOJI_MST SET TANTOCD = 'E2' WHERE KOJICD = 20");
    EXPECT_FALSE(l->close());
    boxesShown = shown();
    ASSERT_EQ(boxesShown.size(), 1);
    EXPECT_TRUE(boxesShown.front().startsWith(u"工事№ 20は、"_qs)) << boxesShown.front().toStdString();
    EXPECT_EQ(project(20)["NENDO"].toInt(), 2004);
}

TEST_F(SheetListTest, ListEntryUpdatesTheShownFieldsAndKeepsTheRest)
{
    EXPECT_TRUE(shell::isScreenRegistered(QStringLiteral("KJM0016")));
    const QString before10 = unshown(10), before20 = unshown(20);
    auto s = open<KJM0016>();
    EXPECT_EQ(s->windowTitle(), u"一覧個別入力"_qs);
    widgets::Grid* g = s->grid();
    EXPECT_EQ(g->items(), 100);
    EXPECT_EQ(at(s.get()), u"0,0"_qs);
    enterCell();
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0010"), QStringLiteral("工事№"))});
    enterCell(u"11"_qs);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0060"), QStringLiteral("工事№"))});
    EXPECT_EQ(at(s.get()), u"0,0"_qs);
    key(Qt::Key_A, Qt::ControlModifier);
    enterCell(u"10"_qs);
    EXPECT_EQ(g->cellText(0, ShortName), u"甲"_qs);
    EXPECT_EQ(g->cellText(0, Kouki), u"工期甲"_qs);
    EXPECT_EQ(g->cellText(0, CustomerName), u"さくら市"_qs);
    EXPECT_EQ(at(s.get()), u"0,9"_qs);
    enterCell(u"2005"_qs);
    enterCell(u"甲改"_qs);
    EXPECT_EQ(g->cellText(0, FullName), u"甲工事"_qs);  // a full name stays
    enterCell();
    enterCell();  // 関連工事№
    enterCell(u"90"_qs);
    EXPECT_TRUE(g->cellText(0, WorkTypeName).isEmpty());
    EXPECT_FALSE(g->cellEnabled(0, Completion));
    EXPECT_EQ(at(s.get()), u"0,4"_qs);
    enterCell();  // the amount passes unchanged: the stored tax stays
    EXPECT_EQ(g->cellText(0, Tax), u"80000"_qs);
    EXPECT_EQ(g->cellText(0, Budget), u"800000"_qs);  // the empty budget is filled
    enterCell();
    enterCell();
    enterCell(u"６ヶ月"_qs);
    enterCell(u"ZZ"_qs);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0060"), QStringLiteral("担当№"))});
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    enterCell();
    EXPECT_TRUE(g->cellText(0, ManagerName).isEmpty());
    enterCell(u"C02"_qs);
    EXPECT_EQ(g->cellText(0, CustomerName), u"みどり工業"_qs);
    enterCell(u"99.5"_qs);
    EXPECT_EQ(at(s.get()), u"1,0"_qs);  // 完成月 is off in this row: on to the next row

    // Row 2: project 20, its amount changed and the cell left with the mouse.
    enterCell(u"20"_qs);
    g->selectCell(1, Amount);
    masters_test::type(u"2500000"_qs);
    g->selectCell(1, Kouki);
    settle();
    EXPECT_EQ(g->cellText(1, Tax), u"200000"_qs);
    EXPECT_EQ(g->cellText(1, Budget), u"1500000"_qs);

    // A code written over a confirmed row without Enter is not saved under
    // the other project's code.
    g->setCellText(2, Code, u"10"_qs);
    key(Qt::Key_F1);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0130"), QStringLiteral("工事№"))});
    EXPECT_EQ(at(s.get()), u"2,0"_qs);
    g->setCellText(2, Code, QString());
    g->setCellText(1, Code, u"10"_qs);  // 20's data under 10's code
    EXPECT_FALSE(s->close());
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0130"), QStringLiteral("工事№"))});
    g->setCellText(1, Code, u"20.00"_qs);
    EXPECT_TRUE(s->close());
    const QStringList afterSave = shown();
    EXPECT_TRUE(afterSave.isEmpty()) << afterSave.join(u'/').toStdString();

    QVariantMap p = project(10);
    EXPECT_EQ(p["NENDO"].toInt(), 2005);
    EXPECT_EQ(p["KOJINM"].toString(), u"甲改"_qs);
    EXPECT_EQ(p["BUCD"].toInt(), 90);
    EXPECT_EQ(p["ZIKKOKIN"].toDouble(), 800000);
    EXPECT_EQ(p["KOUKI"].toString(), u"６ヶ月"_qs);
    EXPECT_EQ(p["TANTOCD"].toString(), QString());
    EXPECT_EQ(p["KKYACD"].toString(), u"C02"_qs);
    EXPECT_DOUBLE_EQ(p["MENSEKI"].toDouble(), 99.5);
    p = project(20);
    EXPECT_EQ(p["KINGAKU"].toDouble(), 2500000);
    EXPECT_EQ(p["Tax"].toDouble(), 200000);
    EXPECT_EQ(p["KOJINM"].toString(), u"乙"_qs);
    EXPECT_EQ(unshown(10), before10);
    EXPECT_EQ(unshown(20), before20);
    EXPECT_EQ(count(QStringLiteral("KOJI_MST")), 2);
}

// Names an earlier build stored with a ¥ filling their bytes go back byte
// for byte from a row called up and saved with another field changed.
TEST_F(SheetListTest, ListEntryWritesNamesStoredByAnEarlierBuildBackAsTheyWere)
{
    const QByteArray shortName = "\xC2\xA5" + QByteArray(19, 'A'), kouki = "\xC2\xA5" + QByteArray(11, 'C');
    ASSERT_EQ(testing_support::rawExecute(data.databasePath(), "UPDATE KOJI_MST SET KOJINM = '" + shortName
                                                                   + "', KOUKI = '" + kouki + "' WHERE KOJICD = 10"),
              QString());
    auto s = open<KJM0016>();
    enterCell(u"10"_qs);
    ASSERT_EQ(s->grid()->cellText(0, ShortName), QString::fromUtf8(shortName));
    enterCell(u"2005"_qs);  // the year, then through the name as loaded
    enterCell();
    EXPECT_TRUE(s->close());
    EXPECT_EQ(testing_support::rawValues(data.databasePath(),
                                         "SELECT hex(KOJINM) || ' ' || hex(KOUKI) || ' ' || NENDO FROM KOJI_MST"
                                         " WHERE KOJICD = 10"),
              QString::fromLatin1((shortName.toHex() + ' ' + kouki.toHex()).toUpper()) + u" 2005"_qs);
}

// A manager another computer deleted before the save, or is deleting as it
// begins (its save holding the file): the check, made inside the save's
// transaction, waits for that save and refuses the code at its cell.
TEST_F(SheetListTest, ListEntryRefusesAManagerAnotherComputerDeletesAtItsCell)
{
    const testing_support::LongLockWait wait;
    for (const bool underWay : {false, true}) {
        SCOPED_TRACE(underWay ? "as the save begins" : "before the save");
        exec(QStringLiteral("DELETE FROM SYAI_MST"));
        exec(QStringLiteral("INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('T1', '山田'), ('E2', '鈴木')"));
        auto s = open<KJM0016>();
        enterCell(u"10"_qs);
        ASSERT_EQ(s->grid()->cellText(0, Manager), u"T1"_qs);
        enterCell(u"2005"_qs);
        settle();  // this program's reads let the file go
        const QString deletion = QStringLiteral("DELETE FROM SYAI_MST WHERE SYAICD = 'T1'");
        testing_support::Child other(underWay ? QStringList{QStringLiteral("hold"), data.databasePath(),
                                                            QStringLiteral("write"), QStringLiteral("700"), deletion}
                                              : QStringList{QStringLiteral("exec"), data.databasePath(), deletion});
        if (underWay)
            ASSERT_TRUE(other.ready());
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return other.p.state() == QProcess::NotRunning; }, 20000));
        key(Qt::Key_F1);
        EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0060"), QStringLiteral("担当№"))});
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(at(s.get()), QStringLiteral("0,%1").arg(Manager));
        ASSERT_TRUE(QTest::qWaitFor([&] { return other.p.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
        EXPECT_EQ(project(10)["NENDO"].toInt(), 2004);  // nothing written
    }
}

TEST_F(SheetListTest, ListEntryRefusesAPickedCodeNeverConfirmedAndCancelWritesNothing)
{
    auto s = open<KJM0016>();
    widgets::Grid* g = s->grid();
    enterCell(u"10"_qs);
    g->selectCell(0, Code);
    ASSERT_TRUE(s->cmdF(9)->isEnabled());
    key(Qt::Key_F9);  // 検索 has no key here
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);
    s->cmdF(9)->click();
    shell::SRC0000* p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), u"工事検索"_qs);
    pick(u"20.00"_qs);
    EXPECT_EQ(g->cellText(0, Code), u"20.00"_qs);
    EXPECT_EQ(g->cellText(0, FullName), u"乙"_qs);  // the picker's name is the short one
    key(Qt::Key_F1);
    settle();  // the save's progress window has gone: the screen is active again
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0010"), QStringLiteral("工事№"))});
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(project(20)["KOJINM"].toString(), u"乙"_qs);
    key(Qt::Key_F10);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(project(10)["KOJINM"].toString(), u"甲"_qs);
    EXPECT_EQ(project(20)["KOJINAME"].toString(), u"乙工事"_qs);
}

}  // namespace

TEST_F(SheetListTest, ALetterInANumberColumnIsRefused)
{
    {
        auto s = open<KJM0015>();
        typeEnter(u"2004"_qs);
        ASSERT_TRUE(s->listLoaded());
        number_cells::check({s->grid(), 0, [] { masters_test::functionKey(1); }}, {{Amount, "契約金"}, {Tax, "消費税"}},
                            boxes);
        s->cancel();
    }
    // A project called into the row: an empty code is refused when left.
    auto s = open<KJM0016>();
    enterCell(u"10"_qs);
    number_cells::check({s->grid(), 0, [] { masters_test::functionKey(1); }},
                        {{Code, "工事№"},
                         {GroupCode, "関連工事№"},
                         {WorkType, "部№"},
                         {Amount, "契約金"},
                         {Budget, "実行予算"},
                         {Area, "延面積"},
                         {Year, "年度"},
                         {Tax, "消費税"}},
                        boxes);
    EXPECT_EQ(project(10)["KINGAKU"].toDouble(), 1000000);
}
