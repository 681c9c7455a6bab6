// The site master KSM0010 and the qualification master KSM0020 as a user
// types them: the row check at the save, the name cut on Enter, the rows
// they load, the tick of 行挿入, the close box and 中止, and 法区分.
#include "entry/number_cells.h"
#include "masters/gridmaster_test_support.h"

#include "evaluation/site_master.h"
#include "shell/menu.h"
#include "support/child.h"
#include "support/test_folder.h"

using namespace masters_test;

namespace {

// Holds what differs between the two masters, so one test body can loop over both. open() tells
// them apart by address, so pass kSites or kQualifications themselves; a copy of kSites would open
// KSM0020.
struct MasterCase {
    const char* code;
    const char* table;  // the stored rows, as "code,name[,class]"
    const char* name;   // MSG0010's subject at the save
    // The width counts bytes, and 場 takes two, so 20 bytes hold 10 such characters and 80 bytes
    // hold 40.
    int nameBytes;
};

const MasterCase kSites{"KSM0010", "SELECT BASYOCD, BASYONM FROM BASY_MST ORDER BY BASYOCD", "工事場所", 20};
const MasterCase kQualifications{"KSM0020", "SELECT SIKAKUCD, SIKAKUNM, HOUKB FROM SIKA_MST ORDER BY SIKAKUCD",
                                 "技術資格", 80};

class SiteMasters : public ScreenTest {
protected:
    // Replaces the screen of an earlier open(): the new object is built first, then the assignment
    // destroys the old one. A failed ASSERT here leaves only open(), not the test that called it.
    void open(const MasterCase& m)
    {
        // The screen's own object, which holds its menu registration.
        if (&m == &kSites)
            screen = std::make_unique<evaluation::KSM0010>();
        else
            screen = std::make_unique<evaluation::KSM0020>();
        ASSERT_TRUE(shell::isScreenRegistered(QString::fromLatin1(m.code)));
        ASSERT_TRUE(showActive(screen.get()));
    }
    widgets::Grid* grid() const { return screen->grid(); }
    // Row and column both count from 0, so the name cell of the first row is "0,1".
    QString at() const { return QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()); }
    QStringList table(const MasterCase& m) const
    {
        QStringList rows;
        for (const QStringList& r : query(QString::fromLatin1(m.table)))
            rows << r.join(u',');
        return rows;
    }

    // The window as rendered, to be looked at.
    void shoot(const QString& name) const { screen->grab().save(testing_support::testFile(name + u".png"_qs)); }

    // Owned by the fixture until the next open() or the end of the test, so a screen that has
    // closed can still be asked for isVisible().
    std::unique_ptr<masters::GridMaster> screen;
};

}  // namespace

TEST_F(SiteMasters, TheSaveRefusesEveryRowItWouldHaveDroppedAndWritesNothing)
{
    const struct {
        const char* what;
        // Typed from grid row 0 down, over the loaded row 1,旧. A save that got through would
        // therefore change the table and fail the comparison with before.
        std::vector<std::pair<QString, QString>> rows;  // code, name
        const char* id;
        // The %1 stands for the code column's header. Row numbers in the message count from 1 and
        // the cursor from 0, so 2行目 goes with "1,0".
        QString param;  // empty: the master's subject
        const char* cursor;
    } cases[] = {
        {"7 and 07 are one code", {{"7", "本町"}, {"07", "中央"}}, "MSG0130", u"%1 7（1行目と2行目）"_qs, "1,0"},
        {"a name without a code", {{"3", "本町"}, {"", "中央"}}, "MSG0010", u"2行目の%1"_qs, "1,0"},
        {"a negative code", {{"-4", "本町"}}, "MSG0100", u"1行目の%1"_qs, "0,0"},
        {"a code without a name", {{"3", "本町"}, {"5", ""}}, "MSG0010", QString(), "1,1"},
    };
    for (const MasterCase* m : {&kSites, &kQualifications}) {
        sql(m == &kSites ? u"INSERT INTO BASY_MST VALUES (1, '旧')"_qs
                         : u"INSERT INTO SIKA_MST VALUES (1, '旧', 2)"_qs);
        const QStringList before = table(*m);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(m->code) + ": " + c.what);
            open(*m);
            // Read from the open grid because the two masters share the cases but not the header
            // text.
            const QString codeHeader = grid()->cellText(widgets::Grid::HeaderRow, 0);
            for (size_t r = 0; r < c.rows.size(); ++r) {
                grid()->setCellText(int(r), 0, c.rows[r].first);
                grid()->setCellText(int(r), 1, c.rows[r].second);
            }
            // Cleared after the typing, so the one box expected below can only come from the save.
            boxes.clear();
            functionKey(1);
            const QString param = c.param.isEmpty() ? QString::fromUtf8(m->name) : c.param.arg(codeHeader);
            EXPECT_EQ(boxTexts(), QStringList{message(c.id, param)});
            EXPECT_EQ(at(), QString::fromLatin1(c.cursor));
            EXPECT_TRUE(screen->isVisible());
            EXPECT_EQ(table(*m), before);
            screen->cancel();
        }
        sql(u"DELETE FROM BASY_MST; DELETE FROM SIKA_MST"_qs);
    }
}

