// The picker's lists: master fillers, fixed code lists and searches.
#include "shell/pickerlists.h"

#include "shell/database.h"
#include "shell/wildcards.h"

namespace shell {

namespace {

// How a list writes its code cell.
enum class Code {
    Number,       // integer code in plain decimal; Null shows as an empty cell
    NullAsZero,   // the same, Null shown as 0
    Text,         // the field as trimmed text
    Project,      // "######0.00"
};

QString numberText(const QVariant& v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const qlonglong whole = v.toLongLong(&ok);
    if (ok && v.typeId() != QMetaType::Double)
        return QString::number(whole);
    const double d = v.toDouble(&ok);
    if (!ok)
        return db::NzText(v);
    if (d == double(qlonglong(d)))
        return QString::number(qlonglong(d));
    return QString::number(d, 'g', 15);
}

QString codeText(const QVariant& v, Code how)
{
    switch (how) {
    case Code::Number: return numberText(v);
    case Code::NullAsZero: return numberText(db::NzValue(v));
    case Code::Text: return db::NzText(v);
    case Code::Project: return v.isNull() ? QString() : ProjectCodeText(v.toDouble());
    }
    return {};
}

// The code and name columns of the rows from the rest of the query
// ("FROM ..."), in its order, up to what the picker can show.
CodeList fill(const char* code, const char* name, const QString& from, Code how, const db::Params& params = {})
{
    db::Database database;
    db::Recordset rs;
    OpenDataQuery(database, rs,
                  QStringLiteral("SELECT %1, %2 ").arg(QLatin1StringView(code), QLatin1StringView(name)) + from,
                  db::ReadOnly, params);
    CodeList rows;
    for (; !rs.Eof() && rows.size() < PickerMaxRows; rs.MoveNext())
        rows.append({codeText(rs.value(QLatin1StringView(code)), how), db::NzText(rs.value(QLatin1StringView(name)))});
    return rows;
}

// A search: the criteria that were given, joined by OR.
struct Search {
    QStringList where;
    db::Params params;

    void equals(const char* column, const QVariant& value)
    {
        where << QStringLiteral("%1 = ?").arg(QLatin1String(column));
        params << value;
    }
    void contains(const char* column, const QString& text)
    {
        if (db::NzText(text).isEmpty())
            return;
        where << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(QLatin1String(column));
        params << ContainsPattern(text);
    }
    CodeList run(const char* code, const char* name, const char* table, const char* order, Code how) const
    {
        QString from = QStringLiteral("FROM %1").arg(QLatin1String(table));
        if (!where.isEmpty())
            from += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" OR "));
        from += QStringLiteral(" ORDER BY ") + QLatin1String(order);
        return fill(code, name, from, how, params);
    }
};

}  // namespace

QString ProjectCodeText(double code) { return QString::number(code, 'f', 2); }

CodeList FillBumeList()
{
    return fill("BUCD", "BUNM", QStringLiteral("FROM BUME_MST ORDER BY BUCD"), Code::NullAsZero);
}

CodeList FillBumeListUnsorted()
{
    // The order the rows were written in, as the table keeps them.
    return fill("BUCD", "BUNM", QStringLiteral("FROM BUME_MST ORDER BY rowid"), Code::Text);
}

CodeList FillGyosList()
{
    return fill("GYOSCD", "GYOSNAME", QStringLiteral("FROM GYOS_MST ORDER BY GYOSCD"), Code::Number);
}

CodeList FillMituList()
{
    return fill("MITUCD", "MITUNM", QStringLiteral("FROM MITU_MST ORDER BY MITUCD"), Code::Number);
}

CodeList FillZaimList()
{
    return fill("ZAIMCD", "ZAIMNM", QStringLiteral("FROM ZAIM_MST ORDER BY ZAIMCD"), Code::NullAsZero);
}

CodeList FillSkubList()
{
    return fill("SITAKB", "SITANM", QStringLiteral("FROM SKUB_MST ORDER BY SITAKB"), Code::Number);
}

CodeList FillSikaList()
{
    return fill("SIKAKUCD", "SIKAKUNM", QStringLiteral("FROM SIKA_MST ORDER BY SIKAKUCD"), Code::Number);
}

