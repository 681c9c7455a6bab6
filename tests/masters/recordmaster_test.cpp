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
#include "shell/others_changes.h"
#include "support/real_boxes.h"

#include <QDir>
#include <QPushButton>

#include <variant>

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

// 登録 on a disk that refuses it: full, a write or a sync that fails. The
// box, as it shows, says that nothing was stored, and of a full disk which
// folder's disk is full; the stored row and the edits stay.
TEST_P(RecordMasterTest, ASaveTheDiskRefusesSaysNothingWasStoredAndWhere)
{
    using testing_support::FaultAction;
    using testing_support::FaultKind;
    using testing_support::FaultVfs;
    const ScreenCase& c = GetParam();
    storeRow(QStringLiteral("旧名"));
    auto s = openAndType("新名", nullptr);
    widgets::ImText* name = box(s.get(), c.nameBox);
    const QString full = QStringLiteral(
                             "ディスクがいっぱいのため、保存できませんでした。何も保存していません。\n"
                             "いっぱいになったのは、データ フォルダ「%1」のあるディスクです。")
                             .arg(QDir::toNativeSeparators(QDir::cleanPath(data.path())));
    const QString failed = QStringLiteral("データ ファイルへの書き込みに失敗しました。何も保存していません。\n");
    const struct {
        const char* what;
        FaultKind kind;
        FaultAction action;
        bool sticky;
        QString said;
    } cases[] = {
        {"a full disk", FaultKind::Write, FaultAction::Full, true, full},
        {"a write that fails", FaultKind::Write, FaultAction::Fail, false, failed},
        {"a sync that fails", FaultKind::Sync, FaultAction::Fail, false, failed},
    };
    int shot = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        testing_support::RealBoxes real(QStringLiteral("%1-refused-%2").arg(QString::fromLatin1(c.name)).arg(++shot));
        real.queueKey(Qt::Key_Return);
        FaultVfs::arm(k.kind, 1, k.action, k.sticky);
        key(Qt::Key_F4);
        EXPECT_TRUE(FaultVfs::fired());
        FaultVfs::disarm();
        ASSERT_EQ(real.texts().size(), 1);
        EXPECT_EQ(real.boxes()[0].title, shell::kErrorTitle);
        EXPECT_TRUE(real.texts()[0].startsWith(k.said)) << real.texts()[0].toStdString();
        EXPECT_EQ(storedName(), u"旧名"_qs);
        EXPECT_TRUE(s->recordOpen());
        EXPECT_EQ(name->text(), u"新名"_qs);
    }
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

