// The payment breakdown as a user meets it: a month's headers, one row per
// vendor and pay day with that pay day's invoiced total, rows typed with
// their lookups and messages, and what the save leaves in the database.
#include "entry/screen_controls.h"
#include "masters/gridmaster_test_support.h"

#include "entry/slips/payment_breakdown.h"
#include "entry/slips/vendor_slip.h"
#include "shell/menu.h"
#include "shell/picker.h"
#include "support/child.h"
#include "support/test_folder.h"

#include <QPushButton>
#include <QTableView>

using namespace masters_test;
using namespace entry_test;
using entry::slips::KJI0020;
using widgets::Grid;

namespace {

class PaymentBreakdownTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD) VALUES"
            " (1, '株式会社山田建設', '山田建設', 25, 2, 3), (2, '田中工業', '田中工業', NULL, 1, 1),"
            " (3, NULL, '名無し', 10, 2, 4)"_qs);
        sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES (101, '本町邸')"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (3, '外注費')"_qs);
        sql(u"INSERT INTO SKUB_MST (SITAKB, SITANM) VALUES (3, '手形')"_qs);
        // Vendor 1 bills under pay days 25 and 99; vendor 2 under the month
        // end, one line of it stored as 0; vendor 3 under 10, without a header.
        sql(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax) VALUES"
            " ('2024-05-01', 1, 25, 1, 101, 3, 1000, 100), ('2024-05-01', 1, 25, 2, 101, 3, 500, 50),"
            " ('2024-05-01', 1, 99, 1, 101, 3, 7000, 700), ('2024-05-01', 2, 0, 1, 101, 3, 300, 30),"
            " ('2024-05-01', 2, 99, 2, 101, 3, 200, 20), ('2024-05-01', 3, 10, 1, 101, 3, 40, 4),"
            " ('2024-06-01', 1, 25, 1, 101, 3, 9, 0)"_qs);
        sql(u"INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, KESSAIBI, ANZEN, KAIHI2, TATEKAE, HOUHOU) VALUES"
            " ('2024-05-01', 1, 25, 100, '2024-08-31', 1, 2, 3, 2),"
            " ('2024-05-01', 1, 99, 0, NULL, 0, 0, 0, 9999),"
            " ('2024-05-01', 2, 99, 0, NULL, 5, 0, 0, 1),"
            " ('2024-06-01', 1, 25, 7, NULL, 0, 0, 0, 1)"_qs);
    }
    void TearDown() override
    {
        if (auto* p = shell::SRC0000::openPicker())
            p->close();
        screen.reset();
        ScreenTest::TearDown();
    }

    void open()
    {
        screen = std::make_unique<KJI0020>();
        ASSERT_TRUE(showActive(screen.get()));
    }
    void load(const QString& month = u"2024/05"_qs)
    {
        QTest::mouseClick(cdtYMD(screen), Qt::LeftButton);
        cdtYMD(screen)->selectAll();
        enter(month);
    }
    Grid* grid() const { return pfgSeik(screen); }
    QString at() const { return QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()); }
    // Columns 0 to 9 of a row.
    QString row(int r) const
    {
        QStringList cells;
        for (int c = 0; c <= 9; ++c)
            cells << grid()->cellText(r, c);
        return cells.join(u'|');
    }
    QString totals() const
    {
        QStringList cells;
        for (int c : {2, 3, 5, 6, 7})
            cells << grid()->cellText(Grid::TotalsRow, c);
        return cells.join(u' ');
    }
    void enterAt(int r, int c, const QString& text)
    {
        grid()->selectCell(r, c);
        if (text.isEmpty())
            press(Qt::Key_Delete);
        enter(text);
    }
    QStringList headers() const
    {
        QStringList out;
        for (const QStringList& r : query(u"SELECT YMD, GYOSCD, HARAIBI, TEGATA, KESSAIBI, ANZEN, KAIHI2, TATEKAE,"
                                          " HOUHOU FROM SIHA_HYO ORDER BY YMD, GYOSCD, HARAIBI"_qs))
            out << r.join(u'|');
        return out;
    }

    std::unique_ptr<KJI0020> screen;
};

