// The evaluation data build: certificate numbers, KEISIN.TXT byte for byte,
// the screen's questions, and a build that fails or is killed at any write
// leaving the table and the file as they were.
#include "evaluation/evaluation_build.h"
#include "evaluation/evaluation_table.h"
#include "export/journal_fixture.h"
#include "shell/menu.h"
#include "shell/progress.h"
#include "support/faultvfs.h"
#include "support/child.h"
#include "support/file_faults.h"
#include "support/real_boxes.h"
#include "support/test_folder.h"
#include "platform/text/scratch_mount.h"
#include "platform/text/workfile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>

using evaluation::BuildEvaluationTable;
using exports::RunEnd;
using journal_test::JournalTest;
using testing_support::FaultAction;
using testing_support::FaultKind;
using testing_support::FaultVfs;

namespace {

class EvaluationBuild : public JournalTest {
protected:
    QString keisin() const { return exportFile(evaluation::kKeisinFileName); }
    QStringList table() const
    {
        db::Database d = db::Database::Open(folder.databasePath());
        db::Recordset rs(d, QStringLiteral("SELECT * FROM KEIS_HYO ORDER BY rowid"), db::ReadOnly);
        QStringList rows;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.FieldCount(); ++i)
                cells << (rs.value(i).isNull() ? QStringLiteral("NULL") : rs.value(i).toString());
            rows << cells.join(u',');
        }
        return rows;
    }
    // KOJICD:KNO of every row, in the order the build appended them.
    QStringList numbers() const
    {
        QStringList out;
        db::Database d = db::Database::Open(folder.databasePath());
        db::Recordset rs(d, QStringLiteral("SELECT KOJICD, ifnull(KNO, 'NULL') FROM KEIS_HYO ORDER BY rowid"),
                         db::ReadOnly);
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.value(0).toString() + u':' + rs.value(1).toString();
        return out;
    }
    // A corrected table and an earlier file, which a build that does not
    // happen must leave as they are.
    void earlierResult()
    {
        exec(QStringLiteral("INSERT INTO KEIS_HYO (KNO, NENDO, KKYACD, BUCD, KOJI, KOJINAME) VALUES"
                            " (7, 2024, 'C01', 1, 1, '手で直した行'), (0, 2024, '', 2, 2, '追加した行')"));
        writeEarlier(evaluation::kKeisinFileName, "\"earlier\"\r\n");
    }
    void projects()
    {
        exec(QStringLiteral(
            "INSERT INTO BUME_MST (BUCD, BUNM, Ryaku, SYUCD) VALUES (1, '建築', '建 ', 1), (2, '土木', NULL, 2),"
            " (90, '一般管理', '管', 90);"
            "INSERT INTO KKYA_MST (KKYACD, KKYANM, KKYANM2, POST, ADDR1, ADDR2, TEL) VALUES"
            " ('C01', '山田工務店', 'ﾔﾏﾀﾞ', '123-4567', '東京都\"本町\"1', '2F', '03-1111-2222');"
            "INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('0001', '佐藤');"
            "INSERT INTO BASY_MST (BASYOCD, BASYONM) VALUES (3, '本町');"
            "INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KKYACD, KEISKB, KINGAKU, Tax, Startym, Endym, TANTOCD, PC,"
            "  UKEKB, BASYOCD, KOJINAME, KOJINM) VALUES"
            " (101, 2024, 1, 'C01', 2, 1000000, 100000, '2024-04-01', '2024-09-30', '0001', 0, 1, 3, '本町ビル', "
            "'本町'),"
            " (103.5, 2024, 2, 'C99', 1, 500, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '橋', NULL),"
            " (102, 2024, 90, 'C01', 2, 9, 0, NULL, NULL, NULL, 0, 1, 3, '事務所', NULL),"
            " (104, 2023, 1, 'C01', 2, 9, 0, NULL, NULL, NULL, 0, 1, 3, '前年', NULL)"));
    }
    // The screen as the menu opens it, on the year typed.
    std::unique_ptr<evaluation::KSW0010> open(int year)
    {
        auto w = std::make_unique<evaluation::KSW0010>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->cnbNendo->setValue(year);
        return w;
    }
    QString savedYear() const { return scalar(QStringLiteral("SELECT substr(SORT5, 1, 4) FROM CONS_MST")).toString(); }
};

}  // namespace

