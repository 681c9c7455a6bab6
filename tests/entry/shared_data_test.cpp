// Several computers on one data folder: what another copy of the program
// (a second process) writes while an entry screen holds its rows is never
// lost. A slip (by vendor or by project, in either form), a project's
// deposits and a project's estimates or orders changed there after the load
// refuse F7 with one box, write nothing and keep the typed rows; the same
// rows unchanged save as ever. A month's deposits and payment breakdown
// save by row: what both computers changed apart is kept, a row changed on
// both is refused by name, and はい takes the other's rows in. A
// vendor deleted around a slip's save waits for it or refuses it at its
// cell. A save waiting while another computer compacts the file goes in by
// itself.
#include "masters/gridmaster_test_support.h"

#include "entry/frame/entry_frame.h"
#include "entry/slips/project_slip.h"
#include "platform/widgets/inputbox.h"
#include "shell/menu.h"
#include "shell/others_changes.h"
#include "support/child.h"
#include "support/faultvfs.h"
#include "support/others_answers.h"
#include "support/raw_read.h"
#include "support/real_boxes.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <utility>
#include <variant>

using namespace masters_test;

namespace {

struct Cell {
    int row = -1;
    int col = -1;
    const char* text = "";
};

struct SetCase {
    const char* code;
    std::vector<std::pair<const char*, const char*>> header;  // the boxes in entry order and what each gets
    Cell edit;                                                // typed and confirmed with Enter
    const char* name;                                         // what the box names
    const char* other;                                        // another computer's change of the loaded rows
    const char* stored;                                       // the rows read back, one text
    const char* afterOther;                                   // ... once the other computer changed them
    const char* saved;                                        // ... once this screen, loaded again, saved its edit
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.code; }

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

// Another computer's line on the loaded slip, and the slip's amounts.
const char* const kAnotherLine
    = "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU, Tax,"
      " MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES ('2024-05-01', 1, 25, 2, 101, '他', 3, 1, '', 500, 500, 50, 0, 0, 0, 0)";
const char* const kAmounts
    = "SELECT group_concat(CAST(KINGAKU AS INTEGER), ',') FROM (SELECT KINGAKU FROM SEIK_HYO ORDER BY KINGAKU)";
// Another computer's change of the slip's payment header, and the amounts
// with the header's safety fee.
const char* const kSafetyChanged = "UPDATE SIHA_HYO SET ANZEN = 30";
const char* const kAmountsAndSafety
    = "SELECT group_concat(CAST(KINGAKU AS INTEGER), ',') || ':' || (SELECT CAST(ANZEN AS INTEGER) FROM SIHA_HYO)"
      " FROM SEIK_HYO";

const SetCase kSets[] = {
    {"KJI0001",
     {{"cdtYMD", "202405"}, {"cnbGyosCD", "1"}},
     {0, 4, "2000"},
     "2024/05 業者№ 1 支払日 25 の伝票",
     kAnotherLine,
     kAmounts,
     "500,1000",
     "500,2000"},
    // The slip's payment header is part of what it replaces.
    {"KJI0001",
     {{"cdtYMD", "202405"}, {"cnbGyosCD", "1"}},
     {0, 4, "2000"},
     "2024/05 業者№ 1 支払日 25 の伝票",
     kSafetyChanged,
     kAmountsAndSafety,
     "1000:30",
     "2000:30"},
    // The same slip by project, and both in their detailed form.
    {"KJI0002",
     {{"cdtYMD", "202405"}, {"cnbGyosCD", "101"}},
     {0, 4, "2000"},
     "2024/05 工事№ 101 の伝票",
     kAnotherLine,
     kAmounts,
     "500,1000",
     "500,2000"},
    {"KJI0010",
     {{"cdtYMD", "202405"}, {"cnbGyosCD", "1"}},
     {0, 12, "2"},
     "2024/05 業者№ 1 支払日 25 の伝票",
     kSafetyChanged,
     kAmountsAndSafety,
     "1000:30",
     "2000:30"},
    {"KJI0011",
     {{"cdtYMD", "202405"}, {"cnbGyosCD", "101"}},
     {0, 12, "2"},
     "2024/05 工事№ 101 の伝票",
     "UPDATE SEIK_HYO SET NAIYO = '足場（他）'",
     "SELECT group_concat(CAST(KINGAKU AS INTEGER) || NAIYO, ',') FROM SEIK_HYO",
     "1000足場（他）",
     "2000足場（他）"},
    {"KJI0050",
     {{"cnbKojiCD", "101"}},
     {0, 2, "5000"},
     "工事№ 101 の見積",
     "INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN, SYUUSEI) VALUES (101, 2, 300, 200, 0)",
     "SELECT group_concat(MITUCD || ':' || CAST(KINGAKU AS INTEGER), ',') FROM (SELECT * FROM MITU_HYO ORDER BY MITUCD)",
     "1:1000,2:300",
     "1:5000,2:300"},
    {"KJI0060",
     {{"cnbKojiCD", "101"}},
     {0, 6, "2000"},
     "工事№ 101 の注文",
     "INSERT INTO CYUM_HYO (KOJICD, GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI)"
     " VALUES (101, 2, 'A2', '2024-05-11', 1, 1, '他', 500, 50, 0)",
     "SELECT group_concat(CAST(KINGAKU AS INTEGER), ',') FROM (SELECT KINGAKU FROM CYUM_HYO ORDER BY KINGAKU)",
     "500,1000",
     "500,2000"},
    // A deposit of another month is one of the project's.
    {"KJI0080",
     {{"cnbKojiCD", "101"}},
     {0, 3, "2000"},
     "工事№ 101 の入金",
     "INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES ('2024-06-01', 1, 101, 1, 700, 70, NULL)",
     "SELECT group_concat(CAST(KINGAKU AS INTEGER), ',') FROM (SELECT KINGAKU FROM NYUK_HYO ORDER BY KINGAKU)",
     "700,1000",
     "700,2000"},
};

class OtherComputer : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD, MITUCD) VALUES"
            " (1, '株式会社山田建設', '山田建設', 25, 2, 3, 0)"_qs);
        sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINAME, KOJINM, KINGAKU) VALUES (101, '本町邸新築工事', '本町邸', 5000000)"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (3, '外注費')"_qs);
        sql(u"INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (1, '仮設工事'), (2, '基礎工事')"_qs);
        sql(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU,"
            " Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES"
            " ('2024-05-01', 1, 25, 1, 101, '足場', 3, 1, '式', 1000, 1000, 100, 0, 0, 0, 0)"_qs);
        sql(u"INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU)"
            " VALUES ('2024-05-01', 1, 25, 0, 0, 0, 0, NULL, 2)"_qs);
        sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD)"
            " VALUES ('2024-05-01', 1, 101, 1, 1000, 100, '2024-05-20')"_qs);
        sql(u"INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN, SYUUSEI) VALUES (101, 1, 1000, 800, 0)"_qs);
        sql(u"INSERT INTO CYUM_HYO (KOJICD, GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI)"
            " VALUES (101, 1, 'A1', '2024-05-10', 1, 1, '足場', 1000, 100, 0)"_qs);
    }

    // Another copy of the program writes its statements in one transaction.
    void otherComputerWrites(const char* statements)
    {
        // The user's action is over: this program's reads have let the file go.
        QApplication::processEvents();
        testing_support::Child other({u"exec"_qs, data.databasePath(), QString::fromUtf8(statements)});
        ASSERT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
        ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    }

    entry::EntryFrame* openScreen(const char* code, std::unique_ptr<QWidget>& into)
    {
        into.reset(shell::createScreen(QString::fromLatin1(code)));
        auto* frame = qobject_cast<entry::EntryFrame*>(into.get());
        EXPECT_TRUE(frame && showActive(frame));
        return frame;
    }
    // Each header box typed as the user does; Enter in the last one loads.
    void typeHeader(QWidget* screen, const std::vector<std::pair<const char*, const char*>>& header)
    {
        for (const auto& [name, text] : header) {
            auto* b = screen->findChild<widgets::ImBox*>(QString::fromLatin1(name));
            ASSERT_TRUE(b) << name;
            b->setFocus();
            b->selectAll();
            enter(QString::fromUtf8(text));
        }
    }
    void enterAt(widgets::Grid* g, const Cell& c)
    {
        g->setFocus();
        g->selectCell(c.row, c.col);
        type(QString::fromUtf8(c.text));
        press(Qt::Key_Return);
    }
    QString stored(const char* select) const
    {
        const QList<QStringList> r = query(QString::fromUtf8(select));
        return r.isEmpty() ? QString() : r.first().join(u'|');
    }
    // The one box since the last look: the refusal naming what changed.
    void expectChangedBox(const char* name)
    {
        ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'|').toStdString();
        EXPECT_EQ(boxes.last().title, u"メッセージ"_qs);
        EXPECT_TRUE(boxes.last().text.startsWith(QString::fromUtf8(name) + u"は、"_qs))
            << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(u"ほかの画面またはほかのコンピューターで変更されました"_qs));
        EXPECT_TRUE(boxes.last().text.contains(u"読み込み直して"_qs));
        boxes.clear();
    }

    std::unique_ptr<QWidget> screen;
};

