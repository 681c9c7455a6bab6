// A journal file that cannot be written, on a real full disk and a real
// read-only export folder: the earlier file stays byte for byte, no
// temporary is left, the "エラー" box says why, and nothing that follows a
// finished run (the completion box, the stored settings) happens.
#include "export/journal/journal_screens.h"
#include "export/journal/package_journal_screen.h"
#include "journal_fixture.h"
#include "maintenance_support.h"
#include "platform/text/csv_writer.h"
#include "platform/text/workfile.h"
#include "platform/text/scratch_mount.h"
#include "shell/menu.h"
#include "support/child.h"
#include "support/file_faults.h"

#include <QProcess>
#include <QRadioButton>

#include <cerrno>

using exports::ExportScreen;
using exports::RunEnd;
using journal_test::JournalTest;

namespace {

class JournalFailures : public JournalTest {
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        exec(QStringLiteral("UPDATE CONS_MST SET SORT5 = '20232023/11/01';"
                            "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, KCode, HCode) VALUES (1, '材料費', 501, 601);"
                            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (5, '山田');"
                            "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, BUCD) VALUES (2024001, 2024, '本町', 1);"
                            "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU, Tax, KAZEI)"
                            " VALUES ('2024-05-01', 5, 2024001, 1, '足場', 1000, 100, 0)"));
    }
    // The screen of the code, its boxes filled for a run of 2024/05.
    ExportScreen* open(const char* code)
    {
        auto* w = qobject_cast<ExportScreen*>(shell::createScreen(QString::fromLatin1(code)));
        if (!w)
            return nullptr;
        w->show();
        if (w->cnbNendo)
            w->cnbNendo->setValue(2024);
        if (w->cdtYM)
            w->cdtYM->setText(QStringLiteral("2024/05"));
        if (auto* p = qobject_cast<KJD0006*>(w)) {
            p->cnbKCode1->setValue(11);
            p->cnbKCode2->setValue(22);
        }
        return w;
    }
};

const struct {
    const char* code;
    const char* file;
} kJournalScreens[] = {
    {"KJD0001", "ZAIM_S.TXT"}, {"KJD0002", "ZAIM_M.TXT"}, {"KJD0003", "ZAIM_F.TXT"},
    {"KJD0004", "ZAIM_Z.CSV"}, {"KJD0006", "SIWAKE.TXT"},
};

TEST_F(JournalFailures, AFullDiskOrAReadOnlyFolderKeepsTheEarlierFile)
{
    const QByteArray earlier = "\"earlier\",1\r\n";
    for (const bool full : {true, false}) {
        for (const auto& s : kJournalScreens) {
            SCOPED_TRACE(std::string(s.code) + (full ? " on a full disk" : " in a read-only folder"));
            testing_support::ScratchMount disk(exportFolder, 64);
            TAKUCHO_NEED_MOUNT(disk);
            const QString name = QString::fromLatin1(s.file);
            writeEarlier(name, earlier);
            if (full)
                disk.fill();
            else
                ASSERT_TRUE(disk.makeReadOnly());
            const QStringList before = exportEntries();
            boxes.clear();

            ExportScreen* w = open(s.code);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->execute(), RunEnd::Failed);
            ASSERT_EQ(boxes.boxes().size(), 1) << texts().join(u'\n').toStdString();
            EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
            const QString said = boxes.last().text;
            EXPECT_TRUE(said.contains(exportFile(name))) << said.toStdString();
            EXPECT_TRUE(said.contains(full ? u"ディスクがいっぱい" : u"書き込み禁止")) << said.toStdString();
            EXPECT_EQ(bytes(name), earlier);
            EXPECT_EQ(exportEntries(), before);
            // Nothing stored: not the year and month, not the package settings.
            EXPECT_EQ(scalar(QStringLiteral("SELECT SORT5 || ',' || KCODE1 FROM CONS_MST")).toString(),
                      "20232023/11/01,0");
        }
    }
}

