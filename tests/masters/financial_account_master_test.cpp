// The financial account master KJM0060: the major account's name follows
// its number, the row keys are off, the 検索 button opens the picker.
#include "gridmaster_test_support.h"

#include "masters/financial_account_master.h"
#include "platform/widgets/units.h"
#include "shell/picker.h"
#include "support/raw_read.h"
#include "support/test_folder.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace masters;
using namespace masters_test;

namespace {

// Works the account grid by keys and direct cell writes, then compares the cells, the cursor, the
// message boxes and the stored ZAIM_MST rows. The usual path is open(), which loads the table into
// the grid, then typing or fillRow(), then F1, which either writes the rows and closes the window
// or shows one box and leaves window and table as they were. grid() and at() go through the shared
// member screen, so open() must come before them.
class FinancialAccountScreen : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Only 3 and 5 are on file, so 9 stands below for an unknown major account.
        sql(u"INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (3, '経費'), (5, '材料費')"_qs);
    }
    void TearDown() override
    {
        // A failed assertion can end a test with the picker still up, so it is cancelled before
        // the base class takes its setup down.
        if (auto* picker = shell::SRC0000::openPicker())
            picker->cancel();
        ScreenTest::TearDown();
    }
    void open()
    {
        // The new screen is built before the assignment destroys the previous one, so both exist
        // for a moment unless screen was reset first.
        screen = std::make_unique<KJM0060>();
        ASSERT_TRUE(showActive(screen.get()));
    }
    widgets::Grid* grid() const { return screen->grid(); }
    // Counted from 0: 0,4 is the first row's fifth column, while the messages count rows from 1.
    QString at() const { return QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()); }
    // Writes from column 0 on and leaves the columns past the end of the list as they are.
    void fillRow(int row, const QStringList& cells)
    {
        for (int c = 0; c < cells.size(); ++c)
            grid()->setCellText(row, c, cells[c]);
    }
    // The columns come in the order of the grid, so cell 5 of a row is its KCode.
    QList<QStringList> table() const
    {
        return query(u"SELECT ZAIMCD, ZAIMNM, DAICD, DAINM, GCODE, KCode, HCode FROM ZAIM_MST ORDER BY ZAIMCD"_qs);
    }

    std::unique_ptr<KJM0060> screen;
};

}  // namespace

TEST_F(FinancialAccountScreen, OpensWideWithOnlyTheCancelKeyAndTheNote)
{
    sql(u"INSERT INTO ZAIM_MST VALUES (1, '現金', 3, '経費', NULL, 1110, 10)"_qs);
    open();
    EXPECT_EQ(screen->windowTitle(), u"財務科目ﾏｽﾀ保守"_qs);
    // A twip is 1/1440 inch, so 15000 of them are about 10.4 inches, or 1000 pixels at 96 dpi.
    EXPECT_GT(screen->width(), widgets::twipsToPixels(15000, screen.get()));
    // F9 is off here as well, because it works only in the 大科目№ column and the cursor does not
    // start there.
    for (int n = 2; n <= 9; ++n)
        EXPECT_FALSE(screen->cmdF(n)->isEnabled()) << n;
    EXPECT_TRUE(screen->cmdF(10)->isEnabled());
    // One account is stored, yet the grid offers 100 rows; the rest are blank ones to type into.
    EXPECT_EQ(grid()->items(), 100);
    EXPECT_EQ((QStringList{grid()->cellText(0, 0), grid()->cellText(0, 3), grid()->cellText(0, 4),
                           grid()->cellText(0, 5)}),
              (QStringList{"1", "経費", "0", "1110"}));
    auto* note = screen->findChild<QLabel*>(u"Label1"_qs);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().startsWith(u"※作表№について\n\n■作表№は"_qs));

    grid()->selectCell(1, 1);
    // Pressed as keys, the disabled functions must do nothing either: no row comes or goes, the
    // cursor stays and no box or picker comes up.
    for (int n : {2, 3, 4, 5, 9})
        functionKey(n);
    EXPECT_EQ(grid()->items(), 100);
    EXPECT_EQ(at(), u"1,1"_qs);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);
}

