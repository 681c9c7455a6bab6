// The check a benchmark makes once before it measures a pair: both sides
// hand over the same output, the same pages (every text, line and box where
// it stands) or the same file bytes. A difference ends the program: a bare
// side that does other work measures nothing.
#pragma once

#include "bare_sqlite.h"
#include "platform/print/page_document.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

namespace bench_support {

inline QString opText(const print::PageOp& op)
{
    return QStringLiteral("%1 %2,%3 %4,%5 %6").arg(op.kind).arg(op.x).arg(op.y).arg(op.x2).arg(op.y2).arg(op.text);
}

inline void expectSamePages(const char* what, const print::PageDocument& a, const print::PageDocument& b)
{
    if (a.PageCount() != b.PageCount())
        fail(what, qPrintable(QStringLiteral("%1 pages beside %2").arg(a.PageCount()).arg(b.PageCount())));
    for (int p = 0; p < a.PageCount(); ++p) {
        const auto& x = a.pageOps(p);
        const auto& y = b.pageOps(p);
        for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
            const QString l = i < x.size() ? opText(x[i]) : QStringLiteral("(none)");
            const QString r = i < y.size() ? opText(y[i]) : QStringLiteral("(none)");
            if (l != r)
                fail(what, qPrintable(QStringLiteral("page %1, item %2: %3 beside %4").arg(p + 1).arg(i).arg(l, r)));
        }
    }
    std::printf("%s: the same %d pages on both sides\n", what, a.PageCount());
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(qPrintable(path), "cannot be read");
    return f.readAll();
}

inline void expectSameBytes(const char* what, const QString& a, const QString& b)
{
    const QByteArray x = fileBytes(a), y = fileBytes(b);
    if (x != y) {
        qsizetype at = 0;
        while (at < x.size() && at < y.size() && x[at] == y[at])
            ++at;
        const qsizetype from = std::max<qsizetype>(0, at - 40);
        fail(what, qPrintable(QStringLiteral("%1 bytes beside %2, first difference at %3:\n%4\n%5")
                                  .arg(x.size())
                                  .arg(y.size())
                                  .arg(at)
                                  .arg(QString::fromLatin1(x.mid(from, 100).toPercentEncoding(" ,\"")))
                                  .arg(QString::fromLatin1(y.mid(from, 100).toPercentEncoding(" ,\"")))));
    }
    std::printf("%s: the same %lld bytes on both sides\n", what, (long long)x.size());
}

}  // namespace bench_support
