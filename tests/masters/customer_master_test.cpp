// The customer master KJM0040 as the office meets it: a customer typed box
// by box with its person in charge and class, found again through 顧客検索
// and the picker, changed and deleted.
#include "masters/customer_master.h"

#include "masters/search/search_dialogs.h"
#include "platform/text/bytetext.h"
#include "platform/widgets/inputbox.h"
#include "recordmaster_fixture.h"
#include "support/raw_read.h"

#include <QLabel>
#include <QPushButton>

using namespace masters;

namespace {

// Puts on file the employees, classes and postal code that the screen looks up, so a test can type
// a code that is known (A01, 3) or one that is not (ZZ, 9).
class CustomerMasterTest : public recordmaster_test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        exec(QStringLiteral("INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('A01', '山田太郎'), ('B02', '鈴木花子')"));
        exec(QStringLiteral("INSERT INTO KBUN_MST (BUNCD, BUNNM) VALUES (3, '官公庁'), (4, '民間')"));
        ensureZip(QStringLiteral("1000001"), QStringLiteral("東京都"), QStringLiteral("千代田区"),
                  QStringLiteral("千代田"));
    }
    // The stored row keyed by column name. An empty map means no such customer, which is how the
    // tests check a deletion.
    QVariantMap customer(const QString& code) const
    {
        return row(QStringLiteral("KKYA_MST"), QStringLiteral("KKYACD"), code);
    }
};

TEST_F(CustomerMasterTest, ANewCustomerTypedBoxByBoxIsStored)
{
    auto s = open<KJM0040>();
    EXPECT_EQ(s->windowTitle(), u"顧客ﾏｽﾀ保守"_qs);
    EXPECT_EQ(focus(), s->txtKkyaCD);
    enter();
    // shown() hands over the messages since its last call and starts afresh, so the later checks
    // expect just the newest one.
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0010"), QStringLiteral("顧客コード"))});
    EXPECT_FALSE(s->recordOpen());

    typeEnter(QStringLiteral("C000001"));
    ASSERT_TRUE(s->recordOpen());
    EXPECT_EQ(focus(), s->txtKkyaKana);
    typeEnter(QStringLiteral("ｻｸﾗｼ"));
    typeEnter(QStringLiteral("さくら市役所"));
    typeEnter(QStringLiteral("建設部"));
    typeEnter(QStringLiteral("20"));

    // The person in charge: not on file is named and keeps the focus.
    EXPECT_EQ(focus(), s->txtTantoCD);
    EXPECT_TRUE(s->cmdF(9)->isEnabled());
    typeEnter(QStringLiteral("ZZ"));
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0060"), QStringLiteral("担当者"))});
    EXPECT_EQ(focus(), s->txtTantoCD);
    // The refused ZZ is still in the box, so the new code has to replace it rather than follow it.
    retype(QStringLiteral("A01"));
    enter();
    EXPECT_EQ(s->lblTantoCDN->text(), u"山田太郎"_qs);

    typeEnter(QStringLiteral("100-0001"));
    // Prefecture, city and town from the postal code table are joined into the first address box.
    // They are ten double-byte characters, 20 bytes, so nothing is cut.
    EXPECT_EQ(s->txtAddr1->text(), u"東京都千代田区千代田"_qs);
    enter();
    EXPECT_EQ(focus(), s->txtAddr2);
    EXPECT_TRUE(s->txtAddr2->text().isEmpty());
    typeEnter(QStringLiteral("１－１"));
    typeEnter(QStringLiteral("03-1111-2222"));
    typeEnter(QStringLiteral("03-1111-3333"));
    typeEnter(QStringLiteral("info@sakura.example"));

    EXPECT_EQ(focus(), s->imnBUNCD);
    // Class 9 is not among the seeded 3 and 4. As with the person in charge, the focus stays until
    // a known class is typed.
    typeEnter(QStringLiteral("9"));
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0060"), QStringLiteral("顧客分類"))});
    EXPECT_EQ(focus(), s->imnBUNCD);
    retype(QStringLiteral("3"));
    enter();
    EXPECT_EQ(s->lblBUNCD->text(), u"官公庁"_qs);
    typeEnter(QStringLiteral("年度末締め"));
    // Enter in the last box leads to the F4 button without storing yet; the F4 key does that.
    EXPECT_EQ(focus(), s->cmdF(4));
    key(Qt::Key_F4);

    EXPECT_TRUE(shown().isEmpty());
    // After a store the screen is back at the code box with the looked-up names cleared, ready for
    // the next customer.
    EXPECT_EQ(focus(), s->txtKkyaCD);
    EXPECT_TRUE(s->lblBUNCD->text().isEmpty());
    const QVariantMap c = customer(QStringLiteral("C000001"));
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(c["KKYAKANA"].toString(), u"ｻｸﾗｼ"_qs);
    EXPECT_EQ(c["KKYANM"].toString(), u"さくら市役所"_qs);
    EXPECT_EQ(c["KKYANM2"].toString(), u"建設部"_qs);
    EXPECT_EQ(c["SIMEBI"].toInt(), 20);
    EXPECT_EQ(c["TANTOCD"].toString(), u"A01"_qs);
    EXPECT_EQ(c["POST"].toString(), u"100-0001"_qs);
    EXPECT_EQ(c["ADDR1"].toString(), u"東京都千代田区千代田"_qs);
    EXPECT_EQ(c["ADDR2"].toString(), u"１－１"_qs);
    EXPECT_EQ(c["TEL"].toString(), u"03-1111-2222"_qs);
    EXPECT_EQ(c["FAX"].toString(), u"03-1111-3333"_qs);
    EXPECT_EQ(c["EMAIL"].toString(), u"info@sakura.example"_qs);
    EXPECT_EQ(c["BUNCD"].toInt(), 3);
    EXPECT_EQ(c["BIKOU"].toString(), u"年度末締め"_qs);
}

