// The vendor master KJM0020 as the office meets it: a vendor typed box by
// box, found again through 業者検索 and the picker, changed and deleted.
#include "masters/vendor_master.h"

#include "masters/search/search_dialogs.h"
#include "platform/text/bytetext.h"
#include "platform/widgets/inputbox.h"
#include "recordmaster_fixture.h"
#include "shell/lookups.h"
#include "support/raw_read.h"
#include "support/real_boxes.h"
#include "support/test_folder.h"

#include <QLabel>
#include <QPushButton>

using namespace masters;

namespace {

class VendorMasterTest : public recordmaster_test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        exec(QStringLiteral("INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (5, '仮設工事')"));
        exec(QStringLiteral("INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (12, '外注費'), (13, '材料費')"));
        ensureZip(QStringLiteral("1000001"), QStringLiteral("東京都"), QStringLiteral("千代田区"),
                  QStringLiteral("千代田"));
    }
    QVariantMap vendor(int code) const { return row(QStringLiteral("GYOS_MST"), QStringLiteral("GYOSCD"), code); }
    void storeVendor(int code, const QString& name, const QString& kana = QString()) const
    {
        exec(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, GYOSKANA, ZAIMCD, HOUHOU, SIHAKB, KAMOKU, "
                            "HARAIBI) VALUES (?, ?, ?, ?, 12, 1, 0, 2, 99)"),
             {code, name, name.left(8), kana});
    }
};