TEST_F(EvaluationBuild, CertificateNumbersGoByCustomerCode)
{
    const struct {
        const char* what;
        const char* projects;  // KOJICD, KKYACD, KEISKB, KINGAKU
        QStringList expected;  // in the build's order: BUCD, KKYACD, KINGAKU descending
    } cases[] = {
        {"no certificate class", "(1, 'A', 1, 10), (2, 'B', 1, 10)", {"1:NULL", "2:NULL"}},
        {"two of one customer and one of the next",
         "(1, 'B', 2, 10), (2, 'A', 2, 30), (3, 'A', 2, 20), (4, 'A', 1, 50), (5, 'B', 1, 5)",
         {"4:NULL", "2:1", "3:1", "1:2", "5:NULL"}},
        {"empty codes first, Null and empty as one",
         "(1, 'A', 2, 10), (2, NULL, 2, 10), (3, '', 2, 20)",
         {"2:1", "3:1", "1:2"}},
        {"codes compare without case",
         "(1, 'b', 2, 10), (2, 'B', 2, 20), (3, 'a', 2, 10), (4, 'C', 3, 10)",
         {"3:1", "2:2", "1:2", "4:NULL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM KOJI_MST; INSERT INTO KOJI_MST (KOJICD, KKYACD, KEISKB, KINGAKU, NENDO, BUCD)"
                            " SELECT column1, column2, column3, column4, 2024, 1 FROM (VALUES %1)")
                 .arg(QString::fromUtf8(c.projects)));
        EXPECT_EQ(BuildEvaluationTable(2024, keisin()), c.expected.size());
        EXPECT_EQ(numbers(), c.expected);
    }
    // Without any number, every line of the file opens with #NULL#.
    exec(QStringLiteral("UPDATE KOJI_MST SET KEISKB = 1"));
    BuildEvaluationTable(2024, keisin());
    const QList<QByteArray> lines = bytes(evaluation::kKeisinFileName).split('\n');
    ASSERT_EQ(lines.size(), 6);  // the captions, four rows, the end
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(lines[i].startsWith("#NULL#,2024,")) << lines[i].toStdString();
}

TEST_F(EvaluationBuild, TheFileHoldsTheCaptionsAndEveryRowAsStored)
{
    projects();
    EXPECT_EQ(BuildEvaluationTable(2024, keisin()), 2);
    expectFile(
        evaluation::kKeisinFileName,
        {u"\"証明№\",\"年度\",\"注文者№\",\"工種\",\"工事№\",\"工事明細№\",\"工事名称\",\"工事略名\",\"工種名称\","
         "\"工種略名称\",\"国工種№\",\"工事契約金\",\"消費税\",\"着工年月\",\"完成（予定）年月\",\"注文者名称\","
         "\"注文者名（略）\",\"〒\",\"住所1\",\"住所2\",\"電話\",\"契区分\",\"担当者№\",\"担当者\",\"PC\",\"請CD\","
         "\"請区分\",\"場所CD\",\"工事場所\""_qs,
         u"1,2024,\"C01\",1,101,101,\"本町ビル\",\"本町\",\"建築\",\"建\",1,1000000,100000,\"2024/04/01\","
         "\"2024/09/30\",\"山田工務店\",\"ﾔﾏﾀﾞ\",\"123-4567\",\"東京都\"本町\"1\",\"2F\",\"03-1111-2222\",2,\"0001\","
         "\"佐藤\",0,1,\"元請\",3,\"本町\""_qs,
         u"#NULL#,2024,\"C99\",2,103.5,103.5,\"橋\",#NULL#,\"土木\",\"\",2,500,#NULL#,#NULL#,#NULL#,#NULL#,#NULL#,"
         "#NULL#,#NULL#,#NULL#,#NULL#,1,#NULL#,#NULL#,#NULL#,#NULL#,#NULL#,#NULL#,#NULL#"_qs});
    // The file's rows are the table's.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(KOJICD) FROM KEIS_HYO")).toString(), "101.0,103.5");

    // A year with only overhead projects gives an empty table and the caption line.
    exec(QStringLiteral("UPDATE KOJI_MST SET BUCD = 95"));
    EXPECT_EQ(BuildEvaluationTable(2024, keisin()), 0);
    EXPECT_TRUE(table().isEmpty());
    EXPECT_EQ(bytes(evaluation::kKeisinFileName).count("\r\n"), 1);
}