TEST_F(SiteMasters, EnterCutsTheNameToItsBytesAndWalksTheRow)
{
    for (const MasterCase* m : {&kSites, &kQualifications}) {
        SCOPED_TRACE(m->code);
        open(*m);
        // Twice what fits: for the sites 20 characters are 40 bytes, and 10 of them must remain. A
        // limit that counted characters would let all 20 through.
        const QString full = QString(m->nameBytes, QChar(u'場'));  // as many characters as the column takes
        // The blanks around the code must be gone once Enter has taken it.
        enter(u" 12 "_qs);
        EXPECT_EQ(grid()->cellText(0, 0), u"12"_qs);
        EXPECT_EQ(at(), u"0,1"_qs);
        enter(full);
        EXPECT_EQ(grid()->cellText(0, 1), full.left(m->nameBytes / 2));
        // Enter on a site's name goes straight to the next row, as its third column is disabled; a
        // qualification still has its class to fill in.
        if (m == &kSites) {
            EXPECT_EQ(at(), u"1,0"_qs);
        } else {
            EXPECT_EQ(at(), u"0,2"_qs);
            enter(u"3"_qs);
            EXPECT_EQ(at(), u"1,0"_qs);
        }
        // A mixed text is cut without splitting a double-byte character.
        grid()->selectCell(1, 1);
        // For the sites this is 1 + 10 × 2 = 21 bytes. Byte 20 would be the first half of the
        // tenth 場, so that character goes whole and 19 bytes stay. For the qualifications 81 bytes
        // become 79.
        enter(u"a"_qs + full.left(m->nameBytes / 2));
        EXPECT_EQ(grid()->cellText(1, 1), u"a"_qs + full.left(m->nameBytes / 2 - 1));
        // Enter on a code of value 0 keeps the cursor there.
        grid()->selectCell(2, 0);
        boxes.clear();
        enter(u"0"_qs);
        EXPECT_EQ(boxTexts(), QStringList{message("MSG0010")});
        EXPECT_EQ(at(), u"2,0"_qs);
        screen->cancel();
    }
}

TEST_F(SiteMasters, AHundredAndThirtySitesLoadIntoAsManyRowsAndAnInsertedRowIsTicked)
{
    QStringList values;
    // 130 is more than the 100 rows an empty master shows, so the grid has to grow. arg() fills
    // both %1 marks: code 7 gives (7, '場所7').
    for (int code = 1; code <= 130; ++code)
        values << QStringLiteral("(%1, '場所%1')").arg(code);
    sql(u"INSERT INTO BASY_MST VALUES "_qs + values.join(u','));
    open(kSites);
    shoot(u"KSM0010"_qs);
    EXPECT_EQ(screen->windowTitle(), u"工事場所ﾏｽﾀ保守"_qs);
    EXPECT_EQ(grid()->items(), 130);
    EXPECT_EQ(grid()->cellText(129, 0), u"130"_qs);
    EXPECT_EQ(grid()->cellText(129, 1), u"場所130"_qs);
    EXPECT_EQ(at(), u"0,0"_qs);
    EXPECT_FALSE(grid()->colEnabled(2));
    // Starts on the name, so the check also shows that the insert moves the cursor to the code
    // column.
    grid()->selectCell(3, 1);
    functionKey(2);
    EXPECT_EQ(at(), u"3,0"_qs);
    // Row 3 held code 4. The insert pushes that row down to row 4, and the tick belongs to the new
    // blank row, not to the one that moved.
    EXPECT_TRUE(grid()->cellChecked(3, 2));
    EXPECT_FALSE(grid()->cellChecked(4, 2));
    EXPECT_EQ(grid()->cellText(4, 0), u"4"_qs);
    screen->cancel();

    // The qualification master's third column is 法区分: 行挿入 writes nothing there.
    open(kQualifications);
    shoot(u"KSM0020"_qs);
    EXPECT_EQ(screen->windowTitle(), u"技術資格ﾏｽﾀ保守"_qs);
    // Nothing is stored for this master here, so these are the blank rows offered for typing.
    EXPECT_EQ(grid()->items(), 100);
    EXPECT_EQ(grid()->cellText(widgets::Grid::HeaderRow, 2), u"法区分"_qs);
    functionKey(2);
    EXPECT_EQ(grid()->cellText(0, 2), QString());
    EXPECT_FALSE(grid()->cellChecked(0, 2));
}