TEST_F(VendorMasterTest, ANewVendorTypedBoxByBoxIsStoredWithItsLookups)
{
    auto s = open<KJM0020>();
    EXPECT_EQ(s->windowTitle(), u"業者ﾏｽﾀ保守"_qs);
    EXPECT_EQ(focus(), s->cnbGyosCD);
    EXPECT_FALSE(s->txtGyosName->isEnabled());
    EXPECT_TRUE(s->cmdF(9)->isEnabled());
    EXPECT_FALSE(s->cmdF(4)->isEnabled());

    typeEnter(QStringLiteral("123"));
    EXPECT_TRUE(s->recordOpen());
    EXPECT_FALSE(s->recordExists());
    EXPECT_EQ(focus(), s->txtGyosName);
    EXPECT_TRUE(s->cmdF(4)->isEnabled());
    EXPECT_FALSE(s->cmdF(5)->isEnabled());
    EXPECT_TRUE(s->cmdF(10)->isEnabled());
    EXPECT_FALSE(s->cmdF(9)->isEnabled());

    // The short name is the full name, cut at its 16 bytes.
    typeEnter(QStringLiteral("東京建設株式会社本店営業部"));
    EXPECT_EQ(s->txtGyosNM->text(), u"東京建設株式会社"_qs);
    typeEnter(QStringLiteral("ﾄｳｷｮｳｹﾝｾﾂ"));
    EXPECT_EQ(focus(), s->txtGyosNM);
    enter();
    typeEnter(QStringLiteral("100-0001"));
    EXPECT_EQ(s->txtAddress->text(), u"東京都千代田区千代田"_qs);
    EXPECT_EQ(focus(), s->txtAddress);
    enter();
    typeEnter(QStringLiteral("丸の内ビル３階"));
    typeEnter(QStringLiteral("03-1111-2222"));
    typeEnter(QStringLiteral("03-1111-3333"));

    EXPECT_EQ(focus(), s->cnbMituCD);
    EXPECT_TRUE(s->cmdF(9)->isEnabled());
    typeEnter(QStringLiteral("5"));
    EXPECT_EQ(s->lblMituCDN->text(), u"仮設工事"_qs);

    // 財務科目 and 支払方法 not on file stop the chain with their names.
    EXPECT_EQ(focus(), s->cnbZaimCD);
    typeEnter(QStringLiteral("99"));
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0060"), QStringLiteral("財務科目"))});
    EXPECT_EQ(focus(), s->cnbZaimCD);
    EXPECT_TRUE(s->lblZaimCDN->text().isEmpty());
    retype(QStringLiteral("12"));
    enter();
    EXPECT_EQ(s->lblZaimCDN->text(), u"外注費"_qs);

    typeEnter(QStringLiteral("3"));
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0060"), QStringLiteral("支払方法"))});
    EXPECT_EQ(focus(), s->cnbSitaKB);
    retype(QStringLiteral("2"));
    enter();
    EXPECT_EQ(s->lblSitaKBN->text(), u"振込"_qs);

    typeEnter(QStringLiteral("1"));
    EXPECT_EQ(s->lblSihaKBN->text(), u"支払明細書を出力しない"_qs);
    EXPECT_EQ(focus(), s->cnbHARAIBI);
    EXPECT_FALSE(s->cmdF(9)->isEnabled());
    typeEnter(QStringLiteral("25"));
    typeEnter(QStringLiteral("みずほ銀行"));
    typeEnter(QStringLiteral("日本橋支店"));
    typeEnter(QStringLiteral("1"));
    EXPECT_EQ(s->lblKamokuN->text(), u"普通"_qs);
    typeEnter(QStringLiteral("1234567"));
    typeEnter(QStringLiteral("ﾄｳｷｮｳｹﾝｾﾂ"));
    typeEnter(QStringLiteral("7"));
    EXPECT_EQ(focus(), s->cmdF(4));
    enter();  // 登録 from the end of the chain

    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(s->recordOpen());
    EXPECT_EQ(focus(), s->cnbGyosCD);
    EXPECT_TRUE(s->txtGyosName->text().isEmpty());
    EXPECT_FALSE(s->txtGyosName->isEnabled());

    const QVariantMap v = vendor(123);
    ASSERT_FALSE(v.isEmpty());
    EXPECT_EQ(v["GYOSNAME"].toString(), u"東京建設株式会社本店営業部"_qs);
    EXPECT_EQ(v["GYOSNM"].toString(), u"東京建設株式会社"_qs);
    EXPECT_EQ(v["GYOSKANA"].toString(), u"ﾄｳｷｮｳｹﾝｾﾂ"_qs);
    EXPECT_EQ(v["POST"].toString(), u"100-0001"_qs);
    EXPECT_EQ(v["ADDRESS"].toString(), u"東京都千代田区千代田"_qs);
    EXPECT_EQ(v["ADDR2"].toString(), u"丸の内ビル３階"_qs);
    EXPECT_EQ(v["TEL"].toString(), u"03-1111-2222"_qs);
    EXPECT_EQ(v["FAX"].toString(), u"03-1111-3333"_qs);
    EXPECT_EQ(v["MITUCD"].toInt(), 5);
    EXPECT_EQ(v["ZAIMCD"].toInt(), 12);
    EXPECT_EQ(v["HOUHOU"].toInt(), 2);
    EXPECT_EQ(v["SIHAKB"].toInt(), 1);
    EXPECT_EQ(v["HARAIBI"].toInt(), 25);
    EXPECT_EQ(v["BANKNM"].toString(), u"みずほ銀行"_qs);
    EXPECT_EQ(v["SITENNM"].toString(), u"日本橋支店"_qs);
    EXPECT_EQ(v["KAMOKU"].toInt(), 1);
    EXPECT_EQ(v["KOUZANO"].toString(), u"1234567"_qs);
    EXPECT_EQ(v["KOUZANM"].toString(), u"ﾄｳｷｮｳｹﾝｾﾂ"_qs);
    EXPECT_EQ(v["UKENO"].toInt(), 7);
}