// The same field changed on both, and each side another field: the box
// names the field with both values and offers three answers. 画面に戻る (the
// default, Enter, Esc) changes nothing; ほかの変更を読み込む shows the other
// computer's value there and keeps this screen's other change, which the
// next 登録 stores; この画面の内容で保存 stores this screen's values over the
// field, the other computer's other field kept.
TEST_P(RecordMasterTest, AFieldChangedOnBothIsAskedAboutWithBothValuesAndEachAnswerDoesWhatItSays)
{
    const ScreenCase& c = GetParam();
    const struct {
        const char* name;
        testing_support::RealBoxes::Answer answer;
        const char* storedName;  // after the answer
        const char* storedTel;
        const char* shownName;  // nullptr: the record is closed
        const char* shownTel;
    } cases[] = {
        {"Esc", Qt::Key_Escape, "他名", "03-1111", "新名", "03-2222"},
        {"Enter", Qt::Key_Return, "他名", "03-1111", "新名", "03-2222"},
        {"画面に戻る", shell::kBackToScreen, "他名", "03-1111", "新名", "03-2222"},
        {"ほかの変更を読み込む", shell::kTakeOthers, "他名", "03-1111", "他名", "03-2222"},
        {"この画面の内容で保存", shell::kSaveMine, "新名", "03-2222", nullptr, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        exec(QStringLiteral("DELETE FROM %1").arg(c.table));
        storeRow(u"旧名"_qs, u"03-1111"_qs);
        auto s = openAndType("新名", "03-2222");
        otherComputerOnRecord("UPDATE %1 SET %2 = '他名', POST = '200-0002' WHERE %3");
        testing_support::RealBoxes real(QString::fromLatin1(c.name));
        real.queue(k.answer);
        key(Qt::Key_F4);
        ASSERT_EQ(real.boxes().size(), 1);
        const QString text = real.boxes()[0].text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.record) + u"は、"_qs)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"・"_qs + QString::fromUtf8(c.nameCaption)
                                  + u"\n　　この画面: 新名\n　　保存されている値: 他名"_qs))
            << text.toStdString();
        // Only the field changed on both: this screen's phone number and
        // the other computer's postal code are no question.
        EXPECT_FALSE(text.contains(u"03-2222"_qs)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"200-0002"_qs)) << text.toStdString();
        EXPECT_EQ(real.buttons().value(0), (QStringList{shell::kSaveMine, shell::kTakeOthers, shell::kBackToScreen}));
        EXPECT_EQ(storedName(), QString::fromUtf8(k.storedName));
        EXPECT_EQ(storedTel(), QString::fromUtf8(k.storedTel));
        EXPECT_EQ(row(c.table, c.keyColumn, c.key).value(u"POST"_qs).toString(), u"200-0002"_qs);
        EXPECT_EQ(count(c.table), 1);
        EXPECT_EQ(s->recordOpen(), k.shownName != nullptr);
        if (!k.shownName)
            continue;
        EXPECT_EQ(box(s.get(), c.nameBox)->text(), QString::fromUtf8(k.shownName));
        EXPECT_EQ(box(s.get(), "txtTel")->text(), QString::fromUtf8(k.shownTel));
        if (std::get_if<QString>(&k.answer) && std::get<QString>(k.answer) == shell::kTakeOthers) {
            EXPECT_EQ(box(s.get(), "txtPost")->text(), u"200-0002"_qs);
            EXPECT_EQ(focus(), box(s.get(), c.nameBox));
            key(Qt::Key_F4);
            EXPECT_TRUE(real.boxes().size() == 1 && boxes.empty()) << shown().join(u'|').toStdString();
            EXPECT_EQ(storedName(), u"他名"_qs);
            EXPECT_EQ(storedTel(), u"03-2222"_qs);
        }
    }
}

// この画面の内容で保存 checks the field once more in the save's transaction:
// changed again there meanwhile, the box comes again with the new value,
// and nothing is written until the clerk saves over that one too.
TEST_P(RecordMasterTest, SavingOverAFieldThatChangesOnceMoreAsksAgain)
{
    storeRow(u"旧名"_qs, u"03-1111"_qs);
    auto s = openAndType("新名", nullptr);
    otherComputerOnRecord("UPDATE %1 SET %2 = '他名' WHERE %3");
    QStringList texts;
    QList<int> answers{shell::AnswerYes, shell::AnswerCancel, shell::AnswerYes};
    struct PutBack {
        shell::MessagePresenter recorder = shell::setMessagePresenter({});
        ~PutBack() { shell::setMessagePresenter(recorder); }
    } putBack;
    shell::setMessagePresenter([&](const shell::MessageBoxSpec& box) {
        texts << box.text;
        // Between the answer and the next try, the other computer again.
        if (texts.size() == 1)
            otherComputerOnRecord("UPDATE %1 SET %2 = '他名二' WHERE %3");
        return answers.isEmpty() ? int(shell::AnswerCancel) : answers.takeFirst();
    });
    key(Qt::Key_F4);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(u"保存されている値: 他名\n"_qs)) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains(u"保存されている値: 他名二\n"_qs)) << texts[1].toStdString();
    EXPECT_EQ(storedName(), u"他名二"_qs);
    EXPECT_TRUE(s->recordOpen());
    key(Qt::Key_F4);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(storedName(), u"新名"_qs);
    EXPECT_FALSE(s->recordOpen());
}

