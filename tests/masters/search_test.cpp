// The search dialogs as a user meets them: criteria typed, F1 or Esc, then
// the picker deciding into the opener's controls.
#include "masters/search/search_dialogs.h"

#include "platform/db/db.h"
#include "platform/text/cp932.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "shell/forms.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/shared.h"
#include "support/caption_check.h"
#include "support/fixture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace masters;
using shell::PickerTarget;
using shell::SRC0000;

namespace {

// Lets closed windows really go before a test looks again. Deferred deletes are sent by hand
// because processEvents() need not deliver them when no event loop is running. They go first, so
// that the focus and activation changes they cause are handled by the second call.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Typed as the input method hands over characters: kana and kanji have no
// key of their own.
void type(QWidget* box, const QString& text)
{
    // One key event per QChar, sent straight to the box whether or not it has the focus. A
    // character outside the BMP would arrive as two halves, so the texts typed here stay inside
    // it.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Gives an empty list when no picker is open, so a missing picker fails a comparison with expected
// codes instead of crashing.
QStringList pickerCodes()
{
    QStringList out;
    if (SRC0000* p = SRC0000::openPicker())
        for (const auto& r : p->list())
            out << r.code;
    return out;
}

// Each test gets its own data folder, database and opener. The opener is declared before its
// controls because their initializers take its address; as their parent it also deletes them.
class SearchDialogTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    // The opener: a vendor number box with its name frame, text code boxes
    // with name boxes, and a line grid.
    QWidget opener;
    widgets::ImNumber* cnbGyosCD = new widgets::ImNumber(&opener);
    widgets::ImFrame3D* cfrGyosCD = new widgets::ImFrame3D(&opener);
    widgets::ImText* txtCode = new widgets::ImText(&opener);
    widgets::ImText* txtName = new widgets::ImText(&opener);
    widgets::Grid* pfgSeik = new widgets::Grid(&opener);

    void SetUp() override
    {
        shell::shared().DataFolderPath = folder.path();
        // The rows are inserted out of code order, so a sorted picker list cannot come from
        // insertion order. Vendor 10 has blanks around its name for the trimming check, 20 holds a
        // quote (doubled for SQL), and 40 and 50 differ in whether a real percent sign follows the
        // zeros.
        db::Database::Open(folder.databasePath())
            .Execute(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSKANA, GYOSNAME) VALUES"
                                    " (30, 'ﾀﾅｶｹﾝｾﾂ', '田中建設'), (10, 'ｵｵﾀｺｳｷﾞｮｳ', '  太田工業 '),"
                                    " (20, 'ｵﾌﾞﾗｲｴﾝ', 'O''Brien建設'), (40, 'ﾋｬｸ', '100%保証'), (50, 'ｾﾝ', '1000保証');"
                                    "INSERT INTO SYAI_MST (SYAICD, SYAIKANA, SYAINM) VALUES"
                                    " ('0002', 'ｻﾄｳ', '佐藤'), ('0001', 'ｽｽﾞｷ', '鈴木');"
                                    "INSERT INTO KKYA_MST (KKYACD, KKYAKANA, KKYANM) VALUES"
                                    " ('B002', 'ｵﾂ', '乙商事'), ('A001', 'ｺｳ', '甲商事');"));
        cnbGyosCD->move(0, 0);
        cfrGyosCD->setGeometry(0, 30, 200, 24);
        txtCode->move(0, 60);
        txtName->move(0, 90);
        pfgSeik->setGeometry(0, 120, 300, 200);
        pfgSeik->setCols(3);
        pfgSeik->addItems(0, 5);
        // Neither 99 nor this caption belongs to a stored vendor, so a test can tell controls left
        // alone from controls written to.
        cnbGyosCD->setValue(99);
        cfrGyosCD->setCaption(QStringLiteral("元の業者"));
        opener.resize(400, 400);
        opener.show();
        opener.activateWindow();
        // The focus checks need an active window. A failure here is fatal, so the test body is
        // skipped, while TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
    }
    void TearDown() override
    {
        // Several tests end with the picker still up; left open, it would be what openPicker()
        // gives the next test.
        if (auto* p = SRC0000::openPicker())
            p->close();
        // The caption and database error tests leave their dialog up. topLevelWidgets() returns a
        // list by value, so closing windows does not disturb the loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<PartySearchDialog*>(w))
                w->close();
        // Runs while the fixture's members still exist, so closing windows finish before the
        // opener's controls are destroyed.
        settle();
    }

    // Opens a dialog on the target and returns once it is active and its start-up events are
    // handled. The checks are EXPECT because a fatal ASSERT cannot be used in a function that
    // returns a value.
    template <class Dialog>
    Dialog* open(PickerTarget* target)
    {
        Dialog* dialog = Dialog::open(target);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        EXPECT_TRUE(dialog->isModal());
        settle();
        return dialog;
    }
    // F1 in the dialog; the picker comes up in its place.
    SRC0000* extract(QWidget* from)
    {
        // The events are settled before the lookup, so the dialog's change to the picker is
        // complete. The result may be null after a failed check, so callers that use the pointer
        // assert it first.
        QTest::keyClick(from, Qt::Key_F1);
        settle();
        SRC0000* picker = SRC0000::openPicker();
        EXPECT_NE(picker, nullptr);
        return picker;
    }
};

}  // namespace

