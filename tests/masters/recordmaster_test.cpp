// What every record master shares: 登録 as one unit that a failing append
// cannot break, database errors told in the "エラー" box, and the byte limit
// of every text box, on each of the three screens.
#include "masters/customer_master.h"
#include "masters/employee_master.h"
#include "masters/vendor_master.h"

#include "platform/widgets/inputbox.h"
#include "recordmaster_fixture.h"
#include "shell/dberror.h"
#include "shell/lookups.h"
#include "shell/menu.h"

#include <QPushButton>

using namespace masters;

namespace {

struct ScreenCase {
    const char* name;
    std::function<RecordMaster*()> make;
    QString table;
    QString keyColumn;
    QString typedCode;
    QVariant key;
    const char* nameBox;
    QString nameColumn;
    QList<std::pair<const char*, int>> textLimits;  // every text box and its bytes
    const char* record;                             // the record as a refusal names it
    const char* nameCaption;                        // the name box as a refusal names it
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

const ScreenCase Screens[] = {
    {"Vendor",
     [] { return new KJM0020; },
     QStringLiteral("GYOS_MST"),
     QStringLiteral("GYOSCD"),
     QStringLiteral("321"),
     321,
     "txtGyosName",
     QStringLiteral("GYOSNAME"),
     {{"txtGyosName", 40},
      {"txtGyosKana", 10},
      {"txtGyosNM", 16},
      {"txtPost", 8},
      {"txtAddress", 36},
      {"txtAddress2", 20},
      {"txtTel", 12},
      {"txtFax", 12},
      {"txtBankNM", 20},
      {"txtSitenNM", 20},
      {"cnbKouzaNO", 10},
      {"txtKouzaNM", 20}},
     "業者№ 321",
     "業者名"},
    {"Employee",
     [] { return new KJM0030; },
     QStringLiteral("SYAI_MST"),
     QStringLiteral("SYAICD"),
     QStringLiteral(" E7 "),
     QStringLiteral("E7"),
     "txtSyaiNM",
     QStringLiteral("SYAINM"),
     {{"txtSyaiKana", 10}, {"txtSyaiNM", 16}, {"txtPost", 8}, {"txtAddress", 36}, {"txtTel", 12}},
     "社員№ E7",
     "社員名"},
    {"Customer",
     [] { return new KJM0040; },
     QStringLiteral("KKYA_MST"),
     QStringLiteral("KKYACD"),
     QStringLiteral("K000321"),
     QStringLiteral("K000321"),
     "txtKkyaNM",
     QStringLiteral("KKYANM"),
     {{"txtKkyaKana", 10},
      {"txtKkyaNM", 20},
      {"txtKkyaNM2", 20},
      {"txtTantoCD", 4},
      {"txtPost", 8},
      {"txtAddr1", 36},
      {"txtAddr2", 20},
      {"txtTel", 12},
      {"txtFax", 12},
      {"txtEMail", 30},
      {"txtBikou", 12}},
     "顧客№ K000321",
     "顧客名"},
};

class RecordMasterTest : public recordmaster_test::ScreenTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    std::unique_ptr<RecordMaster> openScreen()
    {
        std::unique_ptr<RecordMaster> s(GetParam().make());
        s->show();
        s->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(s.get()));
        settle();
        return s;
    }
    widgets::ImText* box(RecordMaster* s, const char* name)
    {
        auto* b = s->findChild<widgets::ImText*>(QLatin1String(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    void storeRow(const QString& name, const QString& tel = QString()) const
    {
        const ScreenCase& c = GetParam();
        exec(QStringLiteral("INSERT INTO %1 (%2, %3, TEL) VALUES (?, ?, ?)").arg(c.table, c.keyColumn, c.nameColumn),
             {c.key, name, tel});
    }
    // Another computer's statement on this screen's record: %1 the table,
    // %2 the name column, %3 the key's condition, %4 the key column, %5 the key.
    void otherComputerOnRecord(const char* statement) const
    {
        const ScreenCase& c = GetParam();
        const QString key = c.key.typeId() == QMetaType::QString ? u"'"_qs + c.key.toString() + u"'"_qs
                                                                  : c.key.toString();
        QString sql = QString::fromUtf8(statement);
        const QString values[] = {c.table, c.nameColumn, c.keyColumn + u" = "_qs + key, c.keyColumn, key};
        for (int i = 0; i < 5; ++i)
            sql.replace(QStringLiteral("%%1").arg(i + 1), values[i]);
        otherComputer(sql.toUtf8().constData());
    }
    QString storedTel() const
    {
        const ScreenCase& c = GetParam();
        return row(c.table, c.keyColumn, c.key).value(u"TEL"_qs).toString();
    }
    // Opens the record and types into the name and the phone number boxes
    // (null: left as loaded).
    std::unique_ptr<RecordMaster> openAndType(const char* name, const char* tel)
    {
        auto s = openScreen();
        typeEnter(GetParam().typedCode);
        EXPECT_TRUE(s->recordOpen());
        for (const auto& [boxName, text] : {std::pair{GetParam().nameBox, name}, std::pair{"txtTel", tel}})
            if (text) {
                QTest::mouseClick(box(s.get(), boxName), Qt::LeftButton);
                retype(QString::fromUtf8(text));
            }
        return s;
    }
    QString storedName() const
    {
        const ScreenCase& c = GetParam();
        return row(c.table, c.keyColumn, c.key).value(c.nameColumn).toString();
    }
    // The boxes shown since the last look were exactly one "エラー" box.
    void expectErrorBox(const char* fragment)
    {
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
        EXPECT_TRUE(boxes.last().text.contains(QString::fromUtf8(fragment))) << boxes.last().text.toStdString();
        boxes.clear();
    }
};

TEST_P(RecordMasterTest, AFailedAppendKeepsTheStoredRowAndTheEdits)
{
    const ScreenCase& c = GetParam();
    storeRow(QStringLiteral("旧名"));
    auto s = openScreen();
    typeEnter(c.typedCode);
    ASSERT_TRUE(s->recordExists());
    widgets::ImText* name = box(s.get(), c.nameBox);
    QTest::mouseClick(name, Qt::LeftButton);
    retype(QStringLiteral("新名"));

    fillDisk();
    key(Qt::Key_F4);
    expectErrorBox(kDiskFull);
    EXPECT_EQ(count(c.table), 1);
    EXPECT_EQ(storedName(), u"旧名"_qs);
    EXPECT_TRUE(s->recordOpen());
    EXPECT_EQ(name->text(), u"新名"_qs);

    // 終了 and the close box cannot store either: the window stays.
    s->setFocus();
    key(Qt::Key_F1);
    expectErrorBox(kDiskFull);
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(s->close());
    expectErrorBox(kDiskFull);
    EXPECT_EQ(storedName(), u"旧名"_qs);

    // Once the disk has room again, 終了 stores the edits and closes.
    freeDisk();
    key(Qt::Key_F1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(count(c.table), 1);
    EXPECT_EQ(storedName(), u"新名"_qs);
}

TEST_P(RecordMasterTest, AFailedDeleteIsToldAndTheRecordStays)
{
    const ScreenCase& c = GetParam();
    storeRow(QStringLiteral("消せない"));
    exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'locked'); END")
             .arg(c.table));
    auto s = openScreen();
    typeEnter(c.typedCode);
    boxes.queueAnswer(shell::AnswerYes);
    key(Qt::Key_F5);
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].text, message(QStringLiteral("MSG0090")));
    EXPECT_EQ(boxes.boxes()[1].title, shell::kErrorTitle);
    boxes.clear();
    EXPECT_EQ(storedName(), u"消せない"_qs);
    EXPECT_TRUE(s->recordOpen());
    EXPECT_TRUE(s->cmdF(5)->isEnabled());
}