TEST_F(PaymentBreakdownTest, TheMenuOpensBothScreens)
{
    for (const auto& [code, caption] :
         {std::pair{"KJI0001", u"請求伝票（通常入力）"_qs}, std::pair{"KJI0020", u"支払内訳入力"_qs}}) {
        std::unique_ptr<QWidget> w(shell::createScreen(QString::fromLatin1(code)));
        ASSERT_NE(w, nullptr) << code;
        EXPECT_EQ(w->objectName(), QString::fromLatin1(code));
        EXPECT_EQ(w->windowTitle(), caption);
    }
}

TEST_F(PaymentBreakdownTest, EveryHeaderOfTheMonthIsARowWithItsOwnPayDaysTotal)
{
    open();
    EXPECT_EQ(screen->windowTitle(), u"支払内訳入力"_qs);
    EXPECT_EQ(screen->cmdF(1)->text(), u"  終了        ( &X )"_qs);
    EXPECT_FALSE(grid()->isEnabled());
    load();
    ASSERT_TRUE(screen->dataLoaded());
    EXPECT_EQ(row(0), u"1|山田建設|1650|100|2024/08/31|1|2|3|2|振込"_qs);
    EXPECT_EQ(row(1), u"1|山田建設|7700|0||0|0|0|1|集金"_qs);  // HOUHOU 9999 shows as 集金
    EXPECT_EQ(row(2), u"2|田中工業|550|0||5|0|0|1|集金"_qs);   // 0 and 99 are one pay day
    EXPECT_EQ(row(3), u"|||||||||"_qs);
    EXPECT_EQ(totals(), u"9900 100 6 2 3"_qs);
    EXPECT_EQ(at(), u"3,0"_qs);
    EXPECT_EQ(grid()->cellText(Grid::TotalsRow, 1), u"      【 計 】 "_qs);
    for (int n : {2, 3, 4, 5, 7, 9, 10})
        EXPECT_TRUE(screen->cmdF(n)->isEnabled()) << n;
    EXPECT_FALSE(screen->cmdF(6)->isEnabled());
    grid()->selectCell(0, 3);
    EXPECT_FALSE(screen->cmdF(9)->isEnabled());
    grid()->selectCell(0, 8);
    EXPECT_TRUE(screen->cmdF(9)->isEnabled());
    screen->grab().save(testing_support::testFile(u"kji0020.png"_qs));
}

TEST_F(PaymentBreakdownTest, AMonthOfMoreHeadersThanRowsGrowsTheGrid)
{
    sql(u"WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 310)"
        " INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, HOUHOU) SELECT '2024-07-01', i, 99, 2 FROM n"_qs);
    open();
    load(u"2024/07"_qs);
    EXPECT_EQ(grid()->items(), 301);
    EXPECT_EQ(at(), u"300,0"_qs);
}

