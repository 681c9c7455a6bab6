// Every box and grid column of every screen of the menu is named in its
// refusals as the clerk reads it beside it: never an empty name ("には数値を
// 入力してください。") nor a bare number ("７" for a stamp box). Each box
// the screen offers is met by a real refusal (a paste with a character code
// page 932 lacks into a text box or cell, a paste of no number into a number
// box, an impossible month or date left by Enter); the message is read back.
// A box a screen enables or shows only later is held to the name those
// refusals give.
#include "masters/gridmaster_test_support.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "support/main_window.h"
#include "support/menu_open.h"
#include "support/real_boxes.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <algorithm>

namespace {

class BoxNames : public testing_support::MainWindowTest {
protected:
    // A name the clerk cannot find on the screen.
    static bool namesNothing(const QString& name)
    {
        return name.isEmpty() || std::all_of(name.begin(), name.end(), [](QChar c) { return c.isDigit(); });
    }
    // The name a message gave: its text without the catalogue's words
    // around the name; "?" when the text is not that message's.
    static QString namedIn(const QString& text, const QString& id)
    {
        const QString words = shell::GetMessage(id, QString());
        return text.endsWith(words) ? text.chopped(words.size()) : u"?"_qs;
    }
    static QString nameOf(const widgets::ImBox* box) { return shell::CaptionName(box->shownCaption()); }

    // The boxes the refusal shown brought up, as "<id>: <name>" each.
    QStringList shownNames(const QString& id) const
    {
        QStringList names;
        for (const auto& b : boxes.boxes())
            names << namedIn(b.text, id);
        return names;
    }

    // The box's own refusal, met as the user meets it; what it named.
    QStringList refuse(widgets::ImBox* box)
    {
        boxes.clear();
        if (auto* date = qobject_cast<widgets::ImDate*>(box)) {
            const QString before = date->text();
            date->setFocus();
            date->clear();
            QTest::keyClicks(date, date->format().size() > 7 ? u"20261301"_qs : u"202613"_qs);
            QTest::keyClick(date, Qt::Key_Return);
            date->setText(before);
            return shownNames(u"MSG0100"_qs);
        }
        box->setFocus();
        if (qobject_cast<widgets::ImNumber*>(box)) {
            masters_test::paste(u"あ"_qs);
            return shownNames(shell::kNotANumber);
        }
        masters_test::paste(u"🍣"_qs);
        return shownNames(shell::kPasteLeftOut);
    }

