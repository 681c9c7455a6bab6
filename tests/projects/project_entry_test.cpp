// The single project entry KJM0012 as the office meets it: a new project
// typed box by box with its lookups and derived amounts, stored, opened
// again, changed and deleted; the pickers; what a write keeps.
#include "projects/project_entry.h"

#include "masters/company_constants.h"

#include "platform/text/format.h"
#include "platform/widgets/inputbox.h"
#include "projects_fixture.h"
#include "shell/menu.h"
#include "shell/others_changes.h"
#include "support/real_boxes.h"
#include "support/test_folder.h"

#include <QLabel>
#include <QPushButton>

#include <array>
#include <variant>

using namespace projects;

namespace {

class ProjectEntryTest : public projects_test::ProjectScreenTest {};

TEST_F(ProjectEntryTest, ANewProjectTypedBoxByBoxIsStoredReopenedChangedAndDeleted)
{
    EXPECT_TRUE(shell::isScreenRegistered(QStringLiteral("KJM0012")));
    auto s = open<KJM0012>();
    EXPECT_EQ(s->windowTitle(), u"工事名個別入力"_qs);
    EXPECT_EQ(focus(), s->imnKOJICD);
    enter();
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0060"))});
    EXPECT_FALSE(s->recordOpen());

    // Two decimals at most; the code of a new project starts its group.
    typeEnter(QStringLiteral("12.555"));
    ASSERT_TRUE(s->recordOpen());
    EXPECT_FALSE(s->recordExists());
    EXPECT_FALSE(s->cmdF(5)->isEnabled());
    EXPECT_DOUBLE_EQ(s->imnKANKOJICD->value(), 12.55);
    EXPECT_EQ(s->imnKEISKB->value(), 2);
    EXPECT_EQ(s->lblKEISKB->text(), u"民間工事"_qs);  // the default with its name
    EXPECT_EQ(focus(), s->imnNENDO);
    typeEnter(QStringLiteral("2004"));
    // The refusal names the box as its caption reads, without the layout blanks of "完 成 月".
    typeEnter(QStringLiteral("2004/13"));
    EXPECT_EQ(shown(), QStringList{u"完成月が正しくありません。"_qs});
    EXPECT_EQ(focus(), s->imdKANSEIYM);
    retype(QStringLiteral("2004/03"));
    enter();
    typeEnter(QStringLiteral("さくら市役所庁舎新築工事"));  // 24 bytes: refused past 20
    EXPECT_EQ(s->imtKOJINAME->text(), u"さくら市役所庁舎新築"_qs);
    enter();
    enter();
    EXPECT_EQ(focus(), s->imnBUCD);
    typeEnter(QStringLiteral("7"));
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0110"))});
    EXPECT_EQ(focus(), s->imnBUCD);
    retype(QStringLiteral("1"));
    enter();
    EXPECT_EQ(s->lblBUCD->text(), u"新築"_qs);
    typeEnter(QStringLiteral("4"));  // a site not on file: no name, on to the next box
    EXPECT_TRUE(s->lblBASYOCD->text().isEmpty());
    EXPECT_EQ(focus(), s->imnMENSEKI);
    typeEnter(QStringLiteral("1234.56"));  // one decimal only
    EXPECT_EQ(focus(), s->imnKEISKB);
    enter();
    EXPECT_EQ(s->lblKEISKB->text(), u"民間工事"_qs);
    typeEnter(QStringLiteral("1"));
    EXPECT_EQ(s->lblUKEKB->text(), u"元請"_qs);

    // 1,234,567 at 8 %: tax 98,765 and, at 80 %, the budget 987,653.
    EXPECT_EQ(focus(), s->imnKINGAKU);
    typeEnter(QStringLiteral("1,234,567"));
    EXPECT_EQ(s->imnKINGAKU->value(), 1234567);
    EXPECT_EQ(s->imnTAX->value(), 98765);
    EXPECT_EQ(s->imnZIKKOKIN->value(), 987653);
    EXPECT_EQ(s->lblGOUKEI->text(), u"1,333,332"_qs);
    EXPECT_EQ(focus(), s->imnTAX);
    retype(QStringLiteral("98000"));  // typed over by hand
    enter();
    EXPECT_EQ(s->lblGOUKEI->text(), u"1,332,567"_qs);
    key(Qt::Key_Up);
    key(Qt::Key_Up);  // back to 契約金 and through it unchanged
    EXPECT_EQ(focus(), s->imnKINGAKU);
    enter();
    EXPECT_EQ(s->imnTAX->value(), 98000);
    enter();
    enter();
    typeEnter(QStringLiteral("500"));  // ﾌﾟﾚｾｽｺﾝｸﾘｰﾄ
    EXPECT_EQ(focus(), s->imtKKYACD);
    typeEnter(QStringLiteral("C01"));
    EXPECT_EQ(s->lblKKYACD->text(), u"さくら市"_qs);
    typeEnter(QStringLiteral("2004/03/17"));
    // No such day: refused where it was typed, never stored as Null.
    typeEnter(QStringLiteral("2004/02/30"));
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0100"), QStringLiteral("完成予定年月"))});
    EXPECT_EQ(focus(), s->imdENDYM);
    s->imdENDYM->clear();  // an empty box is Null
    enter();
    typeEnter(QStringLiteral("T1"));
    EXPECT_EQ(s->lblTANTOCD->text(), u"山田"_qs);
    typeEnter(QStringLiteral("E2"));
    EXPECT_EQ(s->lblEIGYOCD->text(), u"鈴木"_qs);
    EXPECT_EQ(focus(), s->cmdF(4));
    key(Qt::Key_F4);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(focus(), s->imnKOJICD);
    EXPECT_EQ(s->imnKOJICD->value(), 0);

    QVariantMap p = project(12.55);
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p["NENDO"].toInt(), 2004);
    EXPECT_EQ(p["KANSEIYM"].toString(), u"2004-03-01"_qs);
    EXPECT_EQ(p["KOJINM"].toString(), u"さくら市役所庁舎新築"_qs);
    EXPECT_EQ(p["KOJINAME"].toString(), u"さくら市役所庁舎新築"_qs);
    EXPECT_DOUBLE_EQ(p["KANKOJICD"].toDouble(), 12.55);
    EXPECT_EQ(p["BUCD"].toInt(), 1);
    EXPECT_EQ(p["BASYOCD"].toInt(), 4);
    EXPECT_DOUBLE_EQ(p["MENSEKI"].toDouble(), 1234.5);
    EXPECT_EQ(p["KEISKB"].toInt(), 2);
    EXPECT_EQ(p["UKEKB"].toInt(), 1);
    EXPECT_EQ(p["KINGAKU"].toDouble(), 1234567);
    EXPECT_EQ(p["Tax"].toDouble(), 98000);
    EXPECT_EQ(p["ZIKKOKIN"].toDouble(), 987653);
    EXPECT_EQ(p["PC"].toDouble(), 500);
    EXPECT_EQ(p["KKYACD"].toString(), u"C01"_qs);
    EXPECT_EQ(p["Startym"].toString(), u"2004-03-17"_qs);
    EXPECT_TRUE(p["Endym"].isNull());
    EXPECT_EQ(p["TANTOCD"].toString(), u"T1"_qs);
    EXPECT_EQ(p["EIGYOCD"].toString(), u"E2"_qs);