TEST_F(PaymentBreakdownTest, RowsTypedWithTheirLookupsAndRemovedRowsAreSaved)
{
    open();
    load();
    // A new row: the vendor's own pay day (10) and its total.
    enter(u"3"_qs);
    EXPECT_EQ(row(3).section(u'|', 0, 2), u"3|名無し|44"_qs);
    EXPECT_EQ(grid()->cellText(Grid::TotalsRow, 2), u"9944"_qs);
    EXPECT_EQ(at(), u"3,3"_qs);
    enter(u"1500.7"_qs);
    enter(u"2024/09/30"_qs);
    enter(u"-3.2"_qs);
    enter(u"1,000"_qs);
    enter(u"0"_qs);
    EXPECT_EQ(totals(), u"9944 1600 2 1002 3"_qs);
    EXPECT_EQ(at(), u"3,8"_qs);
    struct Refusal {
        QString text;
        QString message;
        QString name;
    };
    const Refusal refusals[] = {
        {QString(), message("MSG0010", u"支払方法"_qs), QString()},
        {u"5"_qs, message("MSG0060", u"支払方法"_qs), QString()},
        {u"3"_qs, message("MSG0110", u"支払方法"_qs), u"手形"_qs},  // on file, but no method stored
    };
    for (const Refusal& f : refusals) {
        SCOPED_TRACE(f.text.toStdString());
        boxes.clear();
        enterAt(3, 8, f.text);
        EXPECT_EQ(boxTexts(), QStringList{f.message});
        EXPECT_EQ(at(), u"3,8"_qs);
        EXPECT_EQ(grid()->cellText(3, 9), f.name);
    }
    boxes.clear();
    enterAt(3, 8, u"2"_qs);
    EXPECT_EQ(grid()->cellText(3, 9), u"振込"_qs);
    EXPECT_EQ(at(), u"4,0"_qs);

    // Vendor codes refused at Enter.
    for (const auto& [text, msg] :
         {std::pair{QString(), message("MSG0010", u"業者№"_qs)}, std::pair{u"9"_qs, message("MSG0060", u"業者№"_qs)}}) {
        boxes.clear();
        enterAt(4, 0, text);
        EXPECT_EQ(boxTexts(), QStringList{msg});
        EXPECT_EQ(at(), u"4,0"_qs);
    }
    grid()->selectCell(4, 0);
    press(Qt::Key_Delete);

    // The header of vendor 1's month end goes with its row.
    grid()->selectCell(1, 0);
    boxes.clear();
    boxes.queueAnswer(shell::AnswerYes);
    functionKey(3);
    functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0080", u"2"_qs)});
    EXPECT_FALSE(screen->dataLoaded());
    EXPECT_EQ(headers(),
              (QStringList{u"2024-05-01|1|25|100|2024-08-31|1|2|3|2"_qs, u"2024-05-01|2|99|0|NULL|5|0|0|1"_qs,
                           u"2024-05-01|3|10|1500|2024-09-30|-4|1000|0|2"_qs, u"2024-06-01|1|25|7|NULL|0|0|0|1"_qs}));
}