TEST_P(RecordMasterTest, EveryTextBoxHoldsItsBytesAndNoMore)
{
    const ScreenCase& c = GetParam();
    auto s = openScreen();
    typeEnter(c.typedCode);
    ASSERT_TRUE(s->recordOpen());
    const QString wide(40, QChar(0x6F22));  // 漢, two bytes each
    for (const auto& [name, limit] : c.textLimits) {
        widgets::ImText* b = box(s.get(), name);
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_EQ(focus(), b) << name;
        type(wide);
        type(QStringLiteral("xx"));
        // Double-byte characters up to the limit, a half-width one in an odd last byte.
        const QString expected = QString(limit / 2, QChar(0x6F22)) + (limit % 2 ? QStringLiteral("x") : QString());
        EXPECT_EQ(b->text(), expected) << name;
        EXPECT_EQ(bytes(b->text()), limit) << name;
    }
    key(Qt::Key_F4);
    EXPECT_TRUE(boxes.empty());
    const QVariantMap stored = row(c.table, c.keyColumn, c.key);
    EXPECT_EQ(bytes(stored.value(c.nameColumn).toString()),
              std::find_if(c.textLimits.begin(), c.textLimits.end(), [&](const auto& l) {
                  return QLatin1String(l.first) == QLatin1String(c.nameBox);
              })->second);
}

