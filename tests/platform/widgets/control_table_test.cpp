/*
 * Builds small forms from tables of control lines through AddControls and reads the finished
 * widgets back. Each line names the pointer to fill, the object name, the place in twips and the
 * looks, and may name a holder made by an earlier line, so the order of the lines matters. The
 * first test covers a table in the right order; the second leaves the holder out and expects a
 * reported failure with the control still made.
 */
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

using namespace widgets;

TEST(ControlTable, EachLineMakesItsControlWhereItsHolderIsAndAsItsLookSays)
{
    // AddControls fills these pointers through .member; the test deletes none of the controls.
    QWidget form;
    QGroupBox* group = nullptr;
    QRadioButton* option = nullptr;
    ImNumber* amount = nullptr;
    ImText* name = nullptr;
    QLabel* note = nullptr;
    QLabel* shown = nullptr;
    // One field serves several kinds of control: .format is the title of the group box and the
    // text of Label1, while the amount box takes its shown pattern from .displayFormat.
    AddControls(
        &form,
        {
            {.member = &group,
             .objectName = "Frame1",
             .format = QStringLiteral("方式"),
             .twips = {300, 300, 3000, 1500},
             .mincho = 12},
            {.member = &option,
             .objectName = "opt1",
             .format = QStringLiteral("当初"),
             .twips = {120, 240, 1095, 255},
             .in = "Frame1"},
            {.member = &amount,
             .objectName = "imnKINGAKU",
             .format = QStringLiteral("###0"),
             .twips = {300, 2000, 2000, 345},
             .min = -99,
             .max = 99,
             .displayFormat = QStringLiteral("#,##0")},
            {.member = &name,
             .objectName = "txtName",
             .caption = QStringLiteral("名前"),
             .twips = {300, 2400, 2000, 345},
             .ime = ImeMode::Off},
            {.member = &note, .objectName = "Label1", .format = QStringLiteral("半角４文字"), .twips = {3000, 2400}},
            {.member = &shown,
             .objectName = "lblName",
             .twips = {300, 2800, 2000, 345},
             .align = Qt::AlignRight,
             .back = VbColor::TotalsGrey},
        });
    EXPECT_EQ(option->parentWidget(), group);
    // pos() counts from the parent, so 120, 240 is measured from the corner of Frame1, not of the
    // form.
    EXPECT_EQ(option->pos(), QPoint(twipsToPixels(120, &form), twipsToPixels(240, &form)));
    EXPECT_EQ(group->title(), QStringLiteral("方式"));
    EXPECT_EQ(group->font().pointSizeF(), 12);
    EXPECT_EQ(amount->minValue(), -99);
    EXPECT_EQ(amount->displayFormat(), QStringLiteral("#,##0"));
    EXPECT_EQ(name->caption(), QStringLiteral("名前"));
    EXPECT_EQ(name->imeMode(), ImeMode::Off);
    // A line without a size: as large as its text.
    EXPECT_EQ(note->pos(), QPoint(twipsToPixels(3000, &form), twipsToPixels(2400, &form)));
    EXPECT_EQ(note->size(), note->sizeHint());
    EXPECT_EQ(shown->frameShape(), QFrame::Box);
    // Qt paints a child label's Window colour only with this flag on; the palette colour alone
    // would not show.
    EXPECT_TRUE(shown->autoFillBackground());
    EXPECT_EQ(shown->palette().color(QPalette::Window), fromVbColor(VbColor::TotalsGrey));
    EXPECT_EQ(shown->alignment(), Qt::AlignRight);
}

TEST(ControlTable, AHolderNotMadeBeforeItsControlFailsTheTest)
{
    QWidget form;
    // The form's object name opens the failure message expected below.
    form.setObjectName(QStringLiteral("KJX0000"));
    QRadioButton* option = nullptr;
    // The macro passes only if the statement raises exactly one non-fatal failure containing this
    // text. Unlike its fatal counterpart it may use local variables, so option can be read
    // afterwards.
    EXPECT_NONFATAL_FAILURE(
        AddControls(&form,
                    {{.member = &option, .objectName = "opt1", .format = QStringLiteral("当初"), .in = "Frame1"}}),
        "KJX0000: opt1 is in Frame1, which is not made before it");
    // The program goes on with the control on the form.
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->parentWidget(), &form);
}
