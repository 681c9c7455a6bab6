// Three writers on one month of deposits for a while, then a count of what
// each was told and what the file holds: two copies of the program, each a
// KJI0070 typed into as a clerk types (load the month, add a deposit,
// change one, delete one, F7), mostly on their own projects and now and
// then on a row the other changes too; and a third writer through the
// sqlite3 library in short transactions. Each writer logs every save it
// made and what it was told; the check then counts the writes lost (told
// stored, yet neither in the file nor replaced by a later stored write of
// that row), the refusals with their cause (another writer changed the row
// named since this one's load) and those without.
//
//   bench_deposit_soak [--seconds N] [--keep FOLDER]   (600 s by default)
//
// By hand only: ctest runs none of it. Every amount a writer stores is one
// no other write stores, so each row's history reads back from the amounts.
#include "entry/deposits/deposits_by_month.h"
#include "platform/db/db.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "shell/application.h"
#include "shell/messages.h"
#include "shell/others_changes.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/stored_sets.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// The month is a half-open range of date texts: year-month-day texts sort as dates do, so >= first
// and < end takes in the whole of May. check() writes the same two dates out in its query, and
// kMonthTyped names the same month for the screen; all three must move together.
const char* const kMonthFirst = "2024-05-01";
const char* const kMonthEnd = "2024-06-01";
const QString kMonthTyped = QStringLiteral("202405");
constexpr double kShared = 900;  // the project both programs change now and then
// Only the sqlite3 writer adds, changes and deletes rows of this project; the two programs leave
// it alone.
constexpr double kThirdsProject = 301;
// The piece of a box's text by which save() knows a refusal for the lock. A box without it, and
// without the other-writer text, is logged as Outcome::Other and counts as a fault.
const QString kLockWait = QStringLiteral("保存中か最適化中");

// Wall-clock time, since processes compare it with each other: the end time is handed to each
// writer as an absolute value, and check() sets one log's times against another's.
qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// A log record is one line with tabs between its fields, so a newline or tab inside a box text
// would split it and readLog() would misread the rest.
QString oneLine(QString s)
{
    s.replace(u'\n', u' ').replace(u'\t', u' ');
    return s;
}

// One write a save carries: a deposit added (to its amount), changed (from
// one amount to another) or deleted (from its amount).
struct Op {
    char kind = 'a';  // a, c, d
    double project = 0;
    // The amounts are the row's identity in the log: an add leaves from at 0, a delete leaves to
    // at 0.
    qint64 from = 0;
    qint64 to = 0;
};

// The log form of an op: a change of project 101 from 9000001 to 1000005 reads
// c:101:9000001:1000005. Neither a tab nor a semicolon occurs in it, so ops can be joined inside
// one log field.
QString opText(const Op& o)
{
    return QStringLiteral("%1:%2:%3:%4").arg(QChar::fromLatin1(o.kind)).arg(o.project).arg(o.from).arg(o.to);
}

// The reverse of opText(). Missing parts come out as empty texts from value(), so a damaged op
// becomes kind '?' with zeros instead of an index out of range.
Op opOf(const QString& text)
{
    const QStringList p = text.split(u':');
    Op o;
    o.kind = p.value(0).isEmpty() ? '?' : p[0][0].toLatin1();
    o.project = p.value(1).toDouble();
    o.from = p.value(2).toLongLong();
    o.to = p.value(3).toLongLong();
    return o;
}

// The outcomes a writer logs for one try of a save.
namespace Outcome {
// These words travel through the log files: the writers' processes write them and check() compares
// them after reading back. load() adds one more, the plain word "load".
const QString Stored = QStringLiteral("stored");
const QString Changed = QStringLiteral("changed");  // refused: a row changed on both
const QString Lock = QStringLiteral("lock");        // refused: the lock wait ran out
const QString Other = QStringLiteral("other");      // another box
const QString Astray = QStringLiteral("astray");    // the screen did not show what was typed: not saved
}  // namespace Outcome

// Each writer process has its own file, so lines of different writers cannot mix; readLog() relies
// on the order of the eight fields.
class Log {
public:
    explicit Log(const QString& path) : file_(path)
    {
        file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    }
    // One try: writer, try number, outcome, began, ended, answer, ops, box texts.
    void attempt(int writer, int n, const QString& outcome, qint64 began, qint64 ended, const QString& answer,
                 const std::vector<Op>& ops, const QString& boxes)
    {
        // A try without ops, such as a refused load, leaves this field empty, which readLog()
        // turns back into no ops.
        QStringList texts;
        for (const Op& o : ops)
            texts << opText(o);
        // The three texts go in with one arg() call, which fills their places at once; chained
        // calls would take a percent sign and digit inside a box text for a place to fill.
        const QString line = QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\n")
                                 .arg(writer)
                                 .arg(n)
                                 .arg(outcome)
                                 .arg(began)
                                 .arg(ended)
                                 .arg(answer, texts.join(u';'), oneLine(boxes));
        file_.write(line.toUtf8());
        // Flushed at each try, so the saves already answered stay on record if the process dies
        // later.
        file_.flush();
    }

private:
    QFile file_;
};

// --- a program: KJI0070 typed into -------------------------------------------

QPointer<QWidget>& screenShown()
{
    // A QPointer turns null when the widget is destroyed, so focused() cannot be left with a
    // dangling screen. The Clerk constructor sets it.
    static QPointer<QWidget> screen;
    return screen;
}

// Where the keyboard's keys go; a progress window that came and went leaves
// the offscreen platform without an active window.
QWidget* focused()
{
    if (QWidget* target = QApplication::focusWidget())
        return target;
    QWidget* screen = screenShown();
    if (screen && screen->isVisible()) {
        // Made active again first, so that the focus returns to the screen; its own last focused
        // child then takes the keys, or the screen itself if it has none.
        QApplication::setActiveWindow(screen);
        if (QWidget* inside = screen->focusWidget())
            return inside;
        return screen;
    }
    return QApplication::activeWindow();
}