class ChangedSet : public OtherComputer, public ::testing::WithParamInterface<SetCase> {};

// The other computer's change comes after the load: F7 is refused, nothing
// is written, the typed rows stay; loaded again, the same edit saves over
// the other computer's rows.
TEST_P(ChangedSet, AnotherComputersChangeAfterTheLoadRefusesTheSaveAndKeepsTheTypedRows)
{
    const SetCase& c = GetParam();
    entry::EntryFrame* s = openScreen(c.code, screen);
    ASSERT_TRUE(s);
    typeHeader(s, c.header);
    ASSERT_TRUE(s->dataLoaded()) << boxTexts().join(u'|').toStdString();
    enterAt(s->grid(), c.edit);
    ASSERT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    const QString typed = s->grid()->cellText(c.edit.row, c.edit.col);

    otherComputerWrites(c.other);
    ASSERT_EQ(stored(c.stored), QString::fromUtf8(c.afterOther));
    functionKey(7);
    expectChangedBox(c.name);
    EXPECT_EQ(stored(c.stored), QString::fromUtf8(c.afterOther));  // nothing written
    EXPECT_TRUE(s->dataLoaded());
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->grid()->cellText(c.edit.row, c.edit.col), typed);
    EXPECT_EQ(db::Workspace::Default().TransactionLevel(), 0);
    // Refused again while the screen still holds the old rows.
    functionKey(7);
    expectChangedBox(c.name);

    // Loaded again: the set is what the screen shows, and the edit saves.
    functionKey(10);
    typeHeader(s, c.header);
    ASSERT_TRUE(s->dataLoaded());
    enterAt(s->grid(), c.edit);
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(s->dataLoaded());
    EXPECT_EQ(stored(c.stored), QString::fromUtf8(c.saved));
}

// An unchanged set saves as ever, and two screens of this program on the
// same rows: the second save is refused once the first has saved.
TEST_P(ChangedSet, AnUnchangedSetSavesAndASecondScreenOfThisProgramIsRefusedAfterTheFirstSaved)
{
    const SetCase& c = GetParam();
    entry::EntryFrame* first = openScreen(c.code, screen);
    ASSERT_TRUE(first);
    typeHeader(first, c.header);
    ASSERT_TRUE(first->dataLoaded());
    enterAt(first->grid(), c.edit);

    std::unique_ptr<QWidget> secondScreen;
    entry::EntryFrame* second = openScreen(c.code, secondScreen);
    ASSERT_TRUE(second);
    typeHeader(second, c.header);
    ASSERT_TRUE(second->dataLoaded());
    enterAt(second->grid(), c.edit);
    functionKey(7);  // the second one's save: nothing changed since its load
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(second->dataLoaded());
    const QString savedBySecond = stored(c.stored);

    ASSERT_TRUE(showActive(first));
    functionKey(7);
    expectChangedBox(c.name);
    EXPECT_EQ(stored(c.stored), savedBySecond);
    EXPECT_TRUE(first->dataLoaded());
}

INSTANTIATE_TEST_SUITE_P(EverySetOfRows, ChangedSet, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<ChangedSet::ParamType>& info) {
                             return std::string(info.param.code) + "_" + std::to_string(info.index);
                         });

// The slip delete removes the loaded set by the save's own condition: a
// line another computer added since the load refuses it, and nothing is
// deleted.
TEST_F(OtherComputer, ASlipDeleteIsRefusedWhenAnotherComputerChangedTheSlipSinceTheLoad)
{
    entry::EntryFrame* s = openScreen("KJI0001", screen);
    ASSERT_TRUE(s);
    typeHeader(s, kSets[0].header);
    ASSERT_TRUE(s->dataLoaded());
    otherComputerWrites(kSets[0].other);
    boxes.queueAnswer(shell::AnswerYes);  // 本当に削除しますか？
    functionKey(6);
    ASSERT_EQ(boxes.boxes().size(), 2) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.last().text.startsWith(QString::fromUtf8(kSets[0].name) + u"は、"_qs))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(s->dataLoaded());
    EXPECT_EQ(stored(kSets[0].stored), QString::fromUtf8(kSets[0].afterOther));
    EXPECT_EQ(stored("SELECT count(*) FROM SIHA_HYO"), u"1"_qs);
}