// Another computer saves the record while this screen holds it: 登録
// writes only the fields typed here over the record as stored now, so the
// other computer's field stays; with nothing typed it writes nothing.
TEST_P(RecordMasterTest, TwoComputersChangingDifferentFieldsKeepBoth)
{
    storeRow(u"旧名"_qs, u"03-1111"_qs);
    auto s = openAndType(nullptr, "03-2222");
    otherComputerOnRecord("UPDATE %1 SET %2 = '他名' WHERE %3");
    key(Qt::Key_F4);
    EXPECT_TRUE(boxes.empty()) << shown().join(u'|').toStdString();
    EXPECT_EQ(storedName(), u"他名"_qs);
    EXPECT_EQ(storedTel(), u"03-2222"_qs);

    s = openAndType("新名", nullptr);
    otherComputerOnRecord("UPDATE %1 SET TEL = '03-3333' WHERE %3");
    key(Qt::Key_F4);
    EXPECT_TRUE(boxes.empty()) << shown().join(u'|').toStdString();
    EXPECT_EQ(storedName(), u"新名"_qs);
    EXPECT_EQ(storedTel(), u"03-3333"_qs);

    // No edit: 終了 leaves the other computer's later change alone.
    s = openAndType(nullptr, nullptr);
    otherComputerOnRecord("UPDATE %1 SET TEL = '03-4444' WHERE %3");
    key(Qt::Key_F1);
    EXPECT_TRUE(boxes.empty()) << shown().join(u'|').toStdString();
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(storedTel(), u"03-4444"_qs);
    EXPECT_EQ(count(GetParam().table), 1);
}

// The same field changed on both: the save is refused naming it, nothing is
// written and the typed text stays. いいえ leaves the screen as it is; はい
// shows the other computer's value there and keeps this screen's other
// change, which the next 登録 stores.
TEST_P(RecordMasterTest, TheSameFieldChangedOnBothIsRefusedNamingIt)
{
    const ScreenCase& c = GetParam();
    storeRow(u"旧名"_qs, u"03-1111"_qs);
    auto s = openAndType("新名", "03-2222");
    otherComputerOnRecord("UPDATE %1 SET %2 = '他名' WHERE %3");
    boxes.queueAnswer(shell::AnswerNo);
    key(Qt::Key_F4);
    ASSERT_EQ(boxes.boxes().size(), 1);
    const QString refusal = boxes.last().text;
    EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(c.record) + u"の「"_qs + QString::fromUtf8(c.nameCaption)
                                   + u"」は、"_qs))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(shell::kTakeOthersChanges));
    EXPECT_EQ(boxes.last().buttons(), shell::MsgYesNo);
    boxes.clear();
    EXPECT_EQ(storedName(), u"他名"_qs);
    EXPECT_EQ(storedTel(), u"03-1111"_qs);
    EXPECT_TRUE(s->recordOpen());
    EXPECT_EQ(box(s.get(), c.nameBox)->text(), u"新名"_qs);
    EXPECT_EQ(box(s.get(), "txtTel")->text(), u"03-2222"_qs);

    boxes.queueAnswer(shell::AnswerYes);
    key(Qt::Key_F4);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, refusal);
    boxes.clear();
    EXPECT_EQ(box(s.get(), c.nameBox)->text(), u"他名"_qs);
    EXPECT_EQ(box(s.get(), "txtTel")->text(), u"03-2222"_qs);
    EXPECT_EQ(focus(), box(s.get(), c.nameBox));
    key(Qt::Key_F4);
    EXPECT_TRUE(boxes.empty()) << shown().join(u'|').toStdString();
    EXPECT_EQ(storedName(), u"他名"_qs);
    EXPECT_EQ(storedTel(), u"03-2222"_qs);
}