// The start and end months as their days, whatever another tool stored
// around them; a text that is no date as it was stored.
TEST_F(EvaluationBuild, TheStartAndEndMonthsAreWrittenAsTheirDays)
{
    projects();
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {
        {"'2020-02-01'", "\"2020/02/01\""},
        {"' 2020-02-01 '", "\"2020/02/01\""},
        {"'  2020-02-01'", "\"2020/02/01\""},
        {"'2020-02-01 10:30:00'", "\"2020/02/01\""},
        {"'未定'", "\"未定\""},
        {"NULL", "#NULL#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        exec(QStringLiteral("UPDATE KOJI_MST SET Startym = %1, Endym = %1 WHERE KOJICD = 101")
                 .arg(QString::fromUtf8(c.stored)));
        EXPECT_EQ(BuildEvaluationTable(2024, keisin()), 2);
        const QString file = cp932::decode(bytes(evaluation::kKeisinFileName));
        const QString written = QString::fromUtf8(c.written);
        EXPECT_TRUE(file.contains(u",100000,%1,%1,\"山田工務店\","_qs.arg(written))) << file.toStdString();
    }
}

// Another tool's CR LF, lone CR or tab inside a name: the file keeps one
// record a line, each break one blank where it stood.
TEST_F(EvaluationBuild, ABreakInsideANameIsOneBlankAndEachRowOneLine)
{
    projects();
    exec(QStringLiteral("UPDATE KOJI_MST SET KOJINAME = '本町' || char(13, 10) || 'ビル' || char(13) || '新築'"
                        " || char(9) || '工事' WHERE KOJICD = 101;"
                        "UPDATE KKYA_MST SET ADDR1 = '東京都' || char(10) || '港区'"));
    EXPECT_EQ(BuildEvaluationTable(2024, keisin()), 2);
    const QString file = cp932::decode(bytes(evaluation::kKeisinFileName));
    ASSERT_TRUE(file.endsWith(u"\r\n"_qs));
    QStringList lines = file.split(u"\r\n"_qs);
    lines.removeLast();
    ASSERT_EQ(lines.size(), 3);  // the captions and the two rows
    for (const QString& l : lines)
        EXPECT_FALSE(l.contains(u'\r') || l.contains(u'\n') || l.contains(u'\t')) << l.toStdString();
    EXPECT_TRUE(lines[1].startsWith(u"1,2024,\"C01\",1,101,101,\"本町 ビル 新築 工事\",\"本町\","_qs))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(u",\"東京都 港区\",\"2F\","_qs)) << lines[1].toStdString();
    // The table keeps what was stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT hex(KOJINAME) FROM KEIS_HYO WHERE KOJICD = 101")).toString(),
              QString::fromLatin1(QStringLiteral("本町\r\nビル\r新築\t工事").toUtf8().toHex().toUpper()));
}

