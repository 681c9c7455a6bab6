// The request letter's body as the user edits it (stored on 終了 only when
// edited, kept on 中止, an I/O failure told with the text still there) and
// the letters as they come out: one a page in certificate number or row
// order, the date in its era, the sender block, the body wrapped between
// the indents with its line breaks, and the screen's checks and reset.
#include "evaluation/letter_text.h"
#include "evaluation/request_letters.h"

#include "certificate_fixture.h"
#include "platform/widgets/inputbox.h"
#include "shell/others_changes.h"
#include "support/child.h"
#include "support/faultvfs.h"
#include "support/menu_paste.h"
#include "support/others_answers.h"
#include "support/real_boxes.h"

#include <QClipboard>
#include <QPlainTextEdit>

#include <variant>

using namespace certificate_test;
using namespace reports_test;
using evaluation::LetterWithCrLf;
using testing_support::FaultKind;
using testing_support::FaultVfs;

namespace {

class LetterText : public CertificateTest {
protected:
    static void SetUpTestSuite() { FaultVfs::install(); }
    void SetUp() override
    {
        CertificateTest::SetUp();
        exec(QStringLiteral(
            "UPDATE MEMO_MST SET MEMO = '前の本文';"
            "CREATE TABLE memo_writes (n INTEGER);"
            "CREATE TRIGGER memo_updated AFTER UPDATE ON MEMO_MST BEGIN INSERT INTO memo_writes VALUES (1); END;"
            "CREATE TRIGGER memo_added AFTER INSERT ON MEMO_MST BEGIN INSERT INTO memo_writes VALUES (1); END;"));
    }
    void TearDown() override
    {
        FaultVfs::disarm();
        CertificateTest::TearDown();
    }
    QString memo() const { return value(QStringLiteral("SELECT MEMO FROM MEMO_MST")); }
    int writes() const { return value(QStringLiteral("SELECT count(*) FROM memo_writes")).toInt(); }
    QPointer<evaluation::KSI0020> openEditor()
    {
        return qobject_cast<evaluation::KSI0020*>(open("mnuKeisin_Item(3)", "KSI0020"));
    }
    static void typeText(evaluation::KSI0020* w, const QString& text)
    {
        w->ImBunsyou->setFocus();
        w->ImBunsyou->moveCursor(QTextCursor::End);
        masters_test::type(text);
    }
};

TEST_F(LetterText, StoresOnlyWhatTheUserAskedFor)
{
    struct Case {
        const char* name;
        const char* keys;  // t: type, 1/4/5/9/0: F1, F4, F5, F9, F10, x: close box, p: closed by the program (the exit)
        const char16_t* stored;
        int writes;
        bool open;
    } cases[] = {
        {"終了 without typing", "1", u"前の本文", 0, false},
        {"typing, 終了", "t1", u"前の本文追記", 1, false},
        {"typing, 中止", "t0", u"前の本文", 0, false},
        {"typing, 登録, 中止", "t40", u"前の本文追記", 1, false},
        {"F5 and F9", "t59", u"前の本文", 0, true},
        {"typing, close box", "tx", u"前の本文追記", 1, false},
        {"typing, the program closes it", "tp", u"前の本文追記", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE MEMO_MST SET MEMO = '前の本文'; DELETE FROM memo_writes;"));
        QPointer<evaluation::KSI0020> w = openEditor();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->ImBunsyou->toPlainText(), "前の本文");
        for (const char* k = c.keys; *k; ++k) {
            switch (*k) {
            case 't': typeText(w, QStringLiteral("追記")); break;
            case 'x': w->windowHandle()->close(); break;  // through the window system
            case 'p': w->close(); break;
            case '0': masters_test::functionKey(10); break;
            default: masters_test::functionKey(*k - '0'); break;
            }
            settle();
        }
        EXPECT_EQ(memo(), QString::fromUtf16(c.stored));
        EXPECT_EQ(writes(), c.writes);
        EXPECT_EQ(bool(w), c.open);
        EXPECT_TRUE(texts().isEmpty());
        if (w) {
            EXPECT_FALSE(w->cmdF(5)->isEnabled());
            EXPECT_FALSE(w->cmdF(9)->isEnabled());
            w->grab().save(testing_support::testFile(QStringLiteral("KSI0020.png")));
            w->close();
            settle();
        }
    }
}

TEST_F(LetterText, KeepsLineBreaksAndAddsTheRowWhenTheTableHasNone)
{
    exec(QStringLiteral("DELETE FROM MEMO_MST; DELETE FROM memo_writes;"));
    QPointer<evaluation::KSI0020> w = openEditor();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ImBunsyou->toPlainText(), "");
    typeText(w, QStringLiteral("拝啓"));
    masters_test::press(Qt::Key_Return);  // a line break in the text, not a move
    typeText(w, QStringLiteral("敬具"));
    masters_test::functionKey(4);
    EXPECT_TRUE(w);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM MEMO_MST")), "1");
    EXPECT_EQ(memo(), "拝啓\r\n敬具");  // the file's line breaks
    EXPECT_EQ(w->ImBunsyou->toPlainText(), "拝啓\n敬具");
    masters_test::functionKey(1);
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(evaluation::LoadLetterText(), "拝啓\r\n敬具");  // what the next letters print
}