TEST_F(FinancialAccountScreen, TheMajorAccountNameFollowsItsNumber)
{
    open();
    grid()->selectCell(0, 0);
    enter(u"1"_qs);
    enter(u"現金"_qs);
    EXPECT_EQ(at(), u"0,2"_qs);
    EXPECT_TRUE(screen->cmdF(9)->isEnabled());
    enter(u"3"_qs);
    EXPECT_EQ(grid()->cellText(0, 3), u"経費"_qs);
    EXPECT_EQ(at(), u"0,4"_qs);  // 大科目名 is passed over
    EXPECT_FALSE(screen->cmdF(9)->isEnabled());

    struct Case {
        const char* typed;
        const char* name;
    };
    for (const Case& c : {Case{"9", ""}, Case{"5", "材料費"}}) {
        SCOPED_TRACE(c.typed);
        // A name put in beforehand shows whether the lookup really wrote: 9 has to wipe it and 5
        // has to replace it with 材料費.
        grid()->setCellText(0, 3, u"前の名前"_qs);
        grid()->selectCell(0, 2);
        enter(QString::fromLatin1(c.typed));
        EXPECT_EQ(grid()->cellText(0, 3), QString::fromUtf8(c.name));
        EXPECT_EQ(at(), u"0,4"_qs);
    }
    EXPECT_TRUE(boxes.empty());
    // A letter or a lone sign is no number: refused as typed, the name left alone.
    for (const char* typed : {"x", "-"}) {
        SCOPED_TRACE(typed);
        grid()->setCellText(0, 3, u"前の名前"_qs);
        grid()->selectCell(0, 2);
        enter(QString::fromLatin1(typed));
        EXPECT_EQ(boxTexts(), QStringList{message("MSG0140", u"大科目№"_qs)});
        EXPECT_EQ(grid()->cellText(0, 2), QString::fromLatin1(typed));
        EXPECT_EQ(grid()->cellText(0, 3), u"前の名前"_qs);
        EXPECT_EQ(at(), u"0,2"_qs);
        boxes.clear();
        // Takes out the one refused character, so that the next case starts from an empty cell.
        press(Qt::Key_Backspace);
    }

    // A cleared number takes its name with it.
    grid()->selectCell(0, 2);
    press(Qt::Key_Backspace);
    enter();
    EXPECT_EQ(grid()->cellText(0, 2), QString());
    // The name put in for the refused cases was still in this cell, so it was the empty number
    // that cleared it.
    EXPECT_EQ(grid()->cellText(0, 3), QString());

    enter(u"2"_qs);
    enter(u"1234"_qs);
    enter(u"12"_qs);
    EXPECT_EQ(at(), u"1,0"_qs);
    functionKey(1);
    // The emptied major account number is saved as 0 and its name as empty text.
    EXPECT_EQ(table(), (QList<QStringList>{{"1", "現金", "0", "", "2", "1234", "12"}}));
}

TEST_F(FinancialAccountScreen, TheSearchButtonPicksAMajorAccountIntoTheRow)
{
    open();
    grid()->selectCell(4, 1);
    // click() on a disabled QPushButton has no effect, so no picker may come up.
    screen->cmdF(9)->click();  // grey outside 大科目№
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);

    grid()->selectCell(4, 2);
    ASSERT_TRUE(screen->cmdF(9)->isEnabled());
    screen->cmdF(9)->click();
    shell::SRC0000* picker = shell::SRC0000::openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), u"財務大科目検索"_qs);
    ASSERT_EQ(picker->list().size(), 2);
    // Index 1 is the second of the two seeded accounts, code 5. decide() then puts both its code
    // and its name into row 4 and leaves the cursor on the number.
    picker->codeList()->setCurrentIndex(picker->codeList()->model()->index(1, 0));
    picker->decide();
    EXPECT_EQ(grid()->cellText(4, 2), u"5"_qs);
    EXPECT_EQ(grid()->cellText(4, 3), u"材料費"_qs);
    EXPECT_EQ(at(), u"4,2"_qs);
}

TEST_F(FinancialAccountScreen, SavesEveryNamedRowOrRefuses)
{
    sql(u"INSERT INTO ZAIM_MST VALUES (7, '旧', 3, '経費', 1, 2, 3)"_qs);
    // Each refused save below is compared with this snapshot, since a refusal must not write even
    // the rows that are in order.
    const auto before = table();
    const QStringList blank{"", "", "", "", "", "", ""};
    struct Case {
        QStringList row;
        QString message;
    };
    // The cases go into grid row 1, which the messages call 2行目. A single blank counts as a code,
    // so that row is asked for its name and not passed over as blank. Code 7 clashes with the
    // stored account in grid row 0, hence 1行目と2行目.
    const std::vector<Case> cases{
        {{"-1", "現金"}, message("MSG0100", u"2行目の財務科目№"_qs)},
        {{"x", "現金"}, message("MSG0140", u"財務科目№"_qs)},
        {{"", "現金"}, message("MSG0010", u"2行目の財務科目№"_qs)},
        {{" ", ""}, message("MSG0010", u"財務科目名"_qs)},
        {{"7", "二度目"}, message("MSG0130", u"財務科目№ 7（1行目と2行目）"_qs)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.join(u'|').toStdString());
        open();
        fillRow(1, c.row);
        boxes.clear();
        functionKey(1);
        EXPECT_EQ(boxTexts(), QStringList{c.message});
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(table(), before);
        // Destroying the screen drops the refused row, and the next open() loads the table afresh.
        screen.reset();
    }

    open();
    fillRow(1, {"0", "現金", "", "", "", "", ""});
    // Ten characters go in and five come back below: 漢 takes two bytes in code page 932, so the
    // stored name is ten bytes long.
    fillRow(5, {"12", QString(10, QChar(0x6F22)), "5", "材料費", "1", "1110", "10"});  // ten 漢
    fillRow(6, {"", "", "3", "", "9", "", ""});                                        // no code, no name: a blank row
    boxes.clear();
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    // Account 0 is a valid code here, and its number cells left empty are stored as 0.
    EXPECT_EQ(table(), (QList<QStringList>{{"0", "現金", "0", "", "0", "0", "0"},
                                           {"7", "旧", "3", "経費", "1", "2", "3"},
                                           {"12", QString(5, QChar(0x6F22)), "5", "材料費", "1", "1110", "10"}}));
}

