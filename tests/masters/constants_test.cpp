// The company constants KJM0110: the one CONS_MST row shown, checked and
// written back, its other screens' columns untouched.
#include "gridmaster_test_support.h"

#include "masters/company_constants.h"
#include "platform/widgets/inputbox.h"
#include "shell/others_changes.h"
#include "support/child.h"
#include "support/raw_read.h"
#include "support/real_boxes.h"
#include "support/test_folder.h"

#include <QRadioButton>

#include <variant>

using namespace masters;
using namespace masters_test;

namespace {

class ConstantsScreen : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Values of the other screens' columns that a store must keep.
        sql(u"UPDATE CONS_MST SET SORT1 = '0203100', SORT5 = '2024/05/01', KCODE1 = 11, KCODE2 = 22, KCODE3 = 33, "
            "KAIKEIO = 2, ADDRESS = '大阪市', STAMP3 = '課長'"_qs);
    }
    void open()
    {
        screen = std::make_unique<KJM0110>();
        ASSERT_TRUE(showActive(screen.get()));
    }
    QList<QStringList> row() const { return query(u"SELECT * FROM CONS_MST"_qs); }
    QStringList others() const
    {
        const auto rows = query(u"SELECT SORT1, SORT5, KCODE1, KCODE2, KCODE3, KAIKEIO FROM CONS_MST"_qs);
        return rows.isEmpty() ? QStringList() : rows.front();
    }
    QString focusName() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    // Replaces what the focused box holds with the text.
    void retype(const QString& text)
    {
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        type(text);
    }

    // Another computer's save: a second process on the data file.
    void otherComputer(const char* statements) const
    {
        QApplication::processEvents();  // this program's reads let the file go
        testing_support::Child other({u"exec"_qs, data.databasePath(), QString::fromUtf8(statements)});
        ASSERT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
        ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    }
    QStringList stored(const char* columns) const
    {
        return query(u"SELECT "_qs + QString::fromLatin1(columns) + u" FROM CONS_MST"_qs).value(0);
    }

    std::unique_ptr<KJM0110> screen;
};

}  // namespace

TEST_F(ConstantsScreen, OpensOnTheRowAndWalksTheBoxes)
{
    open();
    EXPECT_EQ(screen->windowTitle(), u"ｺﾝｽﾀﾝﾄﾏｽﾀ保守"_qs);
    EXPECT_EQ(screen->txtAddress->text(), u"大阪市"_qs);
    EXPECT_EQ(screen->cnbOldTax->value(), 8);
    EXPECT_EQ(screen->cnbNewTax->value(), 10);
    EXPECT_EQ(screen->cdtKaiseibi->number(), 20191001);
    EXPECT_EQ(screen->ctxStamp[2]->text(), u"課長"_qs);
    EXPECT_TRUE(screen->chkDenpyo[0]->isChecked());
    EXPECT_EQ(focusName(), u"txtAddress"_qs);

    QStringList walk;
    for (int i = 0; i < 16; ++i) {
        press(Qt::Key_Return);
        walk << focusName();
    }
    EXPECT_EQ(walk, (QStringList{"txtKaisyaNM", "txtKaiNM", "txtDaihyo", "cnbOldTax", "cnbNewTax", "cdtKaiseibi",
                                 "ctxStamp(0)", "ctxStamp(1)", "ctxStamp(2)", "ctxStamp(3)", "ctxStamp(4)",
                                 "ctxStamp(5)", "ctxStamp(6)", "ctxStamp(7)", "imnRITU", "imnRITU"}));
    press(Qt::Key_Up);
    EXPECT_EQ(focusName(), u"ctxStamp(7)"_qs);
    screen->txtAddress->setFocus();
    press(Qt::Key_Up);
    EXPECT_EQ(focusName(), u"imnRITU"_qs);
    EXPECT_EQ(row().size(), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ConstantsScreen, F1WritesOnlyItsOwnColumns)
{
    const QStringList before = others();
    open();
    retype(u"  東京都千代田区  "_qs);
    press(Qt::Key_Return);
    retype(u"匠建設株式会社"_qs);
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    retype(u" 山田太郎"_qs);
    press(Qt::Key_Return);
    retype(u"-3"_qs);  // a negative rate passes
    press(Qt::Key_Return);
    retype(u"10"_qs);
    press(Qt::Key_Return);
    screen->cdtKaiseibi->setText(u"2024/04/01"_qs);
    press(Qt::Key_Return);
    retype(u" 社長 "_qs);
    screen->ctxStamp[2]->setText(QString());
    screen->imnRITU->clear();
    screen->chkDenpyo[1]->setChecked(true);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());

    const auto stored = query(u"SELECT ADDRESS, KAISYANM, KAINM, DAIHYO, OLDTAX, NEWTAX, KAISEIBI, DENPYO, "
                              "STAMP1, STAMP3, RITU FROM CONS_MST"_qs);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front(), (QStringList{"東京都千代田区", "匠建設株式会社", "", "山田太郎", "-3", "10", "2024-04-01",
                                           "2", "社長", "", "0"}));
    EXPECT_EQ(others(), before);

    open();
    EXPECT_EQ(screen->txtAddress->text(), u"東京都千代田区"_qs);
    EXPECT_TRUE(screen->chkDenpyo[1]->isChecked());
    EXPECT_EQ(screen->cdtKaiseibi->number(), 20240401);
}