// A month-end slip is stored under either spelling of its pay day (99 or
// 0), and its save replaces both: a header another computer stores under
// the other one since the load refuses the save, and stays.
TEST_F(OtherComputer, AMonthEndSlipsHeaderStoredUnderTheOtherSpellingRefusesItsSave)
{
    sql(u"UPDATE GYOS_MST SET HARAIBI = 99"_qs);
    sql(u"UPDATE SEIK_HYO SET HARAIBI = 99"_qs);
    sql(u"UPDATE SIHA_HYO SET HARAIBI = 99"_qs);
    entry::EntryFrame* s = openScreen("KJI0001", screen);
    ASSERT_TRUE(s);
    typeHeader(s, kSets[0].header);
    ASSERT_TRUE(s->dataLoaded());
    enterAt(s->grid(), kSets[0].edit);
    otherComputerWrites("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU)"
                        " VALUES ('2024-05-01', 1, 0, 0, 30, 0, 0, NULL, 2)");
    functionKey(7);
    expectChangedBox("2024/05 業者№ 1 支払日 99 の伝票");
    EXPECT_TRUE(s->dataLoaded());
    EXPECT_EQ(stored("SELECT group_concat(HARAIBI || ':' || CAST(ANZEN AS INTEGER), ',') FROM"
                     " (SELECT * FROM SIHA_HYO ORDER BY HARAIBI)"),
              u"0:30,99:0"_qs);
    EXPECT_EQ(stored("SELECT group_concat(CAST(KINGAKU AS INTEGER)) FROM SEIK_HYO"), u"1000"_qs);
}

// The slip by project with a moment between its check and its writes (as
// the save first asks for its stored rows), where the other computer
// deletes the line's vendor.
class KJI0002BetweenCheckAndWrite : public entry::slips::KJI0002 {
public:
    std::function<void()> between;

protected:
    std::optional<shell::StoredSet> storedSet() override
    {
        if (between)
            std::exchange(between, {})();
        return KJI0002::storedSet();
    }
};

TEST_F(OtherComputer, AVendorDeletedAroundASlipsSaveWaitsForItOrRefusesItAtItsCell)
{
    auto* s = new KJI0002BetweenCheckAndWrite;
    screen.reset(s);
    ASSERT_TRUE(showActive(s));
    const std::vector<std::pair<const char*, const char*>> header{{"cdtYMD", "202405"}, {"cnbGyosCD", "101"}};
    typeHeader(s, header);
    ASSERT_TRUE(s->dataLoaded());
    enterAt(s->grid(), {0, 4, "2000"});
    ASSERT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();

    // Deleted while the save runs: the delete waits for the save's
    // transaction, and then sees the line the save stored.
    std::unique_ptr<testing_support::Child> other;
    bool waited = false;
    s->between = [&] {
        other = std::make_unique<testing_support::Child>(
            QStringList{u"exec"_qs, data.databasePath(),
                        u"INSERT INTO BUME_MST (BUCD, BUNM) SELECT 500, count(*) FROM SEIK_HYO WHERE KINGAKU = 2000;"
                        " DELETE FROM GYOS_MST WHERE GYOSCD = 1"_qs});
        waited = !other->p.waitForFinished(600);
    };
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(s->dataLoaded());
    ASSERT_TRUE(other);
    EXPECT_TRUE(waited) << "the vendor was deleted between the check and the write";
    ASSERT_TRUE(other->p.state() == QProcess::NotRunning || other->p.waitForFinished(20000));
    EXPECT_EQ(other->p.exitCode(), 0) << other->p.readAllStandardError().toStdString();
    EXPECT_EQ(stored("SELECT BUNM FROM BUME_MST WHERE BUCD = 500"), u"1"_qs);  // the delete came after the save

    // Deleted before the save began: refused at the vendor's cell.
    sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD, MITUCD) VALUES"
        " (1, '株式会社山田建設', '山田建設', 25, 2, 3, 0)"_qs);
    typeHeader(s, header);
    ASSERT_TRUE(s->dataLoaded());
    enterAt(s->grid(), {0, 4, "3000"});
    otherComputerWrites("DELETE FROM GYOS_MST WHERE GYOSCD = 1");
    functionKey(7);
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(boxes.last().text, message("MSG0060", u"業者№"_qs));
    EXPECT_EQ(QStringLiteral("%1,%2").arg(s->grid()->row()).arg(s->grid()->col()), u"0,0"_qs);
    EXPECT_TRUE(s->dataLoaded());
    EXPECT_EQ(stored("SELECT group_concat(CAST(KINGAKU AS INTEGER)) FROM SEIK_HYO"), u"2000"_qs);
    // No line anywhere names a vendor that was not on file when it was stored.
    EXPECT_EQ(stored("SELECT count(*) FROM SEIK_HYO WHERE KINGAKU = 3000"), u"0"_qs);
}

// A save refused inside its transaction, at a vendor's cell or for rows
// changed since the load, has let the file go before its box is up: another
// computer saves while the box waits for the user.
TEST_F(OtherComputer, ARefusedSaveHoldsNoLockWhileItsBoxIsShown)
{
    entry::EntryFrame* s = openScreen("KJI0002", screen);
    ASSERT_TRUE(s);
    typeHeader(s, kSets[2].header);
    ASSERT_TRUE(s->dataLoaded());
    enterAt(s->grid(), kSets[2].edit);
    int shown = 0;
    shell::MessagePresenter recorder;
    recorder = shell::setMessagePresenter([&](const shell::MessageBoxSpec& box) {
        ++shown;
        EXPECT_EQ(db::Workspace::Default().TransactionLevel(), 0) << box.text.toStdString();
        // Another computer's save while the box is up goes in.
        testing_support::Child other({u"exec"_qs, data.databasePath(), u"UPDATE ZAIM_MST SET ZAIMNM = ZAIMNM"_qs});
        EXPECT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
        EXPECT_EQ(other.p.exitCode(), 0) << box.text.toStdString() << ": " << other.p.readAllStandardError().toStdString();
        return recorder(box);
    });
    // The recorder back however the test ends.
    const auto restore = qScopeGuard([&] { shell::setMessagePresenter(std::move(recorder)); });

    otherComputerWrites("DELETE FROM GYOS_MST WHERE GYOSCD = 1");
    functionKey(7);
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(boxes.last().text, message("MSG0060", u"業者№"_qs));
    boxes.clear();

    sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD, MITUCD) VALUES"
        " (1, '株式会社山田建設', '山田建設', 25, 2, 3, 0)"_qs);
    otherComputerWrites(kSets[2].other);
    functionKey(7);
    expectChangedBox(kSets[2].name);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(s->dataLoaded());
}

