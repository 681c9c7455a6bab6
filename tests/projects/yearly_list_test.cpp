// The yearly project list KJM0010 as the office meets it: a year loaded
// into the grid, rows typed with Enter and checked when left, the row keys,
// the searches, the save that replaces only the listed projects, and what a
// failed save leaves.
#include "projects/yearly_list.h"

#include "entry/number_cells.h"
#include "masters/gridmaster_test_support.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "projects_fixture.h"
#include "shell/menu.h"
#include "shell/progress.h"
#include "shell/textprompt.h"
#include "support/child.h"
#include "support/raw_read.h"
#include "support/test_folder.h"

#include <QPushButton>
#include <QTableView>

using namespace projects;
using namespace projects::YearCol;

namespace {

class YearlyListTest : public projects_test::ProjectScreenTest {
protected:
    void TearDown() override
    {
        shell::setTextPromptPresenter({});
        ProjectScreenTest::TearDown();
    }
    // n projects of the year, codes year * 10000 + 1 .. n.
    void addYear(int year, int n) const
    {
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                            "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME, KANKOJICD, BUCD, KEISKB, KINGAKU, "
                            "Tax, ZIKKOKIN, KOUKI, MENSEKI) SELECT ? * 10000 + i, ?, 'P' || i, '工事' || i, "
                            "? * 10000 + i, 1, 2, 1000000, 80000, 800000, '工期' || i, 12.5 FROM n"),
             {n, year, year, year});
    }
    std::unique_ptr<KJM0010> openYear(int year, const QString& searchText = QString())
    {
        shell::setTextPromptPresenter([searchText](const QString&, const QString& title, const QString&) {
            EXPECT_EQ(title, u"工事名検索"_qs);
            return std::optional<QString>(searchText);
        });
        auto s = open<KJM0010>();
        EXPECT_TRUE(QTest::qWaitFor([&] { return focus() == s->cnbYear; }));
        typeEnter(QString::number(year));
        return s;
    }
    static QString at(KJM0010* s) { return QStringLiteral("%1,%2").arg(s->grid()->row()).arg(s->grid()->col()); }
    static void enterCell(const QString& text)
    {
        masters_test::enter(text);
        settle();
    }
};

TEST_F(YearlyListTest, AYearFillsTheGridAndItsBlankRowsCarryTheYear)
{
    EXPECT_TRUE(shell::isScreenRegistered(QStringLiteral("KJM0010")));
    addYear(2004, 790);
    addYear(2005, 1000);
    addYear(2006, 780);
    struct Case {
        int year, rows;
    };
    for (const Case c : {Case{2007, 800}, Case{2006, 800}, Case{2004, 820}, Case{2005, 1020}}) {
        SCOPED_TRACE(c.year);
        auto s = openYear(c.year);
        widgets::Grid* g = s->grid();
        ASSERT_TRUE(s->listLoaded());
        EXPECT_EQ(g->items(), c.rows);
        const int listed = c.year == 2007 ? 0 : c.year == 2006 ? 780 : c.year == 2004 ? 790 : 1000;
        EXPECT_EQ(at(s.get()), QStringLiteral("%1,0").arg(listed));
        EXPECT_EQ(g->cellText(g->items() - 1, Year), QString::number(c.year));
        if (listed > 0) {
            EXPECT_EQ(g->cellText(0, Code), QString::number(c.year * 10000 + 1));
            EXPECT_EQ(g->cellText(0, WorkTypeName), u"新築"_qs);
            EXPECT_EQ(g->cellText(0, ContractName), u"民間工事"_qs);
            EXPECT_EQ(g->cellText(listed - 1, ShortName), QStringLiteral("P%1").arg(listed));
            EXPECT_TRUE(g->cellText(listed, Code).isEmpty());
        }
        EXPECT_EQ(g->cellText(g->items() - 1, widgets::Grid::RowHeaderCol),
                  QStringLiteral("%1").arg(c.rows, 4, 10, QLatin1Char('0')));
        s->cancel();
        EXPECT_EQ(focus(), s->cnbYear);
        EXPECT_EQ(g->items(), 800);
        EXPECT_FALSE(g->isEnabled());
        EXPECT_TRUE(s->close());  // nothing loaded: nothing written
    }
    EXPECT_EQ(count(QStringLiteral("KOJI_MST")), 790 + 1000 + 780);

    // A negative year is refused.
    auto s = open<KJM0010>();
    typeEnter(u"-1"_qs);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0010"), QStringLiteral("指定年度"))});
    EXPECT_FALSE(s->listLoaded());
}

