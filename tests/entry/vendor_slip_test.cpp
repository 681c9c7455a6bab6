// The invoice slip by vendor as a user meets it: month and vendor typed or
// searched, lines typed with their lookups, tax and totals, the deductions,
// the pay day as part of the slip's key, and what the save and the slip
// delete leave in the database.
#include "entry/screen_controls.h"
#include "masters/gridmaster_test_support.h"

#include "entry/slips/vendor_slip.h"
#include "masters/search/search_dialogs.h"
#include "shell/picker.h"
#include "support/faultvfs.h"
#include "support/raw_read.h"
#include "support/test_folder.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace masters_test;
using namespace entry_test;
using entry::slips::KJI0001;
using widgets::Grid;

namespace {

// Drives the real screen with keys and clicks and then compares three things: the cells, the
// message boxes and the rows in the database. A test usually seeds a slip, calls open, then load,
// edits through the helpers and saves with F7. Because open reads the database, rows and settings
// a test needs at opening must be stored before it. The answer to a question box is queued before
// the key that raises it.
class VendorSlipTest : public ScreenTest {
protected:
    // Runs once, ahead of the first test's set-up, so the layer that can inject faults is in place
    // before a database is opened. It does nothing until a test arms it.
    static void SetUpTestSuite() { testing_support::FaultVfs::install(); }
    void SetUp() override
    {
        ScreenTest::SetUp();
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, GYOSKANA, HARAIBI, HOUHOU, ZAIMCD) VALUES"
            " (1, '株式会社山田建設', '山田建設', 'ﾔﾏﾀﾞ', 25, 2, 3),"
            " (2, '田中工業', '田中工業', 'ﾀﾅｶ', NULL, 1, 1),"
            " (3, NULL, '名無し', 'ﾅﾅｼ', 10, 2, 4)"_qs);
        sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES (101, '本町邸'), (102.5, '中央ビル'), (103, '駅前店')"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (1, '材料費'), (3, '外注費'), (4, '経費')"_qs);
    }
    // The picker is reached through a static function and is not owned by the screen pointer, so
    // one left open by a failed test is closed here. The screen goes before the base class takes
    // down what it works on.
    void TearDown() override
    {
        if (auto* p = shell::SRC0000::openPicker())
            p->close();
        screen.reset();
        ScreenTest::TearDown();
    }

    // A new screen each time, so settings read at opening are read again. A failed assertion in a
    // helper such as this or load ends the helper and not the test, which is why tests check
    // dataLoaded after loading.
    void open()
    {
        screen = std::make_unique<KJI0001>();
        ASSERT_TRUE(showActive(screen.get()));
    }
    // Month and vendor typed, each confirmed with Enter.
    void load(int vendor, const QString& month = u"2024/05"_qs)
    {
        // selectAll makes the typed text replace what is in the box instead of being added to it.
        // Enter on the month has to land on the vendor box, and Enter there is what loads the
        // slip.
        QTest::mouseClick(cdtYMD(screen), Qt::LeftButton);
        cdtYMD(screen)->selectAll();
        enter(month);
        ASSERT_EQ(QApplication::focusWidget(), cnbGyosCD(screen));
        cnbGyosCD(screen)->selectAll();
        enter(QString::number(vendor));
    }
    Grid* lines() const { return pfgSeik(screen); }
    Grid* deductions() const { return pfgSeik2(screen); }
    // Row and column of the cursor, both counted from 0: "2,0" is the project cell of the third
    // line.
    QString at() const { return QStringLiteral("%1,%2").arg(lines()->row()).arg(lines()->col()); }
    // Columns as the tests use them: 0 project, 1 its name, 2 account, 3 its name, 4 amount, 5
    // tax, 6 line total, 7 remark, 8 tax class, 9 its name.
    QString cell(int r, int c) const { return lines()->cellText(r, c); }
    // Amount, tax and total of the lines, then the amount to pay, which is that total less the
    // deductions.
    QString totals() const
    {
        return QStringList{lines()->cellText(Grid::TotalsRow, 4), lines()->cellText(Grid::TotalsRow, 5),
                           lines()->cellText(Grid::TotalsRow, 6), deductions()->cellText(Grid::TotalsRow, 1)}
            .join(u' ');
    }
    // Leaves the cell with the text typed but not confirmed. Tests use it to leave the cell in
    // some other way than Enter and see whether the value is still taken.
    void typeAt(int row, int col, const QString& text)
    {
        lines()->setFocus();
        lines()->selectCell(row, col);
        type(text);
    }
    void enterAt(int row, int col, const QString& text)
    {
        typeAt(row, col, text);
        press(Qt::Key_Return);
    }
    void payDay(const QString& text)
    {
        QTest::mouseClick(imHaraibi(screen), Qt::LeftButton);
        imHaraibi(screen)->selectAll();
        enter(text);
    }
    // Column 1 holds the amounts. The rows are stored as ANZEN (0), TATEKAE (1), TEGATA (2) and
    // KAIHI2 (3).
    void deduction(int row, const QString& text)
    {
        deductions()->setFocus();
        deductions()->selectCell(row, 1);
        enter(text);
    }
    QStringList rows(const QString& select) const
    {
        QStringList out;
        for (const QStringList& r : query(select))
            out << r.join(u'|');
        return out;
    }
    // A stored slip: lines of (project, amount, tax) and, with deductions, a header.
    void seedSlip(int vendor, int payDay, int count, double tegata = -1)
    {
        // Line i gets amount i * 1000 and tax i * 100, so three lines sum to 6000 + 600. The
        // recursion starts from 1 before it tests the count, so a count below 1 would still store
        // one line. The count comes first in the parameters because its placeholder does.
        sql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
            " INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA,"
            " KINGAKU, Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) SELECT '2024-05-01', ?, ?, i, 101, '行' || i, 3, 1, '',"
            " i * 1000, i * 1000, i * 100, 0, 0, 0, 0 FROM n"_qs,
            {count, vendor, payDay});
        // The default of -1 means no header at all, which differs from a header with bill 0. The
        // other three deductions are fixed at 10, 20 and 30, so a header takes 60 plus the bill
        // off the total.
        if (tegata >= 0)
            sql(u"INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU)"
                " VALUES ('2024-05-01', ?, ?, ?, 10, 20, 30, '2024-08-31', 1)"_qs,
                {vendor, payDay, tegata});
    }

    std::unique_ptr<KJI0001> screen;
};