TEST_F(SiteMasters, TheClassIsStoredAsTypedAndZeroWhenEmpty)
{
    open(kQualifications);
    enter(u"5"_qs);
    enter(u"一級建築士"_qs);
    enter(u"12"_qs);
    enter(u"2"_qs);
    enter(u"二級建築士"_qs);
    // Enter with no text leaves the second row's class empty; the save turns that into 0.
    enter();
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    // Code 5 was typed first, but the rows come back in code order, in this query and in the
    // reopened grid alike.
    EXPECT_EQ(table(kQualifications), (QStringList{u"2,二級建築士,0"_qs, u"5,一級建築士,12"_qs}));
    open(kQualifications);
    EXPECT_EQ(grid()->cellText(0, 2), u"0"_qs);
    EXPECT_EQ(grid()->cellText(1, 2), u"12"_qs);
}

TEST_F(SiteMasters, TheCloseBoxSavesAFailedSaveKeepsItOpenAndCancelDiscards)
{
    sql(u"INSERT INTO BASY_MST VALUES (1, '本町')"_qs);
    open(kSites);
    grid()->setCellText(0, 1, u"中央"_qs);
    // F10 drops the edit without asking: no box appears and the table keeps 本町.
    functionKey(10);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(table(kSites), QStringList{u"1,本町"_qs});

    open(kSites);
    grid()->setCellText(0, 1, u"中央"_qs);
    {
        // Another computer's save holds the file past the busy timeout.
        testing_support::Child other({u"hold"_qs, data.databasePath(), u"write"_qs});
        ASSERT_TRUE(other.ready());
        // Closing runs the save; when that fails the close is refused and the typed 中央 stays in
        // the grid.
        EXPECT_FALSE(closeBox(screen.get()));
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.last().title, u"エラー"_qs);
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(grid()->cellText(0, 1), u"中央"_qs);
        other.p.kill();
        // The lock goes only when the other process has ended, so the wait keeps the next save
        // from running into it.
        other.p.waitForFinished();
    }
    EXPECT_EQ(table(kSites), QStringList{u"1,本町"_qs});
    boxes.clear();
    // Nothing is typed again: this close saves the edit that survived the failed one.
    EXPECT_TRUE(closeBox(screen.get()));
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(table(kSites), QStringList{u"1,中央"_qs});
}

TEST_F(SiteMasters, ALetterInANumberColumnIsRefused)
{
    for (const MasterCase* m : {&kSites, &kQualifications}) {
        SCOPED_TRACE(m->code);
        open(*m);
        std::vector<number_cells::Column> columns{{0, m == &kSites ? "場所№" : "資格№"}};
        if (m == &kQualifications)
            columns.push_back({2, "法区分"});
        // The shared check gets F1 as this screen's way to save, and the columns that take only
        // numbers.
        number_cells::check({grid(), 0, [] { functionKey(1); }}, columns, boxes);
        // "ab" as 法区分 is never stored as 0.
        if (m == &kQualifications) {
            // Code and name are valid, which leaves the class as the only thing the save can
            // refuse.
            grid()->setCellText(0, 0, u"5"_qs);
            grid()->setCellText(0, 1, u"一級建築士"_qs);
            number_cells::typeInto(grid(), 0, 2, u"ab"_qs);
            boxes.clear();
            functionKey(1);
            EXPECT_EQ(boxTexts(), QStringList{message("MSG0140", u"法区分"_qs)});
            // Empty means that no row went in at all, neither with class 0 nor from the shared
            // check before it.
            EXPECT_TRUE(table(*m).isEmpty());
        }
        screen->cancel();
    }
}
