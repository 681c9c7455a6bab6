#include "platform/text/csv_writer.h"

#include "platform/text/bytetext.h"
#include "platform/text/cp932.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cmath>

namespace text {

namespace {

// Lines are handed to the device in blocks of about this size.
constexpr qsizetype kBlock = 64 * 1024;

void appendNumber(QString& out, double value)
{
    if (value == 0) {
        out += u'0';
        return;
    }
    // A whole amount, the most of every line, by integer arithmetic.
    if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value)) {
        char digits[24];
        int at = sizeof digits;
        for (quint64 n = quint64(std::fabs(value)); n != 0; n /= 10)
            digits[--at] = char('0' + n % 10);
        if (value < 0)
            digits[--at] = '-';
        out += QLatin1StringView(digits + at, qsizetype(sizeof digits) - at);
        return;
    }
    // Fixed notation without a precision is the shortest that reads back
    // as the same value; a subnormal needs some 330 characters.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out += QLatin1StringView(buffer, r.ptr - buffer);
}

double rounded(double value, int significantDigits)
{
    if (value == 0 || !std::isfinite(value) || significantDigits <= 0 || significantDigits > 17)
        return value;
    // A whole value of no more digits than kept is its own rounding: the
    // amounts of every data file line.
    static constexpr double kLimits[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    if (std::fabs(value) < kLimits[significantDigits] && value == std::trunc(value))
        return value;
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                 significantDigits - 1);
    double back = value;
    std::from_chars(buffer, r.ptr, back);
    return back;
}

qint64 countUnencodable(const QString& line)
{
    qint64 n = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const qsizetype len = line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate() ? 2 : 1;
        if (!cp932::isEncodable(line.mid(i, len)))
            ++n;
        i += len - 1;
    }
    return n;
}

}  // namespace

QString numberText(double value)
{
    QString out;
    appendNumber(out, value);
    return out;
}

QString numberText(double value, int significantDigits) { return numberText(rounded(value, significantDigits)); }

// --- FileError ---

namespace {

QString reasonText(FileError::Reason reason, const QString& path)
{
    switch (reason) {
    case FileError::FolderMissing:
        return QStringLiteral(
                   "書き込み先のフォルダ「%1」がありません。\nフォルダがあるか、名前が正しいかを確認してください。")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    case FileError::WriteProtected:
        return QStringLiteral("ファイルか書き込み先のフォルダが書き込み禁止になっています。\n"
                              "読み取り専用になっていないか、書き込みの権限があるかを確認してください。");
    case FileError::DiskFull:
        return QStringLiteral("ディスクがいっぱいです。\nディスクの空きを作ってから、もう一度実行してください。");
    case FileError::Other: break;
    }
    return QStringLiteral("ファイルの書き込みに失敗しました。");
}

}  // namespace

QString FileError::compose(const QString& path, Reason reason, const QString& systemText)
{
    QString out = QStringLiteral("ファイル「%1」を作成できませんでした。\n").arg(QDir::toNativeSeparators(path));
    out += reasonText(reason, path);
    if (QFileInfo::exists(path))
        out += QStringLiteral("\n前に作成したファイルは元のまま残っています。");
    if (!systemText.isEmpty())
        out += QStringLiteral("\n\n（詳細: %1）").arg(systemText);
    return out;
}

FileError::FileError(const QString& path, Reason reason, const QString& systemText)
    : FileError(path, reason, systemText, compose(path, reason, systemText))
{}

FileError::FileError(const QString& path, Reason reason, const QString& systemText, const QString& text)
    : std::runtime_error(text.toStdString()), path_(path), reason_(reason), system_(systemText), text_(text)
{}

FileError::Reason FileError::reasonOf(const QString& systemText)
{
    const struct {
        int code;
        Reason reason;
    } known[] = {
        {ENOSPC, DiskFull},       {EDQUOT, DiskFull},      {EFBIG, DiskFull},       {EROFS, WriteProtected},
        {EACCES, WriteProtected}, {EPERM, WriteProtected}, {ENOENT, FolderMissing}, {ENOTDIR, FolderMissing},
    };
    for (const auto& k : known)
        if (systemText.contains(qt_error_string(k.code), Qt::CaseInsensitive))
            return k.reason;
    return Other;
}