// --- the header ---

TEST_F(VendorSlipTest, EachVendorBringsItsOwnPayDayAccountAndMethod)
{
    seedSlip(1, 25, 2, 500);
    open();
    EXPECT_EQ(screen->windowTitle(), u"請求伝票（通常入力）"_qs);
    EXPECT_FALSE(lines()->isEnabled());

    load(1);
    ASSERT_TRUE(screen->dataLoaded());
    EXPECT_EQ(cfrGyosCD(screen)->caption(), u"株式会社山田建設"_qs);
    EXPECT_EQ(imHaraibi(screen)->value(), 25);
    EXPECT_EQ(cell(0, 0), u"101"_qs);
    EXPECT_EQ(cell(0, 1), u"本町邸"_qs);
    EXPECT_EQ(cell(1, 3), u"外注費"_qs);
    EXPECT_EQ(cell(1, 6), u"2200"_qs);
    EXPECT_EQ(cell(1, 7), u"行2"_qs);
    // After a load the cursor waits on the first empty line, here the third.
    EXPECT_EQ(at(), u"2,0"_qs);
    // 3300 billed less 10 + 20 + 500 + 30.
    EXPECT_EQ(totals(), u"3000 300 3300 2740"_qs);
    EXPECT_EQ(deductions()->cellText(2, 0), u"手形"_qs);
    EXPECT_EQ(imdKESSAIBI(screen)->value(), QDate(2024, 8, 31));
    EXPECT_TRUE(imdKESSAIBI(screen)->isEnabled());
    EXPECT_TRUE(Opt_Genkin(screen)->isChecked());  // the header's method over the vendor's
    for (int n : {2, 3, 4, 5, 6, 7, 10})
        EXPECT_TRUE(screen->cmdF(n)->isEnabled()) << n;

    // Vendors without a stored slip: their own defaults, none carried over
    // from the vendor before, a Null name included.
    struct Case {
        int vendor;
        QString name;
        int payDay;
        bool collected;
        QString account;
    };
    // The order matters: vendor 3 has no name and follows vendor 2, so a caption left from the
    // load before would show. Vendor 1 comes last because its stored header has to win over a
    // method of its own that differs.
    const Case cases[] = {
        {2, u"田中工業"_qs, 99, true, u"1"_qs},          // no pay day: the month end
        {3, QString(), 10, false, u"4"_qs},              // a Null name
        {1, u"株式会社山田建設"_qs, 25, true, u"3"_qs},  // its header's 集金 over its own 振込
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor);
        // F10 gives up the slip in hand together with the half line typed at the end of the round
        // before. It does so without asking, as the empty box list after the loop confirms.
        functionKey(10);
        load(c.vendor);
        ASSERT_TRUE(screen->dataLoaded());
        EXPECT_EQ(cfrGyosCD(screen)->caption(), c.name);
        EXPECT_EQ(imHaraibi(screen)->value(), c.payDay);
        EXPECT_EQ(Opt_Genkin(screen)->isChecked(), c.collected);
        EXPECT_EQ(Opt_Furikomi(screen)->isChecked(), !c.collected);
        // Types at the row where the load left the cursor, which is row 2 for vendor 1 and row 0
        // for the others. Confirming a project on an empty line fills in the vendor's default
        // account.
        enterAt(at().section(u',', 0, 0).toInt(), 0, u"103"_qs);
        EXPECT_EQ(cell(lines()->row(), 2), c.account);
    }
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
}

TEST_F(VendorSlipTest, AVendorCodeThatIsNoVendorIsRefused)
{
    open();
    // 0 counts as nothing entered and gets the message for a missing code; 9 is a code but not on
    // file and gets another one. In both cases the cursor stays in the vendor box so the code can
    // be typed again.
    load(0);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010", u"業者№"_qs)});
    boxes.clear();
    cnbGyosCD(screen)->selectAll();
    enter(u"9"_qs);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0060", u"業者№"_qs)});
    EXPECT_EQ(QApplication::focusWidget(), cnbGyosCD(screen));
    EXPECT_FALSE(screen->dataLoaded());
    EXPECT_FALSE(lines()->isEnabled());
}

