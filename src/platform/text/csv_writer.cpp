/*
 * Builds comma-separated record lines, encodes them in code page 932 and puts them on disk so that
 * the old file stays in place until the new one is complete. Field calls gather one line as
 * UTF-16; ending the line encodes it into a pending buffer, which goes in blocks through a
 * QIODevice to a work file's descriptor. CsvFile owns that chain and must be opened, written and
 * then committed; the rename comes after the data is synced and closed. A refused write comes back
 * as the system's error sentence, from which the reason and the Japanese text are worked out.
 */
#include "platform/text/csv_writer.h"

#include "platform/text/bytetext.h"
#include "platform/text/cp932.h"
#include "platform/text/workfile.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace text {

namespace {

// Lines are handed to the device in blocks of about this size.
constexpr qsizetype kBlock = 64 * 1024;

void appendNumber(QString& out, double value)
{
    // Zero needs its own branch: the digit loop below writes nothing for 0. The comparison also
    // catches -0.0, which so gets no sign.
    if (value == 0) {
        out += u'0';
        return;
    }
    // A whole amount, the most of every line, by integer arithmetic.
    if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value)) {
        // Filled from the end: -300 puts down 0, 0, 3 and then the sign, leaving at = 20 and four
        // characters. Below 2^53 there are at most 16 digits, so 24 places suffice.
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

// Rounds by way of decimal text: 0.1 + 0.2 at 15 digits is printed as 3.00000000000000e-01 and
// read back as the double 0.3.
double rounded(double value, int significantDigits)
{
    // Besides passing zero and non-finite values through, this keeps significantDigits within 1 to
    // 17, the range for which kLimits has an entry.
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

// Counts characters, not UTF-16 units: a surrogate pair without a form adds one. It tests one
// character at a time, so endLine() calls it only for a line already known to hold such a
// character.
qint64 countUnencodable(const QString& line)
{
    qint64 n = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const qsizetype len = cp932::unitsAt(line, i);
        if (!cp932::isEncodable(line.mid(i, len)))
            ++n;
        // The loop's own ++i steps over the first unit, this over the second one of a pair.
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

QString systemErrorText(int errorCode, FileUse use)
{
    switch (errorCode) {
    case ENOSPC: return QStringLiteral("ディスクに空きがありません");
    case EDQUOT: return QStringLiteral("ディスクの使用量の上限を超えています");
    case EFBIG: return QStringLiteral("ファイルが大きすぎます");
    case EIO: return QStringLiteral("ディスクの読み書きでエラーが起きました");
    case EACCES:
    case EPERM:
        return use == FileUse::Reading ? QStringLiteral("読み取りの権限がありません")
                                       : QStringLiteral("書き込みの権限がありません");
    case EROFS: return QStringLiteral("読み取り専用のディスクです");
    case ENOENT: return QStringLiteral("ファイルかフォルダがありません");
    case ENOTDIR: return QStringLiteral("フォルダがありません");
    case EISDIR: return QStringLiteral("同じ名前のフォルダがあります");
    case EEXIST:
    case ENOTEMPTY: return QStringLiteral("同じ名前のものが既にあります");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("ほかのプログラムが使用中です");
    case ENAMETOOLONG: return QStringLiteral("名前が長すぎます");
    case EXDEV: return QStringLiteral("別のディスクへは移せません");
    case ENOMEM: return QStringLiteral("メモリが足りません");
    default: break;
    }
    // A code without a sentence above keeps its number in the text; systemErrorDetail() looks for
    // that number so as not to add it twice.
    return QStringLiteral("システムのエラー（番号 %1）").arg(errorCode);
}

QString systemErrorDetail(const QString& systemText)
{
    // The system's sentences are strerror's: the longest that the text holds.
    int found = 0;
    qsizetype length = 0;
    for (int code = 1; code < 134; ++code) {
        const QString sentence = qt_error_string(code);
        // Taking the longest match keeps a short sentence contained in a longer one from winning;
        // of equally long ones the lowest code stays.
        if (sentence.size() > length && systemText.contains(sentence, Qt::CaseInsensitive)) {
            found = code;
            length = sentence.size();
        }
    }
    if (found == 0)
        return systemText;
    const QString text = systemErrorText(found);
    return text.contains(QString::number(found)) ? text
                                                 : QStringLiteral("%1（エラー番号 %2）").arg(text).arg(found);
}

QString FileError::compose(const QString& path, Reason reason, const QString& systemText)
{
    QString out = QStringLiteral("ファイル「%1」を作成できませんでした。\n").arg(QDir::toNativeSeparators(path));
    out += reasonText(reason, path);
    // Looks at the disk while the message is made. CsvFile writes under another name, so until its
    // rename a file found here is the earlier one.
    if (QFileInfo(path).isFile())
        out += QStringLiteral("\n前に作成したファイルは元のまま残っています。");
    if (!systemText.isEmpty())
        out += QStringLiteral("\n\n（詳細: %1）").arg(systemErrorDetail(systemText));
    return out;
}

// compose() is static, so it can run here before any part of the object exists.
FileError::FileError(const QString& path, Reason reason, const QString& systemText)
    : FileError(path, reason, systemText, compose(path, reason, systemText))
{}

FileError::FileError(const QString& path, Reason reason, const QString& systemText, const QString& text)
    : std::runtime_error(text.toStdString()), path_(path), reason_(reason), system_(systemText), text_(text)
{}

// A QIODevice reports its failure as a sentence without a code, so the reason is found by looking
// for the system's sentences in it. The match relies on the device's text coming from the same
// source, as FileDevice's does through qt_error_string().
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
    // A flag rather than a test for an empty line_: after bare("") the line is still empty, yet
    // the next field needs its comma, so bare("") and number(1) give ",1".
    if (lineStarted_)
        line_ += u',';
    lineStarted_ = true;
    // Recorded after the comma, so a field's range in endLine() runs up to the next start and
    // includes the comma behind it. Commas and the closing CR LF have a form and do not disturb
    // the count.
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
    const qsizetype before = pending_.size();
    // The line is in pending_ either way, with "?" where a form is wanting; the slow counts run
    // only when that happened.
    if (!cp932::appendEncoded(pending_, line_)) {
        unencodable_ += countUnencodable(line_);
        for (size_t i = 0; i < fieldStarts_.size(); ++i) {
            const qsizetype end = i + 1 < fieldStarts_.size() ? fieldStarts_[i + 1] : line_.size();
            if (countUnencodable(line_.sliced(fieldStarts_[i], end - fieldStarts_[i])) > 0)
                ++unencodableFields_;
        }
    }
    fieldStarts_.clear();
    bytes_ += pending_.size() - before;
    ++lines_;
    // The line's state is reset before the flush below, which may throw: by then the line is
    // counted and sits in pending_, and must not be added again.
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
        // Zero counts as a refusal too, since a device that takes nothing would keep this loop
        // running forever. On the throw pending_ stays as it was, so a later flush() meets
        // FileDevice's kept error and fails again.
        if (n <= 0) {
            const QString system = device_->errorString();
            throw FileError(name_, FileError::reasonOf(system), system);
        }
        done += n;
    }
    pending_.truncate(0);
}

// --- FileDevice ---

FileDevice::FileDevice(int fd, std::function<void()> refused) : fd_(fd), refused_(std::move(refused))
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// Returns the full size or -1, even when part of the data reached the file before the refusal.
qint64 FileDevice::writeData(const char* data, qint64 size)
{
    if (error_ != 0)
        return -1;
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(fd_, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is taken as a full disk. Setting error_
            // before the callback also makes every later call return at the top, so refused_ runs
            // once.
            error_ = n < 0 ? errno : ENOSPC;
            setErrorString(qt_error_string(error_));
            if (refused_)
                refused_();
            // Set again because the callback may remove a file and so change errno.
            errno = error_;
            return -1;
        }
        done += n;
    }
    return size;
}

