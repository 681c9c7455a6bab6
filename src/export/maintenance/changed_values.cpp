// What the table backup tells of the values it wrote otherwise than stored.
#include "export/maintenance/changed_values.h"

#include "export/maintenance/table_files.h"
#include "platform/db/db.h"
#include "platform/text/bytetext.h"
#include "platform/text/cp932.h"
#include "platform/text/csv_writer.h"

namespace maintenance {

namespace {

// Rows of a field beyond this number are counted but not named.
constexpr int kRowsNamed = 5;
constexpr qsizetype kShownLength = 40;

// A stored value as a clerk reads it in a box: bytes by their hex digits,
// a long text cut.
QString shown(const QVariant& v)
{
    QString s = db::typeOf(v) == QMetaType::QByteArray
                    ? QStringLiteral("X'%1'").arg(QString::fromLatin1(v.toByteArray().toHex().toUpper()))
                    : text::oneLine(db::NzText(v));
    // A text of 40 characters stays whole; one of 41 becomes its first 40 and the ellipsis.
    if (s.size() > kShownLength)
        s = s.left(kShownLength) + QStringLiteral("…");
    return s;
}

QString writtenAs(const ValueChange& change, const QVariant& stored)
{
    switch (change.kind) {
    case ValueChange::Number: return text::numberText(change.number);
    case ValueChange::Marks:
        // Encoding to code page 932 and back shows the text as the file will hold it, before it is
        // cut for display.
        return QStringLiteral("「%1」").arg(shown(cp932::decode(cp932::encode(db::NzText(stored)))));
    default: return QStringLiteral("0");
    }
}

}  // namespace

// Gathers the changes by table, field and whether the value was an empty number, so one field can
// have two entries. rowKey is a function so that the key is built only for a row that gets named.
void ChangedValues::add(const QString& table, const QString& fileName, const QString& field, const ValueChange& change,
                        const QVariant& stored, const std::function<QString()>& rowKey)
{
    if (change.kind == ValueChange::None)
        return;
    const bool empty = change.kind == ValueChange::EmptyNumber;
    // The size before the append is the index of the new entry, so the append must follow
    // directly. For a known key try_emplace keeps the index it has.
    const auto [at, added] = at_.try_emplace({table, field, empty}, fields_.size());
    if (added)
        fields_.append({table, fileName, field, empty, {}, 0});
    // Counted ahead of the row limit, so the totals in notice() include values whose rows are not
    // named.
    if (change.kind == ValueChange::Marks) {
        marks_ += change.marks;
        ++markedValues_;
    }
    Field& f = fields_[at->second];
    // count goes on when rows stops growing: after seven changes there are 5 rows and a count of
    // 7, and paragraphs() adds "ほか 2 行".
    if (++f.count > kRowsNamed)
        return;
    f.rows << (empty ? rowKey()
                     : QStringLiteral("%1 の行「%2」→ %3").arg(rowKey(), shown(stored), writtenAs(change, stored)));
}

// Gives one paragraph per entry, in the order the entries were first added. Empty numbers share a
// single line, while other changes get a line for each named row.
QStringList ChangedValues::paragraphs(bool empty) const
{
    QStringList out;
    for (const Field& f : fields_) {
        if (f.empty != empty)
            continue;
        const QString where
            = QStringLiteral("%1（%2）の %3").arg(labelOf(f.table), f.fileName, fieldCaption(f.table, f.field));
        const QString more = f.count > f.rows.size() ? QStringLiteral("ほか %1 行").arg(f.count - f.rows.size())
                                                     : QString();
        if (empty) {
            out << QStringLiteral("%1: %2 の行").arg(where, f.rows.join(QStringLiteral("、")))
                       + (more.isEmpty() ? QString() : u' ' + more);
            continue;
        }
        QStringList lines{where + u':'};
        for (const QString& row : f.rows)
            lines << QStringLiteral("　") + row;
        if (!more.isEmpty())
            lines << QStringLiteral("　") + more;
        out << lines.join(u'\n');
    }
    return out;
}

// Empty numbers do not count here: with nothing else changed the result is an empty string, and
// they are told only in notice().
QString ChangedValues::asked() const
{
    const QStringList changed = paragraphs(false);
    if (changed.isEmpty())
        return QString();
    return QStringLiteral("次の値は、このままではリストアで読み込めません。"
                          "数値の項目の文字は、数値として読めるもの（全角の数字や桁区切りのカンマ）はその数値として、"
                          "読めないものは 0 として、シフトJISで表せない文字は「?」として書き出します。\n\n%1\n\n")
        .arg(changed.join(u'\n'));
}

QString ChangedValues::notice() const
{
    const QStringList empty = paragraphs(true), changed = paragraphs(false);
    if (empty.isEmpty() && changed.isEmpty())
        return QString();
    QString text = QStringLiteral("バックアップを書き出しました。\n\n");
    if (!empty.isEmpty())
        text += QStringLiteral("次の数値の項目は空（数値が入っていない）だったため、0 として書き出しました。"
                               "リストアすると 0 になります。\n\n%1\n\n")
                    .arg(empty.join(u'\n'));
    if (!changed.isEmpty())
        text += QStringLiteral("次の値は、リストアで読み込める形に書き換えて書き出しました。"
                               "リストアすると「→」の後の値になります。\n\n%1\n\n")
                    .arg(changed.join(u'\n'));
    // Each value with marks also has an entry among the changed fields, so the early return above
    // cannot drop this line.
    if (marks_ > 0)
        text += QStringLiteral("シフトJISで表せない文字 %1 字（%2 項目）は「?」として書き出しました。\n")
                    .arg(marks_)
                    .arg(markedValues_);
    // The paragraphs end in blank lines for whatever follows; trimming removes those left at the
    // end.
    return text.trimmed();
}

}  // namespace maintenance