TEST_F(EvaluationBuild, TheScreenAsksFirstAndClosesOnceBuilt)
{
    projects();
    earlierResult();
    exec(QStringLiteral("UPDATE CONS_MST SET SORT5 = '2010'"));
    const QStringList before = table();
    const QByteArray file = bytes(evaluation::kKeisinFileName);
    const QStringList entries = exportEntries();

    auto w = open(0);
    w->grab().save(testing_support::testFile(u"KSW0010.png"_qs));
    EXPECT_EQ(w->windowTitle(), u"経審データ作成"_qs);
    EXPECT_EQ(w->cfrNendo->caption(), u"作成対象年度."_qs);
    EXPECT_EQ(w->CmdF7->text(), u" 実  行    ( &D ) "_qs);
    EXPECT_EQ(w->CmdF12->text(), u" 終　了    ( &E )"_qs);
    QTest::keyClick(w.get(), Qt::Key_F7);
    EXPECT_EQ(texts(), QStringList{message("MSG0010")});
    EXPECT_EQ(w->focusWidget(), w->cnbNendo);

    // No to the question, and a year without projects: nothing changes, the screen stays.
    for (const int year : {2024, 2031}) {
        SCOPED_TRACE(year);
        boxes.clear();
        w->cnbNendo->setValue(year);
        if (year == 2024)
            boxes.queueAnswer(shell::AnswerNo);
        QTest::keyClick(w.get(), Qt::Key_F7);
        const QStringList said = year == 2024 ? QStringList{message("MSG5000")}
                                              : QStringList{message("MSG5000"), message("MSG0070")};
        EXPECT_EQ(texts(), said);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->focusWidget(), w->cnbNendo);
        EXPECT_EQ(table(), before);
        EXPECT_EQ(bytes(evaluation::kKeisinFileName), file);
        EXPECT_EQ(exportEntries(), entries);
    }

    // Yes: built behind the progress window, closed, the year not stored.
    boxes.clear();
    w->cnbNendo->setValue(2024);
    // The progress window lets pending events run once it is up.
    QString progress;
    QTimer::singleShot(0, [&] {
        if (shell::ex0000* p = shell::ProgressWindow::current())
            progress = p->windowTitle();
    });
    EXPECT_EQ(w->execute(), RunEnd::Written);
    EXPECT_EQ(texts(), QStringList{message("MSG5000")});
    EXPECT_EQ(progress, u"経審ﾃﾞｰﾀ作成中....."_qs);
    EXPECT_EQ(shell::ProgressWindow::current(), nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(table().size(), 2);
    EXPECT_TRUE(bytes(evaluation::kKeisinFileName).startsWith(cp932::encode(u"\"証明№\""_qs)));
    EXPECT_EQ(exportEntries(), entries);
    EXPECT_EQ(savedYear(), "2010");

    // 終了 stores the year.
    w = open(2019);
    w->CmdF12->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(savedYear(), "2019");
}

namespace {

// The build under a failing disk: every write, sync or file operation of
// the database in turn fails, or kills the process that builds.
class EvaluationBuildFaults : public EvaluationBuild {
protected:
    static void SetUpTestSuite() { FaultVfs::install(); }
    void SetUp() override
    {
        EvaluationBuild::SetUp();
        projects();
        earlierResult();
        before = state();
        entries = exportEntries();
    }
    void TearDown() override
    {
        FaultVfs::disarm();
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        EvaluationBuild::TearDown();
    }
    // The table and the file together.
    QString state() const
    {
        return table().join(u'\n') + QStringLiteral("\n--\n") + cp932::decode(bytes(evaluation::kKeisinFileName));
    }
    void reset()
    {
        exec(QStringLiteral("DELETE FROM KEIS_HYO"));
        earlierResult();
    }
    // The build in a child process (the disabled test below), killed at the
    // nth call of the kind, or just after KEISIN.TXT's sync ("file-sync").
    // Whether it was killed.
    bool killedBuild(const QString& fault, int n = 0)
    {
        QProcess child;
        QProcessEnvironment env = testing_support::childEnvironment();
        env.insert(QStringLiteral("TAKUCHO_BUILD_CHILD"),
                   QStringList{folder.databasePath(), keisin(), fault, QString::number(n)}.join(u'|'));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_also_run_disabled_tests"_qs, u"--gtest_filter=EvaluationBuildChild.*"_qs});
        EXPECT_TRUE(child.waitForFinished(30000));
        const bool killed = child.exitStatus() == QProcess::CrashExit;
        if (!killed)
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        return killed;
    }

