// The function-key bar's captions as the user reads them: two centred lines,
// the label over its key, none of it cut by the button's edge.
#include "platform/widgets/caption_button.h"
#include "platform/widgets/function_keys.h"
#include "support/caption_check.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

// Outer blanks are dropped, full-width ones too, and the blank run before the bracket becomes the
// line break. Blanks inside the label stay: "  決    定      (Enter)" gives "決    定" over "(Enter)".
// With no blank before the bracket, as in "縮小(&D)", the caption stays on one line, and a lone
// blank gives an empty text.
TEST(CaptionButton, BreaksAtTheBlankRunBeforeTheKey)
{
    const struct {
        const char* caption;
        const char* shown;
    } cases[] = {
        {"　終了　     ( &X )", "終了\n( &X )"},
        {"  決    定      (Enter)", "決    定\n(Enter)"},
        {"  印 刷     ( &P ) ", "印 刷\n( &P )"},
        {" ﾌﾟﾚﾋﾞｭｰ    ( &V ) ", "ﾌﾟﾚﾋﾞｭｰ\n( &V )"},
        {"縮小(&D)", "縮小(&D)"},
        {" ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(widgets::wrappedCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.shown)) << c.caption;
}

TEST(CaptionButton, EveryCaptionOfTheBarShowsWholeOnTwoLines)
{
    const char* captions[] = {
        "　終了　     ( &X )",    "   検索         ( &S )",   "   中止         ( &E )", "  行追加       ( &A )",
        "  行挿入        ( &I )", "  行削除       ( &D )",    "   複写         ( &C )", "   登録         ( &U )",
        "   削除         ( &D )", "  抽    出        ( &F )", "  印 刷     ( &P ) ",    "  終 了     ( &E )",
    };
    widgets::FunctionKeyForm form(widgets::KeyRegime::Entry);
    form.setSizeTwips(12000, 8000);
    // Keys count from 1 and the array from 0, so F1 takes captions[0]; the array must hold twelve
    // entries.
    for (int n = 1; n <= 12; ++n)
        form.setFunctionKey(n, QString::fromUtf8(captions[n - 1]), [] {});
    form.show();
    for (int n = 1; n <= 12; ++n) {
        QPushButton* b = form.cmdF(n);
        SCOPED_TRACE(captions[n - 1]);
        EXPECT_TRUE(qobject_cast<widgets::CaptionButton*>(b));
        EXPECT_TRUE(testing_support::captionFits(
            b, 2, testing_support::testFile(QStringLiteral("caption_bar_F%1.png").arg(n))));
        // The key letter still presses it.
        EXPECT_EQ(b->text(), QString::fromUtf8(captions[n - 1]));
    }
}

TEST(CaptionButton, ASmallButtonShrinksTheCaptionRatherThanCutIt)
{
    widgets::CaptionButton b(QStringLiteral("  行挿入        ( &I )"), nullptr);
    // 14 points is the size asked for; the sizes below vary both width and height, 81x33 being the
    // widest but lower than 63x41.
    b.setFont(QFont(QStringLiteral("ＭＳ Ｐ明朝"), 14));
    for (const QSize size : {QSize(63, 41), QSize(50, 30), QSize(81, 33)}) {
        b.resize(size);
        b.show();
        EXPECT_TRUE(testing_support::captionFits(
            &b, 2,
            testing_support::testFile(QStringLiteral("caption_small_%1x%2.png").arg(size.width()).arg(size.height()))));
        // Fitting alone is not enough: the caption's font must have gone below the 14 points set
        // above.
        EXPECT_LT(b.captionFont().pointSizeF(), 14);
    }
}

}  // namespace