// The window in its light grey &H00C0C0C0, as drawn between its controls.
TEST_F(YearlyListTest, TheWindowIsItsGrey)
{
    auto s = open<KJM0010>();
    const QImage shot = s->grab().toImage();
    shot.save(testing_support::testFile(u"KJM0010_window.png"_qs));
    // Left of the year box, above the grid: nothing but the window.
    const QPoint bare(widgets::twipsToPixels(600, s.get()), widgets::twipsToPixels(300, s.get()));
    ASSERT_EQ(s->childAt(bare), nullptr);
    EXPECT_EQ(QColor(shot.pixel(bare)), QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(YearlyListTest, ARowTypedWithEnterIsSavedWithItsDefaultsAndDates)
{
    exec(QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, BUCD, KOUKI, MENSEKI, Startym, KANSEIYM) "
                        "VALUES (100, 2004, '既存', 90, '６ヶ月', 55.5, '2004-03-17', '2004-09-15')"));
    auto s = openYear(2004);
    widgets::Grid* g = s->grid();
    // Work type 90 from the load: 完成月 off, the dates open.
    EXPECT_FALSE(g->cellEnabled(0, Completion));
    EXPECT_TRUE(g->cellEnabled(0, Start));
    EXPECT_EQ(g->cellText(0, Start), u"2004/03/17"_qs);
    EXPECT_EQ(g->cellText(0, Completion), u"2004/09"_qs);
    ASSERT_EQ(at(s.get()), u"1,0"_qs);

    enterCell(u"12.5"_qs);
    EXPECT_EQ(g->cellText(1, GroupCode), u"12.5"_qs);
    EXPECT_EQ(g->cellText(1, Contract), u"2"_qs);
    EXPECT_EQ(g->cellText(1, ContractName), u"民間工事"_qs);  // the default with its name
    EXPECT_EQ(at(s.get()), u"1,13"_qs);
    enterCell(QString());  // 年度 keeps the year
    enterCell(u"2005/03"_qs);
    enterCell(u"東区ビル新築工事の第"_qs);  // 20 bytes: the cell takes no more
    EXPECT_EQ(g->cellText(1, ShortName), u"東区ビル新築工事の第"_qs);
    EXPECT_EQ(g->cellText(1, FullName), u"東区ビル新築工事の第"_qs);
    EXPECT_EQ(at(s.get()), u"1,15"_qs);
    enterCell(QString());
    enterCell(QString());  // 関連工事№
    EXPECT_EQ(at(s.get()), u"1,3"_qs);
    enterCell(u"7"_qs);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0060"), QStringLiteral("工種№"))});
    EXPECT_EQ(at(s.get()), u"1,3"_qs);
    enterCell(u"90"_qs);
    EXPECT_EQ(g->cellText(1, WorkTypeName), u"一般管理費"_qs);
    EXPECT_FALSE(g->cellEnabled(1, Start));
    EXPECT_FALSE(g->cellEnabled(1, End));
    EXPECT_TRUE(g->cellEnabled(1, Completion));
    g->selectCell(1, WorkType);
    enterCell(u"12"_qs);
    EXPECT_TRUE(g->cellEnabled(1, Start));
    enterCell(u"3"_qs);  // 場所
    EXPECT_EQ(g->cellText(1, SiteName), u"東区"_qs);
    enterCell(QString());  // 契 stays 2
    enterCell(u"1"_qs);
    EXPECT_EQ(g->cellText(1, SubcontractName), u"元請"_qs);
    EXPECT_EQ(at(s.get()), u"1,7"_qs);
    enterCell(u"1,234,567"_qs);
    EXPECT_EQ(g->cellText(1, Amount), u"1234567"_qs);
    EXPECT_EQ(g->cellText(1, Tax), u"98765"_qs);
    EXPECT_EQ(g->cellText(1, Budget), u"987653"_qs);
    enterCell(u"98000"_qs);  // 消費税 by hand
    enterCell(QString());
    enterCell(QString());  // ＰＣ
    EXPECT_EQ(at(s.get()), u"1,9"_qs);
    enterCell(u"C01"_qs);
    EXPECT_EQ(g->cellText(1, CustomerName), u"さくら市"_qs);
    enterCell(u"2004/03/17"_qs);
    enterCell(u"abc"_qs);  // no date: stored as Null without a word
    enterCell(u"T1"_qs);
    enterCell(u"ZZ"_qs);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0060"), QStringLiteral("営業№"))});
    EXPECT_EQ(at(s.get()), u"1,24"_qs);
    key(Qt::Key_A, Qt::ControlModifier);
    enterCell(u"E2"_qs);
    EXPECT_EQ(at(s.get()), u"2,0"_qs);
    EXPECT_TRUE(shown().isEmpty());

    key(Qt::Key_F1);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(s->isVisible());
    const QVariantMap p = project(12.5);
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p["NENDO"].toInt(), 2004);
    EXPECT_EQ(p["KANSEIYM"].toString(), u"2005-03-01"_qs);
    EXPECT_EQ(p["KANKOJICD"].toDouble(), 12.5);
    EXPECT_EQ(p["KEISKB"].toInt(), 2);
    EXPECT_EQ(p["BUCD"].toInt(), 12);
    EXPECT_EQ(p["BASYOCD"].toInt(), 3);
    EXPECT_EQ(p["UKEKB"].toInt(), 1);
    EXPECT_EQ(p["KINGAKU"].toDouble(), 1234567);
    EXPECT_EQ(p["Tax"].toDouble(), 98000);
    EXPECT_EQ(p["ZIKKOKIN"].toDouble(), 987653);
    EXPECT_EQ(p["Startym"].toString(), u"2004-03-01"_qs);
    EXPECT_TRUE(p["Endym"].isNull());
    EXPECT_EQ(p["TANTOCD"].toString(), u"T1"_qs);
    EXPECT_EQ(p["EIGYOCD"].toString(), u"E2"_qs);
    EXPECT_EQ(p["MENSEKI"].toDouble(), 0);
    EXPECT_EQ(p["KOUKI"].toString(), QString());
    // The listed project left alone is not written: it stays as stored.
    QVariantMap old = project(100);
    EXPECT_EQ(old["KOUKI"].toString(), u"６ヶ月"_qs);
    EXPECT_EQ(old["MENSEKI"].toDouble(), 55.5);
    EXPECT_EQ(old["Startym"].toString(), u"2004-03-17"_qs);
    EXPECT_EQ(old["KANSEIYM"].toString(), u"2004-09-15"_qs);
    EXPECT_EQ(count(QStringLiteral("KOJI_MST")), 2);

    // Edited, it keeps what the grid does not show; its month goes to the 1st.
    s = openYear(2004);
    ASSERT_EQ(s->grid()->cellText(1, Code), u"100"_qs);
    s->grid()->setCellText(1, ShortName, u"既存改"_qs);
    key(Qt::Key_F1);
    EXPECT_TRUE(shown().isEmpty());
    old = project(100);
    EXPECT_EQ(old["KOJINM"].toString(), u"既存改"_qs);
    EXPECT_EQ(old["KOUKI"].toString(), u"６ヶ月"_qs);
    EXPECT_EQ(old["MENSEKI"].toDouble(), 55.5);
    EXPECT_EQ(old["Startym"].toString(), u"2004-03-01"_qs);
    EXPECT_EQ(old["KANSEIYM"].toString(), u"2004-09-01"_qs);
}