CodeList FillKkyaList()
{
    return fill("KKYACD", "KKYANM", QStringLiteral("FROM KKYA_MST ORDER BY KKYACD"), Code::Text);
}

CodeList FillSyaiList()
{
    return fill("SYAICD", "SYAINM", QStringLiteral("FROM SYAI_MST ORDER BY SYAICD"), Code::Text);
}

CodeList FillKojiListByYear(int year)
{
    if (year >= 1)
        return fill("KOJICD", "KOJINM", QStringLiteral("FROM KOJI_MST WHERE NENDO = ? ORDER BY KOJICD DESC"),
                    Code::Project, {year});
    return fill("KOJICD", "KOJINM", QStringLiteral("FROM KOJI_MST ORDER BY KOJICD DESC"), Code::Project);
}

CodeList FillKojiListByCompletion()
{
    return fill("KOJICD", "KOJINM", QStringLiteral("FROM KOJI_MST ORDER BY KANKOJICD DESC, KOJICD DESC"),
                Code::Project);
}

CodeList FillKkubList()
{
    return fill("KEIKB", "KEINM", QStringLiteral("FROM KKUB_MST ORDER BY KEIKB"), Code::Text);
}

CodeList FillUkkbList()
{
    return fill("UKEKB", "UKENM", QStringLiteral("FROM UKKB_MST ORDER BY UKEKB"), Code::Text);
}

CodeList FillBasyoList()
{
    return fill("BASYOCD", "BASYONM", QStringLiteral("FROM BASY_MST ORDER BY BASYOCD"), Code::Text);
}

CodeList FillDaiList()
{
    return fill("DAICD", "DAINM", QStringLiteral("FROM ZDAI_MST ORDER BY DAICD"), Code::Text);
}

CodeList FillKbunList()
{
    return fill("BUNCD", "BUNNM", QStringLiteral("FROM KBUN_MST ORDER BY BUNCD"), Code::Text);
}

CodeList FillKazeiList()
{
    return fill("KAZEICD", "KAZEINM", QStringLiteral("FROM KAZE_MST ORDER BY KAZEICD"), Code::Text);
}

CodeList FillPayslipChoice()
{
    return {{QStringLiteral("0"), QStringLiteral("支払明細書を出力する")},
            {QStringLiteral("1"), QStringLiteral("支払明細書を出力しない")}};
}

CodeList FillPayMethodChoice()
{
    return {{QStringLiteral("1"), QStringLiteral("現金")},
            {QStringLiteral("2"), QStringLiteral("振込")},
            {QStringLiteral("3"), QStringLiteral("手形")}};
}

CodeList FillAccountTypeChoice()
{
    return {{QStringLiteral("1"), QStringLiteral("普通")}, {QStringLiteral("2"), QStringLiteral("当座")}};
}

CodeList FillBudgetClassChoice()
{
    return {{QStringLiteral("1"), QStringLiteral("注文内")}, {QStringLiteral("9"), QStringLiteral("予算外")}};
}

CodeList SearchGyos(int code, const QString& kana, const QString& name)
{
    Search s;
    if (code != 0)
        s.equals("GYOSCD", code);
    s.contains("GYOSKANA", kana);
    s.contains("GYOSNAME", name);
    return s.run("GYOSCD", "GYOSNAME", "GYOS_MST", "GYOSCD", Code::Number);
}

CodeList SearchSyai(const QString& code, const QString& kana, const QString& name)
{
    Search s;
    if (!db::NzText(code).isEmpty())
        s.equals("SYAICD", db::NzText(code));
    s.contains("SYAIKANA", kana);
    s.contains("SYAINM", name);
    return s.run("SYAICD", "SYAINM", "SYAI_MST", "SYAICD", Code::Text);
}

CodeList SearchKkya(const QString& code, const QString& kana, const QString& name)
{
    Search s;
    if (!db::NzText(code).isEmpty())
        s.equals("KKYACD", db::NzText(code));
    s.contains("KKYAKANA", kana);
    s.contains("KKYANM", name);
    return s.run("KKYACD", "KKYANM", "KKYA_MST", "KKYACD", Code::Text);
}

}  // namespace shell