    // Opened again as 12.5; KOUKI, which no box shows, survives the rewrite.
    exec(QStringLiteral("UPDATE KOJI_MST SET KOUKI = '３ヶ月'"));
    typeEnter(QStringLiteral("12.55"));
    ASSERT_TRUE(s->recordExists());
    EXPECT_TRUE(s->cmdF(5)->isEnabled());
    EXPECT_EQ(s->imdKANSEIYM->text(), u"2004/03"_qs);
    EXPECT_EQ(s->imdSTARTYM->text(), u"2004/03/17"_qs);
    EXPECT_EQ(s->lblUKEKB->text(), u"元請"_qs);
    EXPECT_EQ(s->lblGOUKEI->text(), u"1,332,567"_qs);
    EXPECT_EQ(s->rememberedAmount(), 1234567);
    QTest::mouseClick(s->imnKINGAKU, Qt::LeftButton);
    enter();  // the loaded amount passes unchanged: the hand-typed tax stays
    EXPECT_EQ(s->imnTAX->value(), 98000);
    QTest::mouseClick(s->imnKINGAKU, Qt::LeftButton);
    retype(QStringLiteral("2000000"));
    enter();
    EXPECT_EQ(s->imnTAX->value(), 160000);
    EXPECT_EQ(s->imnZIKKOKIN->value(), 987653);  // a budget once set stays
    key(Qt::Key_F1);                             // 終了 stores the open project, then closes
    EXPECT_FALSE(s->isVisible());
    p = project(12.55);
    EXPECT_EQ(p["KINGAKU"].toDouble(), 2000000);
    EXPECT_EQ(p["Tax"].toDouble(), 160000);
    EXPECT_EQ(p["KOUKI"].toString(), u"３ヶ月"_qs);
    EXPECT_EQ(count(QStringLiteral("KOJI_MST")), 1);