TEST_F(VendorSlipTest, TheVendorSearchFillsTheBoxAndEnterLoads)
{
    seedSlip(2, 99, 1);
    open();
    QTest::mouseClick(cdtYMD(screen), Qt::LeftButton);
    cdtYMD(screen)->selectAll();
    enter(u"2024/05"_qs);
    functionKey(9);
    // The search window may come up after the key press has returned, so the test polls for it
    // before it looks.
    EXPECT_TRUE(QTest::qWaitFor([] {
        return qobject_cast<masters::KJM0025*>(QApplication::activeModalWidget()) != nullptr;
    }));
    auto* dialog = qobject_cast<masters::KJM0025*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(dialog->cnbGyosCD, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), dialog->txtGyosKana);
    // The kana narrows the list to vendor 2, so Return on the picker takes it without moving the
    // selection.
    type(u"ﾀﾅｶ"_qs);
    QTest::keyClick(dialog->txtGyosKana, Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([] { return shell::SRC0000::openPicker() != nullptr; }));
    shell::SRC0000* picker = shell::SRC0000::openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), u"業者検索"_qs);
    QTest::keyClick(picker->codeList(), Qt::Key_Return);
    // Picking fills the code and the caption but does not load. The slip is loaded by Enter in the
    // vendor box, the same way as for a typed code.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cnbGyosCD(screen)->value() == 2; }));
    EXPECT_EQ(cnbGyosCD(screen)->value(), 2);
    EXPECT_EQ(cfrGyosCD(screen)->caption(), u"田中工業"_qs);
    EXPECT_FALSE(screen->dataLoaded());
    // The dialog had taken the activation. The screen must be the active window again before focus
    // and keys reach its boxes.
    QApplication::setActiveWindow(screen.get());
    cnbGyosCD(screen)->setFocus();
    enter();
    ASSERT_TRUE(screen->dataLoaded());
    EXPECT_EQ(cell(0, 4), u"1000"_qs);

    // F9 on a project cell: the picker writes code and name, Enter looks it up.
    EXPECT_EQ(at(), u"1,0"_qs);
    // The same key depends on where the cursor is: in the vendor box it searched vendors, in a
    // project cell it searches projects.
    functionKey(9);
    EXPECT_TRUE(QTest::qWaitFor([] { return shell::SRC0000::openPicker() != nullptr; }));
    picker = shell::SRC0000::openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), u"工事検索"_qs);
    QTest::keyClick(picker->codeList(), Qt::Key_Down);
    QTest::keyClick(picker->codeList(), Qt::Key_Return);
    // The picker writes the code with two decimals, so the text is "102.50" here, while a loaded
    // line's cell reads "101".
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell(1, 0) == u"102.50"_qs; }));
    QApplication::setActiveWindow(screen.get());
    EXPECT_EQ(cell(1, 0), u"102.50"_qs);
    EXPECT_EQ(cell(1, 1), u"中央ビル"_qs);
    EXPECT_EQ(at(), u"1,0"_qs);
    // The pick leaves the cursor where it was. Return then confirms the code, moves past the name
    // column and fills the account.
    press(Qt::Key_Return);
    EXPECT_EQ(at(), u"1,2"_qs);
    EXPECT_EQ(cell(1, 2), u"1"_qs);  // the vendor's default account
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
}

// --- typing lines ---

TEST_F(VendorSlipTest, TwelveLinesTypedWithTheirLookupsAndMessages)
{
    // The fourth line uses class 2, which needs a master row for its name to be found.
    sql(u"INSERT INTO KAZE_MST (KAZEICD, KAZEINM) VALUES (2, '免税')"_qs);
    open();
    load(1);
    ASSERT_TRUE(screen->dataLoaded());
    struct Line {
        QString project, account, amount, tax, remark, taxClass;
    };
    // An empty account takes the vendor's (3); a tax left as proposed.
    const Line typed[12] = {
        {u"101"_qs, {}, u"1000"_qs, {}, u"基礎"_qs, u"0"_qs},
        {u"102.5"_qs, u"1"_qs, u"1,000"_qs, {}, u"鉄骨"_qs, u"1"_qs},
        {u"103"_qs, u"4"_qs, u"-1001"_qs, {}, {}, u"0"_qs},
        {u"101"_qs, {}, u"12.7"_qs, u"12.9"_qs, {}, u"2"_qs},
        {u"101"_qs, {}, u"0"_qs, u"5"_qs, {}, u"0"_qs},
        {u"101"_qs, {}, u"3333"_qs, {}, {}, u"0"_qs},
        {u"101"_qs, {}, u"10"_qs, {}, {}, u"0"_qs},
        {u"101"_qs, {}, u"20"_qs, {}, {}, u"0"_qs},
        {u"101"_qs, {}, u"30"_qs, {}, {}, u"0"_qs},
        {u"101"_qs, {}, u"40"_qs, {}, {}, u"0"_qs},
        {u"101"_qs, {}, u"50"_qs, {}, {}, u"0"_qs},
        {u"101"_qs, {}, u"60"_qs, u"0"_qs, u"最後"_qs, u"0"_qs},
    };
    for (int r = 0; r < 12; ++r) {
        SCOPED_TRACE(r);
        const Line& l = typed[r];
        ASSERT_EQ(at(), QStringLiteral("%1,0").arg(r));
        enter(l.project);
        ASSERT_EQ(at(), QStringLiteral("%1,2").arg(r));
        // Without text, Return alone confirms the cell, which already holds the vendor's account.
        // The empty tax further down works alike and keeps the proposed 10 %: 3333 gives 333.
        if (!l.account.isEmpty())
            type(l.account);
        press(Qt::Key_Return);
        enter(l.amount);
        ASSERT_EQ(at(), QStringLiteral("%1,5").arg(r));
        enter(l.tax);
        enter(l.remark);
        // Enter on the tax class ends the line, and the cursor moves to the project of the next
        // one, which the check at the top of the loop relies on.
        enter(l.taxClass);
    }
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(cell(1, 1), u"中央ビル"_qs);
    EXPECT_EQ(cell(1, 3), u"材料費"_qs);
    EXPECT_EQ(cell(1, 4), u"1000"_qs);  // read with its comma
    EXPECT_EQ(cell(2, 5), u"-101"_qs);  // floored toward minus infinity
    EXPECT_EQ(cell(3, 5), u"12"_qs);
    EXPECT_EQ(cell(4, 4), u"0"_qs);
    EXPECT_EQ(cell(3, 9), u"免税"_qs);
    EXPECT_EQ(at(), u"12,0"_qs);

    // The lookups refuse with their messages and hold the cursor.
    struct Refusal {
        int col;
        QString text;
        QString message;
    };
    const Refusal refusals[] = {
        {0, u"999"_qs, message("MSG0060", u"工事№"_qs)},
        {0, QString(), message("MSG0010", u"工事№"_qs)},
        {2, u"99"_qs, message("MSG0060", u"財務№"_qs)},
        {8, u"7"_qs, message("MSG0060", u"課税区分"_qs)},
        {4, u"99999999999999999999"_qs, message("MSG0030", u"支払金額"_qs)},
    };
    // Row 12 is the first one below the typed lines, so a refused value does no harm to them. The
    // cursor must still be on the cell after the message.
    for (const Refusal& f : refusals) {
        SCOPED_TRACE(f.text.toStdString());
        boxes.clear();
        lines()->selectCell(12, f.col);
        // Typing an empty text changes nothing, so the cell is cleared with Delete before Enter is
        // tried on it.
        if (f.text.isEmpty())
            press(Qt::Key_Delete);
        enter(f.text);
        EXPECT_EQ(boxTexts(), QStringList{f.message});
        EXPECT_EQ(at(), QStringLiteral("12,%1").arg(f.col));
    }
    boxes.clear();
    boxes.queueAnswer(shell::AnswerYes);
    functionKey(3);  // the refused row goes
    // Amounts: 1000 + 1000 - 1001 + 12.7 + 0 + 3333 + 210 = 4554.7. Tax: 100 + 100 - 101 + 12 + 5
    // + 333 + 15 + 0 = 464, where the 12.9 typed counts as 12. There are no deductions, so the
    // amount to pay equals the total.
    EXPECT_EQ(totals(), u"4554.7 464 5018.7 5018.7"_qs);

    boxes.clear();
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->dataLoaded());
    const QStringList stored = rows(u"SELECT GYONO, KOJICD, ZAIMCD, KINGAKU, Tax, NAIYO, KAZEI, Suryo, TANI, TANKA,"
                                    " MITUCD, HARAIBI FROM SEIK_HYO ORDER BY GYONO"_qs);
    ASSERT_EQ(stored.size(), 12);
    EXPECT_EQ(stored[0], u"1|101|3|1000|100|基礎|0|1||1000|0|25"_qs);
    EXPECT_EQ(stored[1], u"2|102.5|1|1000|100|鉄骨|1|1||1000|0|25"_qs);
    EXPECT_EQ(stored[2], u"3|103|4|-1001|-101||0|1||-1001|0|25"_qs);
    EXPECT_EQ(stored[3], u"4|101|3|12.7|12||2|1||12.7|0|25"_qs);
    EXPECT_EQ(stored[11], u"12|101|3|60|0|最後|0|1||60|0|25"_qs);
    // No header was stored for this slip, so the method is the vendor's own, 2.
    EXPECT_EQ(rows(u"SELECT YMD, HARAIBI, HOUHOU FROM SIHA_HYO"_qs), QStringList{u"2024-05-01|25|2"_qs});
}