    QString before;
    QStringList entries;
};

constexpr FaultKind kKinds[] = {FaultKind::Write, FaultKind::Sync, FaultKind::FileOp};

}  // namespace

TEST_F(EvaluationBuildFaults, AFailingWriteLeavesTheTableAndTheFileAsTheyWere)
{
    for (FaultKind kind : kKinds) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << testing_support::faultKindName(kind) << " " << n);
            reset();
            FaultVfs::arm(kind, n);
            bool failed = false;
            try {
                BuildEvaluationTable(2024, keisin());
            } catch (const db::Error&) {
                failed = true;
            }
            const bool fired = FaultVfs::fired();
            FaultVfs::disarm();
            ASSERT_TRUE(db::Workspace::Default().ReleaseFile(folder.databasePath()));
            EXPECT_EQ(exportEntries(), entries);
            if (!fired) {
                EXPECT_FALSE(failed);
                EXPECT_GT(n, 1);
                break;
            }
            EXPECT_TRUE(failed);
            EXPECT_EQ(state(), before);
        }
    }
    EXPECT_NE(state(), before);
}

TEST_F(EvaluationBuildFaults, AFullDiskIsToldAndTheScreenCloses)
{
    auto w = open(2024);
    FaultVfs::arm(FaultKind::Write, 1, FaultAction::Fail, true);
    EXPECT_EQ(w->execute(), RunEnd::Failed);
    FaultVfs::disarm();
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(shell::ProgressWindow::current(), nullptr);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(exportEntries(), entries);

    // An export folder that is not there stops the build before the table.
    QDir(exportFolder).removeRecursively();
    boxes.clear();
    w = open(2024);
    EXPECT_EQ(w->execute(), RunEnd::Failed);
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_TRUE(boxes.last().text.contains(u"フォルダ"_qs)) << boxes.last().text.toStdString();
    EXPECT_EQ(table().join(u'\n'), before.section(u"\n--\n"_qs, 0, 0));
}

TEST_F(EvaluationBuildFaults, AKilledBuildLeavesTheTableAndTheFileAsTheyWere)
{
    // The finished build, for comparison.
    BuildEvaluationTable(2024, keisin());
    const QString after = state();
    ASSERT_TRUE(db::Workspace::Default().ReleaseFile(folder.databasePath()));
    for (FaultKind kind : kKinds) {
        for (int n = 1; n < 200; ++n) {
            SCOPED_TRACE(testing::Message() << testing_support::faultKindName(kind) << " " << n);
            reset();
            ASSERT_TRUE(db::Workspace::Default().ReleaseFile(folder.databasePath()));
            const bool killed = killedBuild(QString::number(int(kind)), n);
            const QString now = state();
            ASSERT_TRUE(db::Workspace::Default().ReleaseFile(folder.databasePath()));
            // Killed before the commit: what it wrote of the file goes at the
            // screen's next opening.
            EXPECT_NE(evaluation::SettleKilledBuild(keisin()), evaluation::KilledBuild::Named);
            ASSERT_TRUE(db::Workspace::Default().ReleaseFile(folder.databasePath()));
            EXPECT_EQ(exportEntries(), entries);
            EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), "ok");
            if (!killed) {
                EXPECT_EQ(now, after);
                EXPECT_GT(n, 1);
                break;
            }
            EXPECT_EQ(now, before);
        }
    }
}