TEST_F(PaymentBreakdownTest, TheCheckStopsTheSaveOnTheFirstFault)
{
    struct Case {
        const char* what;
        int row;
        std::vector<std::pair<int, QString>> typed;  // column and text, each left with Tab
        QString message;
        QString at;
    };
    const std::vector<Case> cases{
        {"a second row of one vendor and pay day",
         3,
         {{0, u"1"_qs}, {8, u"1"_qs}},
         message("MSG0130", u"業者№と支払日"_qs),
         u"3,0"_qs},
        {"an impossible settlement date", 0, {{4, u"2004/02/30"_qs}}, message("MSG0105"), u"0,4"_qs},
        {"a vendor typed and left with Tab",
         3,
         {{0, u"9"_qs}, {8, u"1"_qs}},
         message("MSG0060", u"業者№"_qs),
         u"3,0"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        open();
        load();
        for (const auto& [col, text] : c.typed) {
            grid()->selectCell(c.row, col);
            type(text);
            press(Qt::Key_Tab);
        }
        functionKey(7);
        EXPECT_EQ(boxTexts(), QStringList{c.message});
        EXPECT_EQ(at(), c.at);
        EXPECT_TRUE(screen->dataLoaded());
        EXPECT_EQ(headers().size(), 4);
        EXPECT_EQ(headers()[0], u"2024-05-01|1|25|100|2024-08-31|1|2|3|2"_qs);
        screen.reset();
    }
}

TEST_F(PaymentBreakdownTest, TwoPayDaysOfOneVendorStayApartThroughSlipAndBreakdown)
{
    // The slip of the 25th gets a new deduction.
    auto slip = std::make_unique<entry::slips::KJI0001>();
    ASSERT_TRUE(showActive(slip.get()));
    QTest::mouseClick(cdtYMD(slip), Qt::LeftButton);
    cdtYMD(slip)->selectAll();
    enter(u"2024/05"_qs);
    cnbGyosCD(slip)->selectAll();
    enter(u"1"_qs);
    ASSERT_TRUE(slip->dataLoaded());
    pfgSeik2(slip)->setFocus();
    pfgSeik2(slip)->selectCell(0, 1);
    enter(u"40"_qs);
    functionKey(7);
    slip.reset();

    // The breakdown changes the month end's bill only.
    open();
    load();
    EXPECT_EQ(row(0).section(u'|', 0, 5), u"1|山田建設|1650|100|2024/08/31|40"_qs);
    enterAt(1, 3, u"700"_qs);
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(headers(),
              (QStringList{u"2024-05-01|1|25|100|2024-08-31|40|2|3|2"_qs, u"2024-05-01|1|99|700|NULL|0|0|0|1"_qs,
                           u"2024-05-01|2|99|0|NULL|5|0|0|1"_qs, u"2024-06-01|1|25|7|NULL|0|0|0|1"_qs}));
    EXPECT_EQ(query(u"SELECT count(*) FROM SEIK_HYO WHERE YMD = '2024-05-01' AND GYOSCD = 1 AND HARAIBI = 25"_qs)
                  .value(0)
                  .value(0),
              u"2"_qs);
}

// A key stored under both spellings of its pay day (as another tool may
// leave it) shows one of its headers, the one the slip shows too (99
// first); a save of one figure makes it one header of 99 with the others
// as the row showed them, whichever of the two was stored first.
TEST_F(PaymentBreakdownTest, AKeyStoredUnderBothSpellingsKeepsTheFiguresItShowed)
{
    for (const QString& first : {u"0"_qs, u"99"_qs}) {
        SCOPED_TRACE(first.toStdString());
        const QString second = first == u"0"_qs ? u"99"_qs : u"0"_qs;
        const auto header = [](const QString& payDay, int anzen) {
            return QStringLiteral("('2024-05-01', 2, %1, 0, NULL, %2, 0, 0, 1)").arg(payDay).arg(anzen);
        };
        sql(u"DELETE FROM SIHA_HYO WHERE GYOSCD = 2"_qs);
        sql(u"INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, KESSAIBI, ANZEN, KAIHI2, TATEKAE, HOUHOU) VALUES "_qs
            + header(first, first == u"99"_qs ? 5 : 8) + u", "_qs + header(second, second == u"99"_qs ? 5 : 8));
        open();
        load();
        EXPECT_EQ(row(2).section(u'|', 0, 5), u"2|田中工業|550|0||5"_qs);
        enterAt(2, 3, u"40"_qs);
        functionKey(7);
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
        EXPECT_EQ(query(u"SELECT HARAIBI, TEGATA, ANZEN FROM SIHA_HYO WHERE GYOSCD = 2"_qs),
                  (QList<QStringList>{{u"99"_qs, u"40"_qs, u"5"_qs}}));
        screen.reset();
    }
}

// --- the pay day, part of a header's key ---

TEST_F(PaymentBreakdownTest, APayDayShowsBesideItsHeaderAndANewRowTakesAThirdDay)
{
    open();
    load();
    using entry::slips::PayCol::PayDay;
    // Vendor 1's two headers, told apart by their pay days.
    EXPECT_GT(grid()->colWidth(PayDay), 0);
    EXPECT_EQ(grid()->cellText(Grid::HeaderRow, PayDay), u"支払日"_qs);
    EXPECT_EQ(grid()->cellText(0, PayDay), u"25"_qs);
    EXPECT_EQ(grid()->cellText(1, PayDay), u"99"_qs);
    // A stored header's day is its key: it cannot be typed over.
    grid()->selectCell(0, PayDay);
    EXPECT_EQ(grid()->editor(), nullptr);

    // A new row of vendor 1 for the 10th: the vendor's own day first, then the one typed.
    enterAt(3, 0, u"1"_qs);
    EXPECT_EQ(grid()->cellText(3, PayDay), u"25"_qs);
    enterAt(3, 3, u"300"_qs);
    enterAt(3, 8, u"1"_qs);
    grid()->selectCell(3, PayDay);
    type(u"10"_qs);
    press(Qt::Key_Tab);
    // The same day twice is refused, naming what the user sees.
    enterAt(4, 0, u"1"_qs);
    enterAt(4, 8, u"1"_qs);
    grid()->selectCell(4, PayDay);
    type(u"10"_qs);
    boxes.clear();
    functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0130", u"業者№と支払日"_qs)});
    boxes.queueAnswer(shell::AnswerYes);
    functionKey(3);
    boxes.clear();
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(query(u"SELECT HARAIBI, TEGATA, HOUHOU FROM SIHA_HYO WHERE YMD = '2024-05-01' AND GYOSCD = 1"
                    " ORDER BY HARAIBI"_qs),
              (QList<QStringList>{
                  {u"10"_qs, u"300"_qs, u"1"_qs}, {u"25"_qs, u"100"_qs, u"2"_qs}, {u"99"_qs, u"0"_qs, u"9999"_qs}}));
}

// Another copy of the program stores headers while the breakdown is open:
// one of a key the grid neither loaded nor writes stays beside the save;
// one of a key the grid writes refuses the save, which writes nothing and
// keeps the typed rows.
TEST_F(PaymentBreakdownTest, AHeaderStoredSinceTheLoadStaysOrRefusesTheSaveWhenItsKeyIsWritten)
{
    const auto otherComputer = [&](const QString& statements) {
        QApplication::processEvents();
        testing_support::Child other({u"exec"_qs, data.databasePath(), statements});
        ASSERT_TRUE(other.p.waitForFinished(10000));
        ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    };
    open();
    load();
    // A new row for vendor 3 (no header of its own yet) and a change of vendor 2's.
    enterAt(3, 0, u"3"_qs);
    enterAt(3, 3, u"777"_qs);
    enterAt(3, 8, u"2"_qs);
    enterAt(2, 5, u"6"_qs);
    // Meanwhile another copy of the program saves slips of vendors 3 and 1
    // (the 5th, which this grid does not hold), adding vendor 1's header.
    otherComputer(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax) VALUES"
                  " ('2024-05-01', 3, 10, 2, 101, 3, 60, 6), ('2024-05-01', 1, 5, 1, 101, 3, 80, 8);"
                  "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU) VALUES"
                  " ('2024-05-01', 1, 5, 0, 0, 0, 0, NULL, 1)"_qs);
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    const QStringList saved{u"2024-05-01|1|5|0|NULL|0|0|0|1"_qs,  u"2024-05-01|1|25|100|2024-08-31|1|2|3|2"_qs,
                            u"2024-05-01|1|99|0|NULL|0|0|0|9999"_qs, u"2024-05-01|2|99|0|NULL|6|0|0|1"_qs,
                            u"2024-05-01|3|10|777|NULL|0|0|0|2"_qs, u"2024-06-01|1|25|7|NULL|0|0|0|1"_qs};
    EXPECT_EQ(headers(), saved);

    // Loaded again; the other computer changes vendor 3's header, the one
    // this grid changes: the save is refused naming it by the figure this
    // grid changed, the one a save over it writes (its 安全会費 stays the
    // other's).
    load();
    ASSERT_EQ(row(4).section(u'|', 0, 0), u"3"_qs);
    enterAt(4, 3, u"888"_qs);
    otherComputer(u"UPDATE SIHA_HYO SET ANZEN = 9 WHERE YMD = '2024-05-01' AND GYOSCD = 3"_qs);
    boxes.queueAnswer(shell::AnswerCancel);  // 画面に戻る
    functionKey(7);
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.last().text.startsWith(u"2024/05 の支払内訳は、"_qs)) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(
        u"・業者№ 3 支払日 10\n　　この画面: 支払手形 888\n　　保存されている値: 支払手形 777\n"_qs))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(screen->dataLoaded());
    EXPECT_EQ(grid()->cellText(4, 3), u"888"_qs);
    QStringList changed = saved;
    changed[4] = u"2024-05-01|3|10|777|NULL|9|0|0|2"_qs;
    EXPECT_EQ(headers(), changed);
}