// 削除 of a record another computer changed since the load is refused; one
// it deleted is no error. A save of a record deleted there is refused, and
// a new code another computer stored meanwhile refuses this screen's new
// record.
TEST_P(RecordMasterTest, ARecordChangedDeletedOrAddedElsewhere)
{
    const ScreenCase& c = GetParam();
    storeRow(u"旧名"_qs, u"03-1111"_qs);
    auto s = openAndType(nullptr, nullptr);
    otherComputerOnRecord("UPDATE %1 SET TEL = '03-9999' WHERE %3");
    boxes.queueAnswer(shell::AnswerYes);  // MSG0090
    boxes.queueAnswer(shell::AnswerNo);
    key(Qt::Key_F5);
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_TRUE(boxes.last().text.startsWith(QString::fromUtf8(c.record) + u"は、"_qs)) << boxes.last().text.toStdString();
    boxes.clear();
    EXPECT_EQ(count(c.table), 1);
    EXPECT_TRUE(s->recordOpen());

    s = openAndType(nullptr, nullptr);
    otherComputerOnRecord("DELETE FROM %1 WHERE %3");
    boxes.queueAnswer(shell::AnswerYes);
    key(Qt::Key_F5);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0090"))});
    EXPECT_FALSE(s->recordOpen());

    storeRow(u"旧名"_qs);
    s = openAndType("新名", nullptr);
    otherComputerOnRecord("DELETE FROM %1 WHERE %3");
    boxes.queueAnswer(shell::AnswerNo);
    key(Qt::Key_F4);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QString::fromUtf8(c.record) + u"は、"_qs)) << boxes.last().text.toStdString();
    boxes.clear();
    EXPECT_EQ(count(c.table), 0);

    // A new record: its code stored elsewhere since it was opened.
    s = openAndType("新名", nullptr);
    ASSERT_FALSE(s->recordExists());
    otherComputerOnRecord("INSERT INTO %1 (%4, %2) VALUES (%5, '他名')");
    boxes.queueAnswer(shell::AnswerNo);
    key(Qt::Key_F4);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QString::fromUtf8(c.record)
                                             + u"は、この画面で開いた後に、ほかのコンピューターで登録されました。"_qs))
        << boxes.last().text.toStdString();
    boxes.clear();
    EXPECT_EQ(storedName(), u"他名"_qs);
    EXPECT_EQ(count(c.table), 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, RecordMasterTest, ::testing::ValuesIn(Screens),
                         [](const auto& info) { return std::string(info.param.name); });

// The code boxes of the text keys: four and seven bytes.
using CodeBoxTest = recordmaster_test::ScreenTest;

TEST_F(CodeBoxTest, TextCodesHoldTheirBytes)
{
    KJM0030 employee;
    employee.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&employee));
    settle();
    ASSERT_EQ(focus(), employee.txtSyaiCD);
    type(QStringLiteral("漢漢漢x"));
    EXPECT_EQ(employee.txtSyaiCD->text(), u"漢漢"_qs);
    employee.hide();

    KJM0040 customer;
    customer.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&customer));
    settle();
    ASSERT_EQ(focus(), customer.txtKkyaCD);
    type(QStringLiteral("漢漢漢漢x"));
    EXPECT_EQ(customer.txtKkyaCD->text(), u"漢漢漢x"_qs);
    customer.hide();
}

}  // namespace

