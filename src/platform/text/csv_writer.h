// Comma-separated record lines in code page 932 with CR LF, as every data
// file the program hands to other software is written: the journal files,
// the report data files and the evaluation data.
//
//     text::CsvFile file(folder + "ZAIM_S.TXT");
//     file.open();                            // a temporary name beside it
//     text::CsvWriter& w = file.writer();
//     w.text("0000").number(-300).text("").endLine();   // "0000",-300,""
//     file.commit();                          // complete: it takes its name
//
// A field is one of
//   text    the text between double quotes, as it stands: an inner quote or
//           comma is neither doubled nor escaped (the importing packages
//           read exactly this form);
//   number  bare, the shortest decimal that reads back as the same double:
//           "0.5", "12.1", "-300"; no exponent, no point on a whole value;
//           or that of the value rounded to a number of significant digits;
//   bare    a text as it stands, unquoted: values already formatted, for
//           layouts that quote only some of their texts;
//   null    the token #NULL#.
// Fields are joined by one comma, a line ends in CR LF, and each record is
// one line: a line break or a tab inside a text or bare value is written as
// one blank (text::oneLine; a writer that cuts a text to its field takes it
// through oneLine before the cut). A character with no code-page-932 form
// is written as "?" and counted.
//
// Failures raise text::FileError, whose text tells the user in Japanese
// which file failed and why. A CsvFile that is not committed leaves no
// temporary behind and an earlier file of its name exactly as it was.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace text {

// The shortest decimal text that reads back as the same value, in plain
// fixed notation ("0.5", "-300", "100000000000000000000"); "0" for zero of
// either sign.
QString numberText(double value);
// The same of the value rounded to `significantDigits` first, as the
// report data files write their numbers: "0.3" for 0.1 + 0.2 at 15.
QString numberText(double value, int significantDigits);

// What a system error code means, in Japanese, for the boxes that show no
// English: "ディスクに空きがありません" for ENOSPC. A permission refused
// (EACCES, EPERM) is one to write, or, for a file being read, to read.
enum class FileUse { Writing, Reading };
QString systemErrorText(int errorCode, FileUse use = FileUse::Writing);
// The same of a system's error sentence (a file's errorString), with the
// number a technician looks up: "ディスクの読み書きでエラーが起きました（エラー番号 5）";
// a sentence of no system error stays as it is.
QString systemErrorDetail(const QString& systemText);

class FileError : public std::runtime_error {
public:
    enum Reason {
        FolderMissing,   // the folder the file goes into is not there
        WriteProtected,  // the file or its folder may not be written
        DiskFull,        // no room left on the disk
        Other,
    };
    FileError(const QString& path, Reason reason, const QString& systemText);
    // One whose text the caller words: it knows more than the file does.
    FileError(const QString& path, Reason reason, const QString& systemText, const QString& text);

    QString path() const { return path_; }
    Reason reason() const { return reason_; }
    QString systemText() const { return system_; }
    // The system's text in Japanese with its number (systemErrorDetail).
    QString detail() const { return systemErrorDetail(system_); }
    // What the user reads: the file, why it failed, what the system said.
    QString text() const { return text_; }

    // The reason a system error text stands for.
    static Reason reasonOf(const QString& systemText);

private:
    static QString compose(const QString& path, Reason reason, const QString& systemText);

    QString path_;
    Reason reason_;
    QString system_;
    QString text_;
};

class CsvWriter {
public:
    // Writes to an open device; `name` names it in errors (a file's path).
    explicit CsvWriter(QIODevice* device, QString name = QString());
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    CsvWriter& text(const QString& value);
    CsvWriter& number(double value);
    CsvWriter& number(double value, int significantDigits);
    CsvWriter& bare(const QString& value);
    CsvWriter& null();
    // Ends the line with CR LF. Lines reach the device in blocks; a device
    // that refuses one raises FileError.
    void endLine();
    // Writes what is pending to the device.
    void flush();

    qint64 lines() const { return lines_; }
    qint64 bytes() const { return bytes_; }
    // Characters written as "?" for want of a code-page-932 form, and the
    // fields that held one.
    qint64 unencodable() const { return unencodable_; }
    qint64 unencodableFields() const { return unencodableFields_; }

private:
    void separate();

    QIODevice* device_;
    QString name_;
    QString line_;                        // the line being built
    QByteArray pending_;                  // encoded lines not yet written
    std::vector<qsizetype> fieldStarts_;  // where the line's fields begin
    bool lineStarted_ = false;
    qint64 lines_ = 0;
    qint64 bytes_ = 0;
    qint64 unencodable_ = 0;
    qint64 unencodableFields_ = 0;
};

// An open file's descriptor as a device, unbuffered: each write goes to
// the system whole, the first one the system refuses is kept (error() and
// errorString()) and nothing after it is written, so that a write or close
// that fails is known where Qt's writers tell none. `refused` runs at that
// refusal. The descriptor stays the caller's.
class FileDevice : public QIODevice {
public:
    explicit FileDevice(int fd, std::function<void()> refused = {});
    bool isSequential() const override { return true; }
    // The system's code of the refused write, 0 while none was.
    int error() const { return error_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    int fd_;
    int error_ = 0;
    std::function<void()> refused_;
};

// A file written under a work file's name beside it (workfile.h: the
// computer and the process in the name) and renamed over the old one once
// complete. open() first removes what a killed writer of this file on this
// computer left; another computer's work file, or a running one's, stays.
class CsvFile {
public:
    explicit CsvFile(const QString& path);
    ~CsvFile();
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    // Creates the work file; raises FileError.
    void open();
    CsvWriter& writer() { return *writer_; }
    // Writes the rest and puts the file on the disk, synced and closed,
    // still under its work name: after it, commit() only renames. Raises
    // FileError, and then nothing of this file is left.
    void sync();
    // sync() unless done, then the file takes its name and the folder's
    // entry goes to disk. Raises FileError: before the rename nothing of
    // this file is left; after it (renamed() true) the file has its name,
    // but the disk did not confirm the folder's entry.
    void commit();
    bool renamed() const { return renamed_; }
    QString path() const { return path_; }

private:
    [[noreturn]] void fail(const QString& systemText);
    void discard();

    QString path_;    // the name the file takes
    QString target_;  // the file it replaces: a link's target
    QString work_;    // the work file, while there is one
    int fd_ = -1;
    bool synced_ = false;
    bool renamed_ = false;
    std::unique_ptr<FileDevice> file_;
    std::unique_ptr<CsvWriter> writer_;
};

}  // namespace text