// The target is looked up at each call, because a key may move the focus and the next one must go
// where the focus went.
void press(Qt::Key key) { QTest::keyClick(focused(), key); }
// Qt numbers the function keys in a row from F1, so 7 gives Key_F1 + 6, which is F7.
void functionKey(int n) { press(static_cast<Qt::Key>(Qt::Key_F1 + n - 1)); }
// The focus is looked up once here, and every character of the text is sent to that one widget.
void typeText(const QString& text) { QTest::keyClicks(focused(), text); }

// One simulated user on one screen. run() repeats oneRound(), which loads the month, draws up a
// list of ops, has typeOps() enter and verify them, then has save() press F7 and log the answer.
// The ops list is the thread through it all: what is typed, what the screen is checked against and
// what the log claims.
class Clerk {
public:
    Clerk(int writer, const QString& logPath, qint64 endMs)
        : writer_(writer), log_(logPath), endMs_(endMs), random_(std::random_device{}() ^ unsigned(writer))
    {
        // The two programs own different projects, so their own rows meet no change from the other
        // program; the clashes come from kShared. makeData() must create each project named here.
        own_ = writer == 1 ? std::vector<double>{101, 102} : std::vector<double>{201, 202};
        screen_ = std::make_unique<entry::deposits::KJI0070>();
        // Set before the screen is shown, so focused() can already fall back on it.
        screenShown() = screen_.get();
        screen_->show();
        QApplication::setActiveWindow(screen_.get());
        screen_->activateWindow();
        // A screen that does not become active gives a warning and no more; focused() tries to
        // activate it again at the first key that finds no focus.
        if (!QTest::qWaitForWindowActive(screen_.get()))
            std::fprintf(stderr, "deposit_soak: program %d's screen is not active\n", writer);
    }

    void run()
    {
        // The end is tested between rounds, so a round begun just before it still finishes its
        // saves, with their lock waits. runSoak() allows extra time for this.
        while (nowMs() < endMs_) {
            oneRound();
            // A refused or astray round can leave the month loaded with typed rows in it; F10 goes
            // out before the next load. After a stored save the month is no longer loaded and the
            // key is left out.
            if (screen_->dataLoaded())
                functionKey(10);
            QTest::qWait(pick(50, 150));
        }
    }

private:
    struct Row {
        double project = 0;
        qint64 amount = 0;
    };

    // Both ends are included, so an index into a list needs size - 1 as its high end and the list
    // must not be empty.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    // Writer 1 stores 1000001, 1000002 and so on, writer 2 stores 2000001 and up. The sqlite3
    // writer counts from 3000001 and the starting rows from 9000001, so no two writes share an
    // amount as long as each writer makes fewer than a million.
    qint64 newAmount() { return qint64(writer_) * 1000000 + (++made_); }
    widgets::Grid* grid() const { return screen_->grid(); }

    std::vector<Row> rowsShown() const
    {
        std::vector<Row> rows;
        for (int r = 0; r < grid()->items(); ++r) {
            // Lines without a project are the grid's blank ones and are no deposits.
            const QString code = grid()->cellText(r, entry::deposits::MonthCol::Project).trimmed();
            if (code.isEmpty())
                continue;
            // The cell must show plain digits: toLongLong() gives 0 for a text with separators,
            // and no op would then find its row.
            rows.push_back({code.toDouble(), grid()->cellText(r, entry::deposits::MonthCol::Amount).toLongLong()});
        }
        return rows;
    }
    // Every row holding a project, each cell's text.
    std::vector<QStringList> gridTexts() const
    {
        std::vector<QStringList> rows;
        for (int r = 0; r < grid()->items(); ++r) {
            if (grid()->cellText(r, entry::deposits::MonthCol::Project).trimmed().isEmpty())
                continue;
            QStringList cells;
            for (int c = 0; c < entry::deposits::MonthCol::Count; ++c)
                cells << grid()->cellText(r, c);
            rows.push_back(cells);
        }
        return rows;
    }
    // What differs between the grid and the rows loaded with the ops typed:
    // a row no op touched the same in every cell, a changed row in nothing
    // but its figures, a deleted row gone, the added rows after them as typed.
    static QString unlikeTyped(const std::vector<QStringList>& loaded, const std::vector<QStringList>& now,
                               const std::vector<Op>& ops, const std::vector<int>& kinds)
    {
        using namespace entry::deposits;
        // Marks a cell that is not compared: the figures and names the screen fills in by itself.
        const QString any = QStringLiteral("*");
        std::vector<QStringList> expected;
        // Each row is a copy, so the loaded texts stay as they were. Its amount is read before the
        // ops are applied, and ops are matched to that loaded amount, not to one just put in.
        for (QStringList row : loaded) {
            const qint64 amount = row[MonthCol::Amount].toLongLong();
            bool deleted = false;
            for (const Op& o : ops) {
                // An add has no loaded row to match. oneRound() lets at most one op take an
                // amount, so a row meets one change or one delete, not both.
                if (o.kind == 'a' || o.from != amount)
                    continue;
                deleted = o.kind == 'd';
                row[MonthCol::Amount] = QString::number(o.to);
                row[MonthCol::Tax] = row[MonthCol::Total] = any;
            }
            if (!deleted)
                expected.push_back(row);
        }
        // Walks the kinds typeOps() picked, one for each add and in the same order as the adds in
        // ops.
        size_t k = 0;
        // An added row is expected after the loaded ones, because typeOps() types into the first
        // blank line. Its list must hold one text for each column of MonthCol, in that order,
        // since the comparison below indexes it by column.
        for (const Op& o : ops)
            if (o.kind == 'a')
                expected.push_back({QString::number(o.project), any, QString::number(kinds[k++]), any,
                                    QString::number(o.to), any, any, QString()});
        // Ten loaded rows with a change, a delete and an add must give 10 - 1 + 1 = 10. Equal
        // sizes are also what keeps the indexes of the loop below within both lists.
        if (now.size() != expected.size())
            return QStringLiteral("%1 rows shown, %2 expected").arg(now.size()).arg(expected.size());
        for (size_t r = 0; r < now.size(); ++r)
            for (int c = 0; c < MonthCol::Count; ++c)
                if (expected[r][c] != any && expected[r][c] != now[r][c])
                    return QStringLiteral("row %1 shows %2, expected %3")
                        .arg(r + 1)
                        .arg(now[r].join(u' '), expected[r].join(u' '));
        return QString();
    }
    // Finds a row by its amount, which no other row shares; -1 when none shows it. Ask again for
    // each op, since deleting a row moves those below it.
    int rowOf(qint64 amount) const
    {
        for (int r = 0; r < grid()->items(); ++r)
            if (!grid()->cellText(r, entry::deposits::MonthCol::Project).trimmed().isEmpty()
                && grid()->cellText(r, entry::deposits::MonthCol::Amount).toLongLong() == amount)
                return r;
        return -1;
    }
    QString boxTexts() const
    {
        QStringList texts;
        for (const auto& b : boxes_.boxes())
            texts << b.text;
        return texts.join(u'|');
    }

