/*
 * Checks the message catalogue from the reading of its text up to the box on screen. The first
 * tests call findMessage and insertMessageParam on plain strings, then prepareMessage on temporary
 * folders, which joins file reading, lookup and parameter. The ShowMessageTest cases add the box,
 * with a recorder answering in place of a user, and point the shared program folder at a temporary
 * one, so each test has to reset it afterwards. The catalogue in the source tree is then checked
 * for encoding, line ends and identifiers. The last tests open the real modal box and answer it by
 * key press.
 */
#include "shell/messages.h"

#include "platform/text/cp932.h"
#include "shell/settings.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace shell;

namespace {

// A program folder holding a catalogue written in code page 932 with CR LF.
class CatalogueFolder {
public:
    explicit CatalogueFolder(const QString& utf8Text)
    {
        // No separator is added here because path() already ends in one. The QFile closes when the
        // constructor returns, so the text is on disk before a test reads it.
        QFile f(path() + kMessageFileName);
        f.open(QIODevice::WriteOnly);
        f.write(cp932::encode(cp932::toCrLf(utf8Text)));
    }
    // Leaves the folder without a catalogue, for tests of the missing file and for those that
    // write their own bytes.
    CatalogueFolder() = default;
    QString path() const { return dir_.path() + QLatin1Char('/'); }

private:
    // Deletes the folder when destroyed, so a CatalogueFolder has to outlive the lookups made in
    // it.
    QTemporaryDir dir_;
};

// The strings are UTF-8 and are converted in the test. An expected "" differs from nullptr: the
// entry exists and its text is empty.
struct FindCase {
    const char* name;
    const char* catalogue;
    const char* id;
    const char* expected;  // nullptr: not found
};

// The rows pin down how a line splits into items. MSG0010=A, B ends at the comma and gives "A",
// while quotes around the whole line make it one item and give "A, B". A quote left open also
// takes in the line break, hence "a,b\n". An empty first entry still wins over a later one with
// text.
const FindCase kFindCases[] = {
    {"plain", "[ERRMSG]\nMSG0010=入力してください。\n", "MSG0010", "入力してください。"},
    {"blanks trimmed", "  [ERRMSG]  \n\t  MSG0010=本文  \n", "MSG0010", "本文"},
    {"comma cuts the text", "[ERRMSG]\nMSG0010=A, B\n", "MSG0010", "A"},
    {"quoted line keeps commas", "[ERRMSG]\n\"MSG0010=A, B\"\n", "MSG0010", "A, B"},
    {"after a comma comes the next item", "[ERRMSG]\nMSG0050=x,MSG0010=y\n", "MSG0010", "y"},
    {"full-width comma is ordinary", "[ERRMSG]\nMSG0010=A、B\n", "MSG0010", "A、B"},
    {"first entry wins", "[ERRMSG]\nMSG0010=one\nMSG0010=two\n", "MSG0010", "one"},
    {"other section not used", "[OTHER]\nMSG0010=other\n[ERRMSG]\nMSG0010=mine\n", "MSG0010", "mine"},
    {"stops at next section", "[ERRMSG]\nMSG0050=x\n[OTHER]\nMSG0010=other\n", "MSG0010", nullptr},
    {"second ERRMSG header stops too", "[ERRMSG]\nMSG0050=x\n[ERRMSG]\nMSG0010=late\n", "MSG0010", nullptr},
    {"before the section not used", "MSG0010=early\n[ERRMSG]\n", "MSG0010", nullptr},
    {"section case counts", "[errmsg]\nMSG0010=x\n", "MSG0010", nullptr},
    {"identifier case counts", "[ERRMSG]\nmsg0010=x\n", "MSG0010", nullptr},
    {"comment skipped", "[ERRMSG]\n;MSG0010=commented\nMSG0010=real\n", "MSG0010", "real"},
    {"empty lines skipped", "\n\n[ERRMSG]\n\n\nMSG0010=x\n", "MSG0010", "x"},
    {"no prefix match of a longer id", "[ERRMSG]\nMSG00100=x\nMSG0010=y\n", "MSG0010", "y"},
    {"empty text", "[ERRMSG]\nMSG0010=\nMSG0010=later\n", "MSG0010", ""},
    {"unterminated quote runs to the end", "[ERRMSG]\n\"MSG0010=a,b\n", "MSG0010", "a,b\n"},
};

}  // namespace