TEST_F(CustomerMasterTest, FoundBySearchDialogAndPickerThenChangedAndDeleted)
{
    // The second customer has no person in charge and class 0. It makes the search list two
    // entries long and must outlive the deletion of the first.
    exec(QStringLiteral(
        "INSERT INTO KKYA_MST (KKYACD, KKYAKANA, KKYANM, TANTOCD, BUNCD, SIMEBI) VALUES "
        "('C000001', 'ｻｸﾗｼ', 'さくら市役所', 'A01', 3, 20), ('C000002', 'ﾐﾄﾞﾘ', 'みどり工業', '', 0, 0)"));
    auto s = open<KJM0040>();

    // F9 depends on the box with the focus: from the customer code it opens the search dialog,
    // from the person in charge further down the employee list.
    key(Qt::Key_F9);
    auto* dialog = openWindow<KJM0045>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    key(Qt::Key_F1);  // no criteria: every customer
    settle();
    shell::SRC0000* p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), u"顧客検索"_qs);
    ASSERT_EQ(p->list().size(), 2);
    pick(QStringLiteral("C000001"));

    EXPECT_EQ(focus(), s->txtKkyaCD);
    EXPECT_EQ(s->txtKkyaCD->text(), u"C000001"_qs);
    EXPECT_EQ(s->txtKkyaNM->text(), u"さくら市役所"_qs);
    // The pick has filled in the code and name; Enter on the code opens the record, and the
    // looked-up names and closing day are checked after that.
    enter();
    ASSERT_TRUE(s->recordExists());
    EXPECT_EQ(s->lblTantoCDN->text(), u"山田太郎"_qs);
    EXPECT_EQ(s->lblBUNCD->text(), u"官公庁"_qs);
    EXPECT_EQ(s->cnbSimebi->value(), 20);

    // The person in charge from the employee list.
    QTest::mouseClick(s->txtTantoCD, Qt::LeftButton);
    ASSERT_TRUE(s->cmdF(9)->isEnabled());
    key(Qt::Key_F9);
    p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), u"担当者検索"_qs);
    pick(QStringLiteral("B02"));
    // The focus can be checked once the screen is the active window again, after the picker has
    // gone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    EXPECT_EQ(focus(), s->txtTantoCD);
    EXPECT_EQ(s->txtTantoCD->text(), u"B02"_qs);
    EXPECT_EQ(s->lblTantoCDN->text(), u"鈴木花子"_qs);
    key(Qt::Key_F4);
    EXPECT_EQ(customer(QStringLiteral("C000001"))["TANTOCD"].toString(), u"B02"_qs);
    // Still two rows: the store changed C000001 in place and added no customer.
    EXPECT_EQ(count(QStringLiteral("KKYA_MST")), 2);

    // 削除: No keeps the customer, Yes removes it.
    typeEnter(QStringLiteral("C000001"));
    ASSERT_TRUE(s->recordExists());
    // The answer is queued before the key because F5 asks at once. After No the record is still
    // open, so the second F5 needs no retyping.
    boxes.queueAnswer(shell::AnswerNo);
    key(Qt::Key_F5);
    EXPECT_FALSE(customer(QStringLiteral("C000001")).isEmpty());
    boxes.queueAnswer(shell::AnswerYes);
    key(Qt::Key_F5);
    EXPECT_EQ(shown(), (QStringList{message(QStringLiteral("MSG0090")), message(QStringLiteral("MSG0090"))}));
    EXPECT_TRUE(customer(QStringLiteral("C000001")).isEmpty());
    EXPECT_FALSE(customer(QStringLiteral("C000002")).isEmpty());
    EXPECT_FALSE(s->recordOpen());
}