// Another computer compacts the file while the save waits for its lock:
// the save met the replaced file before writing anything, opens it again
// and goes in by itself, within the lock wait.
TEST_F(OtherComputer, ASaveWaitingWhileAnotherComputerCompactsTheFileGoesInByItself)
{
    const testing_support::LongLockWait wait;
    entry::EntryFrame* s = openScreen("KJI0070", screen);
    ASSERT_TRUE(s);
    typeHeader(s, {{"cdtYMD", "202405"}});
    ASSERT_TRUE(s->dataLoaded());
    enterAt(s->grid(), {0, 4, "2000"});
    const ino_t before = inodeOf(data.databasePath());
    QApplication::processEvents();
    testing_support::Child other(
        {u"compact"_qs, data.path(), QFileInfo(data.databasePath()).fileName(), u"hold"_qs, u"1500"_qs});
    ASSERT_TRUE(other.ready());
    QElapsedTimer clock;
    clock.start();
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(s->dataLoaded());
    EXPECT_GE(clock.elapsed(), 400);  // it waited for the compaction
    ASSERT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
    EXPECT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    EXPECT_NE(inodeOf(data.databasePath()), before);  // the save is in the compacted file
    EXPECT_EQ(testing_support::rawValues(data.databasePath(), "SELECT group_concat(CAST(KINGAKU AS INTEGER)) FROM NYUK_HYO"), u"2000"_qs);
}

// The old year deleted and the file compacted on another computer while a
// project's deposits are on the screen: the save, waiting out the
// compaction, finds the rows gone before it writes anything and is refused,
// never writing the archived rows back.
TEST_F(OtherComputer, ASaveOfRowsAnotherComputerArchivedMeanwhileIsRefusedOnTheNewFile)
{
    const testing_support::LongLockWait wait;
    entry::EntryFrame* s = openScreen("KJI0080", screen);
    ASSERT_TRUE(s);
    typeHeader(s, {{"cnbKojiCD", "101"}});
    ASSERT_TRUE(s->dataLoaded());
    enterAt(s->grid(), {0, 3, "2000"});
    otherComputerWrites("DELETE FROM NYUK_HYO WHERE KOJICD = 101");
    testing_support::Child other(
        {u"compact"_qs, data.path(), QFileInfo(data.databasePath()).fileName(), u"hold"_qs, u"1500"_qs});
    ASSERT_TRUE(other.ready());
    functionKey(7);
    expectChangedBox("工事№ 101 の入金");
    EXPECT_TRUE(s->dataLoaded());
    EXPECT_EQ(s->grid()->cellText(0, 3), u"2000"_qs);
    ASSERT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
    EXPECT_EQ(other.p.exitCode(), 0);
    EXPECT_EQ(testing_support::rawValues(data.databasePath(), "SELECT count(*) FROM NYUK_HYO"), u"0"_qs);
}

// The compacted file, the project's deposits gone from it, renamed into
// place just as the save opens the database: the save's first try reads the
// replaced file, where the rows still are as loaded, and meets the
// replacement at its first write; run again on the new file, its check
// finds the rows gone and refuses it, never writing them back.
TEST_F(OtherComputer, ASaveRunAgainOnAReplacedFileComparesTheRowsStoredThere)
{
    testing_support::FaultVfs::install();
    entry::EntryFrame* s = openScreen("KJI0080", screen);
    ASSERT_TRUE(s);
    typeHeader(s, {{"cnbKojiCD", "101"}});
    ASSERT_TRUE(s->dataLoaded());
    enterAt(s->grid(), {0, 3, "2000"});
    QApplication::processEvents();
    const QString replacement = data.path() + u"REPLACEMENT.MDB"_qs;
    ASSERT_TRUE(QFile::copy(data.databasePath(), replacement));
    ASSERT_EQ(testing_support::rawExecute(replacement, "DELETE FROM NYUK_HYO WHERE KOJICD = 101"), QString());
    ASSERT_TRUE(db::Workspace::Default().ReleaseFile(data.databasePath()));  // the save opens it anew
    testing_support::FaultVfs::afterNextOpen([&] {
        ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(data.databasePath()).constData()),
                  0);
    });
    functionKey(7);
    EXPECT_FALSE(QFileInfo::exists(replacement));  // the file was replaced under the save
    expectChangedBox("工事№ 101 の入金");
    EXPECT_TRUE(s->dataLoaded());
    EXPECT_EQ(s->grid()->cellText(0, 3), u"2000"_qs);
    EXPECT_EQ(testing_support::rawValues(data.databasePath(), "SELECT count(*) FROM NYUK_HYO"), u"0"_qs);
}

// --- a month's deposits and payment breakdown, saved by row ---

// What the other computer's copy of the program does through its screen: a
// step types into a cell and presses Enter ("e row col text") or deletes a
// row ("d row"); F7 saves at the end.
struct ScreenWork {
    const char* code;
    std::vector<std::pair<const char*, const char*>> header;
    std::vector<QString> steps;
};

QString joined(const ScreenWork& w, const QString& database)
{
    QStringList header;
    for (const auto& [name, text] : w.header)
        header << QString::fromLatin1(name) + u'=' + QString::fromUtf8(text);
    QStringList parts{database, QString::fromLatin1(w.code), header.join(u',')};
    for (const QString& step : w.steps)
        parts << step;
    return parts.join(QChar(0x1F));
}

QStringList joinedRows(const QList<QStringList>& rows)
{
    QStringList out;
    for (const QStringList& r : rows)
        out << r.join(u'|');
    return out;
}