TEST_F(YearlyListTest, DuplicateCodesAreRefusedInTheGridAndAgainstOtherYears)
{
    addProject(5, 2004, QStringLiteral("甲"));
    addProject(6, 2003, QStringLiteral("乙"));  // another year
    auto s = openYear(2004);
    widgets::Grid* g = s->grid();
    enterCell(u"5"_qs);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0130"), QStringLiteral("工事№"))});
    EXPECT_EQ(at(s.get()), u"1,0"_qs);
    key(Qt::Key_A, Qt::ControlModifier);
    enterCell(u"6"_qs);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0130"), QStringLiteral("工事№"))});
    EXPECT_EQ(at(s.get()), u"1,0"_qs);

    // Left by the mouse or a key is checked as Enter checks it.
    g->setCellText(2, Code, u"7"_qs);
    g->selectCell(2, WorkType);
    masters_test::type(u"8"_qs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    settle();
    // The refused 6 left behind in row 1 is checked again, then the 8.
    EXPECT_EQ(shown(), (QStringList{message(QStringLiteral("MSG0130"), QStringLiteral("工事№")),
                                    message(QStringLiteral("MSG0060"), QStringLiteral("工種№"))}));
    EXPECT_EQ(at(s.get()), u"2,3"_qs);

    // The save checks every row again: the lower of two rows holding 5 is named.
    g->setCellText(1, Code, u"6.00"_qs);
    g->setCellText(2, WorkType, u"1"_qs);
    g->setCellText(3, Code, u"5"_qs);
    g->setCellText(3, WorkType, u"1"_qs);
    key(Qt::Key_F1);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0130"), QStringLiteral("工事№"))});
    EXPECT_EQ(at(s.get()), u"3,0"_qs);
    EXPECT_TRUE(s->isVisible());
    g->setCellText(3, Code, u"8"_qs);
    EXPECT_FALSE(s->close());  // 6 belongs to 2003
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0130"), QStringLiteral("工事№"))});
    EXPECT_EQ(at(s.get()), u"1,0"_qs);
    g->setCellText(1, Code, QString());  // a row without a code is neither checked nor saved
    g->setCellText(4, Completion, u"2004/13"_qs);
    g->setCellText(4, Code, u"9"_qs);
    g->setCellText(4, WorkType, u"1"_qs);
    EXPECT_FALSE(s->close());
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0100"), QStringLiteral("完成月"))});
    EXPECT_EQ(at(s.get()), u"4,14"_qs);
    g->setCellText(4, Completion, QString());
    EXPECT_TRUE(s->close());
    EXPECT_EQ(count(QStringLiteral("KOJI_MST")), 5);
    EXPECT_EQ(project(6)["NENDO"].toInt(), 2003);
}

TEST_F(YearlyListTest, TheAllYearsSearchReplacesOnlyWhatItListedTakingTheTextLiterally)
{
    addProject(1, 2003, QStringLiteral("駅前ビル"));
    addProject(2, 2004, QStringLiteral("ビル改修"));
    addProject(3, 2004, QStringLiteral("学校"));
    addProject(4, 2005, QStringLiteral("50%ビル"));
    addProject(5, 2005, QStringLiteral("505ビル"));
    struct Case {
        const char* text;
        QStringList listed;
    };
    for (const Case& c : {Case{"ビル", {u"1"_qs, u"2"_qs, u"4"_qs, u"5"_qs}}, Case{"0%", {u"4"_qs}}, Case{"0_", {}},
                          Case{"*", {}}, Case{"'", {}}}) {
        SCOPED_TRACE(c.text);
        auto s = openYear(0, QString::fromUtf8(c.text));
        QStringList codes;
        for (int r = 0; !s->grid()->cellText(r, Code).isEmpty(); ++r)
            codes << s->grid()->cellText(r, Code);
        EXPECT_EQ(codes, c.listed);
        s->cancel();
        s->close();
    }
    // Saving the ビル list without project 2 drops only it.
    auto s = openYear(0, u"ビル"_qs);
    s->grid()->selectCell(1, Code);
    key(Qt::Key_F3);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0080"), QStringLiteral("2"))});
    key(Qt::Key_F1);
    EXPECT_TRUE(shown().isEmpty());
    QStringList left;
    for (double code : {1.0, 2.0, 3.0, 4.0, 5.0})
        if (!project(code).isEmpty())
            left << QString::number(code);
    EXPECT_EQ(left, (QStringList{u"1"_qs, u"3"_qs, u"4"_qs, u"5"_qs}));
    EXPECT_EQ(count(QStringLiteral("KOJI_MST")), 4);
}

TEST_F(YearlyListTest, RowKeysInsertDeleteAppendAndCopy)
{
    addProject(1, 2004, QStringLiteral("一"));
    addProject(2, 2004, QStringLiteral("二"));
    auto s = openYear(2004);
    widgets::Grid* g = s->grid();
    g->selectCell(1, Code);
    key(Qt::Key_F2);
    EXPECT_EQ(at(s.get()), u"1,0"_qs);
    EXPECT_TRUE(g->cellText(1, Code).isEmpty());
    EXPECT_EQ(g->cellText(1, Year), u"2004"_qs);
    EXPECT_EQ(g->cellText(1, Amount), u"0"_qs);
    EXPECT_EQ(g->cellText(1, Tax), u"0"_qs);
    EXPECT_TRUE(g->cellText(1, SiteName).isEmpty());
    EXPECT_EQ(g->cellText(2, Code), u"2"_qs);
    EXPECT_EQ(g->rowBackColor(2), widgets::stripeColor(2));
    EXPECT_EQ(g->cellText(2, widgets::Grid::RowHeaderCol), u"0003"_qs);

    // 複写 in the first row only keeps the focus; below it takes the row above.
    g->selectCell(0, ShortName);
    key(Qt::Key_F5);
    EXPECT_EQ(g->cellText(0, ShortName), u"一"_qs);
    g->selectCell(1, ShortName);
    key(Qt::Key_F5);
    EXPECT_EQ(g->cellText(1, ShortName), u"一"_qs);
    EXPECT_EQ(at(s.get()), u"1,1"_qs);

    const int rows = g->items();
    key(Qt::Key_F4);
    EXPECT_EQ(g->items(), rows + 1);
    EXPECT_EQ(at(s.get()), QStringLiteral("%1,0").arg(rows));
    EXPECT_EQ(g->cellText(rows, SiteName), u"0"_qs);
    EXPECT_EQ(g->cellText(rows, Year), u"2004"_qs);

    // 行削除: No keeps the row, Yes removes it; the last row's successor is the new last.
    boxes.queueAnswer(shell::AnswerNo);
    key(Qt::Key_F3);
    EXPECT_EQ(g->items(), rows + 1);
    key(Qt::Key_F3);
    EXPECT_EQ(g->items(), rows);
    EXPECT_EQ(at(s.get()), QStringLiteral("%1,0").arg(rows - 1));
    g->selectCell(0, Code);
    key(Qt::Key_F3);
    shown();
    EXPECT_EQ(g->cellText(0, Code), QString());  // the inserted blank row moved up
    EXPECT_EQ(g->cellText(1, Code), u"2"_qs);
    key(Qt::Key_F1);
    EXPECT_TRUE(project(1).isEmpty());
    EXPECT_FALSE(project(2).isEmpty());
}

TEST_F(YearlyListTest, AFailedSaveLeavesTheTableAndTheGridAsTheyWere)
{
    addProject(1, 2004, QStringLiteral("一"));
    addProject(2, 2004, QStringLiteral("二"));
    auto s = openYear(2004);
    widgets::Grid* g = s->grid();
    g->setCellText(0, ShortName, u"一改"_qs);
    fillDisk();
    EXPECT_FALSE(masters_test::closeBox(s.get()));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    EXPECT_TRUE(boxes.last().text.contains(QString::fromUtf8(kDiskFull))) << boxes.last().text.toStdString();
    boxes.clear();
    EXPECT_FALSE(s->mayClose());
    EXPECT_EQ(count(QStringLiteral("KOJI_MST")), 2);
    EXPECT_EQ(project(1)["KOJINM"].toString(), u"一"_qs);
    EXPECT_EQ(g->cellText(0, ShortName), u"一改"_qs);
    EXPECT_TRUE(s->listLoaded());
    freeDisk();
    EXPECT_TRUE(masters_test::closeBox(s.get()));
    EXPECT_EQ(project(1)["KOJINM"].toString(), u"一改"_qs);
}

// Names an earlier build stored with a ¥ or ‾ filling their bytes (KOJINM
// 20, KOJINAME 40, KOUKI 12): one byte over today's count. The save writes
// each back byte for byte while it is not edited, also with Enter passed
// through it and the row's amount changed; a name typed over is fitted.
TEST_F(YearlyListTest, NamesStoredByAnEarlierBuildGoBackByteForByteUnlessEdited)
{
    const auto old = [](const char* mark, int n, char fill) { return QByteArray(mark) + QByteArray(n - 1, fill); };
    const QByteArray shortName = old("\xC2\xA5", 20, 'A'), fullName = old("\xE2\x80\xBE", 40, 'B'),
                     kouki = old("\xC2\xA5", 12, 'C');
    ASSERT_EQ(testing_support::rawExecute(data.databasePath(),
                                          "INSERT INTO KOJI_MST (KOJICD, NENDO, KANKOJICD, BUCD, KINGAKU, KOJINM,"
                                          " KOJINAME, KOUKI) VALUES (1, 2004, 1, 1, 1000, '"
                                              + shortName + "', '" + fullName + "', '" + kouki
                                              + "'), (2, 2004, 2, 1, 2000, '" + shortName + "', '" + fullName + "', '"
                                              + kouki + "'), (3, 2004, 3, 1, 3000, '" + shortName + "', '" + fullName
                                              + "', '" + kouki + "')"),
              QString());
    auto s = openYear(2004);
    widgets::Grid* g = s->grid();
    ASSERT_EQ(g->cellText(1, ShortName), QString::fromUtf8(shortName));
    g->setFocus();
    g->selectCell(1, ShortName);
    enterCell(QString());  // through the name as loaded
    g->selectCell(1, Amount);
    enterCell(u"2500"_qs);
    g->setCellText(2, ShortName, QString::fromUtf8(shortName) + u'Z');  // replaced: fitted to 20 bytes
    EXPECT_TRUE(masters_test::closeBox(s.get()));
    EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
    const QString hex = QString::fromLatin1(
        (shortName.toHex() + ' ' + fullName.toHex() + ' ' + kouki.toHex()).toUpper());
    const QString fitted = QString::fromLatin1((QByteArray("\xEF\xBF\xA5" + QByteArray(18, 'A')).toHex() + ' '
                                                + fullName.toHex() + ' ' + kouki.toHex())
                                                   .toUpper());
    EXPECT_EQ(testing_support::rawValues(data.databasePath(), "SELECT hex(KOJINM) || ' ' || hex(KOJINAME) || ' ' ||"
                                                              " hex(KOUKI) || ' ' || CAST(KINGAKU AS INTEGER)"
                                                              " FROM KOJI_MST ORDER BY KOJICD"),
              QStringList({hex + u" 1000"_qs, hex + u" 2500"_qs, fitted + u" 3000"_qs}).join(u'|'));
}

TEST_F(YearlyListTest, ThePickersOfTheCodeColumns)
{
    addProject(1, 2004, QStringLiteral("一"));
    auto s = openYear(2004);
    widgets::Grid* g = s->grid();
    g->selectCell(0, FullName);
    EXPECT_FALSE(s->cmdF(9)->isEnabled());
    g->selectCell(0, Manager);
    ASSERT_TRUE(s->cmdF(9)->isEnabled());
    key(Qt::Key_F9);
    shell::SRC0000* p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), u"担当者検索"_qs);
    pick(QStringLiteral("T1"));
    EXPECT_EQ(g->cellText(0, Manager), u"T1"_qs);
    EXPECT_EQ(g->cellText(0, ManagerName), u"山田"_qs);
}