TEST_F(VendorMasterTest, FoundBySearchDialogAndPickerThenChangedAndDeleted)
{
    storeVendor(123, QStringLiteral("東京建設株式会社"), QStringLiteral("ﾄｳｷｮｳ"));
    storeVendor(200, QStringLiteral("大阪設備工業"), QStringLiteral("ｵｵｻｶ"));
    auto s = open<KJM0020>();

    // F9 in the number box: 業者検索, then the picker with the matches.
    key(Qt::Key_F9);
    auto* dialog = openWindow<KJM0025>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->txtGyosNM->setFocus();
    type(QStringLiteral("建設"));
    key(Qt::Key_F1);
    settle();
    shell::SRC0000* p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), u"業者検索"_qs);
    ASSERT_EQ(p->list().size(), 1);
    pick(QStringLiteral("123"));

    // The pick waits in code entry for Enter, its name shown.
    EXPECT_EQ(focus(), s->cnbGyosCD);
    EXPECT_EQ(s->cnbGyosCD->value(), 123);
    EXPECT_EQ(s->txtGyosName->text(), u"東京建設株式会社"_qs);
    EXPECT_FALSE(s->recordOpen());
    enter();
    ASSERT_TRUE(s->recordExists());
    EXPECT_TRUE(s->cmdF(5)->isEnabled());
    EXPECT_EQ(s->txtGyosKana->text(), u"ﾄｳｷｮｳ"_qs);
    EXPECT_EQ(s->lblZaimCDN->text(), u"外注費"_qs);
    EXPECT_EQ(s->lblSitaKBN->text(), u"集金"_qs);
    EXPECT_EQ(s->lblSihaKBN->text(), u"支払明細書を出力する"_qs);
    EXPECT_EQ(s->lblKamokuN->text(), u"当座"_qs);
    EXPECT_EQ(s->cnbHARAIBI->value(), 99);

    // The 財務科目 list through the picker, then a new kana; 登録.
    QTest::mouseClick(s->cnbZaimCD, Qt::LeftButton);
    EXPECT_EQ(focus(), s->cnbZaimCD);
    EXPECT_TRUE(s->recordOpen());
    EXPECT_TRUE(s->cmdF(9)->isEnabled());
    key(Qt::Key_F9);
    p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), u"財務科目検索"_qs);
    pick(QStringLiteral("13"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    EXPECT_EQ(focus(), s->cnbZaimCD) << (focus() ? focus()->objectName().toStdString() : "none");
    EXPECT_EQ(s->cnbZaimCD->value(), 13);
    EXPECT_EQ(s->lblZaimCDN->text(), u"材料費"_qs);
    QTest::mouseClick(s->txtGyosKana, Qt::LeftButton);
    retype(QStringLiteral("ﾄｳｷｮｳｹﾝｾﾂ"));
    key(Qt::Key_F4);
    EXPECT_EQ(count(QStringLiteral("GYOS_MST")), 2);
    EXPECT_EQ(vendor(123)["ZAIMCD"].toInt(), 13);
    EXPECT_EQ(vendor(123)["GYOSKANA"].toString(), u"ﾄｳｷｮｳｹﾝｾﾂ"_qs);
    EXPECT_EQ(vendor(123)["HARAIBI"].toInt(), 99);

    // 削除: No keeps the vendor and the screen, Yes removes it.
    typeEnter(QStringLiteral("123"));
    boxes.queueAnswer(shell::AnswerNo);
    key(Qt::Key_F5);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0090"))});
    EXPECT_TRUE(s->recordOpen());
    EXPECT_FALSE(vendor(123).isEmpty());
    boxes.queueAnswer(shell::AnswerYes);
    key(Qt::Key_F5);
    EXPECT_TRUE(vendor(123).isEmpty());
    EXPECT_FALSE(vendor(200).isEmpty());
    EXPECT_FALSE(s->recordOpen());
    EXPECT_EQ(focus(), s->cnbGyosCD);
}

TEST_F(VendorMasterTest, OnlyRegisterExitAndTheCloseBoxStore)
{
    auto s = open<KJM0020>();

    // A number of 0 or below is refused with MSG0060.
    typeEnter(QStringLiteral("-5"));
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0060"))});
    EXPECT_FALSE(s->recordOpen());
    EXPECT_EQ(focus(), s->cnbGyosCD);
    // 登録 and 削除 are off in code entry.
    key(Qt::Key_F4);
    key(Qt::Key_F5);
    EXPECT_TRUE(shown().isEmpty());

    // 中止 and going back to the number box drop the edits.
    retype(QStringLiteral("400"));
    enter();
    type(QStringLiteral("捨てる名前"));
    key(Qt::Key_F10);
    EXPECT_EQ(focus(), s->cnbGyosCD);
    EXPECT_TRUE(s->cnbGyosCD->text().isEmpty());
    typeEnter(QStringLiteral("400"));
    EXPECT_TRUE(s->txtGyosName->text().isEmpty());
    type(QStringLiteral("捨てる名前"));
    key(Qt::Key_Up);
    EXPECT_EQ(focus(), s->cnbGyosCD);
    EXPECT_FALSE(s->recordOpen());
    EXPECT_TRUE(s->txtGyosName->text().isEmpty());
    EXPECT_EQ(count(QStringLiteral("GYOS_MST")), 0);

    // 終了 with a new number stores it with empty texts and zeros.
    enter();
    key(Qt::Key_F1);
    EXPECT_FALSE(s->isVisible());
    QVariantMap v = vendor(400);
    ASSERT_FALSE(v.isEmpty());
    EXPECT_EQ(v["GYOSNAME"].toString(), QString());
    EXPECT_FALSE(v["GYOSNAME"].isNull());
    EXPECT_EQ(v["HARAIBI"].toInt(), 0);
    EXPECT_EQ(v["SIHAKB"].toInt(), 0);

    // The close box stores an open record too.
    s = open<KJM0020>();
    typeEnter(QStringLiteral("400"));
    type(QStringLiteral("閉じて保存"));
    s->close();
    EXPECT_EQ(vendor(400)["GYOSNAME"].toString(), u"閉じて保存"_qs);
    EXPECT_EQ(count(QStringLiteral("GYOS_MST")), 1);
}

// A paste longer than the name takes its leading part that fits, as typing
// stops there: never a word lost without the user seeing it, never half a
// character.
TEST_F(VendorMasterTest, APasteLongerThanANameTakesWhatFits)
{
    auto s = open<KJM0020>();
    typeEnter(QStringLiteral("1"));
    ASSERT_EQ(focus(), s->txtGyosName);
    paste(u"a"_qs + QString(2000, u'業'));
    const QString fits = u"a"_qs + QString(19, u'業');  // 39 of the 40 bytes
    EXPECT_EQ(s->txtGyosName->text(), fits);
    s->grab().save(testing_support::testFile(u"KJM0020_pasted_name.png"_qs));
    key(Qt::Key_F4);
    EXPECT_EQ(shown(), QStringList{});
    EXPECT_EQ(vendor(1)["GYOSNAME"].toString(), fits);
}

// The code box stands beside its captioned frame: a message names it as
// the frame does.
TEST_F(VendorMasterTest, TheCodeBoxIsNamedByTheFrameBesideIt)
{
    auto s = open<KJM0020>();
    ASSERT_EQ(focus(), s->cnbGyosCD);
    paste(u"abc"_qs);
    EXPECT_EQ(shown(), QStringList{u"業者№には数値を入力してください。"_qs});
    EXPECT_EQ(s->cnbGyosCD->text(), QString());
}

// A cell copied from a spreadsheet comes with its CR LF, and a paste may
// hold characters code page 932 lacks: each box takes what typing the same
// would, without a line end, and says once what it left out.
TEST_F(VendorMasterTest, APasteTakesWhatTypingTheSameWouldAndSaysWhatItLeftOut)
{
    auto s = open<KJM0020>();
    typeEnter(QStringLiteral("1"));
    ASSERT_EQ(focus(), s->txtGyosName);
    paste(u"山田建材\r\n"_qs);
    EXPECT_EQ(s->txtGyosName->text(), u"山田建材"_qs);
    EXPECT_TRUE(shown().isEmpty());
    QTest::mouseClick(s->txtGyosNM, Qt::LeftButton);
    retype(QString());
    paste(u"𠮷野😀"_qs);
    EXPECT_EQ(s->txtGyosNM->text(), u"野"_qs);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0150"), u"業者名(略)"_qs)});
    EXPECT_EQ(message(QStringLiteral("MSG0150"), u"業者名(略)"_qs),
              u"業者名(略)には、シフトJISで表せない文字を除いて貼り付けました。"_qs);
    s->grab().save(testing_support::testFile(u"KJM0020_pasted_left_out.png"_qs));
    // A box without a caption of its own is named as the frame or the box
    // above it names it.
    QTest::mouseClick(s->txtAddress2, Qt::LeftButton);
    paste(u"𠮷町"_qs);
    EXPECT_EQ(shown(), QStringList{u"住所2には、シフトJISで表せない文字を除いて貼り付けました。"_qs});
    key(Qt::Key_F4);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(testing_support::rawValues(data.databasePath(),
                                         "SELECT hex(GYOSNAME) || ' ' || hex(GYOSNM) FROM GYOS_MST WHERE GYOSCD = 1"),
              QString::fromLatin1((u"山田建材"_qs.toUtf8().toHex() + ' ' + u"野"_qs.toUtf8().toHex()).toUpper()));
}

TEST_F(VendorMasterTest, NamesAndAddressesFitTheirColumns)
{
    auto s = open<KJM0020>();
    typeEnter(QStringLiteral("1"));

    // A short name already typed is kept; a filled address is never replaced.
    QTest::mouseClick(s->txtGyosNM, Qt::LeftButton);
    type(QStringLiteral("略名"));
    QTest::mouseClick(s->txtGyosName, Qt::LeftButton);
    typeEnter(QStringLiteral("正式な業者名"));
    EXPECT_EQ(s->txtGyosNM->text(), u"略名"_qs);
    QTest::mouseClick(s->txtAddress, Qt::LeftButton);
    type(QStringLiteral("手入力の住所"));
    QTest::mouseClick(s->txtPost, Qt::LeftButton);
    typeEnter(QStringLiteral("1000001"));
    EXPECT_EQ(s->txtAddress->text(), u"手入力の住所"_qs);

    // An address longer than the 36-byte column is cut, never mid-character.
    const QVariant longZip = scalar(QStringLiteral(
        "SELECT ZIPCODE FROM ZIP_MST WHERE length(KEN || SICYOU || BANTI) > 18 ORDER BY ZIPCODE LIMIT 1"));
    QString zip = longZip.toString();
    if (zip.isEmpty()) {
        zip = QStringLiteral("0018577");
        ensureZip(zip, QStringLiteral("北海道"), QStringLiteral("札幌市北区"),
                  QStringLiteral("新琴似７条１１丁目５番２８号"));
    }
    const QString full = shell::LookupAddressByZip(zip);
    ASSERT_GT(bytes(full), 36);
    QTest::mouseClick(s->txtAddress, Qt::LeftButton);
    retype(QString());
    QTest::mouseClick(s->txtPost, Qt::LeftButton);
    retype(QString(zip).insert(3, u'-'));
    enter();
    EXPECT_EQ(s->txtAddress->text(), text::TruncateBytes(full, 36));
    EXPECT_LE(bytes(s->txtAddress->text()), 36);
    EXPECT_TRUE(full.startsWith(s->txtAddress->text()));
    key(Qt::Key_F4);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(vendor(1)["ADDRESS"].toString(), text::TruncateBytes(full, 36));
}

// Names an earlier build stored with a ¥ or ‾ filling their bytes, one
// over today's count: 登録 with no edit writes each back byte for byte.
TEST_F(VendorMasterTest, NamesStoredByAnEarlierBuildGoBackByteForByte)
{
    const QByteArray name = "\xC2\xA5" + QByteArray(39, 'A'), shortName = "\xE2\x80\xBE" + QByteArray(15, 'B');
    ASSERT_EQ(testing_support::rawExecute(data.databasePath(),
                                          "INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM) VALUES (5, '" + name + "', '"
                                              + shortName + "')"),
              QString());
    auto s = open<KJM0020>();
    typeEnter(QStringLiteral("5"));
    ASSERT_EQ(s->txtGyosName->text(), QString::fromUtf8(name));
    key(Qt::Key_F4);
    EXPECT_TRUE(shown().isEmpty()) << shown().join(u'|').toStdString();
    EXPECT_EQ(testing_support::rawValues(data.databasePath(),
                                         "SELECT hex(GYOSNAME) || ' ' || hex(GYOSNM) FROM GYOS_MST WHERE GYOSCD = 5"),
              QString::fromLatin1((name.toHex() + ' ' + shortName.toHex()).toUpper()));
}

// Names another program stored in code page 932's own bytes (建築資材,
// 建築) show as the text they spell; a telephone number changed and 登録
// leaves their bytes as they were.
TEST_F(VendorMasterTest, NamesInCodePage932sOwnBytesShowAsTheirTextAndStayWhenAnotherFieldIsSaved)
{
    ASSERT_EQ(testing_support::rawExecute(data.databasePath(),
                                          "INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, TEL) VALUES (5,"
                                          " CAST(X'8C9A927A8E918DDE' AS TEXT), CAST(X'8C9A927A' AS TEXT), '03')"),
              QString());
    auto s = open<KJM0020>();
    typeEnter(QStringLiteral("5"));
    EXPECT_EQ(s->txtGyosName->text(), u"建築資材"_qs);
    EXPECT_EQ(s->txtGyosNM->text(), u"建築"_qs);
    QTest::mouseClick(s->txtTel, Qt::LeftButton);
    retype(QStringLiteral("03-1234-5678"));
    key(Qt::Key_F4);
    EXPECT_TRUE(shown().isEmpty()) << shown().join(u'|').toStdString();
    EXPECT_EQ(testing_support::rawValues(data.databasePath(), "SELECT hex(GYOSNAME) || ' ' || hex(GYOSNM) || ' ' || TEL"
                                                              " FROM GYOS_MST WHERE GYOSCD = 5"),
              u"8C9A927A8E918DDE 8C9A927A 03-1234-5678"_qs);
}

}  // namespace