// --- CsvFile ---

CsvFile::CsvFile(const QString& path) : path_(path) {}

CsvFile::~CsvFile() { discard(); }

// Can be called at any time and repeatedly, since fd_ and work_ tell what is left to undo. After a
// commit work_ is empty, so the finished file stays.
void CsvFile::discard()
{
    // The writer goes first because it points to the device; its pending lines are dropped, not
    // written. The device does not close the descriptor, so that follows separately.
    writer_.reset();
    file_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!work_.isEmpty())
        QFile::remove(work_);
    work_.clear();
}

// Callers build systemText from errno before the call, as the close and removal in discard() may
// change errno.
void CsvFile::fail(const QString& systemText)
{
    // The work file goes; the earlier file is untouched.
    discard();
    throw FileError(path_, FileError::reasonOf(systemText), systemText);
}

void CsvFile::open()
{
    discard();
    synced_ = renamed_ = false;
    const QFileInfo info(path_);
    if (!QFileInfo(info.absolutePath()).isDir())
        throw FileError(path_, FileError::FolderMissing, qt_error_string(ENOENT));
    // A rename needs permission on the folder only and would replace a write-protected file, so
    // the file itself is asked here.
    if (info.exists() && !info.isWritable())
        throw FileError(path_, FileError::WriteProtected, qt_error_string(EACCES));
    // A link stays a link: the file it points to is what is replaced.
    target_ = info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : path_;
    workfile::removeLeftovers(QFileInfo(target_).absolutePath(), QFileInfo(target_).fileName());
    struct stat st {};
    // The new file takes over the old one's permission bits: a st_mode of 0100644 masked with
    // 07777 gives 0644.
    const int mode = ::stat(QFile::encodeName(target_).constData(), &st) == 0 ? int(st.st_mode & 07777)
                                                                              : workfile::kUmaskedMode;
    fd_ = workfile::create(target_, mode, &work_);
    if (fd_ < 0)
        fail(qt_error_string(errno));
    // Unbuffered: a write the disk refuses must fail where it is made. It
    // removes the work file at once: what was written is lost with the run
    // anyway.
    file_ = std::make_unique<FileDevice>(fd_, [this] {
        if (!work_.isEmpty())
            QFile::remove(work_);
        work_.clear();
    });
    writer_ = std::make_unique<CsvWriter>(file_.get(), path_);
}