// Deleted before the save, or being deleted as it begins (another
// computer's save holding the file): the save's check, made inside its
// transaction, waits for that save and refuses the code at its cell.
TEST_F(YearlyListTest, ACodeAnotherComputerDeletesAfterItsCellWasCheckedStopsTheSave)
{
    const testing_support::LongLockWait wait;
    const struct {
        int col;
        const char* field;
        const char* code;
        const char* deletion;
        const char16_t* param;
    } cases[] = {
        {Manager, "TANTOCD", "T1", "DELETE FROM SYAI_MST WHERE SYAICD = 'T1'", u"担当№"},
        {Customer, "KKYACD", "C01", "DELETE FROM KKYA_MST WHERE KKYACD = 'C01'", u"顧客№"},
        {Sales, "EIGYOCD", "E2", "DELETE FROM SYAI_MST WHERE SYAICD = 'E2'", u"営業№"},
    };
    addProject(1, 2004, QStringLiteral("一"));
    for (const bool underWay : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.field) + (underWay ? " as the save begins" : " before the save"));
            // What the first round deleted is on file again.
            exec(QStringLiteral("DELETE FROM SYAI_MST"));
            exec(QStringLiteral("DELETE FROM KKYA_MST"));
            exec(QStringLiteral("INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('C01', 'さくら市'), ('C02', 'みどり工業')"));
            exec(QStringLiteral("INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('T1', '山田'), ('E2', '鈴木')"));
            auto s = openYear(2004);
            widgets::Grid* g = s->grid();
            g->selectCell(0, c.col);
            enterCell(QString::fromLatin1(c.code));
            ASSERT_TRUE(shown().isEmpty());  // on file when the cell was left
            ASSERT_FALSE(g->cellText(0, c.col + 1).isEmpty());
            settle();  // this program's reads let the file go
            const QString deletion = QString::fromLatin1(c.deletion);
            testing_support::Child other(
                underWay ? QStringList{QStringLiteral("hold"), data.databasePath(), QStringLiteral("write"),
                                       QStringLiteral("700"), deletion}
                         : QStringList{QStringLiteral("exec"), data.databasePath(), deletion});
            if (underWay)
                ASSERT_TRUE(other.ready());
            else
                ASSERT_TRUE(QTest::qWaitFor([&] { return other.p.state() == QProcess::NotRunning; }, 20000));
            masters_test::functionKey(1);
            EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0060"), QString::fromUtf16(c.param))});
            EXPECT_TRUE(s->isVisible());
            EXPECT_EQ(at(s.get()), QStringLiteral("0,%1").arg(c.col));
            ASSERT_TRUE(QTest::qWaitFor([&] { return other.p.state() == QProcess::NotRunning; }, 20000));
            EXPECT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
            EXPECT_TRUE(project(1)[QString::fromLatin1(c.field)].toString().isEmpty());
        }
}