// The letter is the one text of many lines: lines copied from another
// program keep their breaks, a tab its place, and go in with CR LF.
TEST_F(LetterText, APasteKeepsItsLineBreaks)
{
    QPointer<evaluation::KSI0020> w = openEditor();
    ASSERT_TRUE(w);
    w->ImBunsyou->setFocus();
    w->ImBunsyou->selectAll();
    masters_test::paste(u"拝啓\r\n\t時下\r\n敬具"_qs);
    EXPECT_EQ(w->ImBunsyou->toPlainText(), "拝啓\n\t時下\n敬具");
    masters_test::functionKey(4);
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(memo(), "拝啓\r\n\t時下\r\n敬具");
}

// 登録 of a letter left as it was read writes nothing: it stays byte for
// byte, with the characters an earlier build stored (¥, ‾) and its CR LF;
// an edited one goes in the stored form of its characters, its line breaks
// CR LF.
TEST_F(LetterText, AnUneditedLetterGoesBackAsStoredAndAnEditedOneWithCrLf)
{
    const QString stored = QStringLiteral("拝啓 ¥100 ‾ テスト\r\n二行目\n三行目 ");
    const auto bytes = [this] { return value(QStringLiteral("SELECT hex(MEMO) FROM MEMO_MST")); };
    const struct {
        const char* name;
        bool edit;
        QString after;
    } cases[] = {
        {"no edit", false, stored},
        {"an edit", true, QStringLiteral("拝啓 ￥100 ￣ テスト\r\n二行目\r\n三行目追記")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::Database d = db::Database::Open(folder.databasePath());
        d.Execute(QStringLiteral("UPDATE MEMO_MST SET MEMO = ?"), {db::asStored(stored)});
        d.Execute(QStringLiteral("DELETE FROM memo_writes"));
        ASSERT_EQ(memo(), stored);
        const QString before = bytes();
        QPointer<evaluation::KSI0020> w = openEditor();
        ASSERT_TRUE(w);
        if (c.edit)
            typeText(w, QStringLiteral("追記"));
        masters_test::functionKey(4);
        settle();
        EXPECT_TRUE(texts().isEmpty());
        EXPECT_EQ(writes(), c.edit ? 1 : 0);
        EXPECT_EQ(memo(), c.after);
        if (!c.edit)
            EXPECT_EQ(bytes(), before);
        masters_test::functionKey(10);
        settle();
    }
}

// Another computer adds a line to the letter while two are typed at its end
// here: the box names the letter by the first line where the two differ,
// with both. 画面に戻る (the default, Enter, Esc) changes nothing; ほかの変更を
// 読み込む shows the stored letter, one edit that Ctrl+Z takes back, and 登録
// then stores the typed letter over it knowingly; この画面の内容で保存 stores
// this screen's letter.
TEST_F(LetterText, ALetterAnotherComputerStoredMeanwhileIsAskedAbout)
{
    const QString typed = u"拝啓\n敬具\n追記一\n追記二"_qs;
    const QString others = u"拝啓\r\n敬具\r\n他の行"_qs;
    for (const testing_support::OthersBoxAnswer& c : testing_support::everyOthersBoxAnswer()) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE MEMO_MST SET MEMO = '拝啓' || char(13, 10) || '敬具'"));
        QPointer<evaluation::KSI0020> w = openEditor();
        ASSERT_TRUE(w);
        typeText(w, QString());
        for (const char* line : {"追記一", "追記二"}) {
            masters_test::press(Qt::Key_Return);
            masters_test::type(QString::fromUtf8(line));
        }
        ASSERT_EQ(w->ImBunsyou->toPlainText(), typed);
        QApplication::processEvents();
        {
            testing_support::Child other(
                {u"exec"_qs, folder.databasePath(),
                 u"UPDATE MEMO_MST SET MEMO = '拝啓' || char(13, 10) || '敬具' || char(13, 10) || '他の行'"_qs});
            ASSERT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
            ASSERT_EQ(other.p.exitCode(), 0);
        }
        exec(QStringLiteral("DELETE FROM memo_writes"));
        testing_support::RealBoxes real(u"KSI0020"_qs);
        real.queue(c.given);
        masters_test::functionKey(4);
        ASSERT_EQ(real.boxes().size(), 1);
        const QString text = real.boxes()[0].text;
        EXPECT_TRUE(text.startsWith(u"証明願いの文章は、"_qs)) << text.toStdString();
        EXPECT_TRUE(
            text.contains(u"・証明願いの文章\n　　この画面: 3 行目: 追記一\n　　保存されている値: 3 行目: 他の行"_qs))
            << text.toStdString();
        EXPECT_TRUE(text.contains(
            u"「ほかの変更を読み込む」: 上の項目の「この画面」の値は、保存されている値に置き換わります。"_qs));
        EXPECT_EQ(real.buttons().value(0), (QStringList{shell::kSaveMine, shell::kTakeOthers, shell::kBackToScreen}));
        const QString answer = c.chosen();
        if (answer == shell::kSaveMine) {
            EXPECT_EQ(memo(), LetterWithCrLf(typed));
            EXPECT_EQ(writes(), 1);
            EXPECT_EQ(w->ImBunsyou->toPlainText(), typed);
        } else if (answer == shell::kTakeOthers) {
            EXPECT_EQ(memo(), others);
            EXPECT_EQ(writes(), 0);
            EXPECT_EQ(w->ImBunsyou->toPlainText(), u"拝啓\n敬具\n他の行"_qs);
            w->ImBunsyou->setFocus();
            masters_test::press(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(w->ImBunsyou->toPlainText(), typed);
            masters_test::functionKey(4);
            EXPECT_EQ(real.boxes().size(), 1);
            EXPECT_EQ(memo(), LetterWithCrLf(typed));
        } else {
            EXPECT_EQ(memo(), others);
            EXPECT_EQ(writes(), 0);
            EXPECT_EQ(w->ImBunsyou->toPlainText(), typed);
        }
        EXPECT_TRUE(texts().isEmpty());
        masters_test::functionKey(10);
        settle();
        EXPECT_FALSE(w);
    }
}

// ｼｽﾃﾑの終了 and the main window's close box run the letter's 終了: an
// edited letter is stored and the program ends; a letter that cannot be
// stored as it is asks, and いいえ stops the exit with the letter and the
// main window open; a store refused for another computer's letter stops it
// too, its box answered 画面に戻る.
TEST_F(LetterText, TheExitStoresTheEditedLetterOrStopsWhereItsQuestionSaysSo)
{
    const QString lacking = u"拝啓\r\n森\u9DD7外様"_qs;
    const struct {
        const char* name;
        QString stored;     // at the open
        bool byCloseBox;    // the main window's close box, else ｼｽﾃﾑの終了
        const char* other;  // another computer's letter meanwhile
        std::optional<testing_support::RealBoxes::Answer> answer;  // the box's, if one comes
        bool ends;
        QString after;  // MEMO_MST
    } cases[] = {
        {"ｼｽﾃﾑの終了", u"前の本文"_qs, false, nullptr, {}, true, u"前の本文\r\n追伸"_qs},
        {"the close box", u"前の本文"_qs, true, nullptr, {}, true, u"前の本文\r\n追伸"_qs},
        {"a character the code page lacks, いいえ", lacking, false, nullptr, Qt::Key_Return, false, lacking},
        {"a character the code page lacks, はい", lacking, true, nullptr, u"はい(&Y)"_qs, true, lacking},
        {"another computer's letter, 画面に戻る", u"前の本文"_qs, false, "他の本文", Qt::Key_Escape, false,
         u"他の本文"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            db::Database d = db::Database::Open(folder.databasePath());
            d.Execute(u"UPDATE MEMO_MST SET MEMO = ?"_qs, {db::asStored(c.stored)});
        }
        if (!main)
            openMain();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        QPointer<evaluation::KSI0020> w = openEditor();
        ASSERT_TRUE(w);
        w->ImBunsyou->setFocus();
        masters_test::press(Qt::Key_End, Qt::ControlModifier);
        masters_test::press(Qt::Key_Return);
        masters_test::type(u"追伸"_qs);
        if (c.other) {
            QApplication::processEvents();
            testing_support::Child other({u"exec"_qs, folder.databasePath(),
                                          QStringLiteral("UPDATE MEMO_MST SET MEMO = '%1'").arg(QString::fromUtf8(c.other))});
            ASSERT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
        }
        testing_support::RealBoxes real(u"KSI0020-exit"_qs);
        if (c.answer)
            real.queue(*c.answer);
        if (c.byCloseBox)
            main->windowHandle()->close();
        else
            main->menuAction(u"mnuSystem_Item(5)"_qs)->trigger();
        settle();
        EXPECT_EQ(real.boxes().size(), c.answer ? 1 : 0);
        EXPECT_EQ(memo(), c.after);
        EXPECT_EQ(bool(w), !c.ends);
        EXPECT_EQ(main->isVisible(), !c.ends);
        if (!c.ends) {
            EXPECT_EQ(w->ImBunsyou->toPlainText(), QString(c.stored).replace(u"\r\n"_qs, u"\n"_qs) + u"\n追伸"_qs);
            boxes.clear();
            masters_test::functionKey(10);
            settle();
        }
        main.reset();
        settle();
    }
}

// The box of a letter another computer changed names the line it changed,
// beside this screen's text of that line, however the two changes lie: on
// two lines, on the same line, lines only deleted there. この画面の内容で保存
// stores this screen's letter.
TEST_F(LetterText, TheBoxNamesTheLineTheOtherComputerChanged)
{
    const struct {
        const char* name;
        QString typed;   // the letter here
        QString others;  // there
        QString named;   // the part of the box
    } cases[] = {
        {"two lines", u"謹啓\n本文\n敬具"_qs, u"拝啓\r\n本文\r\n敬具\r\n追伸"_qs,
         u"・証明願いの文章\n　　この画面: 4 行目: （なし）\n　　保存されている値: 4 行目: 追伸\n"_qs},
        {"the same line", u"拝啓\n新しい本文\n敬具"_qs, u"拝啓\r\n別の本文\r\n敬具"_qs,
         u"・証明願いの文章\n　　この画面: 2 行目: 新しい本文\n　　保存されている値: 2 行目: 別の本文\n"_qs},
        {"lines only deleted there", u"拝啓\n本文\n敬具\n追記"_qs, u"拝啓"_qs,
         u"・証明願いの文章\n　　この画面: 2 行目: 本文\n　　保存されている値: 2 行目から 2 行: （削除されています）\n"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(u"UPDATE MEMO_MST SET MEMO = '拝啓' || char(13, 10) || '本文' || char(13, 10) || '敬具'"_qs);
        QPointer<evaluation::KSI0020> w = openEditor();
        ASSERT_TRUE(w);
        w->ImBunsyou->setFocus();
        w->ImBunsyou->selectAll();
        masters_test::paste(c.typed);
        QApplication::processEvents();
        {
            db::Database d = db::Database::Open(folder.databasePath());
            testing_support::Child other({u"exec"_qs, folder.databasePath(),
                                          u"UPDATE MEMO_MST SET MEMO = '"_qs + QString(c.others).replace(u"\r\n"_qs, u"' || char(13, 10) || '"_qs) + u"'"_qs});
            ASSERT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
        }
        ASSERT_EQ(memo(), c.others);
        testing_support::RealBoxes real(u"KSI0020-line"_qs);
        real.queue(shell::kSaveMine);
        masters_test::functionKey(4);
        ASSERT_EQ(real.boxes().size(), 1);
        EXPECT_TRUE(real.boxes()[0].text.contains(c.named)) << real.boxes()[0].text.toStdString();
        EXPECT_EQ(memo(), LetterWithCrLf(c.typed));
        masters_test::functionKey(1);
        settle();
        EXPECT_FALSE(w);
        EXPECT_TRUE(texts().isEmpty());
    }
}

// The letter pastes through the program's own paste, by the keys and the
// context menu: the clipboard's text with its line breaks, nothing from an
// empty clipboard; a character code page 932 cannot hold is left out and
// told once, naming each left out (by its code where it shows as nothing),
// and refused as typed. A bare QPlainTextEdit takes it.
TEST_F(LetterText, APasteGoesThroughTheProgramsOwnPaste)
{
    QPointer<evaluation::KSI0020> w = openEditor();
    ASSERT_TRUE(w);
    QPlainTextEdit* box = w->ImBunsyou;
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->clear();
    masters_test::press(Qt::Key_V, Qt::ControlModifier);
    masters_test::press(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box->toPlainText(), u"前の本文"_qs);
    // The middle button without a selection pastes nothing either.
    QTest::mouseClick(box->viewport(), Qt::MiddleButton, {}, QPoint(10, 10));
    EXPECT_EQ(box->toPlainText(), u"前の本文"_qs);
    EXPECT_TRUE(texts().isEmpty());

    box->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(u"\r\n一行目\r\n二\u9DD7行目\U0001F600\u2028\u9DD7"_qs);
    masters_test::press(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box->toPlainText(), u"前の本文\n一行目\n二行目"_qs);
    EXPECT_EQ(texts(), QStringList{u"証明願いの文章には、シフトJISで表せない文字を除いて貼り付けました。\n"
                                   "除いた文字: 鷗（U+9DD7）、😀（U+1F600）、U+2028"_qs});

    // The context menu's paste.
    QGuiApplication::clipboard()->setText(u"\n三行目"_qs);
    box->moveCursor(QTextCursor::End);
    QAction* paste = testing_support::contextMenuPaste(box->viewport(), "QWidgetTextControl");
    ASSERT_NE(paste, nullptr);
    box->moveCursor(QTextCursor::End);
    paste->trigger();
    EXPECT_EQ(box->toPlainText(), u"前の本文\n一行目\n二行目\n三行目"_qs);

    // Typed, a character the code page lacks goes nowhere.
    masters_test::type(u"\u9DD7\U0001F600"_qs);
    EXPECT_EQ(box->toPlainText(), u"前の本文\n一行目\n二行目\n三行目"_qs);
    EXPECT_TRUE(texts().isEmpty());
    w->grab().save(testing_support::testFile(u"KSI0020_pasted.png"_qs));
    masters_test::functionKey(4);
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(memo(), u"前の本文\r\n一行目\r\n二行目\r\n三行目"_qs);
}

// A letter another tool stored with a character code page 932 lacks: an
// edit elsewhere in it is refused at 登録 naming the line and the character,
// the cursor put on it; 終了 asks whether to close without saving.
TEST_F(LetterText, ALetterHoldingACharacterTheCodePageLacksNamesItsLineAndLetsTheEditorClose)
{
    {
        db::Database d = db::Database::Open(folder.databasePath());
        d.Execute(QStringLiteral("UPDATE MEMO_MST SET MEMO = ?"), {db::asStored(u"拝啓\r\n森\u9DD7外様\r\n敬具"_qs)});
        d.Execute(QStringLiteral("DELETE FROM memo_writes"));
    }
    QPointer<evaluation::KSI0020> w = openEditor();
    ASSERT_TRUE(w);
    typeText(w, u"追記"_qs);
    masters_test::functionKey(4);
    QStringList told = texts();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(u"証明願いの文章の 2 行目に、シフトJISで表せない文字（U+9DD7）があります"_qs))
        << told[0].toStdString();
    EXPECT_EQ(w->ImBunsyou->textCursor().position(), 4);
    EXPECT_EQ(writes(), 0);

    boxes.queueAnswer(shell::AnswerNo);
    masters_test::functionKey(1);
    told = texts();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].endsWith(u"保存せずに終了しますか？"_qs)) << told[0].toStdString();
    settle();
    ASSERT_TRUE(w);
    boxes.queueAnswer(shell::AnswerYes);
    masters_test::functionKey(1);
    EXPECT_EQ(texts().size(), 1);
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(writes(), 0);
}

