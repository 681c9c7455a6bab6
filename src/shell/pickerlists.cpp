// The picker's lists: master fillers, fixed code lists and searches.
#include "shell/pickerlists.h"

#include "shell/database.h"
#include "shell/master_tables.h"
#include "shell/wildcards.h"

namespace shell {

namespace {

// How a list writes its code cell.
enum class Code {
    Number,      // integer code in plain decimal; Null shows as an empty cell
    NullAsZero,  // the same, Null shown as 0
    Text,        // the field as trimmed text
    Project,     // "######0.00"
};

QString numberText(const QVariant& v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const qlonglong whole = v.toLongLong(&ok);
    // Doubles are kept out of this branch because QVariant rounds them to an integer without
    // reporting failure, so 12.5 would come out as 13.
    if (ok && v.typeId() != QMetaType::Double)
        return QString::number(whole);
    const double d = v.toDouble(&ok);
    // A value that is no number at all is shown as its text instead of being lost.
    if (!ok)
        return db::NzText(v);
    // Whole doubles go through the integer form because 15 significant digits would turn
    // 1000000000000000 into "1e+15".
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
CodeList fill(QLatin1StringView code, QLatin1StringView name, const QString& from, Code how,
              const db::Params& params = {})
{
    // Locals are destroyed in reverse order, so the recordset goes before the database it reads
    // from. Keep the two declarations in this order.
    db::Database database;
    db::Recordset rs;
    // Column names cannot be bound, so they go into the SQL as text, while values travel in
    // params. The rest of the query is appended after arg() has run, so a "%" in it is never taken
    // for a place marker.
    OpenDataQuery(database, rs, QStringLiteral("SELECT %1, %2 ").arg(code, name) + from, db::ReadOnly, params);
    CodeList rows;
    for (; !rs.Eof() && rows.size() < PickerMaxRows; rs.MoveNext())
        rows.append({codeText(rs.value(code), how), db::NzText(rs.value(name))});
    return rows;
}

// A master's codes with the name of the length given, in the order given
// (its code order unless told).
CodeList fill(const MasterTable& m, NameLength length, Code how, const QString& rest = {},
              const db::Params& params = {})
{
    // A given rest replaces the default ORDER BY altogether, so a caller that passes a WHERE must
    // bring its own ordering too.
    const QString from = QStringLiteral("FROM %1 ").arg(m.tableName())
                         + (rest.isEmpty() ? QStringLiteral("ORDER BY %1").arg(m.codeColumn()) : rest);
    return fill(m.codeColumn(), m.nameColumn(length), from, how, params);
}

// A search: the criteria that were given, joined by OR.
struct Search {
    // Both lists grow together: the nth "?" in the joined text takes the nth parameter. A new kind
    // of criterion must add exactly one parameter for each "?".
    QStringList where;
    db::Params params;

    void equals(QLatin1StringView column, const QVariant& value)
    {
        where << QStringLiteral("%1 = ?").arg(column);
        params << value;
    }
    void contains(QLatin1StringView column, const QString& text)
    {
        // A blank text is contained in every name, and since criteria are joined by OR it would
        // let every named row through and drown the others.
        if (db::NzText(text).isEmpty())
            return;
        where << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(column);
        params << ContainsPattern(text);
    }
    // With a vendor code and a kana given, the query ends "WHERE GYOSCD = ? OR GYOSKANA LIKE ?
    // ESCAPE '\' ORDER BY GYOSCD". With no criterion the WHERE is left out, since the keyword
    // alone would be a syntax error.
    CodeList run(const MasterTable& m, NameLength length, Code how) const
    {
        QString rest;
        if (!where.isEmpty())
            rest = QStringLiteral("WHERE ") + where.join(QStringLiteral(" OR ")) + u' ';
        return fill(m, length, how, rest + QStringLiteral("ORDER BY %1").arg(m.codeColumn()), params);
    }
};

}  // namespace

// QString::number ignores the locale, so there are no group separators and the decimal sign is a
// point: 1234.5 gives "1234.50".
QString ProjectCodeText(double code) { return QString::number(code, 'f', 2); }

CodeList FillBumeList() { return fill(master::Bume, NameLength::Short, Code::NullAsZero); }

CodeList FillBumeListUnsorted()
{
    // The order the rows were written in, as the table keeps them.
    return fill(master::Bume, NameLength::Short, Code::Text, QStringLiteral("ORDER BY rowid"));
}

CodeList FillGyosList() { return fill(master::Gyos, NameLength::Full, Code::Number); }
CodeList FillMituList() { return fill(master::Mitu, NameLength::Short, Code::Number); }
CodeList FillZaimList() { return fill(master::Zaim, NameLength::Short, Code::NullAsZero); }
CodeList FillSkubList() { return fill(master::Skub, NameLength::Short, Code::Number); }
CodeList FillSikaList() { return fill(master::Sika, NameLength::Short, Code::Number); }
CodeList FillKkyaList() { return fill(master::Kkya, NameLength::Short, Code::Text); }
CodeList FillSyaiList() { return fill(master::Syai, NameLength::Short, Code::Text); }

CodeList FillKojiListByYear(int year)
{
    // The year is bound to the "?" and the ordering is repeated here, because this text replaces
    // the default one.
    if (year >= 1)
        return fill(master::Koji, NameLength::Short, Code::Project,
                    QStringLiteral("WHERE NENDO = ? ORDER BY KOJICD DESC"), {year});
    return FillKojiList();
}

CodeList FillKojiList()
{
    return fill(master::Koji, NameLength::Short, Code::Project, QStringLiteral("ORDER BY KOJICD DESC"));
}

CodeList FillKojiListByCompletion()
{
    // KOJICD decides among projects that share a KANKOJICD, so the order within a group stays
    // fixed.
    return fill(master::Koji, NameLength::Short, Code::Project, QStringLiteral("ORDER BY KANKOJICD DESC, KOJICD DESC"));
}

CodeList FillKkubList() { return fill(master::Kkub, NameLength::Short, Code::Text); }
CodeList FillUkkbList() { return fill(master::Ukkb, NameLength::Short, Code::Text); }
CodeList FillBasyoList() { return fill(master::Basyo, NameLength::Short, Code::Text); }
CodeList FillDaiList() { return fill(master::Dai, NameLength::Short, Code::Text); }
CodeList FillKbunList() { return fill(master::Kbun, NameLength::Short, Code::Text); }
CodeList FillKazeiList() { return fill(master::Kazei, NameLength::Short, Code::Text); }

CodeList FillPayslipChoice()
{
    // The codes run against the usual yes/no sense: 0 prints the statement and 1 leaves it out.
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
    // The codes are not consecutive, so a row's position cannot stand in for its code.
    return {{QStringLiteral("1"), QStringLiteral("注文内")}, {QStringLiteral("9"), QStringLiteral("予算外")}};
}

CodeList SearchGyos(int code, const QString& kana, const QString& name)
{
    Search s;
    // The code is an int and cannot be blank, so 0 stands for "not given"; bound as a criterion it
    // would look for a vendor numbered 0.
    if (code != 0)
        s.equals(master::Gyos.codeColumn(), code);
    s.contains(QLatin1StringView("GYOSKANA"), kana);
    s.contains(master::Gyos.nameColumn(NameLength::Full), name);
    return s.run(master::Gyos, NameLength::Full, Code::Number);
}

CodeList SearchSyai(const QString& code, const QString& kana, const QString& name)
{
    Search s;
    // The code is text here and must match as a whole, unlike kana and name. It is bound trimmed,
    // so blanks typed around it do not spoil the match.
    if (!db::NzText(code).isEmpty())
        s.equals(master::Syai.codeColumn(), db::NzText(code));
    s.contains(QLatin1StringView("SYAIKANA"), kana);
    s.contains(master::Syai.nameColumn(), name);
    return s.run(master::Syai, NameLength::Short, Code::Text);
}

CodeList SearchKkya(const QString& code, const QString& kana, const QString& name)
{
    Search s;
    if (!db::NzText(code).isEmpty())
        s.equals(master::Kkya.codeColumn(), db::NzText(code));
    s.contains(QLatin1StringView("KKYAKANA"), kana);
    s.contains(master::Kkya.nameColumn(), name);
    return s.run(master::Kkya, NameLength::Short, Code::Text);
}

}  // namespace shell