// Another computer changes the year's list while it is on the screen: 終了
// with no edit and with an edit of another project keeps both computers'
// projects; a project both changed is refused, naming it, and nothing is
// written, the year's typing kept on the screen.
TEST_F(YearlyListTest, AnotherComputersProjectsSurvive終了AndAProjectBothChangedIsRefused)
{
    addProject(1, 2004, QStringLiteral("一"), QStringLiteral("MENSEKI"), QStringLiteral("10"));
    addProject(2, 2004, QStringLiteral("二"));
    const auto otherComputer = [&](const char* statements) {
        settle();  // this program's reads let the file go
        testing_support::Child other({QStringLiteral("exec"), data.databasePath(), QString::fromUtf8(statements)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return other.p.state() == QProcess::NotRunning; }, 20000));
        ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    };
    const auto names = [&] {
        QStringList out;
        for (double code : {1.0, 2.0, 3.0, 4.0, 5.0})
            if (const QVariantMap p = project(code); !p.isEmpty())
                out << QStringLiteral("%1:%2").arg(code).arg(p["KOJINM"].toString());
        return out;
    };

    auto s = openYear(2004);
    otherComputer("INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME, KANKOJICD, BUCD) VALUES (3, 2004, '三', '三', 3, 1);"
                  " UPDATE KOJI_MST SET KOJINM = '二改' WHERE KOJICD = 2");
    key(Qt::Key_F1);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(names(), (QStringList{u"1:一"_qs, u"2:二改"_qs, u"3:三"_qs}));
    EXPECT_EQ(project(1)["MENSEKI"].toDouble(), 10);

    s = openYear(2004);
    widgets::Grid* g = s->grid();
    g->setCellText(0, ShortName, u"一改"_qs);
    otherComputer("INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME, KANKOJICD, BUCD) VALUES (4, 2004, '四', '四', 4, 1);"
                  " UPDATE KOJI_MST SET KOJINM = '二' WHERE KOJICD = 2");
    key(Qt::Key_F1);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(names(), (QStringList{u"1:一改"_qs, u"2:二"_qs, u"3:三"_qs, u"4:四"_qs}));

    s = openYear(2004);
    g = s->grid();
    g->setCellText(1, ShortName, u"二号"_qs);
    g->setCellText(0, ShortName, u"一号"_qs);
    g->setCellText(4, Code, u"5"_qs);
    g->setCellText(4, WorkType, u"1"_qs);
    otherComputer("UPDATE KOJI_MST SET KOJINM = '二（他）' WHERE KOJICD = 2");
    {
        // The box comes up once the progress window is gone.
        bool progressUp = true;
        shell::MessagePresenter recorder = shell::setMessagePresenter({});
        shell::setMessagePresenter([&](const shell::MessageBoxSpec& box) {
            progressUp = shell::ProgressWindow::current() != nullptr;
            return recorder(box);
        });
        key(Qt::Key_F1);
        shell::setMessagePresenter(recorder);
        EXPECT_FALSE(progressUp);
    }
    const QStringList told = shown();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(u"工事№ 2は、"_qs)) << told[0].toStdString();
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(g->cellText(1, ShortName), u"二号"_qs);
    EXPECT_EQ(g->cellText(4, Code), u"5"_qs);
    EXPECT_EQ(names(), (QStringList{u"1:一改"_qs, u"2:二（他）"_qs, u"3:三"_qs, u"4:四"_qs}));
}

}  // namespace