TEST_F(LetterText, AFailedStoreIsToldAndKeepsTheTextAndTheWindow)
{
    QPointer<evaluation::KSI0020> w = openEditor();
    ASSERT_TRUE(w);
    typeText(w, QStringLiteral("新しい本文"));
    FaultVfs::arm(FaultKind::Write, 1, testing_support::FaultAction::Fail, true);
    masters_test::functionKey(4);
    settle();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, "エラー");
    boxes.clear();
    masters_test::functionKey(1);  // 終了 stores first, fails again and stays
    settle();
    EXPECT_EQ(texts().size(), 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ImBunsyou->toPlainText(), "前の本文新しい本文");
    FaultVfs::disarm();
    EXPECT_EQ(memo(), "前の本文");
    masters_test::functionKey(1);
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(memo(), "前の本文新しい本文");
}

// A page's lines without the blanks that pad them to their widths.
QStringList trimmed(const QStringList& rows)
{
    QStringList out;
    for (const QString& r : rows)
        out << r.trimmed();
    return out;
}

class Letters : public CertificateTest {
protected:
    void SetUp() override
    {
        CertificateTest::SetUp();
        // Stored out of number order; customer 1002 has two rows, its first naming it.
        exec(QStringLiteral(
            "UPDATE CONS_MST SET ADDRESS = '東京都中央区1-1', KAISYANM = '匠建設株式会社', DAIHYO = '代表取締役 "
            "匠太郎';"
            "UPDATE MEMO_MST SET MEMO = '拝啓' || char(13, 10) || '工事の証明をお願いします。' || char(10) || '敬具';"
            "INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('1001', '甲建設'), ('1002', '乙商事'), ('1003', '丙工業'),"
            " ('1004', '丁興業'), ('1005', '戊物産'), ('A001', '己建設');"
            "INSERT INTO KEIS_HYO (KNO, KKYACD, KKYANM, KEISKB) VALUES"
            " (2, '1002', '乙商事', 2), (1, '1001', '甲建設', 2), (3, '1003', '丙工業', 2), (2, '1002', "
            "'乙商事（別）', 2),"
            " (NULL, '1005', '戊物産', 1), (NULL, 'A001', '己建設', 1)"));
    }
    reports::ReportScreen* openLetters() { return openReport("mnuKeisin_Item(5)", "KSP0020"); }
    static void date(reports::ReportScreen* w, const QString& text)
    {
        auto* box = control<widgets::ImDate>(w, "ImDate");
        box->setFocus();
        masters_test::type(text);
    }
    // The letters of a preview, with its caption and print button.
    std::vector<testing_support::ShownPreview> preview(reports::ReportScreen* w)
    {
        return testing_support::previewing(
            [&] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); }, w,
            [](shell::PRN0000* prn, size_t n) {
                if (n == 1)
                    prn->grab().save(testing_support::testFile(QStringLiteral("KSP0020_preview.png")));
            });
    }
};