    // Types one cell: the grid needs the focus before the keys, Return enters the text, and the
    // events still waiting are run so that a following read sees the result.
    void typeAt(int row, int col, const QString& text)
    {
        grid()->setFocus();
        grid()->selectCell(row, col);
        typeText(text);
        press(Qt::Key_Return);
        QApplication::processEvents();
    }

    // Loads the month by typing it, as the screen has no other way in here. True when the screen
    // says data is loaded; otherwise the boxes shown go to the log as a refused load, with no ops.
    bool load()
    {
        boxes_.clear();
        auto* month = screen_->findChild<widgets::ImBox*>(QStringLiteral("cdtYMD"));
        month->setFocus();
        // Selected whole, so the typed month replaces what the box held instead of being added to
        // it.
        month->selectAll();
        typeText(kMonthTyped);
        press(Qt::Key_Return);
        QApplication::processEvents();
        if (screen_->dataLoaded())
            return true;
        log_.attempt(writer_, ++tries_, QStringLiteral("load"), nowMs(), nowMs(), QString(), {}, boxTexts());
        return false;
    }

    // What this screen should show once its ops are typed: each op checked
    // against the rows shown.
    static QString unlike(const std::vector<Row>& shown, const std::vector<Op>& ops)
    {
        // Amount to project for what is on screen; amounts are unique, so no row hides another.
        std::map<qint64, double> byAmount;
        for (const Row& r : shown)
            byAmount[r.amount] = r.project;
        for (const Op& o : ops) {
            // The old amount of a change or delete must be gone. For c:101:9000001:1000005, a row
            // still showing 9000001 means the typing did not take.
            if (o.kind != 'a' && byAmount.count(o.from))
                return QStringLiteral("%1 still shown").arg(opText(o));
            if (o.kind != 'd') {
                // The new amount must be there under the op's own project, so an amount typed into
                // the wrong row is caught too.
                const auto it = byAmount.find(o.to);
                if (it == byAmount.end() || it->second != o.project)
                    return QStringLiteral("%1 not shown").arg(opText(o));
            }
        }
        return QString();
    }

    void oneRound()
    {
        // A refused load is already logged by load(); the pause keeps the loop from asking again
        // at once.
        if (!load()) {
            QTest::qWait(200);
            return;
        }
        // Both views are taken before anything is typed: the rows to choose ops from, the texts to
        // compare the typed grid with.
        const std::vector<Row> loaded = rowsShown();
        const std::vector<QStringList> loadedTexts = gridTexts();
        std::vector<Row> mine, shared;
        for (const Row& r : loaded) {
            // Equality on doubles holds here because project codes are small whole numbers, which
            // a double stores exactly.
            if (r.project == kShared)
                shared.push_back(r);
            else if (std::find(own_.begin(), own_.end(), r.project) != own_.end())
                mine.push_back(r);
        }
        std::vector<Op> ops;
        // Amounts that already have an op this round. Without it a delete could pick the row just
        // changed, whose old amount is no longer on the screen.
        std::set<qint64> taken;
        // A change: mostly of one's own, now and then of a row the other program changes too.
        const std::vector<Row>& changeFrom = !shared.empty() && chance(0.3) ? shared : mine;
        // Usually one of the writer's own rows; when shared rows exist, three times in ten one of
        // those, which is where two writers meet.
        if (!changeFrom.empty()) {
            const Row r = changeFrom[size_t(pick(0, int(changeFrom.size()) - 1))];
            ops.push_back({'c', r.project, r.amount, newAmount()});
            taken.insert(r.amount);
        }
        // A delete, keeping a few rows of each kind.
        const bool sharedDelete = shared.size() > 4 && chance(0.1);
        const std::vector<Row>& deleteFrom = sharedDelete ? shared : mine;
        // Own rows are deleted down to 3 and shared ones down to 4, counted as loaded, so later
        // rounds still find rows to change.
        if (deleteFrom.size() > (sharedDelete ? 4u : 3u) && chance(0.8)) {
            // Five draws for a row without an op; if each hits the changed one, this round has no
            // delete.
            for (int tries = 0; tries < 5; ++tries) {
                const Row r = deleteFrom[size_t(pick(0, int(deleteFrom.size()) - 1))];
                if (taken.count(r.amount))
                    continue;
                ops.push_back({'d', r.project, r.amount, 0});
                taken.insert(r.amount);
                break;
            }
        }
        // An add, while there are not too many.
        if (shared.size() < 8 && chance(0.1))
            ops.push_back({'a', kShared, 0, newAmount()});
        else if (mine.size() < 10)
            ops.push_back({'a', own_[size_t(pick(0, int(own_.size()) - 1))], 0, newAmount()});

        // ops holds at least one entry here: with fewer than 10 own rows an add was made, and with
        // 10 or more there was a row to change. typeOps() counts on it, as it treats a screen
        // without edits as astray.
        const QString astray = typeOps(ops, loadedTexts);
        if (!astray.isEmpty()) {
            // What the screen shows is not what the ops say, so saving would log a claim that
            // cannot be checked. The round ends unsaved and run() clears the screen.
            log_.attempt(writer_, ++tries_, Outcome::Astray, nowMs(), nowMs(), QString(), ops, astray);
            return;
        }
        // A look over the rows before F7: the other writers save meanwhile.
        QTest::qWait(pick(100, 500));
        save(ops);
    }