// A real full disk under the data folder while the table is written: the
// box names that folder and says the table and the file are as they were.
TEST_F(EvaluationBuildFaults, AFullDataFolderIsToldByName)
{
    QTemporaryDir dir;
    const QString data = QDir(dir.path()).filePath(QStringLiteral("data"));
    testing_support::ScratchMount disk(data, 16 * 1024);
    TAKUCHO_NEED_MOUNT(disk);
    ASSERT_TRUE(db::Workspace::Default().ReleaseFile(folder.databasePath()));
    const QString database = QDir(data).filePath(QStringLiteral("DATA.MDB"));
    ASSERT_TRUE(QFile::copy(folder.databasePath(), database));
    shell::shared().DataFolderPath = data + u'/';
    disk.fill();
    auto w = open(2024);
    boxes.clear();
    EXPECT_EQ(w->execute(), RunEnd::Failed);
    db::Workspace::Default().ReleaseFile(database);
    shell::shared().DataFolderPath = folder.path();
    QFile::remove(QDir(data).filePath(QStringLiteral("filler")));
    ASSERT_EQ(boxes.boxes().size(), 2) << texts().join(u'\n').toStdString();
    const QString said = boxes.last().text;
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    EXPECT_TRUE(said.startsWith(u"ディスクがいっぱいのため、経審データの作成ができませんでした。"_qs)) << said.toStdString();
    EXPECT_TRUE(said.contains(u"フォルダ「%1」のあるディスク"_qs.arg(QDir::toNativeSeparators(data)))) << said.toStdString();
    EXPECT_TRUE(said.contains(u"経審データ（KEIS_HYO）もファイル「%1」も、前に作成したときのままです。"_qs.arg(
        QDir::toNativeSeparators(keisin()))))
        << said.toStdString();
    EXPECT_FALSE(said.contains(u"disk"_qs)) << said.toStdString();
    EXPECT_EQ(exportEntries(), entries);
    EXPECT_EQ(cp932::decode(bytes(evaluation::kKeisinFileName)), before.section(u"\n--\n"_qs, 1));
    {
        db::Database d = db::Database::Open(database);
        db::Recordset rs(d, QStringLiteral("SELECT group_concat(KOJINAME) FROM KEIS_HYO"), db::ReadOnly);
        EXPECT_EQ(rs.value(0).toString(), u"手で直した行,追加した行"_qs);
    }
    db::Workspace::Default().ReleaseFile(database);
}

// Killed at the three moments around the table's commit: once KEISIN.TXT
// is whole on the disk under its work name and before the commit; just
// after the commit, before the file takes its name; just after the rename.
// The next opening of the screen settles what was left, tells once that
// the build was cut short, and the file and the table agree again.
TEST_F(EvaluationBuildFaults, ABuildKilledAroundItsCommitIsSettledAtTheNextOpening)
{
    // A finished build, for the file it writes.
    BuildEvaluationTable(2024, keisin());
    const QString built = state();
    const QByteArray builtFile = bytes(evaluation::kKeisinFileName);
    ASSERT_TRUE(db::Workspace::Default().ReleaseFile(folder.databasePath()));
    const struct {
        const char* when;
        const char* fault;
        bool committed;
        bool leftOver;  // a work file beside KEISIN.TXT
        const char* told;
    } cases[] = {
        {"after the file's sync", "file-sync", false, true, "書きかけのファイルを削除しました。"},
        {"just after the commit", "rename-before", true, true, "経審データ（KEIS_HYO）はできあがっていたため"},
        {"just after the rename", "rename-after", true, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        reset();
        ASSERT_TRUE(db::Workspace::Default().ReleaseFile(folder.databasePath()));
        ASSERT_TRUE(killedBuild(QString::fromLatin1(c.fault)));
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), "ok");
        EXPECT_EQ(table().join(u'\n'), (c.committed ? built : before).section(u"\n--\n"_qs, 0, 0));
        EXPECT_EQ(exportEntries().size(), entries.size() + (c.leftOver ? 1 : 0)) << exportEntries().join(u' ').toStdString();
        ASSERT_TRUE(db::Workspace::Default().ReleaseFile(folder.databasePath()));

        boxes.clear();
        auto w = open(2024);
        QCoreApplication::processEvents();
        EXPECT_EQ(exportEntries(), entries);
        if (c.told) {
            ASSERT_EQ(boxes.boxes().size(), 1) << texts().join(u'\n').toStdString();
            EXPECT_TRUE(boxes.last().text.startsWith(u"前回の経審データ作成は、途中で止まっていました。"_qs))
                << boxes.last().text.toStdString();
            EXPECT_TRUE(boxes.last().text.contains(QString::fromUtf8(c.told))) << boxes.last().text.toStdString();
            EXPECT_TRUE(boxes.last().text.contains(QDir::toNativeSeparators(keisin()))) << boxes.last().text.toStdString();
        } else {
            EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
        }
        EXPECT_EQ(state(), c.committed ? built : before);
        if (c.committed)
            EXPECT_EQ(bytes(evaluation::kKeisinFileName), builtFile);
        w->close();
        ASSERT_TRUE(db::Workspace::Default().ReleaseFile(folder.databasePath()));
        // Told once: the next opening has nothing to say.
        boxes.clear();
        w = open(2024);
        QCoreApplication::processEvents();
        EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
        w->close();
        ASSERT_TRUE(db::Workspace::Default().ReleaseFile(folder.databasePath()));
    }
}