class ByRow : public OtherComputer {
protected:
    void SetUp() override
    {
        OtherComputer::SetUp();
        sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINAME, KOJINM, KINGAKU) VALUES (102, '駅前ビル改修', '駅前', 900000)"_qs);
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD, MITUCD) VALUES"
            " (2, '有限会社川口工業', '川口工業', 0, 1, 3, 0)"_qs);
    }

    // The other computer's screen, in a process of its own, does the work and
    // saves; its boxes, if any.
    QString otherScreenSaves(const ScreenWork& work)
    {
        QApplication::processEvents();
        QProcessEnvironment env = testing_support::childEnvironment();
        env.insert(u"TAKUCHO_SCREEN_CHILD"_qs, joined(work, data.databasePath()));
        const QString out = testing_support::runTestChild(env, u"OtherComputerScreen.*"_qs);
        const qsizetype at = out.indexOf(u"BOXES:"_qs);
        return at < 0 ? u"?"_qs : out.mid(at + 6).section(u'\n', 0, 0);
    }

    // The screen opened on the month 2024/05, loaded.
    entry::EntryFrame* openMonth(const char* code)
    {
        entry::EntryFrame* s = openScreen(code, screen);
        if (s)
            typeHeader(s, {{"cdtYMD", "202405"}});
        return s;
    }

    void typeAt(int row, int col, const char* text)
    {
        enterAt(qobject_cast<entry::EntryFrame*>(screen.get())->grid(), {row, col, text});
    }

    // The deposits as stored, in number order: GYONO, project, amount.
    QStringList deposits() const
    {
        QStringList out;
        for (const QStringList& r : query(u"SELECT GYONO, KOJICD, CAST(KINGAKU AS INTEGER) FROM NYUK_HYO"
                                          " ORDER BY GYONO, rowid"_qs))
            out << r.join(u'|');
        return out;
    }
    // A row whole as the file holds it, its rowid first.
    QString storedRow(const char* where) const
    {
        return testing_support::rawValues(
            data.databasePath(),
            (std::string("SELECT rowid || quote(YMD) || quote(GYONO) || quote(KOJICD) || quote(NYUKB) || quote(KINGAKU)"
                         " || quote(Tax) || quote(NYUYMD) FROM NYUK_HYO WHERE ")
             + where)
                .c_str());
    }
    // The box of a refused row save: the month, then the row changed on both.
    void expectRowsBox(const char* what, const char* row)
    {
        ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'|').toStdString();
        const QString text = boxes.last().text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(what) + u"は、"_qs)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"\n・"_qs + QString::fromUtf8(row) + u'\n')) << text.toStdString();
        boxes.clear();
    }
    // The screen's grid, a column of every row.
    QStringList column(int col) const
    {
        QStringList out;
        const widgets::Grid* g = qobject_cast<entry::EntryFrame*>(screen.get())->grid();
        for (int r = 0; r < g->items(); ++r)
            out << g->cellText(r, col);
        return out;
    }
};

// Both computers add deposits of other projects to one month: both are
// kept, each numbered after the month's highest stored number.
TEST_F(ByRow, DepositsAddedToOneMonthOnTwoComputersAreBothKeptNumberedAfterTheStoredOnes)
{
    entry::EntryFrame* s = openMonth("KJI0070");
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->dataLoaded());
    typeAt(1, 0, "102");
    typeAt(1, 2, "2");
    typeAt(1, 4, "300");
    ASSERT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();

    EXPECT_EQ(otherScreenSaves({"KJI0070", {{"cdtYMD", "202405"}}, {u"e 1 0 101"_qs, u"e 1 2 1"_qs, u"e 1 4 700"_qs}}),
              QString());
    EXPECT_EQ(deposits(), (QStringList{"1|101|1000", "2|101|700"}));
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(s->dataLoaded());
    EXPECT_EQ(deposits(), (QStringList{"1|101|1000", "2|101|700", "3|102|300"}));
}

// Each computer changes another deposit of the month: both changes stay.
TEST_F(ByRow, DifferentDepositsChangedOnTwoComputersAreBothKept)
{
    sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD)"
        " VALUES ('2024-05-01', 2, 102, 2, 500, 50, NULL)"_qs);
    entry::EntryFrame* s = openMonth("KJI0070");
    ASSERT_TRUE(s);
    typeAt(0, 4, "2000");
    EXPECT_EQ(otherScreenSaves({"KJI0070", {{"cdtYMD", "202405"}}, {u"e 1 4 600"_qs}}), QString());
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(deposits(), (QStringList{"1|101|2000", "2|102|600"}));
}

// The same deposit changed on both, and each side another: the box names
// the deposit with both figures. 画面に戻る (the default, Enter, Esc)
// changes nothing; ほかの変更を読み込む shows the other computer's figures on
// that row and keeps this screen's other work, and F7 saves it; この画面の
// 内容で保存 saves this screen's rows over it, the other's other deposit kept.
TEST_F(ByRow, ADepositChangedOnBothIsAskedAboutAndEachAnswerDoesWhatItSays)
{
    for (const testing_support::OthersBoxAnswer& a : testing_support::everyOthersBoxAnswer()) {
        SCOPED_TRACE(a.name);
        sql(u"DELETE FROM NYUK_HYO"_qs);
        sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES"
            " ('2024-05-01', 1, 101, 1, 1000, 100, '2024-05-20'), ('2024-05-01', 2, 102, 2, 500, 50, NULL),"
            " ('2024-05-01', 3, 101, 2, 300, 30, NULL)"_qs);
        entry::EntryFrame* s = openMonth("KJI0070");
        ASSERT_TRUE(s);
        typeAt(0, 4, "2000");
        typeAt(1, 4, "550");
        typeAt(3, 0, "102");
        typeAt(3, 2, "3");
        typeAt(3, 4, "80");
        otherComputerWrites("UPDATE NYUK_HYO SET KINGAKU = 1500 WHERE GYONO = 1;"
                            "UPDATE NYUK_HYO SET KINGAKU = 350 WHERE GYONO = 3");
        testing_support::RealBoxes real(u"KJI0070"_qs);
        real.queue(a.given);
        functionKey(7);
        ASSERT_EQ(real.boxes().size(), 1);
        const QString text = real.boxes()[0].text;
        EXPECT_TRUE(text.startsWith(u"2024/05 の入金は、"_qs)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"・1 行目 工事№ 101 入金額 1,000\n　　この画面: 入金額 2,000　消費税 200\n"
                                  "　　保存されている値: 入金額 1,500　消費税 100\n"_qs))
            << text.toStdString();
        EXPECT_FALSE(text.contains(u"550"_qs) || text.contains(u"350"_qs)) << text.toStdString();
        EXPECT_EQ(real.buttons().value(0), (QStringList{shell::kSaveMine, shell::kTakeOthers, shell::kBackToScreen}));
        if (a.chosen() == shell::kSaveMine) {
            EXPECT_FALSE(s->dataLoaded());
            EXPECT_EQ(deposits(), (QStringList{"1|101|2000", "2|102|550", "3|101|350", "4|102|80"}));
            continue;
        }
        EXPECT_TRUE(s->dataLoaded());
        EXPECT_EQ(deposits(), (QStringList{"1|101|1500", "2|102|500", "3|101|350"}));  // nothing written
        if (a.chosen() == shell::kBackToScreen) {
            EXPECT_EQ(column(4).mid(0, 4), (QStringList{"2000", "550", "300", "80"}));
            functionKey(10);
            continue;
        }
        EXPECT_EQ(column(4).mid(0, 4), (QStringList{"1500", "550", "350", "80"}));
        EXPECT_EQ(s->grid()->row(), 0);  // the row the box named
        functionKey(7);
        EXPECT_EQ(real.boxes().size(), 1);
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
        EXPECT_FALSE(s->dataLoaded());
        EXPECT_EQ(deposits(), (QStringList{"1|101|1500", "2|102|550", "3|101|350", "4|102|80"}));
    }
}