    // Deleted after MSG0090; No keeps it.
    s = open<KJM0012>();
    typeEnter(QStringLiteral("12.55"));
    boxes.queueAnswer(shell::AnswerNo);
    key(Qt::Key_F5);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0090"))});
    EXPECT_EQ(count(QStringLiteral("KOJI_MST")), 1);
    key(Qt::Key_F5);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0090"))});
    EXPECT_EQ(count(QStringLiteral("KOJI_MST")), 0);
    EXPECT_EQ(focus(), s->imnKOJICD);
}

// The amounts typed from a paper contract with their commas are stored
// whole; a comma out of its place is refused, never dropped.
TEST_F(ProjectEntryTest, TheAmountBoxesTakeGroupingCommasAndRefuseAnyOther)
{
    auto s = open<KJM0012>();
    typeEnter(QStringLiteral("5"));
    ASSERT_TRUE(s->recordOpen());
    const struct {
        widgets::ImNumber* box;
        const char* name;
        const char* stored;
    } amounts[] = {
        {s->imnKINGAKU, "契約金", "KINGAKU"},  // "契 約 金" on the screen
        {s->imnTAX, "消費税", "Tax"},
        {s->imnZIKKOKIN, "実行予算", "ZIKKOKIN"},
        {s->imnPC, "ﾌﾟﾚｾｽｺﾝｸﾘｰﾄ", "PC"},
    };
    QList<qint64> typed;
    for (const auto& b : amounts) {
        SCOPED_TRACE(b.name);
        typed << typeIntoNumberBox(b.box, s->imtKOJINM, QString::fromUtf8(b.name), 11);
    }
    EXPECT_EQ(s->imnKINGAKU->QLineEdit::text(), u"12,345,678,901"_qs);  // shown in its display format once left
    s->grab().save(testing_support::testFile(u"KJM0012_amounts.png"_qs));
    key(Qt::Key_F4);
    EXPECT_EQ(shown(), QStringList{});
    const QVariantMap p = project(5);
    for (size_t i = 0; i < std::size(amounts); ++i)
        EXPECT_EQ(p[QString::fromLatin1(amounts[i].stored)].toDouble(), typed[qsizetype(i)]) << amounts[i].stored;
}

TEST_F(ProjectEntryTest, ANewProjectsFirstAmountComputesItsTaxEvenAfterAnotherProject)
{
    addProject(5, 2004, QStringLiteral("甲"), QStringLiteral("KINGAKU, Tax"), QStringLiteral("1000000, 70000"));
    auto s = open<KJM0012>();
    typeEnter(QStringLiteral("5"));
    QTest::mouseClick(s->imnKINGAKU, Qt::LeftButton);
    enter();
    EXPECT_EQ(s->imnTAX->value(), 70000);  // unchanged since the load
    key(Qt::Key_F10);
    typeEnter(QStringLiteral("6"));  // new: amounts start at 0
    QTest::mouseClick(s->imnKINGAKU, Qt::LeftButton);
    typeEnter(QStringLiteral("1000000"));
    EXPECT_EQ(s->imnTAX->value(), 80000);
    EXPECT_EQ(s->imnZIKKOKIN->value(), 800000);
    // The boxes refuse what they cannot hold.
    QTest::mouseClick(s->imnKINGAKU, Qt::LeftButton);
    retype(QStringLiteral("999999999999"));
    EXPECT_EQ(s->imnKINGAKU->text(), u"99999999999"_qs);
    key(Qt::Key_F10);
    EXPECT_EQ(count(QStringLiteral("KOJI_MST")), 1);
}