    // Types the ops as a clerk does; what went astray, if anything.
    QString typeOps(const std::vector<Op>& ops, const std::vector<QStringList>& loaded)
    {
        using namespace entry::deposits;
        // Emptied first, so that a box found below belongs to this typing and not to the load.
        boxes_.clear();
        std::vector<int> kinds;
        for (const Op& o : ops) {
            if (o.kind == 'c') {
                // Looked up now and not when the ops were drawn up, as earlier ops may have moved
                // the rows.
                const int r = rowOf(o.from);
                if (r < 0)
                    return QStringLiteral("%1: no row").arg(opText(o));
                typeAt(r, MonthCol::Amount, QString::number(o.to));
            } else if (o.kind == 'd') {
                const int r = rowOf(o.from);
                if (r < 0)
                    return QStringLiteral("%1: no row").arg(opText(o));
                grid()->setFocus();
                grid()->selectCell(r, MonthCol::Project);
                // The answer must be set before the key, because the question comes up while F3 is
                // being handled.
                boxes_.setDefaultAnswer(shell::AnswerYes);  // 行削除's question
                functionKey(3);
                QApplication::processEvents();
                // Exactly one box is expected, the question itself. None means F3 did not ask,
                // more means something else was said; either way the row's state is in doubt.
                if (boxes_.boxes().size() != 1)
                    return QStringLiteral("%1: boxes %2").arg(opText(o), boxTexts());
                // Emptied again, so the test after each op sees just the boxes nobody expected.
                boxes_.clear();
            } else {
                // The first blank row, after the month's rows.
                int r = 0;
                while (r < grid()->items() && !grid()->cellText(r, MonthCol::Project).trimmed().isEmpty())
                    ++r;
                if (r >= grid()->items())
                    return QStringLiteral("%1: no blank row").arg(opText(o));
                typeAt(r, MonthCol::Project, QString::number(o.project));
                // The kind is random, so it is kept for unlikeTyped() to compare with the cell.
                kinds.push_back(pick(1, 3));
                typeAt(r, MonthCol::Kind, QString::number(kinds.back()));
                typeAt(r, MonthCol::Amount, QString::number(o.to));
                // The name cell is filled from the project code, not typed; left blank, the code
                // was not taken up.
                if (grid()->cellText(r, MonthCol::ProjectName).trimmed().isEmpty())
                    return QStringLiteral("%1: no project name").arg(opText(o));
            }
            if (!boxes_.empty())
                return QStringLiteral("%1: boxes %2").arg(opText(o), boxTexts());
        }
        // The screen must itself count the typing as an edit before F7 is worth pressing.
        if (!screen_->edited())
            return QStringLiteral("nothing counted as edited");
        // Two checks in turn: the whole grid cell by cell against the loaded texts with the ops
        // applied, then each op by amount and project.
        if (const QString typed = unlikeTyped(loaded, gridTexts(), ops, kinds); !typed.isEmpty())
            return typed;
        return unlike(rowsShown(), ops);
    }

    // Presses F7 until the ops are stored, given up or six presses have passed. ops is a copy
    // because a refusal answered with はい takes entries out of it; when none are left there is
    // nothing more to save and the loop ends.
    void save(std::vector<Op> ops)
    {
        for (int tries = 0; tries < 6 && !ops.empty(); ++tries) {
            // A coin toss for each press, so both answers to a refusal get their share. It is
            // logged when a refusal or another box appears, not for a stored save or a lock wait.
            const bool yes = chance(0.5);
            const QString answer = yes ? QStringLiteral("yes") : QStringLiteral("no");
            boxes_.clear();
            // はい: ほかの変更を読み込む; いいえ: 画面に戻る.
            boxes_.setDefaultAnswer(yes ? shell::AnswerNo : shell::AnswerCancel);
            // The two times enclose the whole F7. check() uses the second to decide which other
            // writes came early enough to explain a refusal.
            const qint64 began = nowMs();
            functionKey(7);
            QApplication::processEvents();
            const qint64 ended = nowMs();
            const QString texts = boxTexts();
            // Stored is read from two signs together: no box, and the month no longer loaded. No
            // box with the month still loaded falls through to Other.
            if (boxes_.empty() && !screen_->dataLoaded()) {
                log_.attempt(writer_, ++tries_, Outcome::Stored, began, ended, QString(), ops, texts);
                return;
            }
            // The refusal for a row another writer changed, known by the shared text kTakeOthers
            // and by being the sole box.
            if (boxes_.boxes().size() == 1 && texts.contains(shell::kTakeOthers)) {
                log_.attempt(writer_, ++tries_, Outcome::Changed, began, ended, answer, ops, texts);
                if (!yes)
                    return;  // いいえ: loaded again in the next round
                // はい: the rows named show as stored now; this screen's other work is still to save.
                std::set<qint64> named;
                // The rows the box names ("1 行目 工事№ 101 入金額 1000"), not their figures.
                static const QRegularExpression amount(QStringLiteral("工事№ [0-9.]+ 入金額 (-?\\d+)"));
                for (auto m = amount.globalMatch(texts); m.hasNext();)
                    named.insert(m.next().captured(1).toLongLong());
                // Adds stay, since no other writer can have changed a row not yet stored. Changes
                // and deletes of a named row go: with ops c:900:9000021:1000007 and
                // a:101:0:1000008 and a box naming 9000021, just the add is left.
                std::vector<Op> left;
                for (const Op& o : ops)
                    if (o.kind == 'a' || !named.count(o.from))
                        left.push_back(o);
                // The ops still to save must have survived the reading in of the others' changes;
                // if the screen dropped one, the next save would be logged with a claim it did not
                // carry.
                const QString astray = unlike(rowsShown(), left);
                if (!astray.isEmpty()) {
                    log_.attempt(writer_, ++tries_, Outcome::Astray, nowMs(), nowMs(), QString(), left,
                                 QStringLiteral("after はい: ") + astray);
                    return;
                }
                // From here the log claims the remaining ops alone, and F7 follows at once without
                // a new load.
                ops = left;
                continue;
            }
            if (boxes_.boxes().size() == 1 && texts.contains(kLockWait)) {
                log_.attempt(writer_, ++tries_, Outcome::Lock, began, ended, QString(), ops, texts);
                // A wait of random length, so that two programs refused together do not press F7
                // together again.
                QTest::qWait(pick(100, 400));
                continue;  // the typed rows stay: F7 again
            }
            // An unforeseen box, several boxes, or no box with the month still loaded. check()
            // reports each of these as a fault.
            log_.attempt(writer_, ++tries_, Outcome::Other, began, ended, answer, ops, texts);
            return;
        }
    }