// One read of the data file that fails while a vendor loads (EIO, which the
// engine reports as damage) is told as a read that failed, with nothing
// changed; the next Enter loads the vendor. Only a file its check finds
// damaged is told so, with the restore advice.
TEST_F(VendorMasterTest, AFailedReadAtALoadIsToldAsAReadAndOnlyADamagedFileAsDamaged)
{
    const struct {
        const char* name;
        bool damaged;
        const char* told;
    } cases[] = {
        {"one failed read", false,
         "データ ファイルを読み取れませんでした（データ フォルダのディスクかネットワークの一時的な不調です）。\n"
         "ファイルを調べましたが、壊れてはいません。この処理では何も変えていません。\n"
         "もう一度実行してください。\n\n（詳細: データベースのエラー番号 11）"},
        {"a damaged file", true,
         "データ ファイルが壊れています。\n"
         "ほかのユーザーの作業を止めて、バックアップから戻してください。\n\n（詳細: データベースのエラー番号 11）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM GYOS_MST"));
        storeVendor(123, QStringLiteral("東京建設"));
        const QString path = data.databasePath();
        if (c.damaged) {
            // The page of the vendor's row overwritten, read from the disk.
            db::Workspace::Default().ReleaseFile(path);
            ASSERT_TRUE(testing_support::damageTable(path, "GYOS_MST"));
        }
        auto s = open<KJM0020>();
        type(QStringLiteral("123"));
        QApplication::processEvents();  // the screen's reads let the file go
        db::Workspace::Default().ReleaseSnapshots();
        if (!c.damaged)
            testing_support::FaultVfs::arm(testing_support::FaultKind::Read, 1);
        testing_support::RealBoxes real(QString::fromLatin1(c.damaged ? "damaged" : "read-failed"));
        real.queueKey(Qt::Key_Return);
        enter();
        ASSERT_EQ(real.texts().size(), 1);
        EXPECT_EQ(real.texts()[0], QString::fromUtf8(c.told));
        EXPECT_FALSE(s->recordOpen());
        EXPECT_EQ(focus(), s->cnbGyosCD);
        testing_support::FaultVfs::disarm();
        if (c.damaged)
            continue;
        enter();
        EXPECT_TRUE(real.texts().size() == 1 && boxes.empty()) << shown().join(u'|').toStdString();
        EXPECT_TRUE(s->recordExists());
        EXPECT_EQ(s->txtGyosName->text(), u"東京建設"_qs);
        EXPECT_EQ(testing_support::rawValues(path, "PRAGMA integrity_check"), "ok");
    }
}