// A month row changed here in one figure and there in another, or in that
// one too: the box names what この画面の内容で保存 writes, this screen's
// figure (a deposit's with the tax computed with it), and the save writes
// those alone; the other's figure stays (a deposit's 入金日, a payment
// header's 立替金 333).
TEST_F(ByRow, SavingOverAMonthRowWritesOnlyTheFiguresThisScreenChanged)
{
    const char* deposits = "DELETE FROM NYUK_HYO;"
                           "INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES"
                           " ('2024-05-01', 1, 101, 1, 1000, 100, '2024-05-10'),"
                           " ('2024-05-01', 2, 102, 2, 500, 50, NULL)";
    const char* depositsNow = "SELECT CAST(KINGAKU AS INTEGER), CAST(Tax AS INTEGER), NYUYMD FROM NYUK_HYO"
                              " ORDER BY GYONO";
    const char* deposit = "・1 行目 工事№ 101 入金額 1,000\n　　この画面: 入金額 2,000　消費税 200\n"
                          "　　保存されている値: 入金額 ";
    const char* headers = "DELETE FROM SIHA_HYO;"
                          "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI,"
                          " HOUHOU) VALUES ('2024-05-01', 1, 25, 100, 0, 0, 0, '2024-08-31', 2),"
                          " ('2024-05-01', 2, 99, 0, 0, 0, 0, NULL, 1)";
    const char* headersNow = "SELECT GYOSCD, HARAIBI, CAST(TEGATA AS INTEGER), CAST(ANZEN AS INTEGER),"
                             " CAST(TATEKAE AS INTEGER), KESSAIBI, HOUHOU FROM SIHA_HYO ORDER BY GYOSCD";
    const char* header = "・業者№ 1 支払日 25\n　　この画面: 安全会費 50\n　　保存されている値: 安全会費 ";
    const struct {
        const char* name;
        const char* code;
        const char* rows;
        int col;
        const char* typed;
        const char* there;
        const char* named;  // the row as the box names it, to 保存されている値
        const char* stored;  // what follows it
        const char* now;
        QStringList after;
    } cases[] = {
        {"a deposit, another figure there", "KJI0070", deposits, 4, "2000",
         "UPDATE NYUK_HYO SET NYUYMD = '2024-05-20' WHERE GYONO = 1", deposit, "1,000　消費税 100\n\n", depositsNow,
         {u"2000|200|2024-05-20"_qs, u"500|50|NULL"_qs}},
        {"a deposit, the same figure there too", "KJI0070", deposits, 4, "2000",
         "UPDATE NYUK_HYO SET KINGAKU = 1500, NYUYMD = '2024-05-20' WHERE GYONO = 1", deposit,
         "1,500　消費税 100\n\n", depositsNow, {u"2000|200|2024-05-20"_qs, u"500|50|NULL"_qs}},
        {"a payment header, another figure there", "KJI0020", headers, 5, "50",
         "UPDATE SIHA_HYO SET TATEKAE = 333 WHERE GYOSCD = 1", header, "0\n\n", headersNow,
         {u"1|25|100|50|333|2024-08-31|2"_qs, u"2|99|0|0|0|NULL|1"_qs}},
        {"a payment header, the same figure there too", "KJI0020", headers, 5, "50",
         "UPDATE SIHA_HYO SET ANZEN = 30, TATEKAE = 333 WHERE GYOSCD = 1", header, "30\n\n", headersNow,
         {u"1|25|100|50|333|2024-08-31|2"_qs, u"2|99|0|0|0|NULL|1"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& statement : QString::fromUtf8(c.rows).split(u';'))
            sql(statement);
        entry::EntryFrame* s = openMonth(c.code);
        ASSERT_TRUE(s);
        typeAt(0, c.col, c.typed);
        otherComputerWrites(c.there);
        testing_support::RealBoxes real(QString::fromUtf8(c.code) + u"-figures"_qs);
        real.queue(shell::kSaveMine);
        functionKey(7);
        ASSERT_EQ(real.boxes().size(), 1);
        const QString text = real.boxes()[0].text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.named) + QString::fromUtf8(c.stored))) << text.toStdString();
        EXPECT_FALSE(s->dataLoaded());
        EXPECT_EQ(joinedRows(query(QString::fromUtf8(c.now))), c.after);
    }
}

// A deposit changed here and deleted there: told as deleted; 画面に戻る and
// ほかの変更を読み込む never store it again (the latter drops it from the
// screen, as the box says), この画面の内容で保存 stores it anew, numbered after
// the month's others. One removed here that was deleted there is no question.
TEST_F(ByRow, ADepositDeletedElsewhereIsStoredAgainOnlyWhenAsked)
{
    for (const testing_support::OthersBoxAnswer& a : testing_support::everyOthersBoxAnswer()) {
        SCOPED_TRACE(a.name);
        sql(u"DELETE FROM NYUK_HYO"_qs);
        sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES"
            " ('2024-05-01', 1, 101, 1, 1000, 100, '2024-05-20'), ('2024-05-01', 2, 102, 2, 500, 50, NULL),"
            " ('2024-05-01', 3, 101, 2, 300, 30, NULL)"_qs);
        entry::EntryFrame* s = openMonth("KJI0070");
        ASSERT_TRUE(s);
        typeAt(0, 4, "2000");
        s->grid()->setFocus();
        s->grid()->selectCell(2, 0);
        boxes.queueAnswer(shell::AnswerYes);  // 行削除's question
        functionKey(3);
        boxes.clear();
        otherComputerWrites("DELETE FROM NYUK_HYO WHERE GYONO IN (1, 3)");
        testing_support::RealBoxes real(u"KJI0070-deleted"_qs);
        real.queue(a.given);
        functionKey(7);
        ASSERT_EQ(real.boxes().size(), 1);
        const QString text = real.boxes()[0].text;
        EXPECT_TRUE(text.contains(
            u"・1 行目 工事№ 101 入金額 1,000\n　　この画面: 工事№ 101　入金区分 1　入金額 2,000　消費税 200"
            "　入金日 2024/05/20\n　　保存されている値: （削除されています）"_qs))
            << text.toStdString();
        EXPECT_FALSE(text.contains(u"入金額 300"_qs)) << text.toStdString();
        if (a.chosen() == shell::kSaveMine) {
            EXPECT_FALSE(s->dataLoaded());
            EXPECT_EQ(deposits(), (QStringList{"2|102|500", "3|101|2000"}));
            continue;
        }
        EXPECT_EQ(deposits(), QStringList{"2|102|500"});
        if (a.chosen() == shell::kBackToScreen) {
            EXPECT_EQ(column(4).mid(0, 2), (QStringList{"2000", "500"}));
            functionKey(10);
            continue;
        }
        EXPECT_EQ(column(4).mid(0, 2), (QStringList{"500", ""}));
        functionKey(7);
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
        EXPECT_EQ(deposits(), QStringList{"2|102|500"});
    }
}

