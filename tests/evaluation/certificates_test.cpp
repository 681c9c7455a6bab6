// The certificates and their customer copies on their page documents (the
// groups by certificate number, six and ten projects a page, the amount
// lines, the era of today in the date line, the limit of a group), the
// screen's boxes and buttons as a user presses them, and a real PDF of each.
#include "evaluation_print_support.h"
#include "reports/screen_controls.h"

#include "evaluation/certificate_screen.h"
#include "evaluation/certificates.h"
#include "platform/text/bytetext.h"
#include "shell/menu.h"
#include "shell/preview/preview.h"
#include "shell/today.h"
#include "support/preview_watch.h"
#include "support/test_folder.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>

using namespace evaluation;
using namespace evaluation_test;
using namespace reports_test;

namespace {

// Puts rows into the test database, draws one kind of document from them onto vp, and lets the
// tests read the page texts back. CertificateScreen builds on the same data for its tests through
// the screen itself.
class Certificates : public EvaluationPrintTest {
protected:
    void SetUp() override
    {
        EvaluationPrintTest::SetUp();
        // An UPDATE touches only rows already there, so this relies on the base SetUp having left
        // a company row in CONS_MST. The name set here is what the page tests look for on their
        // pages.
        sql(u"UPDATE CONS_MST SET ADDRESS = '東京都千代田区1-1', KAISYANM = '匠建設株式会社', DAIHYO = '代表取締役 匠太郎'"_qs);
    }
    // Shared by the write() calls of one test. A second call leaves only its own pages: after 17
    // certificate pages, a copy of 11 pages counts 11, not 28.
    print::PageDocument vp;
    // Groups and company are read anew on each call, so a test must insert its rows before calling
    // this. The returned ReportWritten tells whether something was drawn (drew) and carries the
    // limit notes (plainNotes).
    shell::ReportWritten write(CertificateKind kind)
    {
        vp.setPreview(true);
        // A fixed day rather than the real one, so the era expected in the date line, 令和, does not
        // depend on when the tests run.
        return WriteCertificates(vp, kind, ReadCertificateGroups(kind), ReadCompany(), QDate(2026, 12, 16));
    }
};

// Group 1 has six projects and fits one page; group 2 has seven and needs two, six rows and then
// one, so three pages come out. The inserted rows carry 1,000 and 50 tax apiece, which gives 6,300
// with 300 tax for six and 7,350 with 350 for seven.
TEST_F(Certificates, SixProjectsAPageUnderTheGroupsNumberAndTotals)
{
    Row r;
    r.kno = 1;
    insertMany(r, 6, QStringLiteral("六件"));
    r.kno = 2;
    r.customerCode = QStringLiteral("C02");
    r.customer = QStringLiteral("佐藤商事");
    insertMany(r, 6, QStringLiteral("七件"));
    // A later row of the number under another name keeps the first name.
    r.customer = QStringLiteral("別名");
    r.bucd = 9;
    r.koji = 1;
    r.name = QStringLiteral("七件-07");
    insert(r);
    // Other classes have no certificate.
    r.keiskb = 1;
    // These two rows still carry number 2. Were they let in, group 2 would have nine projects and
    // its total would no longer be 7,350.
    insertMany(r, 2, QStringLiteral("一般"));
    const shell::ReportWritten w = write(CertificateKind::Certificate);
    ASSERT_TRUE(w.drew);
    ASSERT_EQ(vp.PageCount(), 3);
    // One entry per expected page, in page order. Both pages of group 2 expect the total of all
    // seven projects, not a subtotal of the rows on that page.
    const struct {
        const char* number;
        const char* customer;
        const char* projects;
        int rows;
        const char* amount;  // the whole group's, with tax
        const char* tax;
    } pages[] = {{"1", "山田工務店", "六件", 6, "6,300", "300"},
                 {"2", "佐藤商事", "七件", 6, "7,350", "350"},
                 {"2", "佐藤商事", "七件", 1, "7,350", "350"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const QStringList texts = vp.pageTexts(i);
        EXPECT_EQ(texts.value(0), u"工事請負契約内容証明書"_qs);
        // The certificate number is the second text drawn, straight after the title, so this check
        // depends on the drawing order as well as on the content.
        EXPECT_EQ(texts.value(1).trimmed(), QString::fromLatin1(pages[i].number));
        EXPECT_EQ(countOn(vp, i, QString::fromUtf8(pages[i].projects) + u'-'), pages[i].rows);
        EXPECT_EQ(countOn(vp, i, QString::fromUtf8(pages[i].customer)), 1);
        EXPECT_EQ(countOn(vp, i, u"一般"_qs), 0);
        // The yen sign where the format's backslash was, and the group's totals in the table.
        EXPECT_EQ(countOn(vp, i, QChar(0x00A5) + QString::fromLatin1(pages[i].amount)), 1);
        EXPECT_EQ(countOn(vp, i, QChar(0x00A5) + QString::fromLatin1(pages[i].tax)), 1);
        EXPECT_EQ(countOn(vp, i, u"\\"_qs), 0);
        EXPECT_EQ(countOn(vp, i, u"別名"_qs), 0);
        // Today's era in the date line, the company as stored.
        EXPECT_TRUE(texts.contains(u"　  令和　　年　　月　　日"_qs));
        EXPECT_EQ(countOn(vp, i, u"平成"_qs), 0);
        EXPECT_EQ(countOn(vp, i, u"匠建設株式会社"_qs), 1);
        EXPECT_TRUE(texts.last().endsWith(u" 印"_qs));
    }
    // Both pages of a group stand at the same places: the second has blank rows.
    EXPECT_NEAR(topOf(vp, 1, u"計"_qs), topOf(vp, 2, u"計"_qs), 1);
    EXPECT_NEAR(topOf(vp, 1, u"上記の通り"_qs), topOf(vp, 2, u"上記の通り"_qs), 1);
}

// Three rows in one group: a complete one, one with no amount but a tax, and one with neither tax
// nor period. The totals take in what each has: 1,234,567 + 500 = 1,235,067 and 123,456 + 7 =
// 123,463, together 1,358,530.
TEST_F(Certificates, ARowShowsItsAmountsAndPeriodOrOnlyWhatItHas)
{
    Row r;
    r.kno = 1;
    r.koji = 12;
    r.name = QStringLiteral("本町ビル");
    r.amount = 1234567;
    r.tax = 123456;
    r.start = QDate(2024, 4, 1);
    r.end = QDate(2025, 3, 1);
    insert(r);
    r.koji = 13;
    r.name = QStringLiteral("無償工事");
    // Without an amount the project number loses its decimals, (13) instead of (13.00), and the
    // row's short text 土 is shown.
    r.amount = 0;
    r.tax = 7;  // counts in the totals all the same
    r.ryaku = QStringLiteral("土");
    insert(r);
    r.koji = 14;
    r.name = QStringLiteral("期間なし");
    r.amount = 500;
    // An empty QVariant is stored as no value at all, unlike the 0 of the row before; the totals
    // must add up over it.
    r.tax = QVariant();
    r.start = r.end = QVariant();
    insert(r);
    ASSERT_TRUE(write(CertificateKind::Certificate).drew);
    const QStringList texts = vp.pageTexts(0);
    for (const QString& t :
         {u"(12.00)"_qs, u"1,234,567"_qs, u"123,456"_qs, u"1,358,023"_qs, u"令和6年4月"_qs, u"令和7年3月"_qs,
          u"(13)"_qs, u"土"_qs, u"(14.00)"_qs, u"500"_qs, u"1,235,067"_qs, u"123,463"_qs, u"1,358,530"_qs})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();
    // Three periods drawn: the dotted line alone for the row without months
    // and for none of the rows without an amount.
    EXPECT_EQ(texts.count(u"………………"_qs), 1 + 2);
    EXPECT_EQ(countOn(vp, 0, u"(13.00)"_qs), 0);
}

// A stored 0 and a missing number fall into one group, so three rows give two pages, not three.
// The customer's name is left out on the page numbered 0, although both its rows have one.
TEST_F(Certificates, RowsWithoutANumberComeFirstUnderNumberZeroWithoutAName)
{
    Row r;
    r.kno = 0;
    r.customer = QStringLiteral("後から区分");
    insertMany(r, 1, QStringLiteral("零"));
    r.kno = QVariant();
    insertMany(r, 1, QStringLiteral("空"));
    r.kno = 1;
    r.customer = QStringLiteral("山田工務店");
    insertMany(r, 1, QStringLiteral("壱"));
    ASSERT_TRUE(write(CertificateKind::Certificate).drew);
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(countOn(vp, 0, u"零-"_qs), 1);
    EXPECT_EQ(countOn(vp, 0, u"空-"_qs), 1);
    EXPECT_EQ(countOn(vp, 0, u"後から区分"_qs), 0);
    EXPECT_EQ(vp.pageTexts(0).value(1).trimmed(), u"0"_qs);
    EXPECT_EQ(countOn(vp, 1, u"山田工務店"_qs), 1);
}

// The row that breaks the limit is still printed: 101 rows fill 16 pages of six and leave 5 on the
// 17th. For the copy they fill 10 pages of ten and leave 1 on the 11th. Group 2 is not reached,
// but what was read up to then is drawn.
TEST_F(Certificates, AGroupOverAHundredRowsStopsTheReading)
{
    Row r;
    r.kno = 1;
    insertMany(r, 101, QStringLiteral("多"));
    r.kno = 2;
    insertMany(r, 1, QStringLiteral("次"));
    const shell::ReportWritten certificate = write(CertificateKind::Certificate);
    EXPECT_EQ(certificate.plainNotes, QStringList{certificateLimitText(CertificateKind::Certificate)});
    EXPECT_EQ(certificateLimitText(CertificateKind::Certificate),
              u"一人の顧客に工事が100件を超えました。予期せぬ事ですので、処理を中止します"_qs);
    EXPECT_EQ(vp.PageCount(), 17);
    EXPECT_EQ(countOn(vp, 16, u"多-"_qs), 5);
    EXPECT_EQ(countOn(vp, 16, u"次-"_qs), 0);
    const shell::ReportWritten copy = write(CertificateKind::CustomerCopy);
    EXPECT_EQ(copy.plainNotes, QStringList{u"一件の工事が100件を超えました。予期せぬ事ですので、処理を中止します"_qs});
    EXPECT_EQ(vp.PageCount(), 11);
    EXPECT_EQ(countOn(vp, 10, u"多-"_qs), 1 + 1);  // and the first project's name
}

// Groups of 10, 11 and 1 projects take 1, 2 and 1 pages, four in all. The 11 show that the tenth
// row still fits and the next one opens a page, which repeats the group's first project name at
// its head.
TEST_F(Certificates, TheCopyListsTenAPageUnderTheFirstProjectsName)
{
    Row r;
    r.kno = 1;
    insertMany(r, 10, QStringLiteral("十件"));
    r.kno = 2;
    r.customer = QStringLiteral("佐藤商事");
    insertMany(r, 11, QStringLiteral("十一件"));
    r.kno = 3;
    r.koji = 55;
    // A project code different from the project number 55, so that the last page shows which of
    // the two is printed.
    r.kojicd = 77;
    r.name = QStringLiteral("無償");
    r.amount = 0;
    insert(r);
    ASSERT_TRUE(write(CertificateKind::CustomerCopy).drew);
    ASSERT_EQ(vp.PageCount(), 4);
    const struct {
        const char* projects;
        int rows;
        const char* first;
    } pages[] = {
        {"十件-", 10, "十件-01"}, {"十一件-", 10, "十一件-01"}, {"十一件-", 1, "十一件-01"}, {"無償", 1, "無償"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        const QStringList texts = vp.pageTexts(i);
        EXPECT_EQ(texts.value(0), u"工事請負契約内容証明書"_qs);
        EXPECT_EQ(texts.value(1), u"（お客様控え）"_qs);
        // The heading is compared as PadBytes returns it, padding included, so a change of the
        // width or the format there must be made here too.
        EXPECT_TRUE(texts.contains(text::PadBytes(50, u"M"_qs, QString::fromUtf8(pages[i].first), u"@"_qs)));
        // The rows, and the first project's name above them.
        EXPECT_EQ(countOn(vp, i, QString::fromUtf8(pages[i].projects)), pages[i].rows + 1);
        // No amount lines, no statement, no seal.
        for (const QString& t : {u"請負金額"_qs, u"うち取引に係る消費税"_qs, u"上記の通り"_qs, u"印"_qs, u"令和　"_qs})
            EXPECT_EQ(countOn(vp, i, t), 0) << t.toStdString();
        EXPECT_EQ(countOn(vp, i, u"匠建設株式会社"_qs), 1);
    }
    // The project code in place of the number, two decimals also without an amount.
    EXPECT_TRUE(vp.pageTexts(3).contains(u"(77.00)"_qs));
    EXPECT_EQ(countOn(vp, 3, u"(55"_qs), 0);
    EXPECT_NEAR(topOf(vp, 1, u"計"_qs), topOf(vp, 2, u"計"_qs), 1);
}

// Runs the same documents through the screen, with group 1 of two projects on file before the
// screen is built. A test that needs more rows can add them later, since they are read when a
// button is pressed.
class CertificateScreen : public Certificates {
protected:
    void SetUp() override
    {
        Certificates::SetUp();
        Row r;
        r.kno = 1;
        insertMany(r, 2, QStringLiteral("工事"));
        screen = new reports::ReportScreen(ksp0010());
        ASSERT_TRUE(masters_test::showActive(screen));
    }
    void TearDown() override
    {
        // The screen goes before the base class takes down what it stands on. Had a test already
        // destroyed it, the QPointer would be null and the delete would do nothing.
        delete screen.data();
        Certificates::TearDown();
    }
    // Clicks the button while previews are being watched and returns those shown, in order; an
    // empty result means none opened.
    std::vector<testing_support::ShownPreview> press(QWidget* button)
    {
        return testing_support::previewing([&] { QTest::mouseClick(button, Qt::LeftButton); }, screen);
    }
    QPointer<reports::ReportScreen> screen;
};

// Runs the four combinations on one screen. With both boxes ticked the certificate comes before
// the copy; with neither, a message takes the place of the preview and the focus returns to the
// first box.
TEST_F(CertificateScreen, EachBoxChoosesItsDocumentAndNeitherHasNoData)
{
    const struct {
        bool certificate, copy;
        QStringList captions;
    } cases[] = {
        {true, true, {u"工事証明書"_qs, u"工事証明書(お客様控え)"_qs}},
        {true, false, {u"工事証明書"_qs}},
        {false, true, {u"工事証明書(お客様控え)"_qs}},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.captions.join(u',').toStdString());
        chkOption(screen, 0)->setChecked(c.certificate);
        chkOption(screen, 1)->setChecked(c.copy);
        // The recorded boxes pile up until cleared, so without this the message of one case would
        // count in the next.
        boxes.clear();
        const auto seen = press(button(screen, "CmdPrev"));
        QStringList captions;
        for (const auto& s : seen) {
            captions << s.caption;
            EXPECT_FALSE(s.printEnabled);
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(boxTexts(), c.captions.isEmpty() ? QStringList{message("MSG0070")} : QStringList{});
        // Printing is barred only while these previews are open; the shared value must be on again
        // afterwards or other reports would lose their print button.
        EXPECT_TRUE(shell::previewValues().PreviewPrintEnabled);
        EXPECT_EQ(screen->focusWidget(), chkOption(screen, 0));
    }
}

// Both boxes are ticked when the screen opens, so the group over the limit is met twice, once per
// document. Each time the preview still opens, and the notice comes with its own wording.
TEST_F(CertificateScreen, TheHundredRowLimitIsToldInABoxWithoutAnIcon)
{
    Row r;
    r.kno = 2;
    insertMany(r, 101, QStringLiteral("多"));
    boxes.clear();
    const auto seen = press(button(screen, "CmdPrev"));
    ASSERT_EQ(seen.size(), 2u);
    const QStringList limits{certificateLimitText(CertificateKind::Certificate),
                             certificateLimitText(CertificateKind::CustomerCopy)};
    ASSERT_EQ(boxTexts(), limits);
    for (const auto& box : boxes.boxes()) {
        EXPECT_EQ(box.icon(), 0);
        EXPECT_EQ(box.buttons(), shell::MsgOk);
        EXPECT_NE(box.title, shell::kMessageTitle);
    }
}

TEST_F(CertificateScreen, PrintAsksForThePaperThenPreviewsAndF7ThereReachesThePrinter)
{
    // Answered No, the run ends at the question and no preview opens.
    boxes.queueAnswer(shell::AnswerNo);
    EXPECT_TRUE(press(screen->cmdF(7)).empty());
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0200", u"A4用紙"_qs)});
    boxes.clear();
    boxes.queueAnswer(shell::AnswerYes);
    chkOption(screen, 1)->setChecked(false);
    // A file left from an earlier run would make the later check pass without F7 having printed.
    QFile::remove(testing_support::printerFile());
    bool printedAndClosed = false;
    // Here the key is pressed on the screen instead of clicking the button. The callback runs
    // while the preview is open, and its F7 must both print and close the preview.
    const auto seen = testing_support::previewing([&] { QTest::keyClick(screen, Qt::Key_F7); }, screen,
                                                  [&](shell::PRN0000* prn, size_t) {
                                                      // F7 prints though 印刷 is off.
                                                      QTest::keyClick(prn->pageView(), Qt::Key_F7);
                                                      printedAndClosed = !prn->isVisible();
                                                  });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, u"工事証明書"_qs);
    EXPECT_FALSE(seen[0].printEnabled);
    EXPECT_EQ(seen[0].pages.size(), 1u);
    EXPECT_TRUE(printedAndClosed);
    EXPECT_TRUE(QFile::exists(testing_support::printerFile()));
    // The permission for F7 is a shared value as well and must not outlast the run.
    EXPECT_FALSE(shell::previewValues().PrintKeyAlways);
    // The paper question is the only box of this run; printing from the preview asks nothing more.
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(shell::previewValues().PreviewPrintEnabled);
    // Another report's preview offers printing again.
    shell::ReportSeries other(shell::ReportOutput::Preview, print::Paper(print::PaperKind::A4));
    ASSERT_TRUE(other.start());
    const auto next = testing_support::previewing([&] {
        shell::ReportDescription d;
        d.previewCaption = u"他の帳票"_qs;
        other.document(d, [](shell::ReportPages& p) {
            p.addRow({u"行"_qs});
            return true;
        });
    });
    ASSERT_EQ(next.size(), 1u);
    EXPECT_TRUE(next[0].printEnabled);
}

// The code starts at 0 and the question is answered No, so finding A4 afterwards shows that it was
// set before the question rather than on the way to printing.
TEST_F(CertificateScreen, ThePaperCodeNamesNoPaperBeforeTheQuestionAndEnterPressesNoButton)
{
    shell::previewValues().PaperCode = 0;
    boxes.queueAnswer(shell::AnswerNo);
    EXPECT_TRUE(press(screen->cmdF(7)).empty());
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0200", u"A4用紙"_qs)});
    EXPECT_EQ(shell::previewValues().PaperCode, print::PaperA4);
    EXPECT_EQ(QApplication::focusWidget(), chkOption(screen, 0));
    for (QWidget* b : {static_cast<QWidget*>(screen->cmdF(7)), static_cast<QWidget*>(screen->cmdF(12))}) {
        boxes.clear();
        boxes.queueAnswer(shell::AnswerNo);  // were 印刷 pressed
        b->setFocus();
        masters_test::press(Qt::Key_Return);
        EXPECT_TRUE(boxes.empty());
        // The QPointer turns null when its screen is destroyed, so this fails if Enter on the F12
        // button had closed and deleted it.
        EXPECT_TRUE(screen);
    }
}

// Enter and Down go forward, while Up stays where it is, on the second box as on the first. The
// ticks are checked at the end because these keys must move the focus without switching a box.
TEST_F(CertificateScreen, EnterWalksTheBoxesToTheButtons)
{
    chkOption(screen, 0)->setFocus();
    masters_test::press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), chkOption(screen, 0));
    masters_test::press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), chkOption(screen, 1));
    masters_test::press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), chkOption(screen, 1));
    masters_test::press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), button(screen, "CmdPrev"));
    EXPECT_TRUE(chkOption(screen, 0)->isChecked() && chkOption(screen, 1)->isChecked());
    screen->grab().save(testing_support::testFile(u"KSP0010.png"_qs));
}

