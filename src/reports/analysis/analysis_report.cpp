// The page head and the data file of the analysis reports.
#include "reports/analysis/analysis_report.h"

#include "platform/print/list_head.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"

#include <QDir>

namespace reports::analysis {

// Cuts stored dates to their month, draws page heads, closes documents and writes the data file
// beside a report. A DataFile is used in the order open, line, commit, tell. Its writer pointer is
// the state that ties these together: it is set from a successful open until commit or a failure,
// and without it line and commit do nothing, so a report can go on drawing after its file has
// failed.
QString monthText(const QVariant& ymd)
{
    if (ymd.isNull())
        return QString();
    // Dates are stored as ISO text: its year and month are the answer.
    if (ymd.typeId() == QMetaType::QString) {
        // "2024-05-31" becomes "2024/05". Text of another shape goes on to the date pattern below.
        const QString t = ymd.toString();
        if (t.size() >= 7 && t[4] == u'-')
            return t.left(4) + u'/' + t.mid(5, 2);
    }
    static const text::Pattern day(u"yyyy/mm/dd");
    return day(ymd).left(7);
}

void drawPageHead(print::PageDocument& vp, const PageHead& head, int page, const QString& heading)
{
    print::drawListHead(vp, {.title = head.title, .stamp = head.stamp}, page);
    if (!heading.isNull()) {
        vp.setTextAlign(print::AlignLeft);
        vp.Text(print::oneLine(heading) + u'\r');  // a stored name's line break as a blank
    }
    vp.setTableBorder(head.border);
    vp.setTextAlign(print::AlignCenter);
    vp.AddTable(head.format, head.header, QString(), 0, 0);
}

void endDocument(print::PageDocument& vp, shell::ReportWritten& written)
{
    if (written.drew) {
        written.sent = vp.EndDoc();
        written.pages = vp.PageCount();
    } else {
        vp.KillDoc();
    }
}

DataFile::DataFile(const QString& path) : path_(path) {}

DataFile::~DataFile() = default;

bool DataFile::open()
{
    if (path_.trimmed().isEmpty()) {
        error_ = QStringLiteral("CSVファイルの名称が入力されていません。\nファイルは作成されませんでした。");
        return false;
    }
    try {
        file_ = std::make_unique<text::CsvFile>(path_);
        file_->open();
        writer_ = &file_->writer();
        return true;
    } catch (const text::FileError& e) {
        fail(e);
        return false;
    }
}

void DataFile::commit()
{
    if (!writer_)
        return;
    // Read before the file is committed, while the writer can still be asked; tell reports the
    // count later.
    unencodableFields_ = writer_->unencodableFields();
    writer_ = nullptr;
    try {
        file_->commit();
    } catch (const text::FileError& e) {
        fail(e);
    }
}

void DataFile::fail(const text::FileError& e)
{
    // The writer belongs to file_, so the pointer is cleared before the file is destroyed.
    writer_ = nullptr;
    file_.reset();  // the temporary goes; the earlier file is untouched
    unencodableFields_ = 0;
    error_ = e.text();
}

void DataFile::tell(shell::ReportWritten& written) const
{
    // A failure is told alone: the note on replaced characters would describe a file that was not
    // written.
    if (!error_.isEmpty()) {
        written.errors << error_;
        return;
    }
    if (unencodableFields_ > 0)
        written.notes << QStringLiteral("ファイル「%1」の %2 項目に、シフトJISで表せない文字がありました。\n"
                                        "その文字は「?」として書き出しました。")
                             .arg(QDir::toNativeSeparators(path_))
                             .arg(unencodableFields_);
}

}  // namespace reports::analysis
