// KJD0006 as a user meets it: the package it opens on, the box of the
// tax account, the checks before a run, and when its settings are stored.
#include "export/journal/package_journal_screen.h"
#include "journal_fixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

using exports::RunEnd;
using journal_test::closeBox;
using journal_test::JournalTest;

namespace {

class PackageScreen : public JournalTest {
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        exec(QStringLiteral(
            "UPDATE CONS_MST SET SORT5 = '20232023/11/01', KCODE1 = 0, KCODE2 = 0, KCODE3 = 0, KAIKEIO = 0;"
            "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, KCode, HCode) VALUES (1, '材料費', 501, 601);"
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (5, '山田');"
            "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, BUCD) VALUES (3001, 2024, '本町', 1);"
            "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU, Tax, KAZEI)"
            " VALUES ('2024-05-01', 5, 3001, 1, '足場', 1000, 100, 0)"));
    }
    std::unique_ptr<KJD0006> open()
    {
        auto w = std::make_unique<KJD0006>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }
    void fill(KJD0006* w, const QString& month = QStringLiteral("2024/05"))
    {
        w->cnbKCode1->setValue(11);
        w->cnbKCode2->setValue(22);
        w->cnbKCode3->setValue(33);
        w->opt2->setChecked(true);
        w->cdtYM->setText(month);
    }
    QString settings() const
    {
        db::Database d = db::Database::Open(folder.databasePath());
        db::Recordset rs(d, QStringLiteral("SELECT KCODE1, KCODE2, KCODE3, KAIKEIO, SORT5 FROM CONS_MST"),
                         db::ReadOnly);
        QStringList v;
        for (int i = 0; i < 5; ++i)
            v << rs.value(i).toString();
        return v.join(u' ');
    }
};

TEST_F(PackageScreen, OpensOnKaikeio3WithTheTaxBoxHiddenAndVoucher5000)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "財務ソフト用データ作成【完成工事基準】");
    EXPECT_TRUE(w->opt1->isChecked());
    EXPECT_FALSE(w->imfTax->isVisible());
    EXPECT_EQ(w->cnbBangou->value(), 5000);
    EXPECT_EQ(w->cdtYM->text(), "2023/11");
    EXPECT_EQ(w->focusWidget(), w->cdtYM);
    // The folder's path may run over a line end.
    EXPECT_TRUE(QString(w->lblInfo->text()).remove(u'\n').contains("■作成される場所は､「" + exportFolder + "」です｡"));
    shoot(w.get(), QStringLiteral("KJD0006"));
    w->opt3->click();
    EXPECT_TRUE(w->imfTax->isVisible());
    shoot(w.get(), QStringLiteral("KJD0006_epson"));
    w->opt1->click();
    EXPECT_FALSE(w->imfTax->isVisible());

    // The month hands on to the voucher number, that one to 実行; Up in the month stays.
    QTest::keyClick(w->cdtYM, Qt::Key_Up);
    EXPECT_EQ(w->focusWidget(), w->cdtYM);
    QTest::keyClick(w->cdtYM, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->cnbBangou);
    w->cnbBangou->clear();
    QTest::keyClick(w->cnbBangou, Qt::Key_Return);
    EXPECT_EQ(texts(), QStringList{message("MSG0010")});
    EXPECT_EQ(w->focusWidget(), w->cnbBangou);
    QTest::keyClick(w->cnbBangou, Qt::Key_Up);
    EXPECT_EQ(w->focusWidget(), w->cdtYM);

    // A stored package opens its option; 終了 stores; voucher 5000 again.
    exec(QStringLiteral("UPDATE CONS_MST SET KAIKEIO = 3"));
    auto again = open();
    EXPECT_TRUE(again->opt3->isChecked());
    EXPECT_TRUE(again->imfTax->isVisible());
    again->cnbBangou->setValue(1234);
    fill(again.get(), QStringLiteral("2022/07"));
    again->CmdF12->click();
    EXPECT_EQ(settings(), "11 22 33 2 20232022/07/01");
    EXPECT_EQ(open()->cnbBangou->value(), 5000);
}

TEST_F(PackageScreen, ChecksBeforeARunWriteAndStoreNothing)
{
    auto w = open();
    fill(w.get());
    w->cnbKCode2->clear();  // an emptied box reads 0
    w->CmdF7->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, "ご注意");
    EXPECT_EQ(boxes.last().text, "会計王の勘定科目の入力が行われていません。入力して再度実行してください。");
    EXPECT_EQ(boxes.last().icon(), shell::MsgExclamation);
    EXPECT_TRUE(w->isVisible());

    boxes.clear();
    w->cnbKCode2->setValue(22);
    w->cdtYM->clear();
    QTest::keyClick(w.get(), Qt::Key_F7);
    EXPECT_EQ(texts(), QStringList{message("MSG0010")});
    EXPECT_EQ(w->focusWidget(), w->cdtYM);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->lblMsg->text().isEmpty());
    EXPECT_TRUE(exportEntries().isEmpty());
    EXPECT_EQ(settings(), "0 0 0 0 20232023/11/01");
}

TEST_F(PackageScreen, AFinishedRunStoresItsSettingsAndNoDataOrAnErrorDoesNot)
{
    // No line in the month: an empty file, nothing stored.
    writeEarlier(QStringLiteral("SIWAKE.TXT"));
    auto w = open();
    fill(w.get(), QStringLiteral("2024/06"));
    EXPECT_EQ(w->execute(), RunEnd::NoData);
    EXPECT_EQ(texts(), QStringList{message("MSG0070")});
    EXPECT_FALSE(w->isVisible());
    expectFile(QStringLiteral("SIWAKE.TXT"), {});
    EXPECT_EQ(settings(), "0 0 0 0 20232023/11/01");

    // An account without its package code: the error names it; nothing stored.
    exec(QStringLiteral("INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, KCode, HCode) VALUES (9, '雑費', NULL, 1)"));
    boxes.clear();
    w = open();
    fill(w.get());
    EXPECT_EQ(w->execute(), RunEnd::Failed);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    EXPECT_TRUE(boxes.last().text.contains(u"財務科目 09「雑費」の会計王科目")) << boxes.last().text.toStdString();
    EXPECT_EQ(settings(), "0 0 0 0 20232023/11/01");

    exec(QStringLiteral("DELETE FROM ZAIM_MST WHERE ZAIMCD = 9"));
    boxes.clear();
    w = open();
    fill(w.get());
    EXPECT_EQ(w->execute(), RunEnd::Written);
    EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
    EXPECT_EQ(settings(), "11 22 33 2 20232024/05/01");
    EXPECT_TRUE(bytes(QStringLiteral("SIWAKE.TXT")).startsWith("5000,1,\"20240531\",501,"));

    // Without a company row codes the user typed cannot be kept: 終了 says
    // so and closes all the same. Nothing typed, nothing is said.
    exec(QStringLiteral("DELETE FROM CONS_MST"));
    boxes.clear();
    w = open();
    EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
    w->cnbKCode1->setValue(11);
    EXPECT_TRUE(closeBox(w.get()));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    EXPECT_TRUE(boxes.last().text.contains(u"会社情報が登録されていない")) << boxes.last().text.toStdString();
}

}  // namespace