TEST_F(SearchDialogTest, VendorSearchByKanaAndNameDecidedIntoTheNumberBoxAndFrame)
{
    auto* dialog = open<KJM0025>(PickerTarget::forControl(cnbGyosCD, cfrGyosCD));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("業者検索"));
    EXPECT_EQ(QApplication::focusWidget(), dialog->cnbGyosCD);
    QTest::keyClick(dialog->cnbGyosCD, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialog->txtGyosKana);
    type(dialog->txtGyosKana, QStringLiteral("ｹﾝ"));
    QTest::keyClick(dialog->txtGyosKana, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->txtGyosNM);
    type(dialog->txtGyosNM, QStringLiteral("工業"));

    SRC0000* picker = extract(dialog->txtGyosNM);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("業者検索"));
    // The kana ｹﾝ finds vendor 30 (ﾀﾅｶｹﾝｾﾂ) and the name 工業 finds vendor 10 (太田工業). No vendor
    // meets both, so this list shows the two criteria are joined by or.
    EXPECT_EQ(pickerCodes(), QStringList({"10", "30"}));
    QTest::keyClick(picker->codeList(), Qt::Key_Return);
    settle();
    EXPECT_EQ(cnbGyosCD->value(), 10);
    // The stored name has two blanks before it and one after; the frame gets it trimmed.
    EXPECT_EQ(cfrGyosCD->caption(), QStringLiteral("太田工業"));
    EXPECT_EQ(QApplication::focusWidget(), cnbGyosCD);
}

TEST_F(SearchDialogTest, TheVendorLabelPromisesTheMatchTheSearchMakes)
{
    auto* dialog = open<KJM0025>(PickerTarget::forControl(cnbGyosCD, cfrGyosCD));
    const QString label = dialog->Label1->text();
    // The label may not speak of a match from the start (前方一致). It must say partial match (部分一致)
    // twice, the dialog having two text criteria, kana and name.
    EXPECT_FALSE(label.contains(QStringLiteral("前方一致")));
    EXPECT_EQ(label.count(QStringLiteral("部分一致")), 2);
    // A kana found in the middle, as the label says.
    QTest::keyClick(dialog->cnbGyosCD, Qt::Key_Down);
    // ｺｳ begins at the fourth character of ｵｵﾀｺｳｷﾞｮｳ, so a search from the start of the kana would
    // find nothing.
    type(dialog->txtGyosKana, QStringLiteral("ｺｳ"));
    extract(dialog->txtGyosKana);
    EXPECT_EQ(pickerCodes(), QStringList({"10"}));
}

TEST_F(SearchDialogTest, NoCriterionListsEveryVendorAndTheNumberAndNameAreJoinedByOr)
{
    auto* dialog = open<KJM0025>(PickerTarget::forControl(cnbGyosCD, cfrGyosCD));
    extract(dialog->cnbGyosCD);
    EXPECT_EQ(pickerCodes(), QStringList({"10", "20", "30", "40", "50"}));
    // The first picker must be gone before the second search, or openPicker() could still give the
    // old one with its full list.
    SRC0000::openPicker()->close();
    settle();

    dialog = open<KJM0025>(PickerTarget::forControl(cnbGyosCD, cfrGyosCD));
    QTest::keyClicks(dialog->cnbGyosCD, QStringLiteral("50"));
    QTest::keyClick(dialog->cnbGyosCD, Qt::Key_Up);  // up from the number goes round to the name
    EXPECT_EQ(QApplication::focusWidget(), dialog->txtGyosNM);
    type(dialog->txtGyosNM, QStringLiteral("建設"));
    extract(dialog->txtGyosNM);
    // 建設 finds 20 and 30; 50 comes in by its number alone, as its name 1000保証 lacks the word.
    // Joined by and, the list would be empty.
    EXPECT_EQ(pickerCodes(), QStringList({"20", "30", "50"}));
}

