// The record-line writer: fields as the importing packages read them, code
// page 932 with CR LF, and files that take their name only when complete.
#include "platform/text/csv_writer.h"

#include "platform/text/cp932.h"
#include "platform/text/scratch_mount.h"
#include "support/file_faults.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <functional>

namespace {

// Runs one record through a writer on a memory buffer and returns its bytes, with the CR LF that
// endLine() adds. The buffer is declared outside the inner block because the writer holds its
// address and must go first.
QByteArray line(const std::function<void(text::CsvWriter&)>& fields)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        text::CsvWriter w(&buffer);
        fields(w);
        w.endLine();
        // The writer may still hold bytes back, so they are pushed out before the buffer is read.
        w.flush();
    }
    return buffer.data();
}

// A file that cannot be opened gives "(missing)", so that it is not mistaken for an empty one.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Hidden and system files are listed too, so a temporary left behind under a dotted name would
// show up.
QStringList entries(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); }

// Pins the exact bytes of each field kind. A text is wrapped in double quotes, but a quote inside
// it is neither doubled nor escaped, while a bare value goes out without added quotes. With 15
// digits asked for, 0.1 + 0.2 is written as 0.3 and not with the tail its binary value has.
TEST(CsvWriter, WritesEachKindOfFieldAsThePackagesReadIt)
{
    const struct {
        const char* name;
        // The field calls return the writer, so a case can chain several fields; line() ends the
        // record.
        std::function<void(text::CsvWriter&)> fields;
        QByteArray bytes;
    } cases[] = {
        {"a comma inside a text", [](auto& w) { w.text("a,b"); }, "\"a,b\"\r\n"},
        {"a double quote inside a text", [](auto& w) { w.text("say \"hi\""); }, "\"say \"hi\"\"\r\n"},
        {"an empty text", [](auto& w) { w.text("").text(""); }, "\"\",\"\"\r\n"},
        {"a negative number", [](auto& w) { w.number(-300); }, "-300\r\n"},
        {"a whole double", [](auto& w) { w.number(1234567890123.0); }, "1234567890123\r\n"},
        {"fractions", [](auto& w) { w.number(0.5).number(12.1).number(-0.25); }, "0.5,12.1,-0.25\r\n"},
        {"no exponent", [](auto& w) { w.number(1e-7).number(1e20); }, "0.0000001,100000000000000000000\r\n"},
        {"a negative zero", [](auto& w) { w.number(-0.0); }, "0\r\n"},
        {"fifteen significant digits", [](auto& w) { w.number(0.1 + 0.2, 15).number(12.1, 15).number(-300, 15); },
         "0.3,12.1,-300\r\n"},
        {"half-width katakana, one byte each", [](auto& w) { w.text("ｶﾅ"); }, "\"\xB6\xC5\"\r\n"},
        {"double-byte text", [](auto& w) { w.text("工事"); }, "\"\x8D\x48\x8E\x96\"\r\n"},
        {"bare values and an empty place", [](auto& w) { w.bare("5000").bare("").bare("\"20240531\""); },
         "5000,,\"20240531\"\r\n"},
        {"the null token", [](auto& w) { w.null().text("x"); }, "#NULL#,\"x\"\r\n"},
        // Each record one line: a break or a tab inside is one blank.
        {"a CR LF, a lone CR, a lone LF and a tab inside a text", [](auto& w) { w.text("a\r\nb\rc\nd\te"); },
         "\"a b c d e\"\r\n"},
        {"two breaks in a row, and one at either end", [](auto& w) { w.text("\r\n\r\nx\n"); }, "\"  x \"\r\n"},
        {"a break inside a bare value", [](auto& w) { w.bare("1\r\n2").bare("\t"); }, "1 2, \r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(line(c.fields), c.bytes) << c.name;
}

TEST(CsvWriter, ShortestNumberReadsBackAsTheSameValue)
{
    // The last two are the smallest and the largest positive double, whose plain decimal form
    // without an exponent runs to hundreds of digits.
    for (double v : {0.1, 1.0 / 3, 2.0 / 3 * 1e6, 123.45, -98765.4321, 5e-324, 1.7976931348623157e308}) {
        const QString t = text::numberText(v);
        EXPECT_FALSE(t.contains(u'e') || t.contains(u'E')) << t.toStdString();
        // Compared with ==, not within a tolerance: the text must lead back to the very same
        // double.
        EXPECT_EQ(t.toDouble(), v) << t.toStdString();
    }
    EXPECT_EQ(text::numberText(0.1), "0.1");
}

TEST(CsvWriter, CountsCharactersWithoutACodePage932Form)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    text::CsvWriter w(&buffer);
    // The surrogate pair 😀 counts as one character. This field holds two without a form and the
    // last record one more: three characters, but only two fields.
    w.text(QStringLiteral("a😀b한")).endLine();
    w.text(QStringLiteral("①㈱")).endLine();
    w.number(1).text(QStringLiteral("x")).text(QStringLiteral("😀")).endLine();
    w.flush();
    // Eight bytes are the whole first record: two quotes, the four characters a?b? and CR LF.
    EXPECT_EQ(buffer.data().left(8), QByteArray("\"a?b?\"\r\n"));
    EXPECT_EQ(w.unencodable(), 3);
    EXPECT_EQ(w.unencodableFields(), 2);
    EXPECT_EQ(w.lines(), 3);
    EXPECT_EQ(w.bytes(), buffer.data().size());
}

// The 20000 records come to 388,890 bytes. Equal sizes show that nothing was lost or sent twice on
// the way to the device, and the ending shows that the last record arrived whole.
TEST(CsvWriter, HandsLongRunsToTheDeviceWhole)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    text::CsvWriter w(&buffer);
    for (int i = 0; i < 20000; ++i)
        w.number(i).text("工事未払金").endLine();
    w.flush();
    EXPECT_EQ(buffer.data().size(), w.bytes());
    EXPECT_TRUE(buffer.data().endsWith("19999,\"\x8D\x48\x8E\x96\x96\xA2\x95\xA5\x8B\xE0\"\r\n"));
}

