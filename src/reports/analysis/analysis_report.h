// What the analysis reports share: the page head, the month text of a
// stored date, and the data file some of them write beside their document.
#pragma once

#include "platform/text/csv_writer.h"
#include "shell/report_run.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace print {
class PageDocument;
}

namespace reports::analysis {

// Numbers of the data files carry at most this many significant digits.
inline constexpr int kCsvDigits = 15;

// The processing month of a stored date as "yyyy/mm"; "" for none.
QString monthText(const QVariant& ymd);

// The head of a page: the list head (title, the time stamp and the page
// number, an empty line), the heading line (left) where there is one, then
// the table's header row (centred) under `border`.
struct PageHead {
    QString title;
    QString stamp;  // print::stampText
    QString format;
    QString header;
    int border;
};
void drawPageHead(print::PageDocument& vp, const PageHead& head, int page, const QString& heading = QString());

// Ends a document the writer drew (a direct print goes to the printer
// here) with its pages counted, or drops one it did not.
void endDocument(print::PageDocument& vp, shell::ReportWritten& written);

// A data file written beside a report's document, under a temporary name
// that takes the file's name only once the last line is in. A failing file
// ends the file, not the document: the earlier file stays as it was, and
// the run tells the reason in the "エラー" box before the document shows.
class DataFile {
public:
    explicit DataFile(const QString& path);
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Creates the temporary; false (the error kept) when it cannot be.
    bool open();
    // One line: `fields` writes its fields; the line is ended here. Nothing
    // once the file has failed.
    template <class Fields>
    void line(Fields&& fields)
    {
        if (!writer_)
            return;
        try {
            fields(*writer_);
            writer_->endLine();
        } catch (const text::FileError& e) {
            fail(e);
        }
    }
    // Gives the file its name.
    void commit();
    bool writing() const { return writer_ != nullptr; }
    QString path() const { return path_; }
    // The file's failure for the "エラー" box, and a note of the fields
    // written with "?" for characters that code page 932 lacks.
    void tell(shell::ReportWritten& written) const;

private:
    void fail(const text::FileError& e);

    QString path_;
    std::unique_ptr<text::CsvFile> file_;
    text::CsvWriter* writer_ = nullptr;
    QString error_;
    qint64 unencodableFields_ = 0;
};

}  // namespace reports::analysis