    // A paste into the first row's cell of the column: a text cell leaves
    // the character out, a number cell with a limit refuses what passes it.
    QStringList refuse(widgets::Grid* grid, int col)
    {
        boxes.clear();
        const QString before = grid->cellText(0, col);
        grid->setFocus();
        grid->selectCell(0, col);
        auto* editor = qobject_cast<QLineEdit*>(grid->editor());
        if (!editor)
            return {u"no editor"_qs};
        masters_test::paste(u"🍣"_qs + QString(40, u'9'));
        editor->setText(before);
        grid->setCellText(0, col, before);
        QStringList names;
        for (const auto& b : boxes.boxes()) {
            const QString leftOut = namedIn(b.text, shell::kPasteLeftOut);
            names << (leftOut != u"?" ? leftOut : namedIn(b.text, shell::kOverLimit));
        }
        return names;
    }
};

TEST_F(BoxNames, EveryRefusalOfEveryScreenNamesItsBox)
{
    openMain();
    QStringList unnamed;
    int refused = 0;
    QStringList walked;
    for (const shell::MenuEntry& e : shell::menuTable()) {
        if (e.action != shell::MenuAction::Screen && e.action != shell::MenuAction::MasterList)
            continue;
        const QString code = QString::fromLatin1(e.screen);
        if (e.action == shell::MenuAction::Screen && walked.contains(code))
            continue;
        walked << code;
        SCOPED_TRACE(e.control);
        QPointer<QWidget> w = testing_support::openFromMenu(*main, e.control, e.screen);
        if (!w)
            continue;
        const QString where = code + u' ' + w->windowTitle();
        for (widgets::ImBox* box : w->findChildren<widgets::ImBox*>()) {
            const QString name = nameOf(box);
            if (namesNothing(name)) {
                unnamed << QStringLiteral("%1 %2: \"%3\"").arg(where, box->objectName(), name);
                continue;
            }
            if (!box->isVisible() || !box->isEnabled() || box->isReadOnly())
                continue;
            ++refused;
            const QStringList named = refuse(box);
            if (named != QStringList{name})
                unnamed << QStringLiteral("%1 %2: refused naming \"%3\"").arg(where, box->objectName(), named.join(u'|'));
        }
        for (widgets::ImMemo* memo : w->findChildren<widgets::ImMemo*>())
            if (namesNothing(shell::CaptionName(memo->captionName())))
                unnamed << QStringLiteral("%1 %2: \"%3\"").arg(where, memo->objectName(), memo->captionName());
        for (widgets::Grid* grid : w->findChildren<widgets::Grid*>()) {
            const bool offered = grid->isVisible() && grid->isEnabled() && grid->items() > 0;
            for (int c = 0; c < grid->cols(); ++c) {
                if (grid->view()->isColumnHidden(c) || grid->colStyle(c) != widgets::ColStyle::Text
                    || !grid->colEnabled(c))
                    continue;
                const QString name = shell::CaptionName(grid->cellName(0, c));
                const QString column = QStringLiteral("%1 %2 column %3").arg(where, grid->objectName()).arg(c);
                if (namesNothing(name)) {
                    unnamed << QStringLiteral("%1: \"%2\"").arg(column, name);
                    continue;
                }
                if (!offered || !grid->cellEnabled(0, c))
                    continue;
                ++refused;
                if (const QStringList named = refuse(grid, c); named != QStringList{name})
                    unnamed << QStringLiteral("%1: refused naming \"%2\"").arg(column, named.join(u'|'));
            }
        }
        boxes.clear();
        dropScreen(w);
    }
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
}

// The refusal as the clerk reads it on the box that comes up, and what the
// box or cell keeps of the paste.
TEST_F(BoxNames, TheRefusalsBoxReadsTheNameBesideTheBox)
{
    openMain();
    const struct {
        const char* item;
        const char* code;
        const char* control;
        int col;  // a grid's column; -1 for a box
        QString pasted;
        QString message;
        QString kept;
    } cases[] = {
        {"mnuMast_Item_Syai(0)", "KJM0030", "txtSyaiCD", -1, u"A🍣1"_qs,
         u"社員№には、シフトJISで表せない文字を除いて貼り付けました。"_qs, u"A1"_qs},
        {"mnuSystem_Item(0)", "KJM0110", "ctxStamp(6)", -1, u"🍣検印"_qs,
         u"印章７には、シフトJISで表せない文字を除いて貼り付けました。"_qs, u"検印"_qs},
        {"mnuDInput_Item_Koji(1)", "KJM0010", "cnbYear", -1, u"二〇二四"_qs, u"指定年度には数値を入力してください。"_qs,
         u""_qs},
        {"mnuMInput_Item_Mitu(1)", "KJP0100", "pfgKoji", 0, u"1🍣01"_qs,
         u"工事№には、シフトJISで表せない文字を除いて貼り付けました。"_qs, u"101"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        QPointer<QWidget> w = testing_support::openFromMenu(*main, c.item, c.code);
        ASSERT_TRUE(w);
        auto* target = w->findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_NE(target, nullptr);
        auto* grid = qobject_cast<widgets::Grid*>(target);
        if (grid) {
            grid->setFocus();
            grid->selectCell(0, c.col);
        } else {
            QTest::mouseClick(target, Qt::LeftButton);
        }
        testing_support::RealBoxes real(QString::fromLatin1(c.code) + u"-refusal"_qs);
        real.queueKey(Qt::Key_Return);
        masters_test::paste(c.pasted);
        ASSERT_EQ(real.boxes().size(), 1);
        EXPECT_EQ(real.boxes().front().text, c.message);
        ASSERT_EQ(real.drawn().size(), 1);
        EXPECT_TRUE(real.drawn().front().contains(c.message)) << real.drawn().front().toStdString();
        EXPECT_EQ(grid ? grid->cellText(0, c.col) : qobject_cast<QLineEdit*>(target)->text(), c.kept);
        const QString shot = testing_support::testFile(QString::fromLatin1(c.code) + u"-refused.png"_qs);
        w->grab().save(shot);
        testing_support::keepShot(shot);
        dropScreen(w);
    }
}

}  // namespace
