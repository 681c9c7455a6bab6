// What the history and certificate tests share: rows of the evaluation
// table written as the build leaves them, a page's texts, and the PDF
// read-back.
#pragma once

#include "masters/gridmaster_test_support.h"
#include "platform/print/page_document.h"
#include "support/pdf_read.h"

#include <QDate>
#include <QVariant>

namespace evaluation_test {

struct Row {
    QVariant kno;
    int bucd = 1;
    QVariant bunm = QStringLiteral("建築");
    double koji = 1;
    QString name = QStringLiteral("工事");
    double amount = 1000;
    QVariant tax = 50;
    QVariant start, end;
    QString customerCode = QStringLiteral("C01");
    QVariant customer = QStringLiteral("山田工務店");
    int keiskb = 2;
    QVariant kojicd;  // KOJI when empty
    QVariant ryaku = QStringLiteral("建");
    QVariant pc = 0;
    int ukekb = 1;
    int basyocd = 0;
};

class EvaluationPrintTest : public masters_test::ScreenTest {
protected:
    void insert(const Row& r)
    {
        sql(QStringLiteral("INSERT INTO KEIS_HYO (KNO, NENDO, KKYACD, BUCD, KOJI, KOJICD, KOJINAME, BUNM, RYAKU,"
                           " KINGAKU, TAX, STARTYM, ENDYM, KKYANM, KEISKB, SYAINM, PC, UKEKB, UKENM, BASYOCD, BASYONM)"
                           " VALUES (?, 2024, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '佐藤', ?, ?, '元請', ?, '本町')"),
            {r.kno, r.customerCode, r.bucd, r.koji, r.kojicd.isNull() ? QVariant(r.koji) : r.kojicd, r.name, r.bunm,
             r.ryaku, r.amount, r.tax, r.start, r.end, r.customer, r.keiskb, r.pc, r.ukekb, r.basyocd});
    }
    // n projects named prefix-1 .. prefix-n.
    void insertMany(Row r, int n, const QString& prefix)
    {
        for (int i = 1; i <= n; ++i) {
            r.name = QStringLiteral("%1-%2").arg(prefix).arg(i, 2, 10, QChar(u'0'));
            r.koji = r.bucd * 1000 + i;
            insert(r);
        }
    }
};

// The page's texts joined, to look for a text anywhere on it.
inline QString pageText(const print::PageDocument& vp, int page) { return vp.pageTexts(page).join(u'\n'); }

inline int countOn(const print::PageDocument& vp, int page, const QString& needle)
{
    return int(pageText(vp, page).count(needle));
}

// The top of the first text op that contains the needle, -1 without one.
inline double topOf(const print::PageDocument& vp, int page, const QString& needle)
{
    for (const print::PageOp& op : vp.pageOps(page))
        if (op.kind == print::PageOp::Text && op.text.contains(needle))
            return op.y;
    return -1;
}

}  // namespace evaluation_test