TEST_F(VendorSlipTest, TaxFollowsTheRateOfTheSlipsMonth)
{
    struct Case {
        QString revision;  // KAISEIBI; old rate 8, new rate 10
        QString month;
        QString amount;
        QString tax;
    };
    // The rate is the one in force on the first day of the slip's month. With a revision on
    // October 15, October 1 still lies before it and 1000 is taxed at 8 %, giving 80. Tax is
    // rounded down: 123.4 becomes 123 and -100.1 becomes -101.
    const Case cases[] = {
        {u"2019-10-01"_qs, u"2019/09"_qs, u"1000"_qs, u"80"_qs},
        {u"2019-10-01"_qs, u"2019/10"_qs, u"1000"_qs, u"100"_qs},  // revised on the first: the new rate
        {u"2019-10-15"_qs, u"2019/10"_qs, u"1000"_qs, u"80"_qs},   // mid-month: the old rate
        {u"2019-10-01"_qs, u"2019/10"_qs, u"-1001"_qs, u"-101"_qs},
        {u"2019-10-01"_qs, u"2019/10"_qs, u"1,234"_qs, u"123"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.revision + u' ' + c.month + u' ' + c.amount).toStdString());
        sql(u"UPDATE CONS_MST SET KAISEIBI = ?"_qs, {c.revision});  // read at opening
        open();
        load(2, c.month);
        ASSERT_TRUE(screen->dataLoaded());
        enterAt(0, 4, c.amount);
        EXPECT_EQ(cell(0, 5), c.tax);
        EXPECT_EQ(at(), u"0,5"_qs);
        // Closed in each round because the rate's date is read when the screen opens; a screen
        // left open would go on with the date of the round before.
        screen.reset();
    }
}

TEST_F(VendorSlipTest, ARemarkIsStoredCutAtACharacterBoundary)
{
    open();
    load(2);
    enterAt(0, 0, u"101"_qs);
    enterAt(0, 4, u"100"_qs);
    typeAt(0, 7, u"a"_qs + QString(15, QChar(0x6F22)));  // 31 bytes: 'a' and 15 double-byte
    typeAt(1, 0, u"101"_qs);
    enterAt(1, 4, u"100"_qs);
    // 20 characters are 40 bytes and are cut to 15, exactly 30. The first remark has an odd
    // leading byte, so 14 characters fit behind it and one byte stays unused.
    typeAt(1, 7, QString(20, QChar(0x6F22)));
    // The remark is still being edited when F7 is pressed. The save has to take the open cell
    // first or this text would be lost.
    functionKey(7);
    EXPECT_EQ(rows(u"SELECT NAIYO FROM SEIK_HYO ORDER BY GYONO"_qs),
              (QStringList{u"a"_qs + QString(14, QChar(0x6F22)), QString(15, QChar(0x6F22))}));
}