TEST_F(Letters, AllCertificateCustomersOneLetterAPageInNumberOrder)
{
    reports::ReportScreen* w = openLetters();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "工事証明のお願い  【 A4用紙 】");
    w->grab().save(testing_support::testFile(QStringLiteral("KSP0020.png")));

    // No date: told before anything is drawn.
    auto none = preview(w);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("必須項目が入力されていません。　発行日付")});

    date(w, QStringLiteral("20240501"));
    boxes.queueAnswer(shell::AnswerYes);
    auto shown = testing_support::previewing([&] { fkey(w, 7); }, w);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Ａ４用紙をセットしてください。印刷してよろしいですか？")});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "工事証明願い【 A4用紙 】");
    EXPECT_FALSE(shown[0].printEnabled);
    ASSERT_EQ(shown[0].pages.size(), 3u);
    const QStringList first = trimmed(shown[0].pages[0]);
    EXPECT_EQ(first, (QStringList{"1", "令和6年5月1日", "甲建設　様", "東京都中央区1-1", "匠建設株式会社",
                                  "代表取締役 匠太郎", "拝啓", "工事の証明をお願いします。", "敬具"}));
    EXPECT_EQ(trimmed(shown[0].pages[1].mid(0, 3)), (QStringList{"2", "令和6年5月1日", "乙商事　様"}));
    EXPECT_EQ(trimmed(shown[0].pages[2].mid(0, 3)), (QStringList{"3", "令和6年5月1日", "丙工業　様"}));
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(shell::previewValues().PreviewPrintEnabled);
}