// Gives each test a temporary folder of its own, so a listing of it shows just what that test left
// there.
class CsvFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    void writeEarlier(const QString& file) const
    {
        QFile f(file);
        // A failed ASSERT here returns from this helper only; the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier\r\n");
    }
};

TEST_F(CsvFileTest, TakesItsNameOnlyWhenComplete)
{
    const QString file = path("OUT.TXT");
    writeEarlier(file);
    {
        text::CsvFile out(file);
        out.open();
        out.writer().text("new").endLine();
        // Flushed so that the line has left the writer before the file object is dropped without a
        // commit.
        out.writer().flush();
        // Abandoned before the commit: the earlier file stays, no temporary.
    }
    EXPECT_EQ(contents(file), "earlier\r\n");
    EXPECT_EQ(entries(dir.path()), QStringList{"OUT.TXT"});

    text::CsvFile out(file);
    out.open();
    out.writer().text("new").number(1).endLine();
    out.commit();
    EXPECT_EQ(contents(file), "\"new\",1\r\n");
    EXPECT_EQ(entries(dir.path()), QStringList{"OUT.TXT"});

    // No line at all: an empty file.
    text::CsvFile empty(file);
    // The file holds a record from the commit above, so size 0 shows that a commit without lines
    // replaces it too.
    empty.open();
    empty.commit();
    EXPECT_EQ(QFileInfo(file).size(), 0);
}

TEST_F(CsvFileTest, AMissingFolderIsToldByName)
{
    const QString file = path("gone/OUT.TXT");
    text::CsvFile out(file);
    try {
        out.open();
        FAIL() << "opened";
    } catch (const text::FileError& e) {
        EXPECT_EQ(e.reason(), text::FileError::FolderMissing);
        EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(file))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(u"フォルダ")) << e.text().toStdString();
        // what() carries the same message as UTF-8, which fromStdString decodes.
        EXPECT_EQ(QString::fromStdString(e.what()), e.text());
    }
}