// --- CsvWriter ---

CsvWriter::CsvWriter(QIODevice* device, QString name) : device_(device), name_(std::move(name)) { line_.reserve(512); }

CsvWriter::~CsvWriter() = default;

void CsvWriter::separate()
{
    if (lineStarted_)
        line_ += u',';
    lineStarted_ = true;
    fieldStarts_.push_back(line_.size());
}

CsvWriter& CsvWriter::text(const QString& value)
{
    separate();
    line_ += u'"';
    line_ += oneLine(value);
    line_ += u'"';
    return *this;
}

CsvWriter& CsvWriter::number(double value)
{
    separate();
    appendNumber(line_, value);
    return *this;
}

CsvWriter& CsvWriter::number(double value, int significantDigits) { return number(rounded(value, significantDigits)); }

CsvWriter& CsvWriter::bare(const QString& value)
{
    separate();
    line_ += oneLine(value);
    return *this;
}

CsvWriter& CsvWriter::null()
{
    separate();
    line_ += QLatin1StringView("#NULL#");
    return *this;
}

void CsvWriter::endLine()
{
    line_ += QLatin1StringView("\r\n");
    bool ok = true;
    const QByteArray bytes = cp932::encode(line_, &ok);
    if (!ok) {
        unencodable_ += countUnencodable(line_);
        for (size_t i = 0; i < fieldStarts_.size(); ++i) {
            const qsizetype end = i + 1 < fieldStarts_.size() ? fieldStarts_[i + 1] : line_.size();
            if (countUnencodable(line_.sliced(fieldStarts_[i], end - fieldStarts_[i])) > 0)
                ++unencodableFields_;
        }
    }
    fieldStarts_.clear();
    pending_ += bytes;
    bytes_ += bytes.size();
    ++lines_;
    line_.truncate(0);
    lineStarted_ = false;
    if (pending_.size() >= kBlock)
        flush();
}

void CsvWriter::flush()
{
    // A short write (a disk filling up) is followed by one for the rest,
    // which then tells why it failed.
    for (qsizetype done = 0; done < pending_.size();) {
        const qint64 n = device_->write(pending_.constData() + done, pending_.size() - done);
        if (n <= 0) {
            const QString system = device_->errorString();
            throw FileError(name_, FileError::reasonOf(system), system);
        }
        done += n;
    }
    pending_.truncate(0);
}

// --- CsvFile ---

CsvFile::CsvFile(const QString& path) : path_(path) {}

CsvFile::~CsvFile() = default;

void CsvFile::fail(const QString& systemText)
{
    // The temporary goes with the file object; the earlier file is untouched.
    writer_.reset();
    if (file_)
        file_->cancelWriting();
    file_.reset();
    throw FileError(path_, FileError::reasonOf(systemText), systemText);
}

void CsvFile::open()
{
    const QFileInfo info(path_);
    if (!QFileInfo(info.absolutePath()).isDir()) {
        writer_.reset();
        file_.reset();
        throw FileError(path_, FileError::FolderMissing, qt_error_string(ENOENT));
    }
    if (info.exists() && !info.isWritable()) {
        writer_.reset();
        file_.reset();
        throw FileError(path_, FileError::WriteProtected, qt_error_string(EACCES));
    }
    file_ = std::make_unique<QSaveFile>(path_);
    // Unbuffered: a write the disk refuses must fail where it is made. A
    // buffer flushed only by the commit may fail there after the rename.
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(file_->errorString());
    writer_ = std::make_unique<CsvWriter>(file_.get(), path_);
}

void CsvFile::sync()
{
    try {
        writer_->flush();
    } catch (const FileError& e) {
        fail(e.systemText());
    }
    if (file_->error() != QFileDevice::NoError)
        fail(file_->errorString());
    // QSaveFile's commit syncs as well, but does not tell a failed sync: the
    // file would take its name with what the disk did not keep.
    if (::fdatasync(file_->handle()) != 0)
        fail(qt_error_string(errno));
}

void CsvFile::commit()
{
    sync();
    if (!file_->commit())
        fail(file_->errorString());
    writer_.reset();
    file_.reset();
}

}  // namespace text