// Runs without the fixture, so accounts 3 and 5 are not seeded here. Empty text, a letter and an
// unknown number all give an empty name and no error.
TEST(FinancialAccountLookup, NameForATypedNumber)
{
    EXPECT_EQ(majorAccountNameFor(QString()), QString());
    EXPECT_EQ(majorAccountNameFor(u"x"_qs), QString());
    EXPECT_EQ(majorAccountNameFor(u"99999999"_qs), QString());
}

// Another tool stored a character code page 932 lacks (U+2028, which shows
// as nothing): 終了 with the name unedited writes it back exactly as
// stored, also with another cell of its row edited; an edit that keeps it is refused naming the row and the
// character, the screen and its edits kept; a name typed anew is saved.
TEST_F(FinancialAccountScreen, AStoredCharacterCodePage932LacksGoesBackAsStoredUnlessEdited)
{
    const QString stored = u"外注"_qs + QChar(0x2028) + u"費"_qs;
    // Written by raw SQL, because the program's own access layer refuses text that has no form in
    // code page 932.
    ASSERT_EQ(testing_support::rawExecute(data.databasePath(),
                                          "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD) VALUES (1, '現金', 3), (5, '"
                                              + stored.toUtf8() + "', 3)"),
              QString());
    const QString storedHex = QString::fromLatin1(stored.toUtf8().toHex().toUpper());
    // Compares names as hex, since U+2028 cannot be seen in a text. Account 1 with 現金 reads
    // 1:E78FBEE98791.
    const auto names = [this] {
        return testing_support::rawValues(data.databasePath(),
                                          "SELECT group_concat(ZAIMCD || ':' || hex(ZAIMNM), ' ') FROM ZAIM_MST");
    };
    const QString before = u"1:"_qs + QString::fromLatin1(u"現金"_qs.toUtf8().toHex().toUpper()) + u" 5:"_qs + storedHex;
    ASSERT_EQ(names(), before);
    open();
    EXPECT_EQ(grid()->cellText(1, 1), stored);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(names(), before);

    // Another cell of its row edited: the row is written, the name as stored.
    open();
    grid()->setCellText(1, 5, u"1234"_qs);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(names(), before);
    // Shows that the row really was written; an unchanged name alone would also fit a save that
    // skipped it.
    EXPECT_EQ(testing_support::rawValues(data.databasePath(), "SELECT KCode FROM ZAIM_MST WHERE ZAIMCD = 5"), u"1234"_qs);

    open();
    // This edit is fine in itself, but it goes into the same save as the refused row, so the table
    // still holds 現金 after F1.
    grid()->setCellText(0, 1, u"現金預金"_qs);
    grid()->setCellText(1, 1, stored + u"等"_qs);
    functionKey(1);
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    // The message gives the column, the row by its code and the character by its number, enough to
    // find something the cell does not show.
    EXPECT_TRUE(boxes.last().text.startsWith(
        u"ZAIM_MST.ZAIMNM（財務科目№ 5 の行）: シフトJISで表せない文字（U+2028）があります。"_qs))
        << boxes.last().text.toStdString();
    // Keeps a picture of the refused screen to look at; nothing is checked against it.
    screen->grab().save(testing_support::testFile(u"KJM0060_unencodable.png"_qs));
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(grid()->cellText(0, 1), u"現金預金"_qs);
    EXPECT_EQ(names(), before);

    boxes.clear();
    // With the character gone the same window saves, and the 現金預金 still waiting in row 0 is stored
    // along with it.
    grid()->setCellText(1, 1, u"外注費"_qs);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(query(u"SELECT ZAIMCD, ZAIMNM FROM ZAIM_MST ORDER BY ZAIMCD"_qs),
              (QList<QStringList>{{"1", "現金預金"}, {"5", "外注費"}}));
}