TEST(MessageCatalogue, FindsEntriesByTheReadingRules)
{
    for (const FindCase& c : kFindCases) {
        // All rows share the same assertions, so the row's name is what tells a failure apart.
        SCOPED_TRACE(c.name);
        const auto found = findMessage(QString::fromUtf8(c.catalogue), QString::fromUtf8(c.id));
        if (c.expected == nullptr) {
            EXPECT_FALSE(found.has_value());
        } else {
            // Stops before the dereference below, which needs a value.
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, QString::fromUtf8(c.expected));
        }
    }
}

TEST(MessageCatalogue, ReplacesOnlyTheFirstPlaceholder)
{
    EXPECT_EQ(insertMessageParam(u"A[置換文字列]B"_qs, u"業者№"_qs), u"A業者№B"_qs);
    // A null parameter takes the placeholder out and joins the text around it.
    EXPECT_EQ(insertMessageParam(u"A[置換文字列]B"_qs, QString()), u"AB"_qs);
    EXPECT_EQ(insertMessageParam(u"[置換文字列]と[置換文字列]"_qs, u"X"_qs), u"Xと[置換文字列]"_qs);
    EXPECT_EQ(insertMessageParam(u"本文"_qs, u"X"_qs), u"本文"_qs);
    // Width counts: a full-width bracket is no placeholder.
    EXPECT_EQ(insertMessageParam(u"［置換文字列］"_qs, u"X"_qs), u"［置換文字列］"_qs);
    EXPECT_EQ(insertMessageParam(u"  "_qs, u"X"_qs), u"  "_qs);
}

TEST(MessageCatalogue, PreparesFromTheProgramFolder)
{
    CatalogueFolder folder(u"[ERRMSG]\nMSG0010=[置換文字列]を入力してください。\n"_qs);
    PreparedMessage m = prepareMessage(folder.path(), u"MSG0010"_qs, u"年度"_qs);
    EXPECT_TRUE(m.ok);
    EXPECT_EQ(m.text, u"年度を入力してください。"_qs);

    m = prepareMessage(folder.path(), u"MSG9999"_qs, QString());
    EXPECT_FALSE(m.ok);
    // On failure the text is still a sentence fit to show, here naming the identifier that was
    // asked for.
    EXPECT_EQ(m.text, u"メッセージ番号：MSG9999はありません。"_qs);

    // An empty identifier shows the parameter, placeholder and all, with no file read.
    CatalogueFolder empty;
    m = prepareMessage(empty.path(), QString(), u"abc[置換文字列]"_qs);
    EXPECT_TRUE(m.ok);
    EXPECT_EQ(m.text, u"abc[置換文字列]"_qs);

    // The same empty folder now fails, because a non-empty identifier needs the file.
    m = prepareMessage(empty.path(), u"MSG0010"_qs, QString());
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(m.text, empty.path() + u"Message.ini が見つかりません。"_qs);
}

