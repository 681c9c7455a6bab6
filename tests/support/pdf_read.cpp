/*
 * Runs poppler's command line tools on a PDF and hands back what they print. Each reader goes
 * through run(), which turns a failure into a failed gtest check and an empty string, so the
 * caller carries on without a check of its own.
 */
#include "support/pdf_read.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

namespace testing_support {

namespace {

QString run(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    // waitForFinished also returns false for a tool that never started, so this one condition
    // covers a missing tool, more than 60 seconds, a crash and a non-zero exit code.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " " << args.join(u' ').toStdString() << ": "
                      << (p.error() == QProcess::FailedToStart ? std::string("not installed (poppler-utils)")
                                                               : p.readAllStandardError().toStdString());
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

QString pdfText(const QString& pdf, PdfLayout layout)
{
    if (layout == PdfLayout::Kept)
        return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    return run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
}

QString pdfInfo(const QString& pdf) { return run(QStringLiteral("pdfinfo"), {pdf}); }

QString pdfFonts(const QString& pdf) { return run(QStringLiteral("pdffonts"), {pdf}); }

QString pdfWordBoxes(const QString& pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
}

void pdfPictures(const QString& pdf, const QString& prefix, int page, int dpi)
{
    QStringList args{QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi)};
    // Page 3 gives "-f 3 -l 3", first and last page alike; page 0 leaves both out and every page
    // is drawn.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    run(QStringLiteral("pdftoppm"), args << pdf << prefix);
}

}  // namespace testing_support