TEST_F(Letters, ChosenCustomersInRowOrderAndTheScreenResetAfterEveryRun)
{
    reports::ReportScreen* w = openLetters();
    ASSERT_NE(w, nullptr);
    date(w, QStringLiteral("20240501"));
    auto* g = control<widgets::Grid>(w, "pfgGyos");
    EXPECT_FALSE(g->isEnabled());

    // 検索 waits until a code cell has had the cursor.
    individual(w);
    QTest::mouseClick(button(w, "CmdF9"), Qt::LeftButton);
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);

    enterCode(w, 0, QStringLiteral("1003"));
    enterCode(w, 3, QStringLiteral("1005"));  // rows of another class still give a letter
    EXPECT_EQ(g->cellText(3, 1), "戊物産");
    enterCode(w, 4, QStringLiteral("1003"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("顧客№が重複しています。")});
    EXPECT_EQ(g->row(), 4);
    enterCode(w, 4, QString());
    // A code not on file over a good one takes the name away.
    enterCode(w, 5, QStringLiteral("1001"));
    enterCode(w, 5, QStringLiteral("9999"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("入力されたコードは登録されていません。　顧客№")});
    EXPECT_EQ(g->cellText(5, 1), "");
    enterCode(w, 5, QString());
    ASSERT_TRUE(button(w, "CmdF9")->isEnabled());
    QTest::mouseClick(button(w, "CmdF9"), Qt::LeftButton);
    ASSERT_NE(shell::SRC0000::openPicker(), nullptr);
    EXPECT_EQ(shell::SRC0000::openPicker()->windowTitle(), "顧客検索");
    shell::SRC0000::openPicker()->close();
    settle();

    auto shown = preview(w);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].pages.size(), 2u);
    EXPECT_EQ(trimmed(shown[0].pages[0].mid(0, 3)), (QStringList{"3", "令和6年5月1日", "丙工業　様"}));
    EXPECT_EQ(trimmed(shown[0].pages[1].mid(0, 2)), (QStringList{"令和6年5月1日", "戊物産　様"}));  // no number
    EXPECT_TRUE(optSelect(w, 0)->isChecked());
    EXPECT_FALSE(g->isEnabled());
    EXPECT_EQ(g->cellText(0, 0), "");
    EXPECT_FALSE(button(w, "CmdF9")->isEnabled());
    EXPECT_EQ(w->focusWidget(), control<widgets::ImDate>(w, "ImDate"));

    // A customer without evaluation rows alone: nothing drawn, and the reset all the same.
    individual(w);
    enterCode(w, 0, QStringLiteral("1004"));
    EXPECT_TRUE(preview(w).empty());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("該当するデータがありません。")});
    EXPECT_TRUE(optSelect(w, 0)->isChecked());
    EXPECT_EQ(g->cellText(0, 0), "");
}