// A month as the project screen numbers it: GYONO repeats across projects
// and two deposits of one project are alike in every stored value. Another
// computer's project save rewrites one project's rows meanwhile; this
// screen changes both alike rows and one of the other project's: each goes
// to its own row, and the row left alone is stored byte for byte as it was.
TEST_F(ByRow, AMonthOfRepeatedNumbersAndAlikeRowsSavesEachChangeOnItsOwnRow)
{
    // The project screen's save appends its rows anew: they come after the other project's.
    sql(u"DELETE FROM NYUK_HYO"_qs);
    sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES"
        " ('2024-05-01', 1, 101, 1, 1000, 100, NULL), ('2024-05-01', 2, 101, 1, 1000, 100, NULL),"
        " ('2024-05-01', 1, 102, 1, 500, 50, '2024-05-20'), ('2024-05-01', 2, 102, 1, 700, 70, NULL)"_qs);
    const QString untouched = storedRow("KOJICD = 102 AND GYONO = 2");
    entry::EntryFrame* s = openMonth("KJI0070");
    ASSERT_TRUE(s);
    // By number, then as stored: 101, 102, 101, 102.
    ASSERT_EQ(s->grid()->cellText(0, 0), u"101"_qs);
    ASSERT_EQ(s->grid()->cellText(1, 0), u"102"_qs);
    ASSERT_EQ(s->grid()->cellText(2, 0), u"101"_qs);
    typeAt(0, 4, "1100");  // 101, number 1
    typeAt(1, 4, "800");   // 102, number 1
    typeAt(2, 4, "1200");  // 101, number 2
    EXPECT_EQ(otherScreenSaves({"KJI0080", {{"cnbKojiCD", "101"}}, {}}), QString());
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(joinedRows(query(u"SELECT GYONO, KOJICD, CAST(KINGAKU AS INTEGER) FROM NYUK_HYO ORDER BY KOJICD, GYONO"_qs)),
              (QStringList{"1|101|1100", "2|101|1200", "1|102|800", "2|102|700"}));
    EXPECT_EQ(storedRow("KOJICD = 102 AND GYONO = 2"), untouched);
}

// Two alike deposits, one deleted on another computer, both changed here:
// only one is left as loaded, and the save is refused.
TEST_F(ByRow, AlikeDepositsAreCountedAsManyAsThereAre)
{
    sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD)"
        " VALUES ('2024-05-01', 2, 101, 1, 1000, 100, '2024-05-20')"_qs);
    entry::EntryFrame* s = openMonth("KJI0070");
    ASSERT_TRUE(s);
    typeAt(0, 4, "1100");
    typeAt(1, 4, "1200");
    EXPECT_EQ(otherScreenSaves({"KJI0070", {{"cdtYMD", "202405"}}, {u"d 1"_qs}}), QString());
    ASSERT_EQ(deposits(), (QStringList{"1|101|1000"}));
    boxes.queueAnswer(shell::AnswerCancel);
    functionKey(7);
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.last().text.contains(u"入金額 1,000"_qs)) << boxes.last().text.toStdString();
    boxes.clear();
    EXPECT_EQ(deposits(), (QStringList{"1|101|1000"}));
}


// Two breakdowns of one month change different vendors' headers: both
// stay. A header stored under the month end's other spelling is the one
// key: changed here it keeps its spelling; stored under the other one
// meanwhile, it refuses the save by name.
TEST_F(ByRow, BreakdownsChangingDifferentVendorsKeepBothAndAPayDayOfTwoSpellingsIsOneKey)
{
    sql(u"INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU)"
        " VALUES ('2024-05-01', 2, 0, 0, 0, 0, 0, NULL, 1)"_qs);
    const char* headers = "SELECT GYOSCD, HARAIBI, CAST(TEGATA AS INTEGER), CAST(ANZEN AS INTEGER) FROM SIHA_HYO"
                          " ORDER BY GYOSCD, HARAIBI";
    entry::EntryFrame* s = openMonth("KJI0020");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->grid()->cellText(1, 10), u"99"_qs);
    typeAt(1, 3, "400");
    EXPECT_EQ(otherScreenSaves({"KJI0020", {{"cdtYMD", "202405"}}, {u"e 0 5 30"_qs}}), QString());
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(joinedRows(query(QString::fromLatin1(headers))), (QStringList{"1|25|0|30", "2|0|400|0"}));

    typeHeader(s, {{"cdtYMD", "202405"}});
    typeAt(1, 3, "500");
    otherComputerWrites("UPDATE SIHA_HYO SET HARAIBI = 99 WHERE GYOSCD = 2");
    boxes.queueAnswer(shell::AnswerCancel);
    functionKey(7);
    expectRowsBox("2024/05 の支払内訳", "業者№ 2 支払日 99");
    EXPECT_EQ(joinedRows(query(QString::fromLatin1(headers))), (QStringList{"1|25|0|30", "2|99|400|0"}));
}

