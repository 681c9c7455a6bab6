// Which column each bound value of a write statement is stored into, read
// from the statement's text, so that a value written through Execute meets
// the same checks as one written through a recordset. SQLite tells which
// table a statement writes but not which parameter feeds which column; the
// forms the program writes with are simple enough to read here:
//   INSERT [OR ...] INTO t [(c, ...)] VALUES (?, ...)[, (...)]
//   INSERT [OR ...] INTO t [(c, ...)] SELECT ?, ... FROM ...
//   UPDATE [OR ...] t SET c = ?, ... [WHERE ...]
// A parameter inside an expression, a WHERE or any other form maps to no
// column; its value still has to have a code-page-932 form (Execute checks
// every text bound to a write statement).
#include "platform/db/connection.h"

#include <functional>

namespace db {

namespace {

struct Token {
    enum Kind { Word, Name, Param, Open, Close, Comma, Dot, Equals, Other } kind;
    QString text;    // a word upper-cased, a quoted name without its quotes
    int param = -1;  // the parameter's position (from 0) for Param
};

// Blanks, comments and literals are passed over; a named or numbered
// parameter makes the text unreadable here (the caller binds by position).
bool tokenize(const QString& sql, std::vector<Token>& out)
{
    const qsizetype n = sql.size();
    int params = 0;
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString text;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    if (close != u']' && i + 1 < n && sql[i + 1] == close) {
                        text += close;
                        i += 2;
                        continue;
                    }
                    break;
                }
                text += sql[i++];
            }
            if (i >= n)
                return false;
            ++i;
            out.push_back({c == u'\'' ? Token::Other : Token::Name, text});
        } else if (c == u'?') {
            ++i;
            if (i < n && sql[i].isDigit())
                return false;
            out.push_back({Token::Param, QString(), params++});
        } else if (c == u':' || c == u'@' || c == u'$') {
            return false;
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = i;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$'))
                ++i;
            out.push_back({Token::Word, sql.mid(start, i - start)});
        } else {
            Token::Kind kind = Token::Other;
            switch (c.unicode()) {
            case u'(': kind = Token::Open; break;
            case u')': kind = Token::Close; break;
            case u',': kind = Token::Comma; break;
            case u'.': kind = Token::Dot; break;
            case u'=': kind = Token::Equals; break;
            default: break;
            }
            if (c == u'=' && i + 1 < n && sql[i + 1] == u'=')
                ++i;
            out.push_back({kind, QString(c)});
            ++i;
        }
    }
    return true;
}

class TokenReader {
public:
    explicit TokenReader(const std::vector<Token>& t) : t_(t) {}
    bool atEnd() const { return p_ >= t_.size(); }
    const Token& peek() const
    {
        static const Token end{Token::Other, QString()};
        return atEnd() ? end : t_[p_];
    }
    bool word(const char* w) const
    {
        return peek().kind == Token::Word && peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool accept(const char* w)
    {
        if (!word(w))
            return false;
        ++p_;
        return true;
    }
    void skip()
    {
        if (!atEnd())
            ++p_;
    }
    bool accept(Token::Kind k)
    {
        if (peek().kind != k)
            return false;
        ++p_;
        return true;
    }
    // A name, perhaps "schema.name": the last part.
    bool name(QString* out)
    {
        if (peek().kind != Token::Word && peek().kind != Token::Name)
            return false;
        *out = t_[p_++].text;
        if (peek().kind == Token::Dot && p_ + 1 < t_.size()
            && (t_[p_ + 1].kind == Token::Word || t_[p_ + 1].kind == Token::Name)) {
            *out = t_[p_ + 1].text;
            p_ += 2;
        }
        return true;
    }
    // One item of a list, up to a comma or closing bracket at its own depth
    // or one of the stop words: the parameter it is when it is only that.
    int item(std::initializer_list<const char*> stops)
    {
        int depth = 0;
        int param = -1;
        int tokens = 0;
        while (!atEnd()) {
            const Token& t = peek();
            if (depth == 0) {
                if (t.kind == Token::Comma || t.kind == Token::Close)
                    break;
                bool stop = false;
                for (const char* s : stops)
                    stop = stop || word(s);
                if (stop)
                    break;
            }
            if (t.kind == Token::Open)
                ++depth;
            if (t.kind == Token::Close)
                --depth;
            if (t.kind == Token::Param)
                param = t.param;
            ++tokens;
            ++p_;
        }
        return tokens == 1 ? param : -1;
    }

private:
    const std::vector<Token>& t_;
    size_t p_ = 0;
};

void place(WriteTarget& target, int param, const QString& column)
{
    if (param >= 0 && param < target.columns.size())
        target.columns[param] = column;
}

void readInsert(TokenReader& r, WriteTarget& target, const std::function<QStringList()>& tableColumns)
{
    if (r.accept("OR"))
        r.skip();  // the conflict clause's word
    if (!r.accept("INTO") || !r.name(&target.table))
        return;
    if (r.accept("AS")) {
        QString alias;
        r.name(&alias);
    }
    QStringList columns;
    if (r.accept(Token::Open)) {
        QString c;
        while (r.name(&c)) {
            columns << c;
            if (!r.accept(Token::Comma))
                break;
        }
        if (!r.accept(Token::Close))
            return;
    } else {
        columns = tableColumns();
    }
    if (r.accept("VALUES")) {
        while (r.accept(Token::Open)) {
            for (qsizetype i = 0;; ++i) {
                const int param = r.item({});
                if (i < columns.size())
                    place(target, param, columns[i]);
                if (!r.accept(Token::Comma))
                    break;
            }
            if (!r.accept(Token::Close) || !r.accept(Token::Comma))
                return;
        }
    } else if (r.accept("SELECT")) {
        if (!r.accept("DISTINCT"))
            r.accept("ALL");
        for (qsizetype i = 0;; ++i) {
            const int param = r.item({"FROM", "WHERE", "GROUP", "ORDER", "LIMIT", "UNION", "EXCEPT", "INTERSECT"});
            if (i < columns.size())
                place(target, param, columns[i]);
            if (!r.accept(Token::Comma))
                break;
        }
    }
}

void readUpdate(TokenReader& r, WriteTarget& target)
{
    if (r.accept("OR"))
        r.skip();
    if (!r.name(&target.table))
        return;
    if (r.accept("AS") || (!r.word("SET") && r.peek().kind == Token::Word)) {
        QString alias;
        r.name(&alias);
    }
    if (!r.accept("SET"))
        return;
    for (;;) {
        QString column;
        if (!r.name(&column) || !r.accept(Token::Equals))
            return;  // "(a, b) = (...)" maps nothing
        place(target, r.item({"WHERE", "FROM", "RETURNING", "ORDER", "LIMIT"}), column);
        if (!r.accept(Token::Comma))
            return;
    }
}

}  // namespace

WriteTarget writeTarget(const QString& sql, const std::function<QStringList(const QString&)>& tableColumns)
{
    WriteTarget target;
    std::vector<Token> tokens;
    if (!tokenize(sql, tokens))
        return target;
    int params = 0;
    for (const Token& t : tokens)
        params += t.kind == Token::Param ? 1 : 0;
    target.columns.resize(params);
    TokenReader r(tokens);
    if (r.accept("INSERT") || r.accept("REPLACE")) {
        readInsert(r, target, [&] { return tableColumns(target.table); });
    } else if (r.accept("UPDATE")) {
        readUpdate(r, target);
    }
    bool any = false;
    for (const QString& c : target.columns)
        any = any || !c.isEmpty();
    if (!any)
        target.table.clear();
    return target;
}

}  // namespace db