// Work files of KEISIN.TXT that are not a killed build's of this computer
// stay: another computer's (it may be writing into a shared export folder
// now), one of a process still running, and another file's. A killed one's
// that does not hold the table's rows goes, the earlier file kept.
TEST_F(EvaluationBuildFaults, OnlyAKilledBuildsWorkFileOfThisComputerIsSettled)
{
    const QString marker = workfile::marker();
    const QString computer = marker.section(u'-', 0, -2);
    // The number of a process that ran here and has ended: another
    // computer's writer may run under it there.
    const qint64 pid = testing_support::endedProcessId();
    const QString gone = computer + u'-' + QString::number(pid);
    const QStringList others = {u"KEISIN.TXT.takucho-another-pc-%1-abc123"_qs.arg(pid),
                                u"KEISIN.TXT."_qs + marker + u"-abc123"_qs,
                                u"ZAIM_S.TXT."_qs + gone + u"-abc123"_qs};
    for (const QString& name : others)
        writeEarlier(name, "kept");
    const QString dead = u"KEISIN.TXT."_qs + gone + u"-abc123"_qs;
    writeEarlier(dead, "\"half a file\"");
    const QByteArray file = bytes(evaluation::kKeisinFileName);
    boxes.clear();
    auto w = open(2024);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes().size(), 1) << texts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.last().text.contains(u"合っていません"_qs)) << boxes.last().text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(exportFile(dead)));
    for (const QString& name : others)
        EXPECT_EQ(bytes(name), "kept") << name.toStdString();
    EXPECT_EQ(bytes(evaluation::kKeisinFileName), file);
}

// The disk refuses KEISIN.TXT's sync: the table is not committed, the box
// says the file could not be written, and both stay as they were.
TEST_F(EvaluationBuildFaults, AFailedSyncOfTheFileLeavesTheTableAndTheFileAsTheyWere)
{
    auto w = open(2024);
    testing_support::FileFaults::failNext(testing_support::FileCall::Sync, exportFolder, EIO);
    EXPECT_EQ(w->execute(), RunEnd::Failed);
    EXPECT_TRUE(testing_support::FileFaults::fired());
    testing_support::FileFaults::disarm();
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    EXPECT_TRUE(boxes.last().text.contains(QDir::toNativeSeparators(keisin()))) << boxes.last().text.toStdString();
    // The system's reason in Japanese, with its number; never its English sentence.
    EXPECT_TRUE(boxes.last().text.contains(u"（詳細: ディスクの読み書きでエラーが起きました（エラー番号 %1））"_qs.arg(EIO)))
        << boxes.last().text.toStdString();
    EXPECT_FALSE(boxes.last().text.contains(qt_error_string(EIO))) << boxes.last().text.toStdString();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(exportEntries(), entries);
}