// Remarks an earlier build stored with a ¥ or ‾ filling NAIYO's 30 bytes,
// and a unit filling TANI's 255 that this slip does not show: one byte over
// today's count. 登録 writes each back byte for byte while it is not edited,
// also on a line whose amount changed and on one moved down by an inserted
// line; a remark typed is cut as before.
TEST_F(VendorSlipTest, ARemarkStoredByAnEarlierBuildGoesBackByteForByteUnlessEdited)
{
    const QByteArray yen = "\xC2\xA5" + QByteArray(29, 'A');
    const QByteArray overline = "\xE2\x80\xBE" + QByteArray(29, 'B');
    const QByteArray unit = "\xC2\xA5" + QByteArray(254, 'C');
    // Written past the database layer, since the bytes must reach the file as given and not be
    // converted or cut on the way. An empty result means that the statement ran without an error.
    ASSERT_EQ(testing_support::rawExecute(data.databasePath(),
                                          "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD,"
                                          " KINGAKU, Tax, KAZEI, TANI) VALUES ('2024-05-01', 1, 25, 1, 101, '"
                                              + yen + "', 3, 1000, 100, 0, '" + unit
                                              + "'), ('2024-05-01', 1, 25, 2, 101, '" + overline
                                              + "', 3, 2000, 200, 0, '" + unit + "')"),
              QString());
    open();
    load(1);
    EXPECT_EQ(cell(0, 7), QString::fromUtf8(yen));
    enterAt(1, 4, u"2500"_qs);  // the second line's amount
    lines()->selectCell(0, 0);
    // The inserted line becomes number 1 and pushes the stored ones to 2 and 3. Their remarks must
    // follow the lines and not the numbers they were loaded under.
    functionKey(2);  // a typed line above both
    enter(u"103"_qs);
    enterAt(0, 4, u"70"_qs);
    typeAt(0, 7, QString::fromUtf8(yen));
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    // The same remark when typed: the yen sign is stored in its full-width form, which counts two
    // bytes, so 2 + 28 fills the 30 and one 'A' is dropped.
    const QByteArray cut = "\xEF\xBF\xA5" + QByteArray(28, 'A');
    // Compared as hex of the stored bytes, because reading them as text could hide a difference in
    // how the sign is stored.
    EXPECT_EQ(testing_support::rawValues(data.databasePath(), "SELECT hex(NAIYO) || ' ' || CAST(KINGAKU AS INTEGER)"
                                                              " FROM SEIK_HYO ORDER BY GYONO"),
              QStringList({QString::fromLatin1(cut.toHex().toUpper()) + u" 70"_qs,
                           QString::fromLatin1(yen.toHex().toUpper()) + u" 1000"_qs,
                           QString::fromLatin1(overline.toHex().toUpper()) + u" 2500"_qs})
                  .join(u'|'));
    const QString unitHex = QString::fromLatin1(unit.toHex().toUpper());
    // The typed line has an empty unit; the two loaded ones carry their 256 stored bytes
    // unchanged.
    EXPECT_EQ(testing_support::rawValues(data.databasePath(),
                                         "SELECT GYONO || ' ' || hex(TANI) FROM SEIK_HYO ORDER BY GYONO"),
              u"1 |2 "_qs + unitHex + u"|3 "_qs + unitHex);
}

// --- the deductions and the totals ---

TEST_F(VendorSlipTest, DeductionsGiveTheAmountToPayAndTheBillItsDate)
{
    open();
    load(2);
    enterAt(0, 0, u"101"_qs);
    enterAt(0, 4, u"10000"_qs);
    // The bill's date can be entered only while there is a bill: it opens with the 1500 below and
    // closes again when the bill goes back to 0.
    EXPECT_FALSE(imdKESSAIBI(screen)->isEnabled());
    // A deduction is cut to whole yen, so 1500.7 counts as 1500.
    deduction(2, u"1500.7"_qs);
    EXPECT_EQ(deductions()->cellText(2, 1), u"1500"_qs);
    EXPECT_TRUE(imdKESSAIBI(screen)->isEnabled());
    EXPECT_EQ(deductions()->row(), 3);  // Enter moves down
    deduction(0, u"200"_qs);
    deduction(3, u"-50"_qs);
    // 11000 less 200 + 0 + 1500 - 50; the bill date keeps its default.
    EXPECT_EQ(deductions()->cellText(Grid::TotalsRow, 1), u"9350"_qs);
    deduction(2, u"0"_qs);
    EXPECT_FALSE(imdKESSAIBI(screen)->isEnabled());
    // A deduction no amount column holds is refused, never read as 0.
    boxes.clear();
    deduction(1, u"99999999999999999999"_qs);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0030", u"立替金他"_qs)});
    EXPECT_EQ(deductions()->row(), 1);
    // The refused text is still in the cell. F7 meets it again, reports it a second time and
    // writes nothing, so the slip stays open.
    functionKey(7);
    EXPECT_EQ(boxTexts().size(), 2);
    EXPECT_TRUE(screen->dataLoaded());
    EXPECT_TRUE(rows(u"SELECT * FROM SIHA_HYO"_qs).isEmpty());
    boxes.clear();
    deductions()->selectCell(0, 1);
    deduction(1, u"0"_qs);

    deduction(2, u"700"_qs);
    imdKESSAIBI(screen)->setValue(QDate(2024, 9, 30));
    QTest::mouseClick(Opt_Furikomi(screen), Qt::LeftButton);
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    // The method is 2 because of the click on the radio button; the default of vendor 2 is 1.
    EXPECT_EQ(rows(u"SELECT TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU FROM SIHA_HYO"_qs),
              QStringList{u"700|200|0|-50|2024-09-30|2"_qs});
}