TEST_F(Letters, ACustomerCodeOfLettersGetsItsLetter)
{
    reports::ReportScreen* w = openLetters();
    ASSERT_NE(w, nullptr);
    date(w, QStringLiteral("20240501"));
    individual(w);
    enterCode(w, 0, QStringLiteral("A001"));
    EXPECT_EQ(control<widgets::Grid>(w, "pfgGyos")->cellText(0, 1), "己建設");
    auto shown = preview(w);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].pages.size(), 1u);
    EXPECT_EQ(trimmed(shown[0].pages[0].mid(0, 2)), (QStringList{"令和6年5月1日", "己建設　様"}));
}

TEST_F(Letters, TheBodyWrapsBetweenTheIndentsAndBreaksWhereTheTextDoes)
{
    print::PageDocument vp;
    vp.setPaper(print::Paper(print::PaperKind::A4));
    vp.setIndentLeft(2000);
    vp.setIndentRight(1000);
    vp.StartDoc();
    const QString longLine(60, QChar(u'証'));
    evaluation::WriteRequestLetters(vp, {{7, QStringLiteral("甲建設")}}, {},
                                    QStringLiteral("一\r\n二\n三\r") + longLine, QDate(2019, 5, 1));
    ASSERT_TRUE(vp.EndDoc());
    ASSERT_EQ(vp.PageCount(), 1);
    const QStringList rows = trimmed(testing_support::pageRows(vp, 0));
    ASSERT_GE(rows.size(), 7);
    EXPECT_EQ(rows.mid(0, 3), (QStringList{"7", "令和1年5月1日", "甲建設　様"}));
    EXPECT_EQ(rows.mid(3, 3), (QStringList{"一", "二", "三"}));
    // The long line takes as many lines as its width needs, none past the right indent.
    const double right = vp.docPageWidth() - 2 * print::PageDocument::printableOffset() - 1000;
    QString joined;
    int lines = 0;
    for (const print::PageOp& op : vp.pageOps(0)) {
        if (op.kind != print::PageOp::Text || !op.text.startsWith(u'証'))
            continue;
        ++lines;
        joined += op.text;
        EXPECT_GE(op.x, 2000 - 1);
        EXPECT_LE(op.x + op.w, right + 1);
    }
    EXPECT_GE(lines, 2);
    EXPECT_EQ(joined, longLine);

    // And once through real PDF output.
    const QString pdf = testing_support::testFile(QStringLiteral("letter.pdf"));
    ASSERT_TRUE(vp.writePdf(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("令和1年5月1日")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("甲建設\\s*様"))));
    picture(pdf, QStringLiteral("letter"));
}

class ShippedLetter : public CertificateTest {};

TEST_F(ShippedLetter, TheShippedBodyPrintsLineForLine)
{
    const QStringList body = value(QStringLiteral("SELECT MEMO FROM MEMO_MST")).split(u'\n');
    ASSERT_EQ(body.size(), 7);
    exec(QStringLiteral("INSERT INTO KEIS_HYO (KNO, KKYACD, KKYANM, KEISKB) VALUES (1, '1001', '甲建設', 2)"));
    reports::ReportScreen* w = openReport("mnuKeisin_Item(5)", "KSP0020");
    ASSERT_NE(w, nullptr);
    auto* box = control<widgets::ImDate>(w, "ImDate");
    box->setFocus();
    masters_test::type(QStringLiteral("20240501"));
    const auto shown = testing_support::previewing([&] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); }, w);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].pages.size(), 1u);
    // No line of the text is wrapped: each prints whole on a line of its own.
    const QStringList page = trimmed(shown[0].pages[0]);
    EXPECT_EQ(page.mid(page.indexOf(body.front())), body);
}

}  // namespace