TEST_F(CustomerMasterTest, ALongAddressIsCutOnACharacterBoundary)
{
    // 35 bytes reach into the next double-byte character: it is left out whole.
    ensureZip(QStringLiteral("9990001"), QStringLiteral("北海道"), QStringLiteral("A市"),
              QStringLiteral("北十五条西五丁目一番地の五十六号室"));
    // In bytes: 北海道 6, A 1, 市 2, then 17 double-byte characters, 43 in all. The limit of 36 leaves
    // 27 after the first 9, room for 13 characters (26), which gives 35.
    const QString full = u"北海道A市北十五条西五丁目一番地の五十六号室"_qs;
    auto s = open<KJM0040>();
    typeEnter(QStringLiteral("C9"));
    QTest::mouseClick(s->txtPost, Qt::LeftButton);
    typeEnter(QStringLiteral("999-0001"));
    EXPECT_EQ(s->txtAddr1->text(), text::TruncateBytes(full, 36));
    EXPECT_EQ(bytes(s->txtAddr1->text()), 35);
    // What was cut off is not carried over into the second address box.
    EXPECT_TRUE(s->txtAddr2->text().isEmpty());
    // The box keeps room for the last byte.
    key(Qt::Key_End);
    // End puts the cursor behind the text, so the one-byte digit is appended and fills the box to
    // exactly 36.
    type(QStringLiteral("1"));
    EXPECT_EQ(bytes(s->txtAddr1->text()), 36);
    // F1 stores the open record too, so the row can be read back without F4.
    key(Qt::Key_F1);
    EXPECT_EQ(bytes(customer(QStringLiteral("C9"))["ADDR1"].toString()), 36);
}

// A customer's name another tool stored with a character code page 932
// lacks (U+2028, which shows as nothing): 登録 with no edit writes it back
// exactly as stored; an edit that keeps it is refused naming the row and
// the character, the record and its edits kept; a name typed anew is saved.
TEST_F(CustomerMasterTest, AStoredCharacterCodePage932LacksGoesBackAsStoredUnlessEdited)
{
    const QString stored = u"山田"_qs + QChar(0x2028) + u"工務店"_qs;
    // Written straight into the data file as UTF-8 bytes, because the screen refuses an edited
    // name with this character. An empty string back means no error.
    ASSERT_EQ(testing_support::rawExecute(data.databasePath(),
                                          "INSERT INTO KKYA_MST (KKYACD, KKYANM, KKYANM2) VALUES ('C01', '"
                                              + stored.toUtf8() + "', '建設部')"),
              QString());
    // Compares stored bytes as hex, since U+2028 cannot be seen in printed text. The query has no
    // WHERE because the table holds this one customer.
    const auto hexes = [this] {
        return testing_support::rawValues(data.databasePath(),
                                          "SELECT hex(KKYANM) || ' ' || hex(KKYANM2) FROM KKYA_MST");
    };
    const QString before = hexes();
    // Makes sure the character really reached the file before the screen is tried. SQLite's hex()
    // gives capitals and toHex() small letters, hence toUpper().
    ASSERT_EQ(before, QString::fromLatin1((stored.toUtf8().toHex() + ' ' + u"建設部"_qs.toUtf8().toHex()).toUpper()));
    auto s = open<KJM0040>();
    typeEnter(QStringLiteral("C01"));
    ASSERT_TRUE(s->recordOpen());
    EXPECT_EQ(s->txtKkyaNM->text(), stored);
    key(Qt::Key_F4);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(s->recordOpen());
    EXPECT_EQ(hexes(), before);

    QTest::mouseClick(s->txtKkyaCD, Qt::LeftButton);
    retype(QStringLiteral("C01"));
    enter();
    ASSERT_TRUE(s->recordOpen());
    // A valid edit beside the refused one: it must stay on the screen, yet not reach the file
    // while the name is refused.
    s->txtKkyaNM2->setText(u"営業部"_qs);
    s->txtKkyaNM->setText(stored + u"様"_qs);
    key(Qt::Key_F4);
    // Kept in a variable because a second shown() would come back empty.
    const QStringList said = shown();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(u"KKYA_MST.KKYANM（KKYACD C01 の行）: シフトJISで表せない文字（U+2028）があります。"_qs))
        << said[0].toStdString();
    EXPECT_TRUE(s->recordOpen());
    EXPECT_EQ(s->txtKkyaNM2->text(), u"営業部"_qs);
    // Both columns are in the hex, so this also shows that 営業部 was not stored on its own.
    EXPECT_EQ(hexes(), before);

    QTest::mouseClick(s->txtKkyaNM, Qt::LeftButton);
    // Replacing the whole name removes the character. The store then goes through and takes the
    // waiting 営業部 with it.
    retype(u"山田工務店"_qs);
    key(Qt::Key_F4);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(customer(QStringLiteral("C01"))["KKYANM"].toString(), u"山田工務店"_qs);
    EXPECT_EQ(customer(QStringLiteral("C01"))["KKYANM2"].toString(), u"営業部"_qs);
}

}  // namespace
