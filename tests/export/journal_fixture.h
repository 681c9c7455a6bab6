// A data folder with an export folder beside the database, the message
// boxes recorded, and the journal screens run as a user runs them.
#pragma once

#include "export/export_frame.h"
#include "platform/db/db.h"
#include "platform/text/cp932.h"
#include "platform/widgets/inputbox.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "support/fixture.h"
#include "support/program_data.h"
#include "support/qt_print.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace journal_test {

// The user's close box: a close event from the window system. True when
// the window let itself be closed.
inline bool closeBox(QWidget* w)
{
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(w, &event);
    return event.isAccepted();
}

class JournalTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    shell::MessageRecorder boxes;
    QString exportFolder;

    void SetUp() override
    {
        shell::setProgramFolder(testing_support::sourcePath(QStringLiteral("data")));
        testing_support::UseDataFolder(folder);
        exportFolder = folder.path() + QStringLiteral("export/");
        QDir().mkpath(exportFolder);
        shell::shared().ExportFolder = exportFolder;
    }

    void exec(const QString& sql) const { db::Database::Open(folder.databasePath()).Execute(sql); }
    QVariant scalar(const QString& sql) const
    {
        db::Database d = db::Database::Open(folder.databasePath());
        db::Recordset rs(d, sql, db::ReadOnly);
        return rs.Eof() ? QVariant() : rs.value(0);
    }

    QString exportFile(const QString& name) const { return exportFolder + name; }
    QByteArray bytes(const QString& name) const
    {
        QFile f(exportFile(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    // The file as the user would read it, next to the bytes the lines give.
    void expectFile(const QString& name, const QStringList& lines) const
    {
        const QString text = lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        const QByteArray got = bytes(name);
        EXPECT_EQ(got, cp932::encode(text)) << name.toStdString() << ":\n" << cp932::decode(got).toStdString();
    }
    void writeEarlier(const QString& name, const QByteArray& content = "earlier\r\n") const
    {
        QFile f(exportFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QStringList exportEntries() const
    {
        return QDir(exportFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // The window as rendered, saved to the shots folder when one is asked
    // for, to be looked at.
    static void shoot(QWidget* w, const QString& name) { testing_support::keepShot(w, name); }

    QStringList texts() const
    {
        QStringList out;
        for (const shell::MessageBoxSpec& b : boxes.boxes())
            out << b.text;
        return out;
    }
    static QString message(const char* id) { return shell::GetMessage(QString::fromLatin1(id)); }

    // A screen opened, given its year and month, and run with 実行.
    template <typename Screen>
    exports::RunEnd run(int year, const QString& month)
    {
        auto* w = new Screen;
        w->show();
        if (w->cnbNendo)
            w->cnbNendo->setValue(year);
        if (w->cdtYM)
            w->cdtYM->setText(month);
        QPointer<QWidget> guard(w);
        const exports::RunEnd end = w->execute();
        if (guard && guard->isVisible())
            delete w;
        return end;
    }
};

}  // namespace journal_test