TEST_F(SearchDialogTest, QuotesAndPercentSignsAreSearchedForAsTyped)
{
    auto* dialog = open<KJM0025>(PickerTarget::forControl(cnbGyosCD, cfrGyosCD));
    // As a LIKE wildcard the percent sign would also let in vendor 50 (1000保証); taken literally,
    // 0% occurs only in 100%保証.
    QTest::keyClicks(dialog->txtGyosNM, QStringLiteral("0%"));
    extract(dialog->txtGyosNM);
    EXPECT_EQ(pickerCodes(), QStringList({"40"}));
    SRC0000::openPicker()->close();
    settle();

    dialog = open<KJM0025>(PickerTarget::forControl(cnbGyosCD, cfrGyosCD));
    // A quote put unescaped into the SQL text would end the literal early and break the statement.
    QTest::keyClicks(dialog->txtGyosNM, QStringLiteral("O'B"));
    extract(dialog->txtGyosNM);
    EXPECT_EQ(pickerCodes(), QStringList({"20"}));
}

TEST_F(SearchDialogTest, NothingFoundLeavesTheOpenersCodeAndName)
{
    auto* dialog = open<KJM0025>(PickerTarget::forControl(cnbGyosCD, cfrGyosCD));
    type(dialog->txtGyosNM, QStringLiteral("該当なし"));
    SRC0000* picker = extract(dialog->txtGyosNM);
    ASSERT_NE(picker, nullptr);
    // The picker opens even without a match and holds one row. Enter on that row must not reach
    // the opener, whose 99 and old caption stay.
    EXPECT_EQ(picker->list().size(), 1);
    QTest::keyClick(picker->codeList(), Qt::Key_Return);
    settle();
    EXPECT_EQ(cnbGyosCD->value(), 99);
    EXPECT_EQ(cfrGyosCD->caption(), QStringLiteral("元の業者"));
}

TEST_F(SearchDialogTest, EscFromAGridReturnsToTheVendorCellOfTheRow)
{
    // The selection starts away from the target, so finding it at row 3, column 0 afterwards
    // proves that Esc moved it.
    pfgSeik->selectCell(0, 2);
    auto* dialog = open<KJM0025>(shell::GridPickerTarget(pfgSeik, 3, 0, 1));
    type(dialog->txtGyosKana, QStringLiteral("ｵ"));
    QTest::keyClick(dialog->txtGyosKana, Qt::Key_Escape);
    settle();
    EXPECT_EQ(SRC0000::openPicker(), nullptr);
    EXPECT_EQ(pfgSeik->row(), 3);
    EXPECT_EQ(pfgSeik->col(), 0);
    EXPECT_EQ(pfgSeik->cellText(3, 0), QString());
    // The grid may pass the focus to a child widget, so either the grid or something inside it
    // counts.
    EXPECT_TRUE(pfgSeik->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == pfgSeik);
}

TEST_F(SearchDialogTest, VendorSearchFromAGridWritesTheRowsCells)
{
    auto* dialog = open<KJM0025>(shell::GridPickerTarget(pfgSeik, 2, 0, 1));
    // The button takes the place of F1 here, which covers the mouse path to the same search.
    QTest::mouseClick(dialog->cmdExtract(), Qt::LeftButton);
    settle();
    SRC0000* picker = SRC0000::openPicker();
    ASSERT_NE(picker, nullptr);
    // With no criterion the list runs 10, 20, 30 and on, so two steps down reach 30. F12 then
    // decides as Enter does in the other tests. The target's arguments are row 2, code column 0
    // and name column 1.
    QTest::keyClick(picker->codeList(), Qt::Key_Down);
    QTest::keyClick(picker->codeList(), Qt::Key_Down);
    QTest::keyClick(picker->codeList(), Qt::Key_F12);
    settle();
    EXPECT_EQ(pfgSeik->cellText(2, 0), QStringLiteral("30"));
    EXPECT_EQ(pfgSeik->cellText(2, 1), QStringLiteral("田中建設"));
}