// The same header changed on both, and each side another: the box names
// the header with both figures. 画面に戻る (the default, Enter, Esc) changes
// nothing; ほかの変更を読み込む shows the stored header and keeps this screen's
// other row, and F7 saves it; この画面の内容で保存 saves this screen's rows
// over it, the other's other header kept.
TEST_F(ByRow, AHeaderChangedOnBothIsAskedAboutAndEachAnswerDoesWhatItSays)
{
    sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD, MITUCD) VALUES"
        " (3, '丸三設備', '丸三', 10, 1, 3, 0)"_qs);
    const QString headers
        = u"SELECT GYOSCD, CAST(TEGATA AS INTEGER), CAST(ANZEN AS INTEGER) FROM SIHA_HYO ORDER BY GYOSCD"_qs;
    for (const testing_support::OthersBoxAnswer& a : testing_support::everyOthersBoxAnswer()) {
        SCOPED_TRACE(a.name);
        sql(u"DELETE FROM SIHA_HYO"_qs);
        sql(u"INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU) VALUES"
            " ('2024-05-01', 1, 25, 0, 0, 0, 0, NULL, 2), ('2024-05-01', 2, 99, 0, 0, 0, 0, NULL, 1),"
            " ('2024-05-01', 3, 10, 0, 0, 0, 0, NULL, 1)"_qs);
        entry::EntryFrame* s = openMonth("KJI0020");
        ASSERT_TRUE(s);
        typeAt(0, 3, "100");
        typeAt(1, 3, "200");
        otherComputerWrites("UPDATE SIHA_HYO SET TEGATA = 900 WHERE GYOSCD = 1;"
                            "UPDATE SIHA_HYO SET ANZEN = 30 WHERE GYOSCD = 3");
        testing_support::RealBoxes real(u"KJI0020"_qs);
        real.queue(a.given);
        functionKey(7);
        ASSERT_EQ(real.boxes().size(), 1);
        const QString text = real.boxes()[0].text;
        EXPECT_TRUE(text.startsWith(u"2024/05 の支払内訳は、"_qs)) << text.toStdString();
        EXPECT_TRUE(
            text.contains(u"・業者№ 1 支払日 25\n　　この画面: 支払手形 100\n　　保存されている値: 支払手形 900"_qs))
            << text.toStdString();
        EXPECT_FALSE(text.contains(u"業者№ 2"_qs) || text.contains(u"業者№ 3"_qs)) << text.toStdString();
        if (a.chosen() == shell::kSaveMine) {
            EXPECT_FALSE(s->dataLoaded());
            EXPECT_EQ(joinedRows(query(headers)), (QStringList{"1|100|0", "2|200|0", "3|0|30"}));
            continue;
        }
        EXPECT_TRUE(s->dataLoaded());
        EXPECT_EQ(joinedRows(query(headers)), (QStringList{"1|900|0", "2|0|0", "3|0|30"}));
        if (a.chosen() == shell::kBackToScreen) {
            EXPECT_EQ(column(3).mid(0, 3), (QStringList{"100", "200", "0"}));
            functionKey(10);
            continue;
        }
        EXPECT_EQ(column(3).mid(0, 3), (QStringList{"900", "200", "0"}));
        EXPECT_EQ(column(5).mid(0, 3), (QStringList{"0", "0", "30"}));
        EXPECT_EQ(s->grid()->row(), 0);  // the header the box named
        functionKey(7);
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
        EXPECT_EQ(joinedRows(query(headers)), (QStringList{"1|900|0", "2|200|0", "3|0|30"}));
    }
}

// A header changed here and deleted there: told as deleted; only この画面の
// 内容で保存 stores it again.
TEST_F(ByRow, AHeaderDeletedElsewhereIsStoredAgainOnlyWhenAsked)
{
    const QString headers = u"SELECT GYOSCD, CAST(TEGATA AS INTEGER) FROM SIHA_HYO ORDER BY GYOSCD"_qs;
    for (const testing_support::OthersBoxAnswer& a : testing_support::everyOthersBoxAnswer()) {
        SCOPED_TRACE(a.name);
        sql(u"DELETE FROM SIHA_HYO"_qs);
        sql(u"INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU) VALUES"
            " ('2024-05-01', 1, 25, 0, 0, 0, 0, NULL, 2), ('2024-05-01', 2, 99, 0, 0, 0, 0, NULL, 1)"_qs);
        entry::EntryFrame* s = openMonth("KJI0020");
        ASSERT_TRUE(s);
        typeAt(0, 3, "100");
        otherComputerWrites("DELETE FROM SIHA_HYO WHERE GYOSCD = 1");
        testing_support::RealBoxes real(u"KJI0020-deleted"_qs);
        real.queue(a.given);
        functionKey(7);
        ASSERT_EQ(real.boxes().size(), 1);
        EXPECT_TRUE(real.boxes()[0].text.contains(u"・業者№ 1 支払日 25\n"_qs)
                    && real.boxes()[0].text.contains(u"保存されている値: （削除されています）"_qs))
            << real.boxes()[0].text.toStdString();
        if (a.chosen() == shell::kSaveMine) {
            EXPECT_FALSE(s->dataLoaded());
            EXPECT_EQ(joinedRows(query(headers)), (QStringList{"1|100", "2|0"}));
            continue;
        }
        EXPECT_EQ(joinedRows(query(headers)), QStringList{"2|0"});
        if (a.chosen() == shell::kBackToScreen) {
            functionKey(10);
            continue;
        }
        EXPECT_EQ(column(0).mid(0, 2), (QStringList{"2", ""}));
        functionKey(7);
        EXPECT_EQ(joinedRows(query(headers)), QStringList{"2|0"});
    }
}

// The other computer's screen, started by the tests above: this program on
// their data file, typing as told, then F7. It prints the boxes it met.
class OtherComputerScreen : public ScreenTest {};

TEST_F(OtherComputerScreen, DISABLED_TypesAndSaves)
{
    const QStringList parts = qEnvironmentVariable("TAKUCHO_SCREEN_CHILD").split(QChar(0x1F));
    ASSERT_GE(parts.size(), 3);
    const QFileInfo database(parts[0]);
    shell::shared().DataFolderPath = database.absolutePath() + u'/';
    shell::shared().DatabaseFileName = database.fileName();
    std::unique_ptr<QWidget> screen(shell::createScreen(parts[1]));
    auto* s = qobject_cast<entry::EntryFrame*>(screen.get());
    ASSERT_TRUE(s && showActive(s));
    for (const QString& box : parts[2].split(u',')) {
        auto* b = s->findChild<widgets::ImBox*>(box.section(u'=', 0, 0));
        ASSERT_TRUE(b);
        b->setFocus();
        b->selectAll();
        enter(box.section(u'=', 1));
    }
    ASSERT_TRUE(s->dataLoaded());
    boxes.setDefaultAnswer(shell::AnswerYes);
    for (qsizetype i = 3; i < parts.size(); ++i) {
        const QStringList step = parts[i].split(u' ');
        s->grid()->setFocus();
        s->grid()->selectCell(step[1].toInt(), step.size() > 2 ? step[2].toInt() : 0);
        if (step[0] == u"d"_qs) {
            functionKey(3);  // its question answered はい
            boxes.clear();
        } else {
            type(step.mid(3).join(u' '));
            press(Qt::Key_Return);
        }
    }
    functionKey(7);
    QStringList texts;
    for (const auto& box : boxes.boxes())
        texts << box.text.simplified();
    std::printf("BOXES:%s\n", texts.join(u'|').toUtf8().constData());
    std::fflush(nullptr);
    std::_Exit(s->dataLoaded() ? 1 : 0);
}

}  // namespace