// A record another computer deleted is told as deleted; 画面に戻る (the
// default, Esc) leaves it deleted, and the next 登録 asks again; only
// この画面の内容で保存 stores it again, with this screen's values.
TEST_P(RecordMasterTest, ARecordDeletedElsewhereIsToldSoAndStoredAgainOnlyWhenAsked)
{
    const ScreenCase& c = GetParam();
    storeRow(u"旧名"_qs, u"03-1111"_qs);
    auto s = openAndType(nullptr, "03-2222");
    otherComputerOnRecord("DELETE FROM %1 WHERE %3");
    testing_support::RealBoxes real(QString::fromLatin1(c.name) + u"-deleted"_qs);
    real.queueKey(Qt::Key_Escape);
    real.queueKey(Qt::Key_Return);
    real.queueButton(shell::kSaveMine);
    for (int i = 0; i < 2; ++i) {
        key(Qt::Key_F4);
        EXPECT_EQ(count(c.table), 0);
        EXPECT_TRUE(s->recordOpen());
        EXPECT_EQ(box(s.get(), "txtTel")->text(), u"03-2222"_qs);
    }
    ASSERT_EQ(real.boxes().size(), 2);
    EXPECT_TRUE(real.boxes()[0].text.startsWith(
        QString::fromUtf8(c.record) + u"は、この画面で読み込んだ後に、ほかのコンピューターで削除されました。"_qs))
        << real.boxes()[0].text.toStdString();
    EXPECT_EQ(real.buttons().value(0), (QStringList{shell::kSaveMine, shell::kBackToScreen}));
    key(Qt::Key_F4);
    ASSERT_EQ(real.boxes().size(), 3);
    EXPECT_FALSE(s->recordOpen());
    EXPECT_EQ(count(c.table), 1);
    EXPECT_EQ(storedName(), u"旧名"_qs);
    EXPECT_EQ(storedTel(), u"03-2222"_qs);
}

// A new record's code stored elsewhere meanwhile: the box lists the typed
// values beside the stored ones; 画面に戻る (the default) keeps them on the
// screen, ほかの変更を読み込む shows the stored record.
TEST_P(RecordMasterTest, ANewCodeStoredElsewhereListsTheTypedValuesBeforeShowingTheStoredRecord)
{
    const ScreenCase& c = GetParam();
    auto s = openAndType("新名", "03-2222");
    ASSERT_FALSE(s->recordExists());
    otherComputerOnRecord("INSERT INTO %1 (%4, %2, TEL) VALUES (%5, '他名', '03-9999')");
    testing_support::RealBoxes real(QString::fromLatin1(c.name) + u"-added"_qs);
    real.queueKey(Qt::Key_Return);
    real.queueButton(shell::kTakeOthers);
    key(Qt::Key_F4);
    ASSERT_EQ(real.boxes().size(), 1);
    const QString text = real.boxes()[0].text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.record)
                                + u"は、この画面で開いた後に、ほかのコンピューターで登録されました。"_qs))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"この画面で入力した値:\n・"_qs + QString::fromUtf8(c.nameCaption)
                              + u"\n　　この画面: 新名\n　　保存されている値: 他名\n・電話番号\n　　この画面: 03-2222\n"
                                "　　保存されている値: 03-9999"_qs))
        << text.toStdString();
    EXPECT_EQ(real.buttons().value(0), (QStringList{shell::kTakeOthers, shell::kBackToScreen}));
    EXPECT_EQ(box(s.get(), c.nameBox)->text(), u"新名"_qs);
    EXPECT_EQ(storedName(), u"他名"_qs);

    key(Qt::Key_F4);
    ASSERT_EQ(real.boxes().size(), 2);
    EXPECT_EQ(box(s.get(), c.nameBox)->text(), u"他名"_qs);
    EXPECT_EQ(box(s.get(), "txtTel")->text(), u"03-9999"_qs);
    EXPECT_TRUE(s->recordExists());
    EXPECT_TRUE(s->cmdF(5)->isEnabled());
    key(Qt::Key_F4);  // nothing changed: nothing written
    EXPECT_EQ(real.boxes().size(), 2);
    EXPECT_EQ(count(c.table), 1);
    EXPECT_EQ(storedTel(), u"03-9999"_qs);
}