TEST_F(VendorSlipTest, TotalsFollowEveryChangeOfACell)
{
    seedSlip(1, 25, 3);  // 1000+100, 2000+200, 3000+300
    struct Case {
        const char* what;
        std::function<void()> act;
        QString totals;  // amount, tax, total, to pay
    };
    // Each case starts from 6000 + 600 and ends an edit in its own way. Replacing 1000 by 500
    // gives 5500 and 550. The typed tax 7 replaces 200, so 600 becomes 407. Deleting the second
    // line takes off 2200.
    const std::vector<Case> cases{
        {"an amount left with Tab",
         [this] {
             typeAt(0, 4, u"500"_qs);
             press(Qt::Key_Tab);
         },
         u"5500 550 6050 6050"_qs},
        {"an amount left with an arrow",
         [this] {
             typeAt(0, 4, u"500"_qs);
             press(Qt::Key_Down);
         },
         u"5500 550 6050 6050"_qs},
        {"a tax left by the mouse",
         [this] {
             typeAt(1, 5, u"7"_qs);
             QTest::mouseClick(lines()->view()->viewport(), Qt::LeftButton, {},
                               lines()->view()->visualRect(lines()->view()->model()->index(5, 0)).center());
         },
         u"6000 407 6407 6407"_qs},
        {"行削除",
         [this] {
             lines()->selectCell(1, 0);
             boxes.queueAnswer(shell::AnswerYes);
             functionKey(3);
         },
         u"4000 400 4400 4400"_qs},
        {"行挿入 over a typed amount",
         [this] {
             // The amount is still being edited when the line is inserted above it. It has to be
             // taken first: 3000 becomes 10, giving 3010 and a tax of 301.
             typeAt(2, 4, u"10"_qs);
             functionKey(2);
         },
         u"3010 301 3311 3311"_qs},
        {"行追加 after a typed amount",
         [this] {
             typeAt(0, 4, u"500"_qs);
             functionKey(4);
         },
         u"5500 550 6050 6050"_qs},
        {"複写 of an amount",
         [this] {
             // The copy takes the amount from the line above, 3000, and its tax of 300 follows, as
             // with a typed amount.
             typeAt(3, 0, u"101"_qs);
             lines()->selectCell(3, 4);
             functionKey(5);
         },
         u"9000 900 9900 9900"_qs},
        {"a deduction left with the mouse",
         [this] {
             deductions()->setFocus();
             deductions()->selectCell(1, 1);
             type(u"600"_qs);
             // Moving to the other grid must also end the edit in the deductions: 6600 - 600 =
             // 6000.
             lines()->setFocus();
             lines()->selectCell(5, 0);
         },
         u"6000 600 6600 6000"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        open();
        load(1);
        ASSERT_EQ(totals(), u"6000 600 6600 6600"_qs);
        c.act();
        EXPECT_EQ(totals(), c.totals);
        // Closing the screen this way stores nothing. The next round relies on that when it
        // expects the seeded totals again.
        screen.reset();
    }
}

TEST_F(VendorSlipTest, MoreLinesThanRowsGrowTheGridAndAreSavedBack)
{
    seedSlip(1, 25, 301);
    open();
    load(1);
    EXPECT_EQ(lines()->items(), 301);
    // With 301 lines the grid has grown to just that many and no empty row is left, so the cursor
    // stops on the last line. F4 then adds the row to type in.
    EXPECT_EQ(at(), u"300,0"_qs);
    functionKey(4);
    EXPECT_EQ(lines()->items(), 302);
    enter(u"103"_qs);
    press(Qt::Key_Return);
    enter(u"5"_qs);
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(rows(u"SELECT count(*), max(GYONO) FROM SEIK_HYO"_qs), QStringList{u"302|302"_qs});
}

// --- the pay day is part of the slip's key ---

TEST_F(VendorSlipTest, ChangingThePayDaySavesTheOpenSlipAndLoadsThatDays)
{
    // The two slips differ only in the pay day, and only the first has a header, so a mix-up of
    // their lines or deductions would show.
    seedSlip(1, 25, 1, 100);
    seedSlip(1, 99, 2);
    open();
    load(1);
    enterAt(0, 4, u"4000"_qs);
    // Confirming another pay day does two things in order: it saves the open slip under 25, with
    // the 4000, and then loads the one stored under 99. The old key must be used for the save, or
    // the 4000 would land in the other slip.
    payDay(u"99"_qs);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    ASSERT_TRUE(screen->dataLoaded());
    EXPECT_EQ(cell(1, 4), u"2000"_qs);  // the slip of the 99th
    EXPECT_EQ(totals(), u"3000 300 3300 3300"_qs);
    EXPECT_EQ(rows(u"SELECT HARAIBI, GYONO, KINGAKU FROM SEIK_HYO ORDER BY HARAIBI, GYONO"_qs),
              (QStringList{u"25|1|4000"_qs, u"99|1|1000"_qs, u"99|2|2000"_qs}));

    // 0 is the month end: the same slip, not a third.
    payDay(u"0"_qs);
    EXPECT_EQ(imHaraibi(screen)->value(), 99);
    EXPECT_EQ(cell(1, 4), u"2000"_qs);

    // A slip the check refuses keeps the pay day it was loaded under.
    enterAt(2, 0, u"101"_qs);
    boxes.clear();
    payDay(u"25"_qs);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0050")});
    EXPECT_EQ(imHaraibi(screen)->value(), 99);
    EXPECT_EQ(at(), u"2,4"_qs);
    boxes.queueAnswer(shell::AnswerYes);
    functionKey(3);
    // With the incomplete line deleted the slip under 99 can be saved. It had no header, so it
    // gets one with bill 0, and the header under 25 keeps its 100.
    functionKey(7);
    EXPECT_EQ(rows(u"SELECT HARAIBI, count(*) FROM SEIK_HYO GROUP BY HARAIBI"_qs),
              (QStringList{u"25|1"_qs, u"99|2"_qs}));
    EXPECT_EQ(rows(u"SELECT HARAIBI, TEGATA FROM SIHA_HYO ORDER BY HARAIBI"_qs),
              (QStringList{u"25|100"_qs, u"99|0"_qs}));

    // A pay day typed but not confirmed: 登録 saves the slip under the pay day
    // it was loaded with, and nothing else.
    load(1);
    enterAt(0, 4, u"4100"_qs);
    QTest::mouseClick(imHaraibi(screen), Qt::LeftButton);
    imHaraibi(screen)->selectAll();
    type(u"99"_qs);
    functionKey(7);
    EXPECT_FALSE(screen->dataLoaded());
    EXPECT_EQ(rows(u"SELECT HARAIBI, GYONO, KINGAKU FROM SEIK_HYO ORDER BY HARAIBI, GYONO"_qs),
              (QStringList{u"25|1|4100"_qs, u"99|1|1000"_qs, u"99|2|2000"_qs}));
}

// --- the save and the slip delete ---

TEST_F(VendorSlipTest, ASavedSlipKeepsWhatItDidNotShow)
{
    // Quantities, units and codes that the screen has no column for. The two lines differ in each
    // of them, so values that end up on the wrong line are noticed.
    sql(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU,"
        " Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES"
        " ('2024-05-01', 1, 25, 1, 101, '', 3, 4, '本', 250, 1000, 100, 12, 30, 9, 0),"
        " ('2024-05-01', 1, 25, 2, 101, '', 3, 2, 'm', 500, 1000, 100, 13, 40, 1, 0)"_qs);
    open();
    load(1);
    lines()->selectCell(0, 0);
    functionKey(2);  // a typed line above both
    enter(u"103"_qs);
    // Passes the account cell and leaves the vendor's default in it.
    press(Qt::Key_Return);
    enter(u"70"_qs);
    enterAt(2, 4, u"1200"_qs);  // the second stored line, its amount changed
    functionKey(7);
    // The moved line keeps 4 * 250. The one whose amount changed gets quantity 1 and price 1200
    // but keeps its unit and codes.
    EXPECT_EQ(rows(u"SELECT GYONO, Suryo, TANI, TANKA, KINGAKU, MITUCD, TATEKAE, YOSANCD FROM SEIK_HYO"
                   " ORDER BY GYONO"_qs),
              (QStringList{u"1|1||70|70|0|0|0"_qs, u"2|4|本|250|1000|12|30|9"_qs, u"3|1|m|1200|1200|13|40|1"_qs}));
}

TEST_F(VendorSlipTest, ASlipSavedWithoutLinesTakesItsHeaderAlong)
{
    seedSlip(1, 25, 2, 100);
    seedSlip(1, 10, 1, 300);
    open();
    load(1);
    for (int i = 0; i < 2; ++i) {
        // Row 0 both times: the first delete moves the second line up.
        lines()->selectCell(0, 0);
        boxes.queueAnswer(shell::AnswerYes);
        functionKey(3);
    }
    functionKey(7);
    EXPECT_EQ(rows(u"SELECT HARAIBI FROM SEIK_HYO"_qs), QStringList{u"10"_qs});
    EXPECT_EQ(rows(u"SELECT HARAIBI FROM SIHA_HYO"_qs), QStringList{u"10"_qs});

    // Lines whose total is 0 keep the header as stored: a deduction typed
    // for it is refused, never dropped without a word.
    seedSlip(1, 25, 1, 100);
    load(1);
    enterAt(1, 0, u"101"_qs);
    enterAt(1, 4, u"-1000"_qs);  // its tax -100: the lines net to 0
    // The stored header has 10 here. Since a slip that nets to 0 leaves the header as it is, the
    // 999 could not be stored, and saying nothing would lose it.
    deduction(0, u"999"_qs);
    boxes.clear();
    functionKey(7);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(u"明細のない伝票と明細の合計が０の伝票には"_qs))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(screen->dataLoaded());
    EXPECT_EQ(rows(u"SELECT HARAIBI, count(*) FROM SEIK_HYO GROUP BY HARAIBI"_qs),
              (QStringList{u"10|1"_qs, u"25|1"_qs}));
    // Back to the stored deduction, the slip is saved and its header kept.
    deductions()->selectCell(1, 1);
    // 10 is what the header already holds, so there is no change left to lose and the save goes
    // through. This time the second line is written too.
    deduction(0, u"10"_qs);
    boxes.clear();
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(rows(u"SELECT HARAIBI, count(*) FROM SEIK_HYO GROUP BY HARAIBI"_qs),
              (QStringList{u"10|1"_qs, u"25|2"_qs}));
    EXPECT_EQ(rows(u"SELECT HARAIBI, ANZEN, TEGATA FROM SIHA_HYO ORDER BY HARAIBI"_qs),
              (QStringList{u"10|10|300"_qs, u"25|10|100"_qs}));

    // Without a stored header, a 0 slip holds no deduction either.
    sql(u"DELETE FROM SIHA_HYO WHERE HARAIBI = 25"_qs);
    load(1);
    // No header is stored now, so each deduction counts as 0 and the 500 is a change. Set back to
    // 0 it no longer blocks the save, and no header is created.
    deduction(2, u"500"_qs);
    boxes.clear();
    functionKey(7);
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(screen->dataLoaded());
    deductions()->selectCell(1, 1);
    deduction(2, u"0"_qs);
    boxes.clear();
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(rows(u"SELECT HARAIBI FROM SIHA_HYO"_qs), QStringList{u"10"_qs});
}

