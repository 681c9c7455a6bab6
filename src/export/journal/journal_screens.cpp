// The bodies of the four journal file screens and their descriptions.
#include "export/journal/journal_screens.h"

#include "export/journal/detail_journal.h"
#include "export/journal/inspection_file.h"
#include "export/journal/summary_journal.h"
#include "platform/text/csv_writer.h"
#include "reports/document/report_values.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/shared.h"

namespace exports::journal {

namespace {

RunEnd noData(const char* id)
{
    shell::ShowMessage(QString::fromLatin1(id));
    return RunEnd::NoData;
}

// Reads all totals before the file is opened, so both empty cases return with the file untouched.
// The read also fills names, which the writer then needs.
RunEnd writeSummaryJournal(ExportRun& run)
{
    AccountNames names;
    const reports::Month month = reports::monthOf(run.month());
    const SummaryTotals totals = readSummaryTotals(run.year(), month.from, names,
                                                   [&](qint64 done, qint64 all) { run.progress(done, all); });
    // Nothing to write leaves an earlier file as it was.
    if (totals.projects == 0)
        return noData("MSG0070");
    // Projects were found but gave no journal line, which gets a message of its own.
    if (totals.lines == 0)
        return noData("MSG3010");
    text::CsvFile file(run.exportPath(QStringLiteral("ZAIM_S.TXT")));
    file.open();
    writeSummaryLines(file.writer(), totals, names, month.key, journalDate(run.month()));
    file.commit();
    return RunEnd::Written;
}

// Shared by the detail and voucher journals. Unlike the summary, it opens the file before reading,
// so an empty month still reaches commit. The same order goes to the read and the write, and only
// the month selects lines; the year is not used.
RunEnd writeJournalFile(ExportRun& run, JournalOrder order, const QString& fileName)
{
    text::CsvFile file(run.exportPath(fileName));
    file.open();
    AccountNames names;
    const std::vector<JournalLine> lines = readJournalLines(reports::monthOf(run.month()).from, order, names);
    if (lines.empty()) {
        // The earlier file is replaced by an empty one.
        shell::ShowMessage(QStringLiteral("MSG0070"));
        file.commit();
        return RunEnd::NoData;
    }
    writeJournal(file.writer(), lines, order, journalDate(run.month()),
                 [&](qint64 done, qint64 all) { run.progress(done, all); });
    file.commit();
    return RunEnd::Written;
}

RunEnd writeDetailJournal(ExportRun& run)
{
    return writeJournalFile(run, JournalOrder::Detail, QStringLiteral("ZAIM_M.TXT"));
}

RunEnd writeVoucherJournal(ExportRun& run)
{
    return writeJournalFile(run, JournalOrder::Voucher, QStringLiteral("ZAIM_F.TXT"));
}

// Selects by year alone. The heading waits until lines are known to exist.
RunEnd writeInspectionFile(ExportRun& run)
{
    text::CsvFile file(run.exportPath(QStringLiteral("ZAIM_Z.CSV")));
    file.open();
    AccountNames names;
    const std::vector<InspectionLine> lines = readInspectionLines(run.year(), names);
    if (lines.empty()) {
        // A zero-byte file, without even the heading line.
        shell::ShowMessage(QStringLiteral("MSG0070"));
        file.commit();
        return RunEnd::NoData;
    }
    text::CsvWriter& out = file.writer();
    writeInspectionHeading(out);
    const qint64 all = qint64(lines.size());
    qint64 n = 0;
    for (const InspectionLine& l : lines) {
        // The number is raised before it is written, so lines count from 1 and the last progress
        // call has n equal to all.
        writeInspectionLine(out, ++n, l, names);
        run.progress(n, all);
    }
    file.commit();
    return RunEnd::Written;
}

// A run that found nothing also gets this box, after its MSG0070.
void tellInspectionDone(RunEnd end)
{
    // A failed run is not told as a success.
    if (end != RunEnd::Failed)
        shell::MsgBox(inspectionDoneText(), shell::MsgOk | shell::MsgInformation,
                      QStringLiteral("税務署調査用データ処理完了"));
}

}  // namespace

QString inspectionDoneText()
{
    // Folder and file name are joined with nothing between them, so the text reads as a path only
    // if ExportFolder ends in a separator.
    return QStringLiteral("税務署調査用データを") + shell::shared().ExportFolder
           + QStringLiteral("ZAIM_Z.CSVに作成しました。エクセルなどで加工して作表してください。");
}

// The extern declaration in the header gives these const objects external linkage. The label
// repeats the file name as plain text, so it must change along with the name in the body.
const ExportScreenSpec kSummaryJournalScreen{
    .code = "KJD0001",
    .caption = u"財務データ作成(集計形式)",
    .status = u"財務ﾃﾞｰﾀ作成中......",
    .label = u"匠帳DATAフォルダー内に\r\n\r\nZAIM_S.TXTとして作成されます\r\n\r\n弥生会計にコンバート出来ます",
    .body = &writeSummaryJournal,
};

const ExportScreenSpec kDetailJournalScreen{
    .code = "KJD0002",
    .caption = u"財務データ作成(明細形式）",
    .status = u"明細形式財務ﾃﾞｰﾀ作成中......",
    .label
    = u"匠帳DATAフォルダー内に\r\n\r\nZAIM_M.TXTとして作成されます\r\n\r\n弥生会計、ひまわり等にコンバート出来ます",
    .body = &writeDetailJournal,
};

const ExportScreenSpec kVoucherJournalScreen{
    .code = "KJD0003",
    .caption = u"財務データ作成(伝票形式）",
    .status = u"伝票形式財務ﾃﾞｰﾀ作成中......",
    .label = u"匠帳DATAフォルダー内に\r\n\r\nZAIM_F.TXTとして作成されます",
    .year = false,
    // An empty month box would select nothing and leave the earlier file
    // empty: it is refused as on the other screens.
    // The month box alone stands where the first box does.
    .monthFrame = {435, 180, 2220, 795},
    .body = &writeVoucherJournal,
};

// The month box is off because the body reads only the year. afterClose carries the closing
// message, so it is not shown from the body.
const ExportScreenSpec kInspectionScreen{
    .code = "KJD0004",
    .caption = u"財務データ作成(税務署調査用形式）",
    .status = u"税務署調査用財務ﾃﾞｰﾀ作成中......",
    .month = false,
    .yearFrame = {1390, 300, 2220, 795},
    .runButton = {2295, 3200, 1095, 735},
    .closeButton = {3450, 3200, 1095, 735},
    .body = &writeInspectionFile,
    .afterClose = &tellInspectionDone,
};

}  // namespace exports::journal

// Stands outside the namespace because the KJD classes are global.
TAKUCHO_REGISTER_SCREEN(KJD0001);
TAKUCHO_REGISTER_SCREEN(KJD0002);
TAKUCHO_REGISTER_SCREEN(KJD0003);
TAKUCHO_REGISTER_SCREEN(KJD0004);