// The disk refuses the database's sync at the table's commit: the box, as
// it shows, says the write failed and that the table and the file are as
// they were; they are.
TEST_F(EvaluationBuildFaults, ACommitTheDiskRefusesSaysTheTableAndTheFileAreAsTheyWere)
{
    // A whole build's syncs through the engine: the last is the commit's.
    FaultVfs::arm(FaultKind::Sync, 1000000);
    BuildEvaluationTable(2024, keisin());
    const int syncs = FaultVfs::count(FaultKind::Sync);
    FaultVfs::disarm();
    ASSERT_GT(syncs, 1);
    reset();
    ASSERT_EQ(state(), before);

    auto w = open(2024);
    testing_support::RealBoxes real(u"KSW0010-commit"_qs);
    real.queueButton(u"はい(&Y)"_qs);
    real.queueKey(Qt::Key_Return);
    FaultVfs::arm(FaultKind::Sync, syncs);
    EXPECT_EQ(w->execute(), RunEnd::Failed);
    EXPECT_TRUE(FaultVfs::fired());
    FaultVfs::disarm();
    ASSERT_EQ(real.texts().size(), 2);
    EXPECT_EQ(real.boxes()[1].title, shell::kErrorTitle);
    const QString said = real.texts()[1];
    EXPECT_TRUE(said.startsWith(u"データ ファイルへの書き込みに失敗しました。何も保存していません。"_qs))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith(u"\n\n経審データ（KEIS_HYO）もファイル「%1」も、前に作成したときのままです。"_qs.arg(
        QDir::toNativeSeparators(keisin()))))
        << said.toStdString();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(exportEntries(), entries);
}

// The rename refused after the commit (ENOSPC): the box says truthfully that
// the table holds the new rows and the file its earlier ones.
TEST_F(EvaluationBuildFaults, ARenameRefusedAfterTheCommitSaysTheTableIsNewAndTheFileIsNot)
{
    const QByteArray file = bytes(evaluation::kKeisinFileName);
    auto w = open(2024);
    testing_support::FileFaults::failNext(testing_support::FileCall::Rename, exportFolder, ENOSPC);
    EXPECT_EQ(w->execute(), RunEnd::Failed);
    EXPECT_TRUE(testing_support::FileFaults::fired());
    testing_support::FileFaults::disarm();
    ASSERT_EQ(boxes.boxes().size(), 2);
    const QString said = boxes.last().text;
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    EXPECT_TRUE(said.contains(u"経審データ（KEIS_HYO）は新しい内容で作成しました"_qs)) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(keisin()))) << said.toStdString();
    EXPECT_TRUE(said.contains(u"前に作成したときのまま"_qs)) << said.toStdString();
    EXPECT_FALSE(said.contains(u"元のまま残っています"_qs)) << said.toStdString();
    EXPECT_TRUE(said.contains(u"（詳細: ディスクに空きがありません（エラー番号 %1））"_qs.arg(ENOSPC))) << said.toStdString();
    EXPECT_FALSE(said.contains(qt_error_string(ENOSPC))) << said.toStdString();
    EXPECT_EQ(table().size(), 2);
    EXPECT_EQ(bytes(evaluation::kKeisinFileName), file);
    EXPECT_EQ(exportEntries(), entries);
}

// The build in a process of its own, started by the test above with the
// database, the file and the fault to kill it at.
TEST(EvaluationBuildChild, DISABLED_BuildsUntilKilled)
{
    const QStringList args = qEnvironmentVariable("TAKUCHO_BUILD_CHILD").split(u'|');
    ASSERT_EQ(args.size(), 4);
    const QFileInfo database(args[0]);
    shell::shared().DataFolderPath = database.absolutePath() + u'/';
    shell::shared().DatabaseFileName = database.fileName();
    if (args[2] == QLatin1String("file-sync")) {
        testing_support::FileFaults::killAfterNextSync(QFileInfo(args[1]).absolutePath());
    } else if (args[2].startsWith(QLatin1String("rename-"))) {
        testing_support::FileFaults::killAt(testing_support::FileCall::Rename, QFileInfo(args[1]).absolutePath(), 1,
                                            args[2] == QLatin1String("rename-after"));
    } else {
        FaultVfs::install();
        FaultVfs::arm(FaultKind(args[2].toInt()), args[3].toInt(), FaultAction::Kill);
    }
    BuildEvaluationTable(2024, args[1]);
}