TEST_F(VendorSlipTest, ASaveThatFailsLeavesTheDatabaseAndTheScreenAsTheyWere)
{
    seedSlip(1, 25, 6, 100);
    open();
    load(1);
    enterAt(4, 4, u"5555"_qs);
    deduction(0, u"1"_qs);
    db::Workspace::Default().ReleaseFile(data.databasePath());
    testing_support::FaultVfs::arm(testing_support::FaultKind::Write, 1, testing_support::FaultAction::Fail, true);
    functionKey(7);
    // Read before disarming, to prove that the injected fault was what stopped the save. The
    // disarm comes ahead of the assertions, since a failed ASSERT returns at once and would leave
    // the fault armed for later tests.
    const bool fired = testing_support::FaultVfs::fired();
    testing_support::FaultVfs::disarm();
    EXPECT_TRUE(fired);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    EXPECT_TRUE(screen->dataLoaded());
    // The edit has to survive on the screen, because the user's way out is to press F7 again. The
    // second save below works from just that state, without any retyping.
    EXPECT_EQ(cell(4, 4), u"5555"_qs);
    // The fifth line still has its seeded amount 5 * 1000 and the header its 10, so neither half
    // of the save got through.
    EXPECT_EQ(rows(u"SELECT GYONO, KINGAKU FROM SEIK_HYO WHERE GYONO = 5"_qs), QStringList{u"5|5000"_qs});
    EXPECT_EQ(rows(u"SELECT ANZEN FROM SIHA_HYO"_qs), QStringList{u"10"_qs});
    boxes.clear();
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(rows(u"SELECT KINGAKU FROM SEIK_HYO WHERE GYONO = 5"_qs), QStringList{u"5555"_qs});
}