// Texts an earlier build stored with a ¥ or ‾ filling their bytes, one byte
// over today's count: 終了 writes back byte for byte those left as loaded,
// and a typed one as typed.
TEST_F(ConstantsScreen, TextsStoredByAnEarlierBuildGoBackByteForByte)
{
    const QByteArray company = "\xC2\xA5" + QByteArray(29, 'A');   // KAISYANM, 30
    const QByteArray stamp = "\xE2\x80\xBE" + QByteArray(7, 'B');  // STAMP1, 8
    ASSERT_EQ(testing_support::rawExecute(data.databasePath(), "UPDATE CONS_MST SET KAISYANM = '" + company
                                                                   + "', STAMP1 = '" + stamp + "', STAMP2 = '" + stamp
                                                                   + "'"),
              QString());
    open();
    EXPECT_EQ(screen->txtKaisyaNM->text(), QString::fromUtf8(company));
    screen->ctxStamp[1]->setFocus();
    retype(u"部長"_qs);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(testing_support::rawValues(data.databasePath(),
                                         "SELECT hex(KAISYANM) || ' ' || hex(STAMP1) || ' ' || STAMP2 FROM CONS_MST"),
              QString::fromLatin1(company.toHex().toUpper() + ' ' + stamp.toHex().toUpper()) + u" 部長"_qs);
}

// A stored tab shows as the one blank the page prints it as, not out to a
// tab stop, and goes back as stored while the box is left alone.
TEST_F(ConstantsScreen, AStoredTabShowsAsOneBlankAndGoesBackAsStored)
{
    ASSERT_EQ(testing_support::rawExecute(data.databasePath(),
                                          "UPDATE CONS_MST SET STAMP1 = '課' || char(9) || '長', STAMP2 = 'A' || "
                                          "char(9) || 'B', ADDRESS = '大阪市' || char(9) || '北区'"),
              QString());
    open();
    EXPECT_EQ(screen->ctxStamp[0]->text(), u"課 長"_qs);
    EXPECT_EQ(screen->txtAddress->text(), u"大阪市 北区"_qs);
    // As drawn: "課 長" is as wide as the text with a blank, the tab no wider.
    const QFontMetrics metrics = screen->ctxStamp[0]->fontMetrics();
    const QImage before = screen->ctxStamp[0]->grab().toImage();
    int right = 0;
    for (int x = 0; x < before.width(); ++x)
        for (int y = 3; y < before.height() - 3; ++y)
            if (qGray(before.pixel(x, y)) < 100 && x < before.width() - 3)
                right = std::max(right, x);
    EXPECT_LT(right, screen->ctxStamp[0]->textMargins().left() + 3 + metrics.horizontalAdvance(u"課 長"_qs) + 6);
    screen->grab().save(testing_support::testFile(u"KJM0110_tab.png"_qs));
    screen->ctxStamp[1]->setFocus();
    retype(u"A C"_qs);  // typed: a blank
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(testing_support::rawValues(data.databasePath(),
                                         "SELECT hex(STAMP1) || ' ' || hex(ADDRESS) || ' ' || STAMP2 FROM CONS_MST"),
              QString::fromLatin1(QByteArray("課\t長").toHex().toUpper() + ' '
                                  + QByteArray("大阪市\t北区").toHex().toUpper())
                  + u" A C"_qs);
}