TEST_F(SearchDialogTest, EmployeeSearchByCodeOrKana)
{
    auto* dialog = open<KJM0035>(PickerTarget::forControl(txtCode, txtName));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("社員検索"));
    QTest::keyClicks(dialog->txtSyaiCD, QStringLiteral("0002"));
    QTest::keyClick(dialog->txtSyaiCD, Qt::Key_Return);
    type(dialog->txtSyaiKana, QStringLiteral("ｽｽﾞ"));
    QTest::keyClick(dialog->txtSyaiKana, Qt::Key_Return);
    type(dialog->txtSyaiNM, QStringLiteral("鈴木一郎太郎"));  // 8 bytes at most
    // The six kanji typed would take 12 bytes in code page 932. What the box keeps adds no row:
    // the code finds 0002, the kana ｽｽﾞ finds 0001, and the list is in code order.
    EXPECT_LE(cp932::byteLength(dialog->txtSyaiNM->text()), 8);
    SRC0000* picker = extract(dialog->txtSyaiNM);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("社員検索"));
    EXPECT_EQ(pickerCodes(), QStringList({"0001", "0002"}));
    QTest::keyClick(picker->codeList(), Qt::Key_Down);
    QTest::keyClick(picker->codeList(), Qt::Key_Return);
    settle();
    // The code is text, so its leading zeros must survive the trip from picker to box.
    EXPECT_EQ(txtCode->text(), QStringLiteral("0002"));
    EXPECT_EQ(txtName->text(), QStringLiteral("佐藤"));
    EXPECT_EQ(QApplication::focusWidget(), txtCode);
}

TEST_F(SearchDialogTest, EmployeeEscReturnsToTheCodeBoxCustomerEscDoesNothingMore)
{
    // The focus is put on the name box first, so finding it in the code box later shows that Esc
    // moved it there.
    txtName->setFocus();
    auto* employees = open<KJM0035>(PickerTarget::forControl(txtCode, txtName));
    QTest::keyClick(employees->txtSyaiCD, Qt::Key_Escape);
    settle();
    EXPECT_EQ(SRC0000::openPicker(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), txtCode);

    txtName->setFocus();
    auto* customers = open<KJM0045>(PickerTarget::forControl(txtCode, txtName));
    QTest::mouseClick(customers->cmdEsc(), Qt::LeftButton);
    settle();
    EXPECT_EQ(SRC0000::openPicker(), nullptr);
    EXPECT_EQ(txtCode->text(), QString());
}

TEST_F(SearchDialogTest, TheButtonsShowTheirCaptionsWholeOnTwoLines)
{
    auto* dialog = open<KJM0045>(PickerTarget::forControl(txtCode, txtName));
    EXPECT_TRUE(testing_support::captionFits(dialog->cmdExtract(), 2,
                                             testing_support::testFile(QStringLiteral("caption_search_F1.png"))));
    EXPECT_TRUE(testing_support::captionFits(dialog->cmdEsc(), 2,
                                             testing_support::testFile(QStringLiteral("caption_search_esc.png"))));
}

TEST_F(SearchDialogTest, CustomerSearchByName)
{
    auto* dialog = open<KJM0045>(PickerTarget::forControl(txtCode, txtName));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("顧客検索"));
    QTest::keyClick(dialog->txtKkyaCD, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), dialog->txtKkyaNM);
    // 甲 occurs in A001's name and not in B002's 乙商事, so the first row, taken by Enter, is A001.
    type(dialog->txtKkyaNM, QStringLiteral("甲"));
    SRC0000* picker = extract(dialog->txtKkyaNM);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("顧客検索"));
    QTest::keyClick(picker->codeList(), Qt::Key_Return);
    settle();
    EXPECT_EQ(txtCode->text(), QStringLiteral("A001"));
    EXPECT_EQ(txtName->text(), QStringLiteral("甲商事"));
}

TEST_F(SearchDialogTest, ADatabaseErrorKeepsTheDialogOpen)
{
    std::vector<QString> shown;
    auto previous = shell::setMessagePresenter([&](const shell::MessageBoxSpec& box) {
        shown.push_back(box.title);
        return 1;
    });
    // With its table gone the customer query must fail. F1 is sent directly below because
    // extract() expects a picker to come up.
    db::Database::Open(folder.databasePath()).Execute(QStringLiteral("DROP TABLE KKYA_MST"));
    auto* dialog = open<KJM0045>(PickerTarget::forControl(txtCode, txtName));
    QTest::keyClick(dialog->txtKkyaCD, Qt::Key_F1);
    settle();
    shell::setMessagePresenter(previous);
    EXPECT_EQ(shown, std::vector<QString>({QStringLiteral("エラー")}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(SRC0000::openPicker(), nullptr);
}

TEST_F(SearchDialogTest, TheCloseBoxOnlyUnloads)
{
    txtName->setFocus();
    auto* dialog = open<KJM0035>(PickerTarget::forControl(txtCode, txtName));
    // The typed code matches a stored employee, so an empty code box afterwards shows that closing
    // neither searched nor decided. Unlike Esc, closing must not bring the focus to the code box
    // either.
    QTest::keyClicks(dialog->txtSyaiCD, QStringLiteral("0001"));
    dialog->close();
    settle();
    EXPECT_EQ(SRC0000::openPicker(), nullptr);
    EXPECT_EQ(txtCode->text(), QString());
    EXPECT_NE(QApplication::focusWidget(), txtCode);
}