namespace {

// The menu items of the three masters open their screens.
TEST(RecordMasterMenu, TheThreeScreensAreRegistered)
{
    testing_support::DataFolder data;
    shell::shared().DataFolderPath = data.path();
    shell::shared().DataPathFromSettings = true;
    for (const char* code : {"KJM0020", "KJM0030", "KJM0040"}) {
        EXPECT_TRUE(shell::isScreenRegistered(QLatin1String(code))) << code;
        std::unique_ptr<QWidget> w(shell::createScreen(QLatin1String(code)));
        ASSERT_NE(w, nullptr) << code;
        EXPECT_EQ(QLatin1String(w->metaObject()->className()), QLatin1String("masters::") + QLatin1String(code));
    }
}

}  // namespace

namespace {

using MissingDatabaseTest = recordmaster_test::ScreenTest;

// A database that cannot be opened is told in the "エラー" box; the screen
// stays in code entry instead of ending the program.
TEST_F(MissingDatabaseTest, OpeningARecordIsToldAndTheScreenWaits)
{
    auto s = open<KJM0040>();
    QFile::remove(data.databasePath());
    // The layer looks at the file again once it has not for a moment; the
    // screen's own load has just used it.
    db::Workspace::Default().RecheckFiles();
    typeEnter(QStringLiteral("C1"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    boxes.clear();
    EXPECT_FALSE(s->recordOpen());
    EXPECT_FALSE(s->txtKkyaNM->isEnabled());
    EXPECT_EQ(focus(), s->txtKkyaCD);
    EXPECT_TRUE(s->close());
}

}  // namespace

namespace {

using RecordStoreTest = recordmaster_test::ScreenTest;

// Without a window: a save that cannot write leaves the stored row and no
// transaction behind, whether the engine or the byte check refuses.
TEST_F(RecordStoreTest, ASaveThatCannotWriteChangesNothing)
{
    const QString table = u"SYAI_MST"_qs, keyColumn = u"SYAICD"_qs;
    const QVariant key = u"A01"_qs;
    const RecordValues tooLong{{keyColumn, key}, {u"SYAINM"_qs, u"山田山田山田山田太"_qs}};  // 18 bytes
    EXPECT_THROW(SaveRecord(table, keyColumn, key, {}, tooLong, {}, u"社員№ A01"_qs), db::Error);
    EXPECT_EQ(db::Workspace::Default().TransactionLevel(), 0);
    EXPECT_EQ(count(table), 0);

    exec(QStringLiteral("INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('A01', '山田太郎')"));
    const shell::StoredFields loaded = LoadRecord(table, keyColumn, key).stored;
    const shell::FieldChanges renamed{{u"SYAINM"_qs, u"社員名"_qs, u"山田次郎"_qs}};
    EXPECT_THROW(SaveRecord(table, keyColumn, key, loaded, {}, {{u"SYAINM"_qs, u"社員名"_qs, tooLong[1].second}},
                            u"社員№ A01"_qs),
                 db::Error);
    fillDisk();
    try {
        SaveRecord(table, keyColumn, key, loaded, {}, renamed, u"社員№ A01"_qs);
        ADD_FAILURE() << "stored on a full disk";
    } catch (const db::Error& e) {
        EXPECT_TRUE(shell::ErrorText(e).contains(QString::fromUtf8(kDiskFull))) << shell::ErrorText(e).toStdString();
    }
    EXPECT_EQ(db::Workspace::Default().TransactionLevel(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SYAINM FROM SYAI_MST WHERE SYAICD = 'A01'")).toString(), u"山田太郎"_qs);

    freeDisk();
    SaveRecord(table, keyColumn, key, loaded, {}, renamed, u"社員№ A01"_qs);
    EXPECT_EQ(count(table), 1);
    EXPECT_EQ(shell::MasterName(shell::master::Syai, QStringLiteral("A01")), std::optional<QString>(u"山田次郎"_qs));
    EXPECT_EQ(shell::MasterName(shell::master::Syai, QStringLiteral("ZZ")), std::nullopt);
}

}  // namespace