// Needs a successful open() before it. Afterwards the writer is gone, so writer() must not be used
// until the next open().
void CsvFile::sync()
{
    if (synced_)
        return;
    try {
        writer_->flush();
    } catch (const FileError& e) {
        // Passed through fail() so that the work file and descriptor are released before the error
        // goes on.
        fail(e.systemText());
    }
    if (file_->error() != 0)
        fail(file_->errorString());
    // A file that takes its name with what the disk did not keep is worse
    // than none: the sync is told.
    if (::fsync(fd_) != 0)
        fail(qt_error_string(errno));
    writer_.reset();
    file_.reset();
    const int fd = fd_;
    // Cleared before the close: if that fails, fail() calls discard(), which must not close the
    // same number a second time.
    fd_ = -1;
    if (::close(fd) != 0)
        fail(qt_error_string(errno));
    synced_ = true;
}

void CsvFile::commit()
{
    sync();
    if (std::rename(QFile::encodeName(work_).constData(), QFile::encodeName(target_).constData()) != 0)
        fail(qt_error_string(errno));
    // From here the work name no longer exists, and discard() has nothing to remove.
    work_.clear();
    renamed_ = true;
    const int folder = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        const bool ok = ::fsync(folder) == 0;
        // Kept at once, since closing the folder may change errno.
        const int code = errno;
        ::close(folder);
        if (!ok) {
            const QString system = qt_error_string(code);
            // Thrown directly with its own text: fail() would use compose(), which would say that
            // the file could not be created and that the earlier one remains, though the rename
            // has already replaced it.
            throw FileError(
                path_, FileError::reasonOf(system), system,
                QStringLiteral("ファイル「%1」は書き込みましたが、フォルダ「%2」の書き込みをディスクで確かめられませんでした"
                               "（%3）。\n停電などがあると、このファイルが前の内容に戻るか、なくなるおそれがあります。"
                               "もう一度実行してください。")
                    .arg(QDir::toNativeSeparators(path_), QDir::toNativeSeparators(QFileInfo(target_).absolutePath()),
                         systemErrorText(code)));
        }
    }
}

}  // namespace text