TEST_F(CsvFileTest, AFullDiskOrAReadOnlyFolderKeepsTheEarlierFileAndLeavesNoTemporary)
{
    // One short line fails only when it reaches the disk; many fail midway.
    for (const int lines : {1, 2000}) {
        for (const bool full : {true, false}) {
            SCOPED_TRACE(
                QStringLiteral("%1 lines, %2").arg(lines).arg(full ? "full disk" : "read-only folder").toStdString());
            const QString folder = path(full ? "full" : "ro");
            testing_support::ScratchMount disk(folder, 64);
            TAKUCHO_NEED_MOUNT(disk);
            const QString file = folder + "/OUT.TXT";
            // Has to be written before the disk is filled or made read-only; afterwards there
            // would be no way to put it there.
            writeEarlier(file);
            if (full)
                disk.fill();
            else
                ASSERT_TRUE(disk.makeReadOnly());
            // Listed after the disk is prepared, so anything that step leaves in the folder is not
            // taken for a leftover of the write.
            const QStringList before = entries(folder);

            text::CsvFile out(file);
            try {
                // Opening, writing and committing share one try block, since the error may come
                // from whichever step meets the disk first.
                out.open();
                for (int i = 0; i < lines; ++i)
                    out.writer().text("工事未払金").number(i).endLine();
                out.commit();
                // ADD_FAILURE does not return as FAIL would, so the checks below and the remaining
                // combinations still run.
                ADD_FAILURE() << "written";
            } catch (const text::FileError& e) {
                EXPECT_EQ(e.reason(), full ? text::FileError::DiskFull : text::FileError::WriteProtected)
                    << e.text().toStdString();
                EXPECT_TRUE(e.text().contains(full ? u"ディスクがいっぱい" : u"書き込み禁止"))
                    << e.text().toStdString();
                EXPECT_TRUE(e.text().contains(u"元のまま")) << e.text().toStdString();
            }
            EXPECT_EQ(contents(file), "earlier\r\n");
            EXPECT_EQ(entries(folder), before);
        }
    }
}

TEST_F(CsvFileTest, ADiskThatFillsDuringTheWriteIsToldAsFull)
{
    // The disk takes part of the lines, then no more.
    const QString folder = path("small");
    testing_support::ScratchMount disk(folder, 16);
    TAKUCHO_NEED_MOUNT(disk);
    const QString file = folder + "/OUT.TXT";
    text::CsvFile out(file);
    try {
        out.open();
        // Each line takes 15 bytes and the digits of its number, 74,890 bytes in all. The mount
        // must stay smaller than that, so change its size and this count together.
        for (int i = 0; i < 4000; ++i)
            out.writer().text("工事未払金").number(i).endLine();
        out.commit();
        FAIL() << "written";
    } catch (const text::FileError& e) {
        EXPECT_EQ(e.reason(), text::FileError::DiskFull) << e.text().toStdString();
    }
    // No earlier file was written here, so the folder must end up empty: neither a partial OUT.TXT
    // nor a temporary.
    EXPECT_EQ(entries(folder), QStringList());
}

// The disk refuses the file's sync (EIO): QSaveFile's commit alone would
// give the file its name regardless. It is told, and the earlier file stays.
TEST_F(CsvFileTest, AFailedSyncIsToldAndLeavesTheEarlierFile)
{
    const QString file = path("OUT.TXT");
    writeEarlier(file);
    const QStringList before = entries(dir.path());
    text::CsvFile out(file);
    out.open();
    out.writer().text("new").endLine();
    // Armed after the file is open and its line written, so that the failing sync is the one made
    // during the commit.
    testing_support::FileFaults::failNext(testing_support::FileCall::Sync, dir.path(), EIO);
    try {
        out.commit();
        // Must not return from the test: the fault is disarmed further down, and leaving early
        // would keep it armed for later tests.
        ADD_FAILURE() << "the commit went on past a failed sync";
    } catch (const text::FileError& e) {
        EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(file))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("前に作成したファイルは元のまま残っています")));
        // The system's own wording is kept apart from the message shown, and is compared through
        // qt_error_string because its text can vary with the platform.
        EXPECT_EQ(e.systemText(), qt_error_string(EIO));
    }
    // Shows that the commit did reach a sync, so the error caught was not raised before it.
    EXPECT_TRUE(testing_support::FileFaults::fired());
    testing_support::FileFaults::disarm();
    EXPECT_EQ(contents(file), QByteArray("earlier\r\n"));
    EXPECT_EQ(entries(dir.path()), before);
}

}  // namespace

// The codec's whole-file writer stands on the same temporary-name rename.
TEST(Cp932WriteFile, AShortTextOnAFullDiskFailsAndKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/full";
    testing_support::ScratchMount disk(folder, 64);
    TAKUCHO_NEED_MOUNT(disk);
    const QString file = folder + "/Takucho.ini";
    {
        // The inner block closes the file, which gets its bytes to the disk while there is still
        // room.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier\r\n");
    }
    disk.fill();
    const QStringList before = entries(folder);
    QString error;
    // The text is only 12 bytes, so the failure must be noticed even when no large write runs into
    // the full disk.
    EXPECT_FALSE(cp932::writeFile(file, QStringLiteral("[Dataname]\r\n"), &error));
    EXPECT_TRUE(error.contains(qt_error_string(ENOSPC))) << error.toStdString();
    EXPECT_EQ(contents(file), "earlier\r\n");
    EXPECT_EQ(entries(folder), before);
}