// 関連工事№ 0, or none, is a project of no group: it is stored as its own
// group, as the project screen stores it, which is what the group reports
// gather by; another project's code is stored as it stands.
TEST_F(YearlyListTest, AProjectOfNoGroupIsSavedAsItsOwnGroup)
{
    exec(QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, BUCD) VALUES (100, 2004, '既存', 1)"));
    const ProjectListing year{.year = 2004};
    masters::KeptCells kept;
    masters::LoadedCodes loaded;
    YearListRows rows = LoadYearList(year, &kept, &loaded);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][GroupCode], u"0"_qs);  // a Null as loaded
    rows[0][ShortName] = u"既存改"_qs;      // edited, so the row is written
    struct Case {
        const char* code;
        const char* group;
        double stored;
    };
    const Case cases[] = {{"100", nullptr, 100}, {"101", "0", 101},   {"102", "", 102},
                          {"103.5", "0", 103.5}, {"104", "101", 101}, {"105", "12.5", 12.5}};
    for (const Case& c : cases) {
        if (!c.group)
            continue;  // the loaded row, edited above
        QStringList r(Count);
        r[Code] = QString::fromLatin1(c.code);
        r[GroupCode] = QString::fromLatin1(c.group);
        r[WorkType] = u"1"_qs;
        r[Year] = u"2004"_qs;
        rows.push_back(r);
    }
    ASSERT_FALSE(CheckYearList(year, rows).has_value());
    SaveYearList(year, rows, kept, loaded);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QVariantMap p = project(QString::fromLatin1(c.code).toDouble());
        ASSERT_FALSE(p.isEmpty());
        EXPECT_EQ(p["KANKOJICD"].toDouble(), c.stored);
    }
}

