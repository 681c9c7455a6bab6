// The head of a list's page in its forms: the stamp beside the title over
// an empty line, or under it; with no stamp; with a ledger's group.
#include "platform/print/list_head.h"

#include "platform/print/page_document.h"

#include <gtest/gtest.h>

namespace {

using print::PageDocument;
using print::PageOp;

PageOp textOp(const PageDocument& d, const QString& text)
{
    for (const PageOp& op : d.pageOps(0))
        if (op.kind == PageOp::Text && op.text == text)
            return op;
    ADD_FAILURE() << "no text " << text.toStdString();
    return PageOp();
}

struct Drawn {
    PageDocument doc;
    Drawn(const print::ListHead& head, int page)
    {
        doc.setPreview(true);
        doc.setFontName(QStringLiteral("ＭＳ ゴシック"));
        doc.setMarginTop(1008);
        doc.StartDoc();
        print::drawListHead(doc, head, page);
        // The state the head leaves, then a line of the list's own.
        EXPECT_EQ(doc.FontSize(), 10);
        EXPECT_FALSE(doc.FontBold());
        EXPECT_EQ(doc.TextAlign(), print::AlignRight);
        doc.setTextAlign(print::AlignLeft);
        doc.Text(QStringLiteral("next\r"));
        doc.EndDoc();
    }
};

TEST(ListHead, StampBesideOrUnderTheTitleAndTheLineAfterIt)
{
    const QString stamp = print::stampText(QDateTime(QDate(2025, 6, 3), QTime(9, 5, 7)));
    EXPECT_EQ(stamp, "2025.06.03 09:05:07");

    const Drawn beside({.title = QStringLiteral("業者別支払一覧表"), .stamp = stamp}, 3);
    const PageOp title = textOp(beside.doc, QStringLiteral("業者別支払一覧表"));
    const PageOp right = textOp(beside.doc, stamp + QStringLiteral("  Page:3"));
    const PageOp next = textOp(beside.doc, QStringLiteral("next"));
    EXPECT_EQ(beside.doc.fonts()[title.font].size, 14);
    EXPECT_TRUE(beside.doc.fonts()[title.font].bold);
    EXPECT_EQ(beside.doc.fonts()[right.font].size, 10);
    EXPECT_FALSE(beside.doc.fonts()[right.font].bold);
    EXPECT_EQ(right.y, title.y);
    EXPECT_NEAR(title.x + title.w / 2, beside.doc.PageWidth() / 2 - PageDocument::printableOffset(), 1);
    EXPECT_GT(right.x, title.x + title.w);

    const Drawn under({.title = QStringLiteral("工事ﾏｽﾀﾘｽﾄ"), .stamp = stamp, .stampUnderTitle = true}, 3);
    const PageOp title2 = textOp(under.doc, QStringLiteral("工事ﾏｽﾀﾘｽﾄ"));
    const PageOp right2 = textOp(under.doc, stamp + QStringLiteral("  Page:3"));
    const PageOp next2 = textOp(under.doc, QStringLiteral("next"));
    EXPECT_GT(right2.y, title2.y);
    EXPECT_NEAR(right2.x + right2.w, right.x + right.w, 1);  // both end at the right margin
    // Two lines under the title either way: the stamp's and an empty one, or the stamp's.
    EXPECT_EQ(next2.y, next.y);
    EXPECT_GT(next.y, right.y + right.h);
}

TEST(ListHead, WithoutAStampAndWithAGroup)
{
    const Drawn statement({.title = QStringLiteral("支払明細書")}, 2);
    textOp(statement.doc, QStringLiteral("Page:2"));

    const Drawn ledger(
        {.title = QStringLiteral("業者別台帳"), .stamp = QStringLiteral("2025.06.03 09:05:07"), .group = 4}, 12);
    textOp(ledger.doc, QStringLiteral("2025.06.03 09:05:07  ｸﾞﾙｰﾌﾟ:4  Page:12"));
}

}  // namespace