TEST_F(ConstantsScreen, ATaxRateOfZeroOrNoChangeDateStopsTheStore)
{
    sql(u"UPDATE CONS_MST SET KAISEIBI = NULL, DENPYO = 3"_qs);
    const auto before = row();
    open();
    EXPECT_EQ(screen->cdtKaiseibi->number(), 0);
    EXPECT_TRUE(screen->chkDenpyo[0]->isChecked());  // any style but 2 is the normal one

    screen->cnbOldTax->setValue(0);
    functionKey(1);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010")});
    EXPECT_EQ(focusName(), u"cnbOldTax"_qs);
    screen->cnbOldTax->setValue(5);
    screen->cnbNewTax->setValue(0);
    EXPECT_FALSE(closeBox(screen.get()));
    EXPECT_EQ(focusName(), u"cnbNewTax"_qs);
    screen->cnbNewTax->setValue(8);
    functionKey(1);
    EXPECT_EQ(focusName(), u"cdtKaiseibi"_qs);
    EXPECT_EQ(boxes.boxes().size(), 3);
    EXPECT_EQ(row(), before);
    EXPECT_TRUE(screen->isVisible());

    screen->cdtKaiseibi->setText(u"2019/10/01"_qs);
    boxes.clear();
    EXPECT_TRUE(closeBox(screen.get()));  // the close box stores after the check
    EXPECT_TRUE(boxes.empty());
    // The slip style, left alone, stays as stored.
    EXPECT_EQ(query(u"SELECT OLDTAX, NEWTAX, KAISEIBI, DENPYO FROM CONS_MST"_qs).front(),
              (QStringList{"5", "8", "2019-10-01", "3"}));
}

TEST_F(ConstantsScreen, F10DropsTheChangesAndTheMainWindowsExitStoresThem)
{
    const auto before = row();
    open();
    screen->txtAddress->setText(u"変更"_qs);
    functionKey(10);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(row(), before);
    open();
    screen->txtAddress->setText(u"変更"_qs);
    EXPECT_TRUE(screen->close());  // as the main window's exit closes it
    EXPECT_NE(row(), before);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ConstantsScreen, AMissingRowOrADatabaseErrorShowsTheErrorBox)
{
    sql(u"DELETE FROM CONS_MST"_qs);
    open();
    EXPECT_EQ(screen->txtAddress->text(), QString());
    EXPECT_EQ(screen->cnbOldTax->value(), 0);
    EXPECT_TRUE(screen->chkDenpyo[0]->isChecked());
    screen->cnbOldTax->setValue(8);
    screen->cnbNewTax->setValue(10);
    screen->cdtKaiseibi->setText(u"2019/10/01"_qs);
    functionKey(1);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(row().isEmpty());
    screen.reset();

    sql(u"INSERT INTO CONS_MST (ADDRESS, OLDTAX, NEWTAX, KAISEIBI, SORT5) VALUES ('元', 8, 10, '2019-10-01', '2024')"_qs);
    sql(u"CREATE TRIGGER refuse BEFORE UPDATE ON CONS_MST BEGIN SELECT RAISE(ABORT, 'constants locked'); END"_qs);
    const auto before = row();
    open();
    screen->txtAddress->setText(u"新"_qs);
    boxes.clear();
    EXPECT_FALSE(closeBox(screen.get()));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    EXPECT_TRUE(boxes.last().text.contains(u"（詳細: データベースのエラー番号"_qs)) << boxes.last().text.toStdString();
    EXPECT_EQ(row(), before);

    // A database that cannot be read at all: the box, and the window goes
    // rather than offer blank boxes to store.
    screen.reset();
    shell::shared().DataFolderPath = data.path() + u"missing/"_qs;
    boxes.clear();
    screen = std::make_unique<KJM0110>();
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
}