// A new office sets its 実行予算掛率 in 基本設定 and enters its first
// project at once: the project takes the rate just stored, no restart.
TEST_F(ProjectEntryTest, ARateStoredInTheConstantsReachesTheNextNewProject)
{
    for (const int rate : {85, 70}) {
        SCOPED_TRACE(rate);
        {
            auto constants = open<masters::KJM0110>();
            QTest::mouseClick(constants->imnRITU, Qt::LeftButton);
            retype(QString::number(rate));
            key(Qt::Key_F1);
            const QStringList told = shown();
            EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
            EXPECT_FALSE(constants->isVisible());
        }
        EXPECT_EQ(row(QStringLiteral("CONS_MST"), QStringLiteral("1"), 1)[u"RITU"_qs].toInt(), rate);
        auto s = open<KJM0012>();
        typeEnter(QString::number(rate));  // a code not on file: a new project
        ASSERT_TRUE(s->recordOpen());
        QTest::mouseClick(s->imnKINGAKU, Qt::LeftButton);
        typeEnter(QStringLiteral("12000000"));
        EXPECT_EQ(s->imnZIKKOKIN->value(), 12000000.0 * rate / 100);
        key(Qt::Key_F10);
    }
}

TEST_F(ProjectEntryTest, CloseBoxAndExitStoreTheOpenProjectAndAFailedStoreKeepsItOnScreen)
{
    addProject(7, 2004, QStringLiteral("乙"), QStringLiteral("KOUKI"), QStringLiteral("'工期'"));
    auto s = open<KJM0012>();
    typeEnter(QStringLiteral("7"));
    retype(QStringLiteral("2005"));
    enter();

    // A full disk: the エラー box, the stored row kept.
    fillDisk();
    EXPECT_FALSE(s->close());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    EXPECT_TRUE(boxes.last().text.contains(QString::fromUtf8(kDiskFull))) << boxes.last().text.toStdString();
    boxes.clear();
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(s->recordOpen());
    EXPECT_EQ(s->imnNENDO->value(), 2005);
    EXPECT_EQ(project(7)["NENDO"].toInt(), 2004);

    freeDisk();
    EXPECT_TRUE(s->close());
    EXPECT_EQ(project(7)["NENDO"].toInt(), 2005);
    EXPECT_EQ(project(7)["KOUKI"].toString(), u"工期"_qs);

    // A new code with nothing typed: only the defaults.
    s = open<KJM0012>();
    typeEnter(QStringLiteral("8"));
    key(Qt::Key_F1);
    const QVariantMap p = project(8);
    EXPECT_EQ(p["NENDO"].toInt(), 0);
    EXPECT_EQ(p["KANKOJICD"].toDouble(), 8);
    EXPECT_EQ(p["KEISKB"].toInt(), 2);
    EXPECT_EQ(p["KOUKI"].isNull() || p["KOUKI"].toString().isEmpty(), true);
    EXPECT_TRUE(p["KANSEIYM"].isNull());
}

// Another computer saves the project's estimate in 見積書・実行予算入力
// (its 実行予算) while this screen changes only 工事名(略): both are kept.
TEST_F(ProjectEntryTest, AnotherComputersBudgetStaysWhileThisScreenChangesAnotherField)
{
    addProject(2024240, 2024, u"本社ビル新築"_qs, u"KINGAKU, Tax, ZIKKOKIN"_qs, u"300000000, 24000000, 324800000"_qs);
    auto s = open<KJM0012>();
    typeEnter(u"2024240"_qs);
    ASSERT_TRUE(s->recordExists());
    QTest::mouseClick(s->imtKOJINM, Qt::LeftButton);
    retype(u"本社ビル"_qs);
    otherComputer("UPDATE KOJI_MST SET ZIKKOKIN = 4000000 WHERE KOJICD = 2024240");
    key(Qt::Key_F4);
    EXPECT_TRUE(shown().isEmpty());
    const QVariantMap p = project(2024240);
    EXPECT_EQ(p["KOJINM"].toString(), u"本社ビル"_qs);
    EXPECT_EQ(p["KOJINAME"].toString(), u"本社ビル新築"_qs);
    EXPECT_EQ(p["ZIKKOKIN"].toDouble(), 4000000);
    EXPECT_EQ(p["KINGAKU"].toDouble(), 300000000);
}