    int writer_;
    Log log_;
    // Absolute milliseconds, the same value for all three writers, so they stop together whatever
    // time each took to start.
    qint64 endMs_;
    std::mt19937 random_;
    std::vector<double> own_;
    std::unique_ptr<entry::deposits::KJI0070> screen_;
    // A member, so it exists before the constructor's body creates the screen.
    shell::MessageRecorder boxes_;
    int made_ = 0;
    // Counts each logged line, refused loads and astray typings included, so a try number points
    // to one line of this writer's log.
    int tries_ = 0;
};

int runClerk(int writer, const QString& database, const QString& logPath, qint64 endMs)
{
    // The offscreen platform says so at every window the progress shows.
    static const QtMessageHandler before = qInstallMessageHandler(nullptr);
    // Passed as a plain function pointer, so the lambda may capture nothing; that is why the
    // earlier handler is kept in a static. All other messages go on to it.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!text.contains(QLatin1String("does not support raise()")))
            before(type, context, text);
    });
    // The shared values must name the database before the Clerk is made, because its constructor
    // already creates the screen.
    const QFileInfo file(database);
    shell::SharedValues& v = shell::shared();
    // The folder carries its closing slash here, and the file name is kept apart from it.
    v.DataFolderPath = file.absolutePath() + u'/';
    v.DatabaseFileName = file.fileName();
    v.DataPathFromSettings = true;
    shell::setProgramFolder(QStringLiteral(TAKUCHO_SOURCE_DIR "/data"));
    Clerk clerk(writer, logPath, endMs);
    clerk.run();
    return 0;
}

// --- the third writer: the sqlite3 library -----------------------------------

struct Statement {
    sqlite3_stmt* s = nullptr;
    // If the SQL does not compile, s stays null; sqlite3_step() on null returns an error code, so
    // a read gives no rows and a write is not taken for done.
    Statement(sqlite3* h, const char* sql) { sqlite3_prepare_v2(h, sql, -1, &s, nullptr); }
    // Runs at the end of the scope, which must come before the connection is closed:
    // sqlite3_close() refuses while a statement is still open. Finalizing null does nothing.
    ~Statement() { sqlite3_finalize(s); }
};

int runLibrary(const QString& database, const QString& logPath, qint64 endMs)
{
    sqlite3* h = nullptr;
    // Opened without the flag to create, so a missing database is an error and not a new empty
    // file. The exit code 1 reaches runSoak().
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    // Waits for a lock as long as the db layer's own setting says, so this writer is as patient as
    // the programs.
    sqlite3_busy_timeout(h, db::busyTimeoutMs());
    Log log(logPath);
    std::mt19937 random(std::random_device{}());
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int made = 0, tries = 0;
    while (nowMs() < endMs) {
        // The pause lies outside the transaction, so the write lock is held just for the few
        // statements below.
        QThread::msleep(unsigned(pick(300, 1200)));
        const qint64 began = nowMs();
        // IMMEDIATE takes the write lock at once, so the rows read below cannot change before they
        // are written to. A plain BEGIN would take it at the first write, after another writer
        // might have stepped in.
        if (sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            log.attempt(3, ++tries, Outcome::Lock, began, nowMs(), QString(), {}, QString::fromUtf8(sqlite3_errmsg(h)));
            continue;
        }
        struct Stored {
            qint64 rowid;
            double project;
            qint64 amount;
        };
        std::vector<Stored> mine, shared;
        // The highest line number in the month over all projects, so a new row's number follows
        // every row already there.
        double last = 0;
        {
            Statement q(h, "SELECT rowid, KOJICD, CAST(KINGAKU AS INTEGER), GYONO FROM NYUK_HYO"
                           " WHERE YMD >= ? AND YMD < ?");
            // SQLITE_STATIC lets sqlite use the text without copying it, which holds because the
            // constants outlive the statement.
            sqlite3_bind_text(q.s, 1, kMonthFirst, -1, SQLITE_STATIC);
            sqlite3_bind_text(q.s, 2, kMonthEnd, -1, SQLITE_STATIC);
            while (sqlite3_step(q.s) == SQLITE_ROW) {
                const Stored s{sqlite3_column_int64(q.s, 0), sqlite3_column_double(q.s, 1),
                               sqlite3_column_int64(q.s, 2)};
                last = std::max(last, sqlite3_column_double(q.s, 3));
                if (s.project == kThirdsProject)
                    mine.push_back(s);
                else if (s.project == kShared)
                    shared.push_back(s);
            }
        }
        Op op;
        bool ok = true;
        // 0 adds, 1 changes, 2 deletes. Two own rows force an add, nine force a delete, and from 3
        // to 8 it is chance; so a change or delete always has an own row to pick.
        const int what = mine.size() < 3 ? 0 : mine.size() > 8 ? 2 : pick(0, 2);
        if (what == 0) {
            op = {'a', kThirdsProject, 0, 3000000 + (++made)};
            Statement ins(h, "INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD)"
                             " VALUES (?, ?, ?, 2, ?, ?, NULL)");
            sqlite3_bind_text(ins.s, 1, kMonthFirst, -1, SQLITE_STATIC);
            // Rounded down first, as line numbers are read as doubles: after 26 comes 27, after
            // 26.5 also 27.
            sqlite3_bind_double(ins.s, 2, std::floor(last) + 1);
            sqlite3_bind_double(ins.s, 3, op.project);
            sqlite3_bind_double(ins.s, 4, double(op.to));
            // Whole-number division drops the rest: 3000015 gives a tax of 300001.
            sqlite3_bind_double(ins.s, 5, double(op.to / 10));
            ok = sqlite3_step(ins.s) == SQLITE_DONE;
        } else {
            // A change now and then of the row both programs change too.
            const std::vector<Stored>& from = what == 1 && !shared.empty() && pick(0, 2) == 0 ? shared : mine;
            // When the change falls on shared rows, about one time in three, it can hit a row a
            // program has loaded, which gives that program a refusal to report. The row is found
            // again by its rowid, which cannot move while the lock is held.
            const Stored s = from[size_t(pick(0, int(from.size()) - 1))];
            if (what == 1) {
                op = {'c', s.project, s.amount, 3000000 + (++made)};
                Statement up(h, "UPDATE NYUK_HYO SET KINGAKU = ?, Tax = ? WHERE rowid = ?");
                sqlite3_bind_double(up.s, 1, double(op.to));
                sqlite3_bind_double(up.s, 2, double(op.to / 10));
                sqlite3_bind_int64(up.s, 3, s.rowid);
                ok = sqlite3_step(up.s) == SQLITE_DONE;
            } else {
                op = {'d', s.project, s.amount, 0};
                Statement del(h, "DELETE FROM NYUK_HYO WHERE rowid = ?");
                sqlite3_bind_int64(del.s, 1, s.rowid);
                ok = sqlite3_step(del.s) == SQLITE_DONE;
            }
        }
        // Logged as stored only after COMMIT succeeded. A claim written earlier could count as a
        // lost write if the commit then failed.
        if (ok && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            log.attempt(3, ++tries, Outcome::Stored, began, nowMs(), QString(), {op}, QString());
            continue;
        }
        // Message and code are read before ROLLBACK, because each call on the connection replaces
        // them.
        const QString why = QString::fromUtf8(sqlite3_errmsg(h));
        const bool busy = sqlite3_errcode(h) == SQLITE_BUSY;
        // Ends the failed transaction; left open, it would make the next BEGIN fail and keep the
        // lock from the programs.
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        // The op is logged for reading, but check() counts writes of stored tries alone.
        log.attempt(3, ++tries, busy ? Outcome::Lock : Outcome::Other, began, nowMs(), QString(), {op}, why);
    }
    sqlite3_close(h);
    return 0;
}