// The disk refuses the file's sync (EIO, as a failing disk gives): what was
// written may not be there, so the file keeps its earlier content and the
// box says so, as for any write that fails.
TEST_F(JournalFailures, AFailedSyncOfTheFileIsToldAndKeepsTheEarlierFile)
{
    const QByteArray earlier = "\"earlier\",1\r\n";
    for (const auto& s : kJournalScreens) {
        SCOPED_TRACE(s.code);
        const QString name = QString::fromLatin1(s.file);
        writeEarlier(name, earlier);
        const QStringList before = exportEntries();
        boxes.clear();
        ExportScreen* w = open(s.code);
        ASSERT_NE(w, nullptr);
        testing_support::FileFaults::failNext(testing_support::FileCall::Sync, exportFolder, EIO);
        EXPECT_EQ(w->execute(), RunEnd::Failed);
        EXPECT_TRUE(testing_support::FileFaults::fired());
        testing_support::FileFaults::disarm();
        ASSERT_EQ(boxes.boxes().size(), 1) << texts().join(u'\n').toStdString();
        EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
        const QString said = boxes.last().text;
        EXPECT_TRUE(said.contains(exportFile(name))) << said.toStdString();
        EXPECT_TRUE(said.contains(u"書き込みに失敗")) << said.toStdString();
        EXPECT_TRUE(said.contains(u"（詳細: ディスクの読み書きでエラーが起きました（エラー番号 %1））"_qs.arg(EIO)))
            << said.toStdString();
        EXPECT_FALSE(said.contains(qt_error_string(EIO))) << said.toStdString();
        EXPECT_EQ(bytes(name), earlier);
        EXPECT_EQ(exportEntries(), before);
    }
}

// A file of the journal's writer, killed once it is whole on the disk and
// just before it takes its name.
const maintenance_test::RegisterChildWork csvKilledAtRenameWork("csv-killed-at-rename", [](const QStringList& args) {
    testing_support::FileFaults::killAt(testing_support::FileCall::Rename, QFileInfo(args.value(0)).absolutePath(), 1,
                                        false);
    text::CsvFile file(args.value(0));
    file.open();
    file.writer().text(QStringLiteral("killed")).endLine();
    file.commit();
    return 0;
});

// The whole copy a killed export left under its work file's name goes with
// the next export of that file; another computer's work file (it may be
// writing into a shared export folder now) and a running process's stay.
TEST_F(JournalFailures, WhatAKilledExportLeftGoesWithTheNextExportOfThatFileAndNothingElse)
{
    QProcess child;
    maintenance_test::runChild(child, "csv-killed-at-rename", {exportFile(QStringLiteral("ZAIM_S.TXT"))});
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    const QStringList left = QDir(exportFolder).entryList({QStringLiteral("ZAIM_S.TXT.takucho-*")}, QDir::Files);
    ASSERT_EQ(left.size(), 1) << exportEntries().join(u' ').toStdString();
    EXPECT_EQ(bytes(left[0]), "\"killed\"\r\n");
    const QStringList kept = {QStringLiteral("ZAIM_S.TXT.takucho-another-pc-%1-abc123").arg(testing_support::endedProcessId()),
                              QStringLiteral("ZAIM_S.TXT.") + workfile::marker() + QStringLiteral("-abc123")};
    for (const QString& name : kept)
        writeEarlier(name, "kept");

    ExportScreen* w = open("KJD0001");
    ASSERT_NE(w, nullptr);
    boxes.setDefaultAnswer(shell::AnswerYes);
    EXPECT_EQ(w->execute(), RunEnd::Written) << texts().join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(exportFile(left[0])));
    for (const QString& name : kept)
        EXPECT_EQ(bytes(name), "kept") << name.toStdString();
    EXPECT_TRUE(bytes(QStringLiteral("ZAIM_S.TXT")).contains("\"")) << bytes(QStringLiteral("ZAIM_S.TXT")).toStdString();
    EXPECT_NE(bytes(QStringLiteral("ZAIM_S.TXT")), "\"killed\"\r\n");
}

}  // namespace