// Two breakdowns of this program add the same vendor's header: the first
// saves, the second, finding the header stored since its load, is refused
// and the first one's header stays.
TEST_F(PaymentBreakdownTest, TwoBreakdownsAddingOneVendorAtOnceKeepTheFirstsHeaderAndRefuseTheSecond)
{
    auto first = std::make_unique<KJI0020>();
    auto second = std::make_unique<KJI0020>();
    for (KJI0020* s : {first.get(), second.get()}) {
        screen.reset(s);
        ASSERT_TRUE(showActive(s));
        load();
        ASSERT_TRUE(s->dataLoaded());
        enterAt(3, 0, u"3"_qs);
        enterAt(3, 3, s == first.get() ? u"111"_qs : u"222"_qs);
        enterAt(3, 8, u"1"_qs);
        screen.release();
    }
    ASSERT_TRUE(showActive(first.get()));
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(first->dataLoaded());
    ASSERT_TRUE(showActive(second.get()));
    boxes.queueAnswer(shell::AnswerCancel);  // 画面に戻る
    functionKey(7);
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.last().text.contains(
        u"・業者№ 3 支払日 10\n　　この画面: 支払手形 222\n　　保存されている値: 支払手形 111"_qs))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(second->dataLoaded());
    EXPECT_EQ(query(u"SELECT HARAIBI, TEGATA FROM SIHA_HYO WHERE YMD = '2024-05-01' AND GYOSCD = 3"_qs),
              (QList<QStringList>{{u"10"_qs, u"111"_qs}}));
}

}  // namespace