// --- the data folder and the check -------------------------------------------

bool exec(sqlite3* h, const QString& sql)
{
    // sqlite allocates the message, so it goes back through sqlite3_free(), which accepts null.
    char* error = nullptr;
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "deposit_soak: %s\n", error ? error : "?");
    sqlite3_free(error);
    return false;
}

// A fresh database with the projects and a month of deposits, a few of
// each project, and a month before that nobody touches.
bool makeData(const QString& database)
{
    // QFile::copy() does not overwrite, so runSoak() removes an earlier database first.
    if (!QFile::copy(QStringLiteral(TAKUCHO_TEMPLATE_DB), database))
        return false;
    // The copy takes over the template's permissions; a read-only template would leave a database
    // nobody can write to.
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(database).constData(), &h);
    // One transaction for the whole set. After a failure the ok chain skips the rest, COMMIT
    // included, and closing the connection drops what was inserted.
    bool ok = exec(h, QStringLiteral("BEGIN"));
    const double projects[] = {101, 102, 201, 202, kThirdsProject, kShared};
    // The starting rows get 9000001 to 9000026: four for each of five projects and six for the
    // shared one. check() tells them from the writers' amounts by being above 9000000, so no
    // writer's range may reach there.
    qint64 amount = 9000000;
    int gyono = 0;
    for (const double p : projects) {
        ok = ok && exec(h, QStringLiteral("INSERT INTO KOJI_MST (KOJICD, KOJINAME, KOJINM, KINGAKU) VALUES"
                                          " (%1, '工事%1', '工事%1', 1000000)")
                               .arg(p));
        for (int i = 0; i < (p == kShared ? 6 : 4); ++i) {
            ++amount;
            ok = ok && exec(h, QStringLiteral("INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD)"
                                              " VALUES ('%1', %2, %3, 1, %4, %5, NULL)")
                                   .arg(QString::fromLatin1(kMonthFirst))
                                   .arg(++gyono)
                                   .arg(p)
                                   .arg(amount)
                                   .arg(amount / 10));
        }
    }
    // Two rows outside the month; check() expects to find exactly two there at the end.
    ok = ok && exec(h, QStringLiteral("INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES"
                                      " ('2024-04-01', 1, 101, 1, 500, 50, '2024-04-20'),"
                                      " ('2024-04-01', 2, 201, 2, 700, 70, NULL)"));
    ok = ok && exec(h, QStringLiteral("COMMIT"));
    sqlite3_close(h);
    return ok;
}

// One log line read back, its fields in the order Log::attempt() writes them.
struct Try {
    int writer = 0;
    int n = 0;
    QString outcome;
    qint64 began = 0, ended = 0;
    QString answer;
    std::vector<Op> ops;
    QString boxes;
};

std::vector<Try> readLog(const QString& path)
{
    std::vector<Try> out;
    QFile f(path);
    // A log that cannot be opened gives an empty list, and that writer then has no line in the
    // report.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    while (!f.atEnd()) {
        const QStringList p = QString::fromUtf8(f.readLine()).chopped(1).split(u'\t');
        // A line cut short, such as the last one of a writer that was killed, is passed over.
        if (p.size() < 8)
            continue;
        Try t{p[0].toInt(), p[1].toInt(), p[2], p[3].toLongLong(), p[4].toLongLong(), p[5], {}, p[7]};
        // Empty parts are skipped, so an empty ops field gives no op instead of one of kind '?'.
        for (const QString& o : p[6].split(u';', Qt::SkipEmptyParts))
            t.ops.push_back(opOf(o));
        out.push_back(std::move(t));
    }
    return out;
}

