// What the record-master tests share: a fresh data folder the screens open,
// the message boxes recorded and answered, and keys typed as a user types
// them into whatever has the focus.
#pragma once

#include "platform/db/db.h"
#include "platform/text/cp932.h"
#include "platform/widgets/inputbox.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "support/child.h"
#include "support/drop.h"
#include "support/faultvfs.h"
#include "support/fixture.h"
#include "support/program_data.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include <memory>

namespace recordmaster_test {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Before the first open of the data file: its connection writes through it.
        testing_support::FaultVfs::install();
        QFile::copy(testing_support::sourcePath(QStringLiteral("data/Message.ini")),
                    data.file(QStringLiteral("Message.ini")));
        shell::setProgramFolder(data.path());
        testing_support::UseDataFolder(data);
    }
    void TearDown() override
    {
        testing_support::FaultVfs::disarm();
        if (auto* p = shell::SRC0000::openPicker())
            p->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isModal())
                w->close();
        settle();
        shell::setProgramFolder(QString());
    }

    // Deleting is deferred; let it run so the next test starts clean.
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    template <class Screen>
    std::unique_ptr<Screen> open()
    {
        auto screen = std::make_unique<Screen>();
        screen->show();
        screen->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        settle();
        return screen;
    }

    static QWidget* focus() { return QApplication::focusWidget(); }

    // Keys go where the user's keys go: to the focused widget.
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* w = focus();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, k, m);
    }
    static void enter() { key(Qt::Key_Return); }
    // Any text, one character a key as an input method commits it.
    static void type(const QString& text)
    {
        for (QChar c : text) {
            QWidget* w = focus();
            ASSERT_NE(w, nullptr);
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
    }
    // Replaces what the focused box holds, as select-all and typing do.
    static void retype(const QString& text)
    {
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Delete);
        type(text);
    }
    static void typeEnter(const QString& text)
    {
        type(text);
        enter();
    }
    // A paste as the user makes it: the text on the clipboard, then the paste keys.
    static void paste(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(focus(), QKeySequence::Paste);
    }

    // Another computer's save: the statements in one transaction of a second
    // process on the data file.
    void otherComputer(const char* statements) const
    {
        QApplication::processEvents();  // this program's reads let the file go
        testing_support::Child other({QStringLiteral("exec"), data.databasePath(), QString::fromUtf8(statements)});
        ASSERT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
        ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    }

    void exec(const QString& sql, const db::Params& params = {}) const
    {
        db::Database d = db::Database::Open(data.databasePath());
        d.Execute(sql, params);
    }
    // The first column of the first row, Null when there is none.
    QVariant scalar(const QString& sql, const db::Params& params = {}) const
    {
        db::Database d = db::Database::Open(data.databasePath());
        db::Recordset rs(d, sql, db::ReadOnly, params);
        return rs.Eof() ? QVariant() : rs.value(0);
    }
    int count(const QString& table) const
    {
        return scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    }
    // One stored row by its key, column by name.
    QVariantMap row(const QString& table, const QString& keyColumn, const QVariant& key) const
    {
        db::Database d = db::Database::Open(data.databasePath());
        db::Recordset rs(d, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, keyColumn), db::ReadOnly, {key});
        QVariantMap m;
        if (!rs.Eof())
            for (int i = 0; i < rs.FieldCount(); ++i)
                m.insert(rs.FieldName(i), rs.value(i));
        return m;
    }
    // The disk is full from now on: every write fails as on a full disk.
    static void fillDisk()
    {
        testing_support::FaultVfs::arm(testing_support::FaultKind::Write, 1, testing_support::FaultAction::Full, true);
    }
    static void freeDisk() { testing_support::FaultVfs::disarm(); }
    // What the program tells of a full disk.
    static constexpr const char* kDiskFull = "ディスクがいっぱい";
    // The postal code's address as the shipped ZIP_MST gives it; the row is
    // put in when the set-up had no postal codes to load.
    void ensureZip(const QString& zip, const QString& ken, const QString& sicyou, const QString& banti) const
    {
        if (scalar(QStringLiteral("SELECT count(*) FROM ZIP_MST WHERE ZIPCODE = ?"), {zip}).toInt() == 0)
            exec(QStringLiteral("INSERT INTO ZIP_MST (ZIPCODE, KEN, SICYOU, BANTI) VALUES (?, ?, ?, ?)"),
                 {zip, ken, sicyou, banti});
    }

    // The picker the screen opened, active and holding the list.
    static shell::SRC0000* picker()
    {
        shell::SRC0000* p = shell::SRC0000::openPicker();
        if (p)
            EXPECT_TRUE(QTest::qWaitForWindowActive(p));
        return p;
    }
    // Decides on the picker row whose code is given.
    static void pick(const QString& code)
    {
        shell::SRC0000* p = picker();
        ASSERT_NE(p, nullptr);
        const shell::CodeList rows = p->list();
        int r = 0;
        while (r < rows.size() && rows[r].code != code)
            ++r;
        ASSERT_LT(r, rows.size()) << code.toStdString();
        for (int i = 0; i < r; ++i)
            QTest::keyClick(p->codeList(), Qt::Key_Down);
        QTest::keyClick(p->codeList(), Qt::Key_Return);
        settle();
        EXPECT_TRUE(QTest::qWaitFor([] { return !shell::SRC0000::openPicker() && QApplication::activeWindow(); }));
        settle();
    }

    // The window of the given type that is open and visible.
    template <class W>
    static W* openWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<W*>(w); t && t->isVisible())
                return t;
        return nullptr;
    }

    // The catalogue text of the message as the screen showed it.
    QString message(const QString& id, const QString& param = QString()) const
    {
        return shell::prepareMessage(data.path(), id, param).text;
    }
    // The boxes shown since the last look, as their texts; forgets them.
    QStringList shown()
    {
        QStringList texts;
        for (const shell::MessageBoxSpec& b : boxes.boxes())
            texts.append(b.text);
        boxes.clear();
        return texts;
    }

    static int bytes(const QString& s) { return cp932::byteLength(s); }

    // A number box of so many digits as the user types into it: a comma out
    // of its place refused with MSG0140 naming the box, the cursor kept, by
    // Enter, by a click elsewhere and by 登録 (F4); a paste one digit past
    // the range refused whole with MSG0030; the fullest number typed with its
    // grouping commas taken whole, one digit more not. Leaves that number
    // confirmed with Enter; returns it.
    qint64 typeIntoNumberBox(widgets::ImNumber* box, QWidget* elsewhere, const QString& name, int digits)
    {
        QString full = QStringLiteral("1234567890123456789").left(digits);
        const qint64 value = full.toLongLong();
        for (qsizetype i = full.size() - 3; i > 0; i -= 3)
            full.insert(i, u',');
        QTest::mouseClick(box, Qt::LeftButton);
        for (const char* typed : {"1,0", "1,23", "12,5", ",5", "1,"}) {
            SCOPED_TRACE(typed);
            retype(QString::fromLatin1(typed));
            enter();
            EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0140"), name)});
            EXPECT_EQ(focus(), box);
            EXPECT_EQ(box->QLineEdit::text(), QString::fromLatin1(typed));
        }
        QTest::mouseClick(elsewhere, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return focus() == box; }));
        EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0140"), name)});
        key(Qt::Key_F4);
        EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0140"), name)});
        EXPECT_EQ(focus(), box);
        EXPECT_EQ(box->QLineEdit::text(), QStringLiteral("1,"));
        retype(QString());
        paste(full + u'0');
        EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0030"), name)});
        EXPECT_EQ(box->QLineEdit::text(), QString());
        testing_support::drop(box, full + u'0');  // a drop is a paste
        EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0030"), name)});
        EXPECT_EQ(box->QLineEdit::text(), QString());
        type(full + u'9');
        EXPECT_EQ(box->QLineEdit::text(), full);
        enter();
        EXPECT_EQ(shown(), QStringList{});
        EXPECT_EQ(box->value(), value);
        return value;
    }

    testing_support::DataFolder data;
    shell::MessageRecorder boxes;
};

}  // namespace recordmaster_test