TEST_F(VendorSlipTest, SlipDeleteAsksThenTakesThatPayDaysLinesAndHeader)
{
    seedSlip(1, 25, 2, 100);
    seedSlip(1, 10, 1, 300);
    open();
    load(1);
    // The answer No must leave all three lines and the slip on the screen. Yes then clears the
    // screen, returns to the month box and leaves pay day 10 untouched.
    boxes.queueAnswer(shell::AnswerNo);
    functionKey(6);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, u"本当に削除しますか？"_qs);
    EXPECT_EQ(boxes.last().title, u"確認"_qs);
    EXPECT_TRUE(screen->dataLoaded());
    EXPECT_EQ(rows(u"SELECT count(*) FROM SEIK_HYO"_qs), QStringList{u"3"_qs});

    boxes.queueAnswer(shell::AnswerYes);
    functionKey(6);
    EXPECT_FALSE(screen->dataLoaded());
    EXPECT_EQ(screen->focusWidget(), cdtYMD(screen));
    EXPECT_EQ(rows(u"SELECT HARAIBI FROM SEIK_HYO"_qs), QStringList{u"10"_qs});
    EXPECT_EQ(rows(u"SELECT HARAIBI FROM SIHA_HYO"_qs), QStringList{u"10"_qs});
}

TEST_F(VendorSlipTest, CodesShowWithTheirDecimalsAndTheTotalsUnderTheirColumns)
{
    seedSlip(1, 25, 4, 500);
    open();
    load(1);
    enterAt(4, 0, u"102.5"_qs);
    // The view's model gives the text as displayed, with two decimals; cellText gives "101" for
    // the same cell.
    const QAbstractItemModel* shown = lines()->view()->model();
    EXPECT_EQ(shown->index(4, 0).data().toString(), u"102.50"_qs);
    EXPECT_EQ(shown->index(0, 0).data().toString(), u"101.00"_qs);
    const QAbstractItemModel* foot = lines()->totalsView()->model();
    EXPECT_EQ(foot->index(0, 2).data().toString(), u"計"_qs);
    // 10000 + 1000, the totals of the four seeded lines. The fifth has a project but no amount and
    // adds nothing.
    EXPECT_EQ(foot->index(0, 6).data().toString(), u"11000"_qs);
    screen->grab().save(testing_support::testFile(u"kji0001.png"_qs));
}

}  // namespace

TEST_F(VendorSlipTest, DeductionsOnASlipWithoutLinesAreRefusedByEveryWayOfSaving)
{
    const QString refused = u"明細のない伝票と明細の合計が０の伝票には"_qs;
    open();
    // A month with neither lines nor a header for this vendor, so the deduction typed next is the
    // only thing there is to save.
    load(1, u"2026/12"_qs);
    ASSERT_TRUE(screen->dataLoaded());
    deduction(0, u"5"_qs);
    const struct {
        const char* how;
        std::function<void()> save;
    } saves[] = {
        {"F7", [] { functionKey(7); }},
        {"F1", [] { functionKey(1); }},
        {"close box", [this] { EXPECT_FALSE(closeBox(screen.get())); }},
    };
    // A refused save must leave the slip and its deduction exactly as they were. Each way of
    // saving then starts from the same state without loading again, and the close box must report
    // that the screen stayed open.
    for (const auto& s : saves) {
        SCOPED_TRACE(s.how);
        boxes.clear();
        s.save();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_TRUE(boxes.last().text.startsWith(refused)) << boxes.last().text.toStdString();
        EXPECT_TRUE(screen->isVisible());
        EXPECT_TRUE(screen->dataLoaded());
        EXPECT_EQ(deductions()->cellText(0, 1), u"5"_qs);
    }
    EXPECT_TRUE(rows(u"SELECT ANZEN FROM SIHA_HYO"_qs).isEmpty());

    // A header stored without lines (the breakdown's) loads and saves as it stands;
    // changed, it is refused the same way.
    deductions()->selectCell(1, 1);
    // Back at 0 the slip has nothing left that could be refused, so the month can be loaded again
    // after the header is added behind the screen.
    deduction(0, u"0"_qs);
    QTest::mouseClick(cdtYMD(screen), Qt::LeftButton);
    sql(u"INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, ANZEN, TATEKAE, TEGATA, KAIHI2, HOUHOU)"
        " VALUES ('2026-12-01', 1, 25, 10, 0, 0, 0, 2)"_qs);
    load(1, u"2026/12"_qs);
    EXPECT_EQ(deductions()->cellText(0, 1), u"10"_qs);
    boxes.clear();
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    load(1, u"2026/12"_qs);
    // 15 against the stored 10 is a change on a slip without lines, so it is refused and the 10
    // stays in the table.
    deduction(0, u"15"_qs);
    boxes.clear();
    functionKey(7);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(boxes.last().text.startsWith(refused));
    EXPECT_EQ(rows(u"SELECT ANZEN FROM SIHA_HYO"_qs), QStringList{u"10"_qs});
}