QString tryText(const Try& t)
{
    QStringList ops;
    for (const Op& o : t.ops)
        ops << opText(o);
    return QStringLiteral("writer %1 try %2 %3 at %4..%5 ms [%6] %7")
        .arg(t.writer)
        .arg(t.n)
        .arg(t.outcome)
        .arg(t.began)
        .arg(t.ended)
        .arg(ops.join(u' '), t.boxes);
}

void say(const QString& s) { std::printf("%s\n", s.toUtf8().constData()); }

// Reads the file and the logs; true when nothing was lost and every refusal had its cause.
bool check(const QString& database, const std::vector<Try>& tries, qint64 startMs)
{
    std::map<qint64, double> file;  // amount -> project, the month as stored at the end
    // The map above keeps one entry for each amount, so rows stored twice show up here alone.
    std::map<qint64, int> copies;
    int otherMonth = 0;
    {
        sqlite3* h = nullptr;
        sqlite3_open_v2(QFile::encodeName(database).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        // Held by pointer so that it can be finalized by reset() before the connection closes,
        // while h is still in scope.
        auto q = std::make_unique<Statement>(h, "SELECT CAST(KINGAKU AS INTEGER), KOJICD, YMD >= '2024-05-01' AND YMD < '2024-06-01'"
                       " FROM NYUK_HYO");
        while (sqlite3_step(q->s) == SQLITE_ROW) {
            // The third column is the month test worked out by sqlite, 1 inside and 0 outside.
            if (!sqlite3_column_int(q->s, 2)) {
                ++otherMonth;
                continue;
            }
            const qint64 a = sqlite3_column_int64(q->s, 0);
            file[a] = sqlite3_column_double(q->s, 1);
            ++copies[a];
        }
        q.reset();
        sqlite3_close(h);
    }

    // Every amount a stored write left, and every stored write that took an amount away.
    struct Made {
        // Pointers into tries, which stays unchanged as long as these maps are in use.
        const Try* by;
        const Op* op;
    };
    std::map<qint64, Made> madeBy;
    // A multimap, because two stored writes taking the same amount is one of the things looked
    // for; a map would keep one and hide the other.
    std::multimap<qint64, Made> takenBy;
    for (const Try& t : tries) {
        if (t.outcome != Outcome::Stored)
            continue;
        for (const Op& o : t.ops) {
            if (o.kind != 'd')
                madeBy[o.to] = {&t, &o};
            if (o.kind != 'a')
                takenBy.insert({o.from, {&t, &o}});
        }
    }

    int lost = 0;
    QStringList faults;
    for (const Try& t : tries) {
        if (t.outcome != Outcome::Stored)
            continue;
        for (const Op& o : t.ops) {
            // Three questions to each stored op: is the amount it took away still in the file, is
            // the amount it wrote there, and did a stored write take that one away later. For
            // c:101:9000001:1000005, finding 9000001 is one lost write, and finding no trace of
            // 1000005 is another.
            const bool fromStill = o.kind != 'a' && file.count(o.from);
            const bool toThere = o.kind != 'd' && file.count(o.to);
            const bool toReplaced = o.kind != 'd' && takenBy.count(o.to);
            if (fromStill) {
                ++lost;
                faults << QStringLiteral("lost: %1 still stores %2: %3").arg(opText(o)).arg(o.from).arg(tryText(t));
            }
            if (o.kind != 'd' && !toThere && !toReplaced) {
                ++lost;
                faults << QStringLiteral("lost: %1 is not stored, nor replaced: %2").arg(opText(o), tryText(t));
            }
            // toThere has shown that the key exists, so the lookup by brackets adds no entry to
            // the map.
            if (toThere && file[o.to] != o.project)
                faults << QStringLiteral("wrong project: %1 stored under %2: %3")
                              .arg(opText(o))
                              .arg(file[o.to])
                              .arg(tryText(t));
        }
    }
    // One row's amount taken by two writes that were both told stored: one
    // of them wrote over the other without a refusal.
    for (auto it = takenBy.begin(); it != takenBy.end();) {
        // All writes that took this one amount. If program 1 turned 9000021 into 1000007 and
        // program 2 turned it into 2000004, both told stored, the range holds two and one went
        // over the other unseen.
        const auto range = takenBy.equal_range(it->first);
        if (std::distance(range.first, range.second) > 1) {
            ++lost;
            QStringList by;
            for (auto j = range.first; j != range.second; ++j)
                by << tryText(*j->second.by);
            faults << QStringLiteral("overwritten: %1 taken by %2").arg(it->first).arg(by.join(QStringLiteral(" / ")));
        }
        // Jumps past the whole range, so each amount is judged once.
        it = range.second;
    }
    int unknown = 0;
    for (const auto& [amount, project] : file) {
        if (copies[amount] > 1)
            faults << QStringLiteral("stored %1 times: %2").arg(copies[amount]).arg(amount);
        // Starting rows and amounts of stored writes are accounted for. What remains, say 1000009
        // from a try logged as a lock refusal, was stored although its writer was told otherwise.
        if (amount > 9000000 || madeBy.count(amount))
            continue;
        ++unknown;
        faults << QStringLiteral("stored without being told: %1 (project %2)").arg(amount).arg(project);
    }
    if (otherMonth != 2)
        faults << QStringLiteral("the month before holds %1 rows, not 2").arg(otherMonth);

    // Refusals: each row named must have been changed by another writer's stored write.
    struct Counts {
        int stored = 0, withCause = 0, withoutCause = 0, lock = 0, other = 0, astray = 0, loads = 0, yes = 0, no = 0;
        qint64 firstMs = 0, lastMs = 0;
    };
    std::map<int, Counts> counts;
    // The same pattern as in save(); both must follow the wording of the refusal box.
    static const QRegularExpression amountNamed(QStringLiteral("工事№ [0-9.]+ 入金額 (-?\\d+)"));
    for (const Try& t : tries) {
        Counts& c = counts[t.writer];
        if (t.outcome == Outcome::Stored)
            ++c.stored;
        else if (t.outcome == Outcome::Lock)
            ++c.lock;
        else if (t.outcome == Outcome::Astray)
            ++c.astray;
        else if (t.outcome == QStringLiteral("load"))
            ++c.loads;
        else if (t.outcome == Outcome::Changed) {
            (t.answer == QStringLiteral("yes") ? c.yes : c.no)++;
            QStringList without;
            int named = 0;
            for (auto m = amountNamed.globalMatch(t.boxes); m.hasNext();) {
                const qint64 a = m.next().captured(1).toLongLong();
                ++named;
                bool cause = false;
                // A cause is a stored write by another writer that took the named amount and began
                // before this refusal was answered. Its start is compared, not its end, because it
                // may have committed before its own log time was taken.
                const auto range = takenBy.equal_range(a);
                for (auto j = range.first; j != range.second; ++j)
                    cause = cause || (j->second.by->writer != t.writer && j->second.by->began < t.ended);
                if (!cause)
                    without << QString::number(a);
            }
            // A refusal whose box names no row cannot be explained either, and counts as without
            // cause.
            if (named == 0 || !without.isEmpty()) {
                ++c.withoutCause;
                faults << QStringLiteral("refused without cause (%1): %2").arg(without.join(u','), tryText(t));
            } else {
                ++c.withCause;
            }
        } else {
            ++c.other;
            faults << QStringLiteral("other box: %1").arg(tryText(t));
        }
    }

    say(QStringLiteral("ran %1 s").arg((nowMs() - startMs) / 1000));
    for (const auto& [writer, c] : counts) {
        if (writer == 3) {
            say(QStringLiteral("sqlite3 writer: %1 commits, %2 lock-wait refusals, %3 other")
                    .arg(c.stored)
                    .arg(c.lock)
                    .arg(c.other));
            continue;
        }
        say(QStringLiteral("program %1 (KJI0070): %2 saves; refusals for a row changed on both %3 with cause"
                           " + %4 without (answered はい %5, いいえ %6); %7 lock-wait refusals; %8 other boxes;"
                           " %9 typings gone astray (not saved); %10 loads refused")
                .arg(writer)
                .arg(c.stored)
                .arg(c.withCause)
                .arg(c.withoutCause)
                .arg(c.yes)
                .arg(c.no)
                .arg(c.lock)
                .arg(c.other)
                .arg(c.astray)
                .arg(c.loads));
    }
    for (const Try& t : tries)
        if (t.outcome == Outcome::Astray)
            say(QStringLiteral("astray: ") + tryText(t));
    say(QStringLiteral("month holds %1 rows; lost writes %2; stored without being told %3")
            .arg(file.size())
            .arg(lost)
            .arg(unknown));
    for (const QString& f : faults)
        say(f);
    int withoutCause = 0;
    for (const auto& [writer, c] : counts)
        withoutCause += c.withoutCause;
    // Lock waits, astray typings and refused loads are reported above but do not spoil the result.
    return faults.isEmpty() && withoutCause == 0;
}

int runSoak(int seconds, const QString& keep)
{
    // Removed with everything in it when this function returns, so the database and logs can be
    // looked at afterwards only with --keep.
    QTemporaryDir temporary;
    const QString folder = keep.isEmpty() ? temporary.path() : keep;
    QDir().mkpath(folder);
    const QString database = QDir(folder).filePath(QStringLiteral("DATA.MDB"));
    // A kept folder may still hold the database of an earlier run, and the copy in makeData()
    // would fail on it.
    QFile::remove(database);
    if (!makeData(database)) {
        std::fprintf(stderr, "deposit_soak: no database made in %s\n", qPrintable(folder));
        return 2;
    }
    const qint64 start = nowMs();
    // Widened before multiplying, so a long run does not overflow an int.
    const qint64 end = start + qint64(seconds) * 1000;
    std::vector<std::unique_ptr<QProcess>> writers;
    QStringList logs;
    for (const int w : {1, 2, 3}) {
        const QString logPath = QDir(folder).filePath(QStringLiteral("writer%1.log").arg(w));
        logs << logPath;
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        // The same executable is started again; main() tells a writer from the parent by these
        // four arguments.
        p->start(QCoreApplication::applicationFilePath(),
                 {w == 3 ? QStringLiteral("--library") : QStringLiteral("--program=%1").arg(w), database, logPath,
                  QString::number(end)});
        writers.push_back(std::move(p));
    }
    say(QStringLiteral("three writers on %1 for %2 s").arg(database).arg(seconds));
    // Put out before the long wait, so the line shows at once even when the output goes to a pipe
    // or file.
    std::fflush(stdout);
    // Each writer gets the time left plus two minutes to finish its last round and lock waits. One
    // that overruns or returns an error is reported, and the check still goes on.
    for (auto& p : writers)
        if (!p->waitForFinished(int(end - nowMs()) + 120000) || p->exitCode() != 0)
            say(QStringLiteral("a writer ended badly: %1").arg(p->exitCode()));
    // Read after the writers were waited for, so their logs are complete.
    std::vector<Try> tries;
    for (const QString& l : logs)
        for (Try& t : readLog(l))
            tries.push_back(std::move(t));
    const bool clean = check(database, tries, start);
    say(clean ? QStringLiteral("clean") : QStringLiteral("NOT clean"));
    // The exit code is 0 for a run without faults and 1 with them; 2 above means there was no
    // database to start from.
    return clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform as it is created. A
    // platform already set in the environment is left alone, so the screens can be watched.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    shell::Application app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Five with the program's own name: the mode, the database, the log and the end time. The
    // writer's number follows the ten characters of --program=.
    if (args.size() == 5 && args[1].startsWith(QLatin1String("--program=")))
        return runClerk(args[1].mid(10).toInt(), args[2], args[3], args[4].toLongLong());
    if (args.size() == 5 && args[1] == QLatin1String("--library"))
        return runLibrary(args[2], args[3], args[4].toLongLong());
    int seconds = 600;
    QString keep;
    // Options are read in pairs of name and value; an unknown pair is passed over, and so is a
    // last name without a value.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--keep"))
            keep = args[i + 1];
    }
    return runSoak(seconds, keep);
}