TEST_F(YearlyListTest, ALetterInANumberColumnIsRefused)
{
    addYear(2024, 2);
    // Codes the register takes (2024001, 2024002), so the list can be stored.
    exec(u"UPDATE KOJI_MST SET KOJICD = KOJICD - 18216000, KANKOJICD = KANKOJICD - 18216000"_qs);
    auto s = openYear(2024);
    ASSERT_TRUE(s->listLoaded());
    // "5万" as 契約金 is never stored as 5.
    number_cells::typeInto(s->grid(), 0, Amount, u"5万"_qs);
    boxes.clear();
    masters_test::functionKey(1);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0140"), QStringLiteral("契約金"))});
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(project(2024001)["KINGAKU"].toDouble(), 1000000);
    s->grid()->setCellText(0, Amount, u"1000000"_qs);

    // The fullest 契約金 typed with its commas is stored whole, with the tax of it.
    number_cells::check({s->grid(), 0, [] { masters_test::functionKey(1); }},
                        {{Code, "工事№"},
                         {GroupCode, "関連工事№"},
                         {WorkType, "工種№"},
                         {Contract, "契"},
                         {Amount, "契約金", "SELECT KINGAKU FROM KOJI_MST WHERE KOJICD = 2024001"},
                         {Budget, "実行予算", "SELECT ZIKKOKIN FROM KOJI_MST WHERE KOJICD = 2024001"},
                         {Year, "年度"},
                         {Site, "場所№"},
                         {Subcontract, "請"},
                         {Tax, "消費税"},
                         {PC, "ＰＣ", "SELECT PC FROM KOJI_MST WHERE KOJICD = 2024001"}},
                        boxes);
    EXPECT_EQ(project(2024001)["KINGAKU"].toDouble(), 12345678901);
    EXPECT_EQ(project(2024001)["Tax"].toDouble(), 987654312);  // 8 per cent
}