// The box lists the fields changed on both as the screen shows them: the
// stamps, the budget rate, then the slip entry style beside them; after
// ほかの変更を読み込む the cursor stands on the first.
TEST_F(ConstantsScreen, TheBoxListsTheFieldsInTheScreensOrder)
{
    sql(u"UPDATE CONS_MST SET DENPYO = 1, RITU = 80, STAMP3 = '課長'"_qs);
    open();
    QTest::mouseClick(screen->chkDenpyo[1], Qt::LeftButton);
    screen->imnRITU->setFocus();
    retype(u"85"_qs);
    screen->ctxStamp[2]->setFocus();
    retype(u"部長"_qs);
    screen->txtAddress->setFocus();
    otherComputer("UPDATE CONS_MST SET DENPYO = 2, RITU = 90, STAMP3 = '係長'");
    testing_support::RealBoxes real(u"KJM0110-order"_qs);
    real.queue(shell::kTakeOthers);
    functionKey(1);
    ASSERT_EQ(real.boxes().size(), 1);
    const QString text = real.boxes()[0].text;
    EXPECT_TRUE(text.contains(u"両方で変更された項目:\n・印章３\n　　この画面: 部長\n　　保存されている値: 係長\n"
                              "・実行予算掛率（％）\n　　この画面: 85\n　　保存されている値: 90\n"
                              "・請求伝票入力選択\n　　この画面: 詳細\n　　保存されている値: 詳細\n\n"_qs))
        << text.toStdString();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->ctxStamp[2]->text(), u"係長"_qs);
    EXPECT_EQ(focusName(), u"ctxStamp(2)"_qs);
}

// The constants row deleted by another program while the screen is open:
// 終了, the close box and the main window's exit each tell that the row is
// missing and nothing was stored, the screen stays with what was typed, and
// the row is never appended.
TEST_F(ConstantsScreen, ARowDeletedByAnotherProgramIsToldAndNeverAppended)
{
    for (const char* way : {"終了", "the close box", "the exit"}) {
        SCOPED_TRACE(way);
        sql(u"DELETE FROM CONS_MST; INSERT INTO CONS_MST (ADDRESS, OLDTAX, NEWTAX, KAISEIBI) VALUES"
            " ('大阪市', 8, 10, '2019-10-01')"_qs);
        open();
        screen->txtAddress->setFocus();
        retype(u"京都市"_qs);
        otherComputer("DELETE FROM CONS_MST");
        boxes.clear();
        if (way == std::string("終了"))
            functionKey(1);
        else if (way == std::string("the close box"))
            EXPECT_FALSE(closeBox(screen.get()));
        else
            EXPECT_FALSE(screen->close());  // as the main window's exit closes it
        ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'|').toStdString();
        EXPECT_EQ(boxes.last().title, u"エラー"_qs);
        EXPECT_EQ(boxes.last().text, u"データファイルに、コンスタントの行（CONS_MST）がありません。ほかのプログラムで"
                                     "削除されたおそれがあります。\n入力した内容は保存していません（画面には残っています）。"_qs);
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(screen->txtAddress->text(), u"京都市"_qs);
        EXPECT_TRUE(row().isEmpty());
        boxes.clear();
        functionKey(10);
    }
}

// Another computer saves the constants while this screen is open: 終了
// writes only the boxes changed here, so the other computer's company name
// and representative stay; with no change it writes nothing.
TEST_F(ConstantsScreen, AnotherComputersFieldsSurvive終了)
{
    open();
    otherComputer("UPDATE CONS_MST SET KAISYANM = '他社', DAIHYO = '他代表', NEWTAX = 12");
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(stored("ADDRESS, KAISYANM, DAIHYO, NEWTAX"), (QStringList{"大阪市", "他社", "他代表", "12"}));

    open();
    screen->txtAddress->setFocus();
    retype(u"京都市"_qs);
    otherComputer("UPDATE CONS_MST SET KAISYANM = '他社二', DAIHYO = '代表二'");
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(stored("ADDRESS, KAISYANM, DAIHYO, NEWTAX"), (QStringList{"京都市", "他社二", "代表二", "12"}));
}