TEST(MessageCatalogue, StrayBytesSpoilOnlyTheirOwnEntry)
{
    CatalogueFolder folder;
    QFile f(folder.path() + kMessageFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // In code page 932 the byte 0x81 opens a two-byte character, and the CR after it cannot
    // complete one. The damage sits in MSG0050, so MSG0010 on the next line must still read
    // correctly.
    f.write(QByteArray("[ERRMSG]\r\nMSG0050=\x81\r\nMSG0010=") + cp932::encode(u"年度"_qs) + "\r\n");
    // Flushes the bytes before prepareMessage opens the file, as f itself lives on to the end of
    // the test.
    f.close();
    const PreparedMessage m = prepareMessage(folder.path(), u"MSG0010"_qs, QString());
    EXPECT_TRUE(m.ok);
    EXPECT_EQ(m.text, u"年度"_qs);
}

class ShowMessageTest : public ::testing::Test {
protected:
    // The folder setting outlives the test object, so it is reset before it can point a later test
    // at a deleted directory.
    void TearDown() override { setProgramFolder(QString()); }
    MessageRecorder recorder;
};

TEST_F(ShowMessageTest, ShowsTheTextWithInformationIconAndReturnsTheAnswer)
{
    CatalogueFolder folder(u"[ERRMSG]\nMSG0080=この行を削除しますか？\nMSG0010=[置換文字列]を入力してください。\n"_qs);
    setProgramFolder(folder.path());

    // Answers are queued before the call, since the box is answered while ShowMessage is still
    // running.
    recorder.queueAnswer(AnswerNo);
    EXPECT_EQ(ShowMessage(u"MSG0080"_qs, MsgYesNo, QString()), AnswerNo);
    ASSERT_EQ(recorder.boxes().size(), 1);
    EXPECT_EQ(recorder.last().title, u"メッセージ"_qs);
    // The caller passes only MsgYesNo, which is the 4. ShowMessage itself adds the 64 for the
    // icon.
    EXPECT_EQ(recorder.last().style, 4 + 64);
    EXPECT_EQ(recorder.last().answers(), (QList<int>{AnswerYes, AnswerNo}));

    EXPECT_EQ(ShowMessage(u"MSG0010"_qs, u"工事№"_qs), AnswerOk);
    EXPECT_EQ(recorder.last().text, u"工事№を入力してください。"_qs);
    EXPECT_EQ(recorder.last().style, 64);
    // MessageText() gives the text last prepared, with the parameter already inserted.
    EXPECT_EQ(MessageText(), u"工事№を入力してください。"_qs);

    EXPECT_EQ(ShowMessage(QString(), MsgOk, u"abc"_qs), AnswerOk);
    EXPECT_EQ(recorder.last().text, u"abc"_qs);
    EXPECT_EQ(recorder.last().title, u"メッセージ"_qs);
}

TEST_F(ShowMessageTest, MissingCatalogueOrIdentifierShowsOnlyTheFailureBox)
{
    CatalogueFolder empty;
    setProgramFolder(empty.path());
    // AnswerNone is neither Yes nor No, so a caller cannot take a question that was never asked
    // for one that was answered.
    EXPECT_EQ(ShowMessage(u"MSG0080"_qs, MsgYesNo, QString()), AnswerNone);
    ASSERT_EQ(recorder.boxes().size(), 1);
    EXPECT_EQ(recorder.last().title, u"ＰＧエラー"_qs);
    EXPECT_EQ(recorder.last().style, 16);
    EXPECT_TRUE(recorder.last().text.endsWith(u"Message.ini が見つかりません。"_qs));

    CatalogueFolder folder(u"[ERRMSG]\nMSG0010=x\n"_qs);
    setProgramFolder(folder.path());
    recorder.clear();
    // GetMessage shows the failure box itself and returns an empty string; the sentence shown
    // remains available from MessageText().
    EXPECT_EQ(GetMessage(u"MSG0020"_qs), QString());
    ASSERT_EQ(recorder.boxes().size(), 1);
    EXPECT_EQ(recorder.last().text, u"メッセージ番号：MSG0020はありません。"_qs);
    EXPECT_EQ(MessageText(), u"メッセージ番号：MSG0020はありません。"_qs);
}

// The shipped catalogue as an editor saves it: UTF-8 with or without its
// mark reads as written. Bytes neither encoding reads are told once a start,
// naming the file, and every question is still asked.
TEST_F(ShowMessageTest, ACatalogueSavedAsUtf8ReadsAsWrittenAndOneNeitherReadsIsToldOnce)
{
    QFile shipped(testing_support::sourcePath(u"data/Message.ini"_qs));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray bytes = shipped.readAll();
    const QString text = cp932::decode(bytes);
    CatalogueFolder folder;
    setProgramFolder(folder.path());
    // WriteOnly truncates, so each call replaces the whole catalogue, and the file is closed when
    // the lambda returns.
    const auto write = [&](const QByteArray& b) {
        QFile f(folder.path() + kMessageFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    };
    for (const QByteArray& mark : {QByteArray("\xEF\xBB\xBF"), QByteArray()}) {
        SCOPED_TRACE(mark.isEmpty() ? "without a mark" : "with a mark");
        write(mark + text.toUtf8());
        recorder.clear();
        recorder.queueAnswer(AnswerNo);
        EXPECT_EQ(ShowMessage(u"MSG0090"_qs, MsgYesNo, QString()), AnswerNo);
        EXPECT_EQ(ShowMessage(u"MSG0010"_qs, u"工事№"_qs), AnswerOk);
        // Exactly two boxes, the question and the notice, shows that no encoding failure was
        // reported along the way.
        ASSERT_EQ(recorder.boxes().size(), 2);
        EXPECT_EQ(recorder.boxes()[0].text, u"表示中のデータを削除しますか？"_qs);
        EXPECT_EQ(recorder.boxes()[1].text, u"必須項目が入力されていません。　工事№"_qs);
    }

    QByteArray stray = bytes;
    // Puts a line of its own before MSG0050. The byte 0x81 cannot start a UTF-8 character, and
    // 0x20 cannot complete one in code page 932, so neither encoding reads the file, though its
    // entries stay whole.
    stray.insert(stray.indexOf("MSG0050="), "\x81\x20\r\n");
    write(stray);
    recorder.clear();
    // The first answer goes to the failure box and the second to the question that follows it.
    recorder.queueAnswer(AnswerOk);
    recorder.queueAnswer(AnswerNo);
    EXPECT_EQ(ShowMessage(u"MSG0090"_qs, MsgYesNo, QString()), AnswerNo);
    ASSERT_EQ(recorder.boxes().size(), 2);
    EXPECT_EQ(recorder.boxes()[0].title, u"ＰＧエラー"_qs);
    for (const QString& said : {folder.path() + kMessageFileName, u"Shift-JIS で保存し直してください"_qs})
        EXPECT_TRUE(recorder.boxes()[0].text.contains(said)) << recorder.boxes()[0].text.toStdString();
    EXPECT_EQ(recorder.boxes()[1].text, u"表示中のデータを削除しますか？"_qs);
    recorder.queueAnswer(AnswerNo);
    EXPECT_EQ(ShowMessage(u"MSG0090"_qs, MsgYesNo, QString()), AnswerNo);
    // Two boxes from the first call plus one question make three: the failure is not told again
    // although the file is unchanged.
    EXPECT_EQ(recorder.boxes().size(), 3);
}

TEST_F(ShowMessageTest, LiteralAndErrorBoxes)
{
    ShowErrorBox(u"disk full"_qs);
    EXPECT_EQ(recorder.last().title, u"エラー"_qs);
    EXPECT_EQ(recorder.last().style, 64);
    recorder.queueAnswer(AnswerNo);
    EXPECT_EQ(MsgBox(u"伝票を削除しますか？"_qs, MsgYesNo + MsgQuestion, u"確認"_qs), AnswerNo);
    // icon() picks the icon out of the sum of button and icon values passed as the style.
    EXPECT_EQ(recorder.last().icon(), MsgQuestion);
}

TEST(ShippedCatalogue, HoldsEveryIdentifierInCodePage932WithCrLf)
{
    QFile f(testing_support::sourcePath(u"data/Message.ini"_qs));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Starts as false so that the check passes only if decode reports success.
    bool clean = false;
    const QString text = cp932::decode(bytes, &clean);
    EXPECT_TRUE(clean);
    // Each CR LF pair holds one LF, so equal counts mean that no LF stands alone.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));

    const char* ids[] = {"MSG0010", "MSG0020", "MSG0030", "MSG0050", "MSG0060", "MSG0070", "MSG0080",
                         "MSG0090", "MSG0100", "MSG0105", "MSG0110", "MSG0120", "MSG0130", "MSG0140",
                         "MSG0150", "MSG0200", "MSG1010", "MSG1020", "MSG2020", "MSG2030", "MSG2040", "MSG3010",
                         "MSG4000", "MSG4010", "MSG4020", "MSG5000"};
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        const auto found = findMessage(text, QString::fromLatin1(id));
        ASSERT_TRUE(found.has_value());
        EXPECT_FALSE(found->trimmed().isEmpty());
        // insertMessageParam replaces only the first placeholder, so a second one would reach the
        // user as raw text.
        EXPECT_LE(found->count(kMessagePlaceholder), 1);
    }
    // These texts need their placeholder, since a parameter given to a text without one is
    // dropped. The loop above has already required the three identifiers, so value() has something
    // to return.
    for (const char16_t* id : {u"MSG0140", u"MSG0150", u"MSG0200"})
        EXPECT_EQ(findMessage(text, QString::fromUtf16(id)).value().count(kMessagePlaceholder), 1);
}

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

// Presses a key in the modal box once it is up, and reports what it showed.
int runRealBox(const MessageBoxSpec& spec, Qt::Key key, QString* title = nullptr)
{
    // Set up before the box opens, because execMessageBox blocks. The zero timer fires once the
    // box's own event loop runs, and thus before title goes out of use.
    QTimer::singleShot(0, [key, title] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        if (title)
            *title = modal->windowTitle();
        QTest::keyClick(modal, key);
    });
    return execMessageBox(spec);
}

}  // namespace

TEST(RealMessageBox, AnswersAsTheSystemBoxDoes)
{
    QString title;
    EXPECT_EQ(runRealBox(messageBox(u"x"_qs, MsgYesNo), Qt::Key_Return, &title), AnswerYes);
    EXPECT_EQ(title, u"メッセージ"_qs);
    // Escape gives No even though Return would give Yes, so leaving the box does not confirm the
    // question.
    EXPECT_EQ(runRealBox(messageBox(u"x"_qs, MsgYesNo), Qt::Key_Escape), AnswerNo);
    // MsgDefaultButton2 moves the default to the second button, so Return now gives No.
    EXPECT_EQ(runRealBox(messageBox(u"x"_qs, MsgYesNo + MsgDefaultButton2), Qt::Key_Return), AnswerNo);
    // With OK as the only answer, Escape gives that one.
    EXPECT_EQ(runRealBox(programErrorBox(u"x"_qs), Qt::Key_Escape), AnswerOk);
}
