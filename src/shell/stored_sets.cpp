#include "shell/stored_sets.h"

#include "shell/messages.h"

#include <QByteArray>
#include <QDate>
#include <QHashFunctions>

#include <cstring>

namespace shell {

namespace {

// Two independent 64-bit hashes of each row, summed over the rows: the sum
// does not depend on the order the rows are read in.
constexpr size_t kSeedA = 0x9E3779B97F4A7C15ull;
constexpr size_t kSeedB = 0xC2B2AE3D27D4EB4Full;

template <class T>
void put(QByteArray& out, char tag, const T& value)
{
    out.append(tag);
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A value with its kind: the integer 5, the amount 5.0 and the text "5" are
// three values.
void putValue(QByteArray& out, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType: out.append('N'); break;
    case QMetaType::Int:
    case QMetaType::LongLong: put(out, 'I', qint64(v.toLongLong())); break;
    case QMetaType::Double: put(out, 'D', v.toDouble()); break;
    case QMetaType::QDate: put(out, 'd', qint64(v.toDate().toJulianDay())); break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        put(out, 'B', qint64(b.size()));
        out.append(b);
        break;
    }
    default: {
        const QString s = v.toString();
        put(out, 'T', qint64(s.size()));
        out.append(reinterpret_cast<const char*>(s.constData()), s.size() * qsizetype(sizeof(QChar)));
        break;
    }
    }
}

}  // namespace

void RowsPrint::addRow(const db::Recordset& rs, int part)
{
    QByteArray row;
    row.reserve(256);
    put(row, 'P', part);
    for (int i = 0; i < rs.FieldCount(); ++i)
        putValue(row, rs.value(i));
    ++rows_;
    a_ += qHashBits(row.constData(), size_t(row.size()), kSeedA);
    b_ += qHashBits(row.constData(), size_t(row.size()), kSeedB);
}

void RowsPrint::addRows(db::Database& database, const QString& sql, const db::Params& params, int part)
{
    db::Recordset rs(database, sql, db::ReadOnly, params);
    for (; !rs.Eof(); rs.MoveNext())
        addRow(rs, part);
}

ChangedElsewhere::ChangedElsewhere(const QString& what)
    : db::Error(QStringLiteral("%1は、この画面で読み込んだ後に、ほかの画面またはほかのコンピューターで変更されました。\n"
                               "入力した内容は保存していません（画面には残っています）。\n"
                               "変更を見るには、読み込み直してください。")
                    .arg(what))
{}

void RequireUnchanged(const RowsPrint& stored, const RowsPrint& loaded, const QString& what)
{
    if (!(stored == loaded))
        throw ChangedElsewhere(what);
}

void TellChangedElsewhere(const ChangedElsewhere& refusal)
{
    MsgBox(refusal.text(), MsgOk | MsgExclamation, QStringLiteral("メッセージ"));
}

}  // namespace shell