// 削除 of a record another computer changed since it was opened: the box
// says it was not deleted and what changed; 画面に戻る keeps it, and
// 保存されている内容で削除 deletes it as stored now. One already deleted
// there is no error and is told so.
TEST_P(RecordMasterTest, ARefusedDeleteSaysWhyAndDeletesTheRecordAsStoredOnlyWhenAsked)
{
    const ScreenCase& c = GetParam();
    storeRow(u"旧名"_qs, u"03-1111"_qs);
    auto s = openAndType(nullptr, nullptr);
    otherComputerOnRecord("UPDATE %1 SET TEL = '03-9999' WHERE %3");
    testing_support::RealBoxes real(QString::fromLatin1(c.name) + u"-delete"_qs);
    real.queueKey(Qt::Key_Return);  // MSG0090: はい
    real.queueKey(Qt::Key_Escape);
    real.queueKey(Qt::Key_Return);
    real.queueButton(shell::kDeleteStored);
    key(Qt::Key_F5);
    ASSERT_EQ(real.boxes().size(), 2);
    EXPECT_EQ(real.boxes()[0].text, message(QStringLiteral("MSG0090")));
    const QString text = real.boxes()[1].text;
    EXPECT_TRUE(
        text.startsWith(QString::fromUtf8(c.record)
                        + u"は、この画面で読み込んだ後に、ほかのコンピューターで変更されたため、削除していません。"_qs))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"・電話番号\n　　この画面: 03-1111\n　　保存されている値: 03-9999"_qs))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"画面には残っています"_qs));
    EXPECT_EQ(real.buttons().value(1), (QStringList{shell::kDeleteStored, shell::kBackToScreen}));
    EXPECT_EQ(count(c.table), 1);
    EXPECT_TRUE(s->recordOpen());

    key(Qt::Key_F5);
    ASSERT_EQ(real.boxes().size(), 4);
    EXPECT_EQ(count(c.table), 0);
    EXPECT_FALSE(s->recordOpen());

    storeRow(u"旧名"_qs);
    s = openAndType(nullptr, nullptr);
    otherComputerOnRecord("DELETE FROM %1 WHERE %3");
    real.clear();
    real.queueKey(Qt::Key_Return);
    real.queueKey(Qt::Key_Return);
    key(Qt::Key_F5);
    ASSERT_EQ(real.boxes().size(), 2);
    EXPECT_EQ(real.boxes()[1].text,
              QString::fromUtf8(c.record) + u"は、ほかのコンピューターで既に削除されていました。"_qs);
    EXPECT_FALSE(s->recordOpen());
}

INSTANTIATE_TEST_SUITE_P(Screens, RecordMasterTest, ::testing::ValuesIn(Screens),
                         [](const auto& info) { return std::string(info.param.name); });

// 業者名, カナ, 略 and 支払日 typed here, the other computer changing them
// in the table's column order: the box lists them as the screen shows them,
// and after ほかの変更を読み込む the cursor stands on the first it named.
using RecordOrderTest = recordmaster_test::ScreenTest;

TEST_F(RecordOrderTest, TheBoxListsTheFieldsInTheScreensOrderAndTheCursorGoesToTheFirst)
{
    exec(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSKANA, GYOSNM, HARAIBI, TEL) VALUES"
         " (321, '旧名', 'ｷｭｳ', '旧', 25, '03-1111')"_qs);
    auto s = open<KJM0020>();
    typeEnter(u"321"_qs);
    ASSERT_TRUE(s->recordOpen());
    ASSERT_EQ(focus(), s->txtGyosName);
    for (const QString& text : {u"新名"_qs, u"ｼﾝ"_qs, u"新"_qs}) {
        retype(text);
        enter();
    }
    QTest::mouseClick(s->cnbHARAIBI, Qt::LeftButton);
    retype(u"10"_qs);
    QTest::mouseClick(s->txtTel, Qt::LeftButton);
    ASSERT_EQ(focus(), s->txtTel);
    otherComputer("UPDATE GYOS_MST SET HARAIBI = 20, GYOSKANA = 'ﾀ', GYOSNM = '他', GYOSNAME = '他名' WHERE GYOSCD = 321");
    testing_support::RealBoxes real(u"KJM0020-order"_qs);
    real.queue(shell::kTakeOthers);
    key(Qt::Key_F4);
    ASSERT_EQ(real.boxes().size(), 1);
    const QString text = real.boxes()[0].text;
    QStringList named;
    for (const QString& line : text.split(u'\n'))
        if (line.startsWith(u"・"_qs))
            named << line.mid(1);
    EXPECT_EQ(named, (QStringList{u"業者名"_qs, u"業者名カナ"_qs, u"業者名(略)"_qs, u"支払日"_qs})) << text.toStdString();
    EXPECT_EQ(s->txtGyosName->text(), u"他名"_qs);
    settle();
    EXPECT_EQ(focus(), s->txtGyosName) << (focus() ? focus()->objectName().toStdString() : "none");
}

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