// 契約金 typed here computes 消費税 (and 実行予算 on a project without one);
// the other computer stores 契約金 alone. The computed values go with 契約金
// in every answer: the box names them, この画面の内容で保存 stores all three
// as typed, ほかの変更を読み込む shows all three as stored, never this screen's
// tax beside the other's amount; 画面に戻る changes nothing. A tax typed over
// the computed one is a field of its own: the box names 契約金 alone.
TEST_F(ProjectEntryTest, ATaxComputedFromTheAmountGoesWithItWhenAnotherComputerChangedTheAmount)
{
    const struct {
        const char* name;
        testing_support::RealBoxes::Answer answer;
        double stored[3];  // 契約金, 消費税, 実行予算 after the answer
        double shown[3];   // ... on the screen (the record closed after a save)
    } cases[] = {
        {"Esc", Qt::Key_Escape, {480000000, 0, 0}, {500000000, 40000000, 400000000}},
        {"画面に戻る", shell::kBackToScreen, {480000000, 0, 0}, {500000000, 40000000, 400000000}},
        {"ほかの変更を読み込む", shell::kTakeOthers, {480000000, 0, 0}, {480000000, 0, 0}},
        {"この画面の内容で保存", shell::kSaveMine, {500000000, 40000000, 400000000}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(u"DELETE FROM KOJI_MST"_qs);
        addProject(2023370, 2023, u"物流倉庫"_qs, u"KINGAKU, Tax, ZIKKOKIN, PC"_qs, u"0, 0, 0, 0"_qs);
        auto s = open<KJM0012>();
        typeEnter(u"2023370"_qs);
        QTest::mouseClick(s->imnKINGAKU, Qt::LeftButton);
        retype(u"500000000"_qs);
        enter();
        ASSERT_EQ(s->imnTAX->value(), 40000000);
        ASSERT_EQ(s->imnZIKKOKIN->value(), 400000000);
        QTest::mouseClick(s->imnPC, Qt::LeftButton);
        retype(u"1000"_qs);
        enter();
        otherComputer("UPDATE KOJI_MST SET KINGAKU = 480000000 WHERE KOJICD = 2023370");
        testing_support::RealBoxes real(u"KJM0012"_qs);
        real.queue(c.answer);
        key(Qt::Key_F4);
        ASSERT_EQ(real.boxes().size(), 1);
        const QString text = real.boxes()[0].text;
        // The computed two beneath 契約金, not as changed by the other computer.
        EXPECT_TRUE(text.contains(u"両方で変更された項目:\n・契約金\n　　この画面: 500,000,000\n"
                                  "　　保存されている値: 480,000,000\n　　契約金とともに変わる項目:\n"
                                  "　　・消費税\n　　　　この画面: 40,000,000\n　　　　保存されている値: 0\n"
                                  "　　・実行予算\n　　　　この画面: 400,000,000\n　　　　保存されている値: 0\n\n"_qs))
            << text.toStdString();
        EXPECT_FALSE(text.contains(u"ﾌﾟﾚｾｽｺﾝｸﾘｰﾄ"_qs)) << text.toStdString();
        const QVariantMap p = project(2023370);
        EXPECT_EQ((std::array{p["KINGAKU"].toDouble(), p["Tax"].toDouble(), p["ZIKKOKIN"].toDouble()}),
                  (std::array{c.stored[0], c.stored[1], c.stored[2]}));
        EXPECT_EQ(p["PC"].toDouble(),
                  std::get_if<QString>(&c.answer) && std::get<QString>(c.answer) == shell::kSaveMine ? 1000 : 0);
        if (!s->recordOpen()) {
            EXPECT_EQ(std::get<QString>(c.answer), shell::kSaveMine);
            continue;
        }
        EXPECT_EQ((std::array{s->imnKINGAKU->value(), s->imnTAX->value(), s->imnZIKKOKIN->value()}),
                  (std::array{c.shown[0], c.shown[1], c.shown[2]}));
        EXPECT_EQ(s->imnPC->value(), 1000);  // this screen's other change, kept
        EXPECT_EQ(s->lblGOUKEI->text(), text::Format(c.shown[0] + c.shown[1], u"#,##0"_qs));
        // After ほかの変更を読み込む, the cursor on the field the box named first.
        if (std::get_if<QString>(&c.answer) && std::get<QString>(c.answer) == shell::kTakeOthers) {
            settle();
            EXPECT_EQ(focus(), s->imnKINGAKU) << (focus() ? focus()->objectName().toStdString() : "none");
        }
        key(Qt::Key_F10);
    }

    // A tax typed over: 契約金 alone is changed on both.
    exec(u"DELETE FROM KOJI_MST"_qs);
    addProject(2023370, 2023, u"物流倉庫"_qs, u"KINGAKU, Tax, ZIKKOKIN"_qs, u"0, 0, 1"_qs);
    auto s = open<KJM0012>();
    typeEnter(u"2023370"_qs);
    QTest::mouseClick(s->imnKINGAKU, Qt::LeftButton);
    retype(u"500000000"_qs);
    enter();
    retype(u"45000000"_qs);
    enter();
    otherComputer("UPDATE KOJI_MST SET KINGAKU = 480000000 WHERE KOJICD = 2023370");
    boxes.queueAnswer(shell::AnswerCancel);
    key(Qt::Key_F4);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.last().text.contains(u"・契約金\n"_qs));
    EXPECT_FALSE(boxes.last().text.contains(u"・消費税\n"_qs)) << boxes.last().text.toStdString();
    boxes.clear();
}