// Creates the screens by code through the menu's own function, so a code that is not registered
// there shows up as a null pointer.
TEST_F(Certificates, TheMenuOpensBothPrintScreens)
{
    const struct {
        const char* code;
        const char* caption;
    } screens[] = {{"KSP0010", "工事証明書  【 A4用紙 】"}, {"KSP0030", "工事経歴書  【 B5横用紙 】"}};
    for (const auto& s : screens) {
        std::unique_ptr<QWidget> w(shell::createScreen(QString::fromLatin1(s.code)));
        ASSERT_NE(w, nullptr) << s.code;
        EXPECT_EQ(w->objectName(), QString::fromLatin1(s.code));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(s.caption));
    }
}

// Seven projects take two certificate pages but one page of the copy. The row sums read back from
// the PDF are 7 × 1,000 = 7,000, 7 × 50 = 350 and 7,350 together, the same for both kinds.
TEST_F(Certificates, ThroughRealPdf)
{
    Row r;
    r.kno = 1;
    r.start = QDate(2024, 4, 1);
    r.end = QDate(2024, 9, 1);
    insertMany(r, 7, QStringLiteral("ビル"));
    for (CertificateKind kind : {CertificateKind::Certificate, CertificateKind::CustomerCopy}) {
        const bool copy = kind == CertificateKind::CustomerCopy;
        SCOPED_TRACE(copy);
        ASSERT_TRUE(write(kind).drew);
        const QString name = copy ? u"copy"_qs : u"certificate"_qs;
        const QString pdf = testing_support::testFile(name + u".pdf"_qs);
        ASSERT_TRUE(vp.writePdf(pdf));
        const QString meta = testing_support::pdfInfo(pdf);
        // A4 is 210 × 297 mm, about 595.3 × 841.9 points; the pattern also takes values cut or
        // rounded to whole points.
        EXPECT_TRUE(meta.contains(QRegularExpression(u"Page size:\\s+59[45](\\.\\d+)? x 84[12](\\.\\d+)? pts"_qs)))
            << meta.toStdString();
        EXPECT_TRUE(meta.contains(QRegularExpression(copy ? u"Pages:\\s+1"_qs : u"Pages:\\s+2"_qs)));
        const QString body = testing_support::pdfText(pdf);
        EXPECT_TRUE(body.contains(u"工事請負契約内容証明書"_qs));
        EXPECT_TRUE(body.contains(u"ビル-07"_qs));
        EXPECT_TRUE(body.contains(QRegularExpression(u"7,000\\s+350\\s+7,350\\s+計"_qs))) << body.toStdString();
        // The date line of the certificate's seal block, today's era, blanks for the customer to fill;
        // the copy has none (the months of the rows carry 令和 on both).
        const QRegularExpression dateLine(u"令和\\s+年\\s+月\\s+日"_qs);
        EXPECT_EQ(body.contains(dateLine), !copy) << body.toStdString();
        EXPECT_TRUE(body.contains(u"令和6年4月"_qs));
        testing_support::pdfPictures(pdf, testing_support::testFile(name), 0, 70);
    }
}

}  // namespace
