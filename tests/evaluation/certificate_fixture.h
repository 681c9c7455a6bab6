// What the letter, list and seal tests share: a fresh data folder, the main
// window whose menu opens the screens, the message boxes recorded and
// answered, the printer counting what reaches it, and the keys of a code grid.
#pragma once

#include "masters/gridmaster_test_support.h"
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/print/printer.h"
#include "platform/widgets/grid.h"
#include "reports/screen_controls.h"
#include "shell/mainwindow.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/preview/preview.h"
#include "support/main_window.h"
#include "support/menu_open.h"
#include "support/pdf_read.h"
#include "support/preview_watch.h"
#include "support/program_data.h"
#include "support/test_folder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>

namespace certificate_test {

class CertificateTest : public testing_support::MainWindowTest {
protected:
    int printed = 0;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        print::setPrintHandler([this](const print::PageDocument&) {
            ++printed;
            return true;
        });
        openMain();
    }
    void TearDown() override
    {
        if (shell::SRC0000* p = shell::SRC0000::openPicker())
            p->close();
        MainWindowTest::TearDown();
    }

    QString value(const QString& sql) const
    {
        db::Database d = db::Database::Open(folder.databasePath());
        db::Recordset rs(d, sql, db::ReadOnly);
        return rs.Eof()               ? QStringLiteral("(none)")
               : rs.value(0).isNull() ? QStringLiteral("(null)")
                                      : rs.value(0).toString();
    }
    // The texts of the boxes shown since the last call.
    QStringList texts()
    {
        QStringList t;
        for (const auto& b : boxes.boxes())
            t << b.text;
        boxes.clear();
        return t;
    }

    // The screen as its menu item opens it.
    QWidget* open(const char* item, const char* code)
    {
        QWidget* w = testing_support::openFromMenu(*main, item, code);
        if (w)
            masters_test::screenUnderTest() = w;
        return w;
    }
    reports::ReportScreen* openReport(const char* item, const char* code)
    {
        return qobject_cast<reports::ReportScreen*>(open(item, code));
    }

    // Puts the cursor in a code cell as a click would, and types there.
    static void enterCode(QWidget* w, int row, const QString& code)
    {
        auto* g = reports_test::control<widgets::Grid>(w, "pfgGyos");
        g->setFocus();
        g->selectCell(row, 0);
        settle();
        if (QWidget* e = g->editor())
            static_cast<QLineEdit*>(e)->clear();
        masters_test::enter(code);
        settle();
    }
    // A function key pressed in the screen, brought to the front first.
    static void fkey(QWidget* w, int n)
    {
        masters_test::screenUnderTest() = w;
        QApplication::setActiveWindow(w);
        masters_test::functionKey(n);
    }
    static void individual(QWidget* w) { QTest::mouseClick(reports_test::optSelect(w, 1), Qt::LeftButton); }

    // The PDF's words with their boxes, in points.
    struct Word {
        QString text;
        double xMin, yMin;
    };
    static std::vector<Word> pdfWords(const QString& pdf)
    {
        const QString html = testing_support::pdfWordBoxes(pdf);
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        std::vector<Word> words;
        for (auto m = word.globalMatch(html); m.hasNext();) {
            const auto hit = m.next();
            words.push_back({hit.captured(3), hit.captured(1).toDouble(), hit.captured(2).toDouble()});
        }
        return words;
    }
    static QString pdfText(const QString& pdf) { return testing_support::pdfText(pdf); }
    // The first page of a PDF as a picture to look at.
    static void picture(const QString& pdf, const QString& name)
    {
        testing_support::pdfPictures(pdf, testing_support::testFile(name), 1);
    }
};

}  // namespace certificate_test