TEST_F(PaymentBreakdownTest, AnImpossibleMonthNeverKeepsTheUserIn)
{
    const QString refused = message("MSG0100", u"処理月"_qs);
    for (const char* code : {"KJI0001", "KJI0020"})
        for (const bool button : {false, true}) {
            SCOPED_TRACE(std::string(code) + (button ? " 終了" : " F1"));
            std::unique_ptr<entry::EntryFrame> w(
                static_cast<entry::EntryFrame*>(shell::createScreen(QString::fromLatin1(code))));
            ASSERT_TRUE(showActive(w.get()));
            cdtYMD(w)->setFocus();
            cdtYMD(w)->selectAll();
            boxes.clear();
            enter(u"202613"_qs);
            EXPECT_EQ(boxTexts(), QStringList{refused});
            EXPECT_EQ(QApplication::focusWidget(), cdtYMD(w));
            // Every other way out of the box is still refused.
            boxes.clear();
            press(Qt::Key_Tab);
            EXPECT_EQ(boxTexts(), QStringList{refused});
            EXPECT_EQ(QApplication::focusWidget(), cdtYMD(w));
            // 終了 closes, nothing being loaded, and says nothing more.
            boxes.clear();
            if (button) {
                // Held as a person clicks: the focus is on the button before the release.
                QTest::mousePress(w->cmdF(1), Qt::LeftButton);
                QTest::qWait(150);
                QTest::mouseRelease(w->cmdF(1), Qt::LeftButton);
            } else
                functionKey(1);
            QCoreApplication::processEvents();
            EXPECT_FALSE(w->isVisible());
            EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
        }
    EXPECT_TRUE(query(u"SELECT 1 FROM SIHA_HYO WHERE YMD >= '2026-12-01'"_qs).isEmpty());
}
