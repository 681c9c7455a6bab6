// The file side of the plain bare pairs: lines written as the layer's data
// files write them (through the same code page 932 encoder, whole lines in
// blocks of 64 KiB, the file named once complete), and a quoted field.
#pragma once

#include "bare_sqlite.h"
#include "platform/text/cp932.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QSaveFile>
#include <QString>

namespace bench_support::plain {

class PlainFile {
public:
    explicit PlainFile(const QString& path) : file_(path)
    {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            bench_support::fail(qPrintable(path), qPrintable(file_.errorString()));
        line_.reserve(512);
    }
    QString& line() { return line_; }
    void endLine()
    {
        line_ += QLatin1StringView("\r\n");
        cp932::appendEncoded(pending_, line_);
        line_.truncate(0);
        if (pending_.size() >= 64 * 1024)
            flush();
    }
    void commit()
    {
        flush();
        if (!file_.commit())
            bench_support::fail(qPrintable(file_.fileName()), qPrintable(file_.errorString()));
    }

private:
    void flush()
    {
        if (file_.write(pending_) != pending_.size())
            bench_support::fail(qPrintable(file_.fileName()), qPrintable(file_.errorString()));
        pending_.truncate(0);
    }
    QSaveFile file_;
    QString line_;
    QByteArray pending_;
};

inline void quoted(QString& line, const QString& text)
{
    line += u'"';
    line += text;
    line += QLatin1StringView("\",");
}

}  // namespace bench_support::plain