// 会社名 changed on both, 代表者 here and 住所 there: the box names 会社名
// with both values. 画面に戻る (the default, Enter, Esc) changes nothing;
// ほかの変更を読み込む shows the stored 会社名 and 住所 and keeps the typed
// 代表者, which the next 終了 stores; この画面の内容で保存 stores this
// screen's 会社名 and 代表者 over the row and closes, the other's 住所 kept.
TEST_F(ConstantsScreen, AFieldChangedOnBothIsAskedAboutAndEachAnswerDoesWhatItSays)
{
    const struct {
        const char* name;
        testing_support::RealBoxes::Answer answer;
        QStringList stored;  // 住所, 会社名, 代表者 after the answer
        QStringList shown;   // ... on the screen; empty: closed
    } cases[] = {
        {"Esc", Qt::Key_Escape, {"他の住所", "他社", "前代表"}, {"大阪市", "匠建設", "山田"}},
        {"Enter", Qt::Key_Return, {"他の住所", "他社", "前代表"}, {"大阪市", "匠建設", "山田"}},
        {"画面に戻る", shell::kBackToScreen, {"他の住所", "他社", "前代表"}, {"大阪市", "匠建設", "山田"}},
        {"ほかの変更を読み込む", shell::kTakeOthers, {"他の住所", "他社", "前代表"}, {"他の住所", "他社", "山田"}},
        {"この画面の内容で保存", shell::kSaveMine, {"他の住所", "匠建設", "山田"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql(u"UPDATE CONS_MST SET ADDRESS = '大阪市', KAISYANM = '前社', DAIHYO = '前代表'"_qs);
        open();
        screen->txtKaisyaNM->setFocus();
        retype(u"匠建設"_qs);
        screen->txtDaihyo->setFocus();
        retype(u"山田"_qs);
        otherComputer("UPDATE CONS_MST SET KAISYANM = '他社', ADDRESS = '他の住所'");
        testing_support::RealBoxes real(u"KJM0110"_qs);
        real.queue(c.answer);
        functionKey(1);
        ASSERT_EQ(real.boxes().size(), 1);
        const QString text = real.boxes()[0].text;
        EXPECT_TRUE(text.startsWith(u"コンスタントは、"_qs)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"・会社名\n　　この画面: 匠建設\n　　保存されている値: 他社"_qs))
            << text.toStdString();
        EXPECT_FALSE(text.contains(u"代表者"_qs)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"住所\n"_qs)) << text.toStdString();
        EXPECT_EQ(real.buttons().value(0), (QStringList{shell::kSaveMine, shell::kTakeOthers, shell::kBackToScreen}));
        EXPECT_EQ(stored("ADDRESS, KAISYANM, DAIHYO"), c.stored);
        EXPECT_EQ(others(), (QStringList{"0203100", "2024/05/01", "11", "22", "33", "2"}));
        EXPECT_EQ(screen->isVisible(), !c.shown.isEmpty());
        if (c.shown.isEmpty())
            continue;
        EXPECT_EQ((QStringList{screen->txtAddress->text(), screen->txtKaisyaNM->text(), screen->txtDaihyo->text()}),
                  c.shown);
        if (c.shown.first() == u"他の住所"_qs) {
            EXPECT_EQ(focusName(), u"txtKaisyaNM"_qs);  // the field the box named
            functionKey(1);
            EXPECT_EQ(real.boxes().size(), 1);
            EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
            EXPECT_FALSE(screen->isVisible());
            EXPECT_EQ(stored("ADDRESS, KAISYANM, DAIHYO"), (QStringList{"他の住所", "他社", "山田"}));
        } else {
            functionKey(10);
        }
    }
}