struct PickerCase {
    const char* box;
    const char* caption;
    const char* code;
    const char* name;
};

class ProjectEntryPickerTest : public ProjectEntryTest, public ::testing::WithParamInterface<PickerCase> {};

TEST_P(ProjectEntryPickerTest, EachTargetOffersItsListAndTakesThePick)
{
    const PickerCase c = GetParam();
    addProject(3, 2004, QStringLiteral("丙"));
    addProject(9, 2004, QStringLiteral("丁"));
    auto s = open<KJM0012>();
    const QString boxName = QString::fromLatin1(c.box);
    auto* box = s->findChild<widgets::ImBox*>(boxName);
    ASSERT_NE(box, nullptr);
    if (boxName != u"imnKOJICD"_qs) {
        typeEnter(QStringLiteral("3"));
        QTest::mouseClick(box, Qt::LeftButton);
    }
    ASSERT_TRUE(s->cmdF(9)->isEnabled());
    key(Qt::Key_F9);
    shell::SRC0000* p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QString::fromUtf8(c.caption));
    pick(QString::fromUtf8(c.code));
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    EXPECT_EQ(focus(), box);
    if (auto* number = qobject_cast<widgets::ImNumber*>(box))
        EXPECT_DOUBLE_EQ(number->value(), QString::fromUtf8(c.code).toDouble());
    else
        EXPECT_EQ(box->text(), QString::fromUtf8(c.code));
    if (boxName == u"imnKOJICD"_qs) {
        EXPECT_EQ(s->imtKOJINAME->text(), QString::fromUtf8(c.name));
        enter();
        EXPECT_TRUE(s->recordExists());
        EXPECT_EQ(s->imtKOJINM->text(), u"丁"_qs);
    } else {
        bool shownName = false;
        for (QLabel* l : s->findChildren<QLabel*>())
            shownName = shownName || l->text() == QString::fromUtf8(c.name);
        EXPECT_TRUE(shownName);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ProjectEntryPickerTest,
                         ::testing::Values(PickerCase{"imnBUCD", "建築工種検索", "12", "改修"},
                                           PickerCase{"imnBASYOCD", "工事場所検索", "3", "東区"},
                                           PickerCase{"imnKEISKB", "契約区分検索", "1", "公共工事"},
                                           PickerCase{"imnUKEKB", "下請区分検索", "2", "下請"},
                                           PickerCase{"imtKKYACD", "顧客名検索", "C02", "みどり工業"},
                                           PickerCase{"imtTANTOCD", "工事担当者検索", "T1", "山田"},
                                           PickerCase{"imtEIGYOCD", "営業担当者検索", "E2", "鈴木"},
                                           PickerCase{"imnKOJICD", "工事検索", "9.00", "丁"}),
                         [](const auto& info) { return std::string(info.param.box); });

}  // namespace
