/*
 * Settles a save or delete that was refused because another computer changed the stored record
 * after the screen loaded it. An attempt reports what it met as an OthersChanges, which works out
 * the parts changed on both sides and words the question for the user. The answer overwrites and
 * tries again, takes over the stored values, or goes back to the screen. Reading, saving and
 * merging are left to the caller's callbacks, and no state is kept between calls. Further helpers
 * put table rows and lines of long texts into words for such a comparison.
 */
#include "shell/others_changes.h"

#include "shell/forms.h"
#include "shell/messages.h"
#include "shell/stored_record.h"
#include "shell/stored_sets.h"

#include <QStringList>

#include <algorithm>

namespace shell {

namespace {

// Past this many, the box names the rest by caption alone.
constexpr size_t kShownParts = 5;
// A line of a long text is cut here in the box.
constexpr qsizetype kShownLine = 30;

const QString kUnchangedBack = QStringLiteral("「画面に戻る」: 何も保存せず、入力した内容のまま画面に戻ります。");

QString shownValue(const QString& value) { return value.isEmpty() ? QStringLiteral("（空白）") : value; }

// A part of the list, with those that go with it.
struct Entry {
    // Borrowed pointers into the caller's parts; an Entry is valid only while that vector stays
    // unchanged.
    const SharedPart* part;
    std::vector<const SharedPart*> with;
};

// With `grouped`, a part listed only for the group it is in (a tax computed
// from its amount) goes beneath the first of its group changed on both.
std::vector<Entry> entriesOf(const std::vector<const SharedPart*>& parts, bool grouped)
{
    // True for a part to be placed beneath another: it has a group (0 or higher) but was not
    // itself changed on both sides.
    const auto goesWith = [grouped](const SharedPart* p) { return grouped && p->group >= 0 && !(p->here && p->there); };
    std::vector<Entry> out;
    // Two passes, so a dependent part finds its source even when it comes earlier in the list.
    // With an amount changed on both and a tax of the same group changed only there, the result is
    // one entry, the amount, with the tax beneath it.
    for (const SharedPart* p : parts)
        if (!goesWith(p))
            out.push_back({p, {}});
    for (const SharedPart* p : parts) {
        if (!goesWith(p))
            continue;
        const auto source = std::find_if(out.begin(), out.end(), [p](const Entry& e) {
            return e.part->group == p->group && e.part->here && e.part->there;
        });
        // Without a source in the list the part gets an entry of its own, after those of the first
        // pass, so that none is lost.
        if (source != out.end())
            source->with.push_back(p);
        else
            out.push_back({p, {}});
    }
    return out;
}

// The parts as the box lists them: the first few each with this screen's
// value and the stored one, the rest by caption, none left out.
QString partList(const std::vector<const SharedPart*>& parts, bool grouped = false)
{
    const std::vector<Entry> entries = entriesOf(parts, grouped);
    QStringList lines, rest;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // The limit counts entries, not the parts beneath them: of seven entries five are shown
        // with their values and two by name, and dependent parts do not use up a place.
        if (i >= kShownParts) {
            QStringList with;
            for (const SharedPart* w : e.with)
                with << w->name;
            // Both names go in through one arg() call, so a "%2" inside the first name is not
            // taken for a place to fill.
            rest << (with.isEmpty() ? e.part->name
                                    : QStringLiteral("%1（%2とともに）").arg(e.part->name, with.join(u'、')));
            continue;
        }
        lines << QStringLiteral("・%1").arg(e.part->name);
        lines << QStringLiteral("　　この画面: %1").arg(shownValue(e.part->mine));
        lines << QStringLiteral("　　保存されている値: %1").arg(shownValue(e.part->stored));
        if (!e.with.empty())
            lines << QStringLiteral("　　%1とともに変わる項目:").arg(e.part->name);
        for (const SharedPart* w : e.with) {
            lines << QStringLiteral("　　・%1").arg(w->name);
            lines << QStringLiteral("　　　　この画面: %1").arg(shownValue(w->mine));
            lines << QStringLiteral("　　　　保存されている値: %1").arg(shownValue(w->stored));
        }
    }
    if (!rest.isEmpty())
        lines << QStringLiteral("このほか: %1").arg(rest.join(u'、'));
    return lines.join(u'\n');
}

int ask(const QString& text, int buttons, const QStringList& captions)
{
    // The default is the last button in both layouts, and the callers in this file put the way
    // back to the screen there, so a hasty Enter changes nothing. Three buttons give 3 | 32 | 512
    // = 547, which the spec splits into buttons 3, icon 32 and default index 2.
    MessageBoxSpec box{text, kMessageTitle,
                       buttons | MsgQuestion | (buttons == MsgYesNoCancel ? MsgDefaultButton3 : MsgDefaultButton2)};
    box.captions = captions;
    return MsgBox(box);
}

}  // namespace

// Only a change in existence makes Added or Deleted. A record present both times, or absent both
// times, counts as Changed.
Meeting MeetingOf(const StoredFields& base, const StoredFields& now)
{
    if (!base.exists() && now.exists())
        return Meeting::Added;
    if (base.exists() && !now.exists())
        return Meeting::Deleted;
    return Meeting::Changed;
}

OthersChanges::OthersChanges(QString what, Meeting meeting, std::vector<SharedPart> parts)
    : what_(std::move(what)), meeting_(meeting), parts_(std::move(parts))
{}

// A group stands or falls together: one member changed on both sides makes the whole group
// contested, including members that only one side or neither changed. This keeps a computed value
// with the value it comes from. An index past the end is not contested.
bool OthersChanges::contested(size_t part) const
{
    if (meeting_ != Meeting::Changed || part >= parts_.size())
        return false;
    const auto both = [](const SharedPart& p) { return p.here && p.there; };
    const SharedPart& p = parts_[part];
    if (both(p))
        return true;
    if (p.group < 0)
        return false;
    for (const SharedPart& other : parts_)
        if (other.group == p.group && both(other))
            return true;
    return false;
}

bool OthersChanges::anyContested() const
{
    for (size_t i = 0; i < parts_.size(); ++i)
        if (contested(i))
            return true;
    return false;
}

bool OthersChanges::takesStored(size_t part) const
{
    if (meeting_ == Meeting::Added)
        return true;
    if (meeting_ == Meeting::Deleted)
        return false;
    // The stored value gives way only where this screen alone made the change: here without there,
    // and no contested group. A part changed on both, changed only there or unknown takes the
    // stored one.
    return part >= parts_.size() || !parts_[part].here || contested(part);
}

std::vector<size_t> OthersChanges::contestedParts() const
{
    std::vector<size_t> out;
    for (size_t i = 0; i < parts_.size(); ++i)
        if (contested(i))
            out.push_back(i);
    return out;
}

QString RowFigures(const std::vector<QString>& captions, const std::vector<QString>& values)
{
    QStringList every;
    for (size_t k = 0; k < values.size(); ++k)
        every << captions[k] + u' ' + values[k];
    return every.join(QStringLiteral("　"));
}

RowSides RowFigures(const std::vector<QString>& captions, const std::optional<std::vector<QString>>& mine,
                    const std::optional<std::vector<QString>>& stored, const std::vector<QString>& base)
{
    // No value means the row was deleted on that side. The other side is then given in full, since
    // there are no columns to compare.
    if (!mine || !stored)
        return {mine ? RowFigures(captions, *mine) : QStringLiteral("（この画面で削除）"),
                stored ? RowFigures(captions, *stored) : QStringLiteral("（削除されています）")};
    // Looks only at columns this screen changed; an empty base makes every column count as
    // changed. With base 10, 2, 20, mine 12, 2, 24 and stored 15, 3, 24, changed holds columns 0
    // and 2 and differing only 0, so the sides show 12 against 15. The rows, the captions and a
    // base that is not empty must have the same length.
    std::vector<size_t> changed, differing;
    for (size_t k = 0; k < mine->size(); ++k) {
        if (!base.empty() && base[k] == (*mine)[k])
            continue;
        changed.push_back(k);
        if ((*stored)[k] != (*mine)[k])
            differing.push_back(k);
    }
    // If the stored row already has the same values, the changed columns are named all the same;
    // if this screen changed none, the whole row is shown below.
    const std::vector<size_t>& named = !differing.empty() ? differing : changed;
    const auto side = [&](const std::vector<QString>& values) {
        std::vector<QString> c, v;
        for (size_t k : named) {
            c.push_back(captions[k]);
            v.push_back(values[k]);
        }
        return RowFigures(c, v);
    };
    return named.empty() ? RowSides{RowFigures(captions, *mine), RowFigures(captions, *stored)}
                         : RowSides{side(*mine), side(*stored)};
}

QString OthersChanges::question() const
{
    std::vector<const SharedPart*> listed;
    switch (meeting_) {
    case Meeting::Changed: {
        bool mineElsewhere = false;  // this screen changed others too
        for (size_t i = 0; i < parts_.size(); ++i) {
            // Contested parts are listed; the others only decide whether the closing sentences
            // about changes that stay are added.
            if (contested(i))
                listed.push_back(&parts_[i]);
            else
                mineElsewhere = mineElsewhere || parts_[i].here;
        }
        // Each arg() belongs to the literal directly before it, not to the joined text, so a
        // percent sign in a listed value is never filled in.
        return ChangedElsewhere(what_).refusal() + QStringLiteral("\n\n両方で変更された項目:\n")
               + partList(listed, true)
               + QStringLiteral("\n\n「%1」: 上の項目をこの画面の値で上書きして保存します。").arg(kSaveMine)
               + (listed.size() < parts_.size()
                      ? QStringLiteral("ほかの項目は、ほかのコンピューターの変更のまま残ります。")
                      : QString())
               + QStringLiteral("\n「%1」: 上の項目の「この画面」の値は、保存されている値に置き換わります。")
                     .arg(kTakeOthers)
               + (mineElsewhere ? QStringLiteral("この画面のほかの変更は残ります。") : QString()) + u'\n'
               + kUnchangedBack;
    }
    case Meeting::Deleted:
        return ChangedElsewhere::Deleted(what_).refusal()
               + QStringLiteral("\n\n「%1」: この画面の内容で、%2をもう一度登録します。\n").arg(kSaveMine, what_)
               + kUnchangedBack;
    // Nothing was loaded to compare with, so only the values entered on this screen are listed:
    // they are what is lost when the stored record is taken.
    case Meeting::Added:
        for (const SharedPart& p : parts_)
            if (p.here)
                listed.push_back(&p);
        return ChangedElsewhere::Added(what_).refusal()
               + (listed.empty() ? QString() : QStringLiteral("\n\nこの画面で入力した値:\n") + partList(listed))
               + QStringLiteral("\n\n「%1」: 保存されている%2を表示します。上の「この画面」の値は消えます。\n")
                     .arg(kTakeOthers, what_)
               + kUnchangedBack;
    }
    return {};
}

// The captions are matched to the answers by position, so their order must follow the button set:
// Yes, No, Cancel or OK, Cancel. A deleted record has no stored values to take, and an added one
// is not offered for overwriting. Any other answer leads back to the screen.
OthersAnswer AskAboutOthersChanges(const OthersChanges& changes)
{
    switch (changes.meeting()) {
    case Meeting::Changed:
        switch (ask(changes.question(), MsgYesNoCancel, {kSaveMine, kTakeOthers, kBackToScreen})) {
        case AnswerYes: return OthersAnswer::SaveMine;
        case AnswerNo: return OthersAnswer::TakeOthers;
        default: return OthersAnswer::Back;
        }
    case Meeting::Deleted:
        return ask(changes.question(), MsgOkCancel, {kSaveMine, kBackToScreen}) == AnswerOk ? OthersAnswer::SaveMine
                                                                                            : OthersAnswer::Back;
    case Meeting::Added:
        return ask(changes.question(), MsgOkCancel, {kTakeOthers, kBackToScreen}) == AnswerOk ? OthersAnswer::TakeOthers
                                                                                              : OthersAnswer::Back;
    }
    return OthersAnswer::Back;
}

SaveTry TrySave(const std::function<void()>& save, const std::function<std::optional<OthersChanges>()>& readAgain)
{
    std::optional<ChangedElsewhere> refusal;
    // The refusal is caught inside the guarded call, so RunWithErrorBox sees a normal return and
    // treats only other errors as failures. What was refused is then read again outside it.
    if (!RunWithErrorBox([&] {
            try {
                save();
            } catch (const ChangedElsewhere& e) {
                refusal = e;
            }
        }))
        return SaveTry::Failed();
    if (!refusal)
        return SaveTry::Stored();
    return ReadAgain(*refusal, readAgain);
}

SaveTry ReadAgain(const ChangedElsewhere& refusal, const std::function<std::optional<OthersChanges>()>& readAgain)
{
    std::optional<OthersChanges> met;
    // When reading fails or finds nothing to report, the user is told the plain refusal instead,
    // and the save counts as failed.
    if (RunWithErrorBox([&] { met = readAgain(); }) && met)
        return SaveTry::Met(std::move(*met));
    TellChangedElsewhere(refusal);
    return SaveTry::Failed();
}

// Returns true only once an attempt has stored. Overwriting does not end the loop: the save is
// attempted again, and if yet another change came in meanwhile, the user is asked about that one.
bool SaveOverOthersChanges(const std::function<SaveTry()>& attempt,
                           const std::function<void(const OthersChanges&)>& overwrite,
                           const std::function<void(const OthersChanges&)>& takeOthers)
{
    // A refusal whose parts read again show nothing changed on both (put
    // back there meanwhile) is tried again a few times before it is asked.
    int unseen = 0;
    for (;;) {
        const SaveTry t = attempt();
        if (t.stored)
            return true;
        if (!t.met)
            return false;
        // The counter rises only for such refusals and is never reset: the first and second are
        // retried silently, the third is put to the user, so the loop cannot spin on them unseen.
        if (t.met->meeting() == Meeting::Changed && !t.met->anyContested() && ++unseen < 3)
            continue;
        switch (AskAboutOthersChanges(*t.met)) {
        case OthersAnswer::Back: return false;
        // False even when the stored values were taken over, because nothing was saved.
        case OthersAnswer::TakeOthers: RunWithErrorBox([&] { takeOthers(*t.met); }); return false;
        case OthersAnswer::SaveMine:
            if (!RunWithErrorBox([&] { overwrite(*t.met); }))
                return false;
            break;
        }
    }
}

bool DeleteOverOthersChanges(const QString& what, const std::function<DeleteTry()>& attempt,
                             const std::function<void(const OthersChanges&)>& asStored)
{
    for (;;) {
        const DeleteTry t = attempt();
        // A record someone else already deleted counts as success, since the caller's aim is
        // reached; the user is only informed.
        if (t.alreadyGone) {
            MsgBox(QStringLiteral("%1は、ほかのコンピューターで既に削除されていました。").arg(what),
                   MsgOk | MsgInformation, kMessageTitle);
            return true;
        }
        if (t.deleted)
            return true;
        if (!t.met)
            return false;
        // Lists what the other computer changed, whether or not this screen changed it too,
        // because the delete would discard those values. They are listed ungrouped, each as its
        // own entry.
        std::vector<const SharedPart*> changed;
        for (const SharedPart& p : t.met->parts())
            if (p.there)
                changed.push_back(&p);
        const QString text
            = QStringLiteral("%1は、この画面で読み込んだ後に、ほかのコンピューターで変更されたため、削除していません。")
                  .arg(what)
              + (changed.empty() ? QString() : QStringLiteral("\n\n変更された項目:\n") + partList(changed))
              + QStringLiteral("\n\n「%1」: 今保存されている%2を削除します。\n「%3」: 削除せず、画面に戻ります。")
                    .arg(kDeleteStored, what, kBackToScreen);
        if (ask(text, MsgOkCancel, {kDeleteStored, kBackToScreen}) != AnswerOk)
            return false;
        // Runs before the next attempt. If the record changes once more in between, that attempt
        // can meet it and the question comes again with the newer values.
        if (!RunWithErrorBox([&] { asStored(*t.met); }))
            return false;
    }
}

namespace {

QStringList linesOf(QString text)
{
    // CR LF has to go first; otherwise the second replacement would turn each pair into two line
    // ends. An empty text gives one empty line, not an empty list.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}

qsizetype commonStart(const QStringList& a, const QStringList& b)
{
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

// Line `i` of the lines ("3 行目: 敬具"), cut to a box's width.
QString lineNamed(const QStringList& lines, qsizetype i)
{
    if (i >= lines.size())
        return QStringLiteral("%1 行目: （なし）").arg(i + 1);
    QString line = lines[i];
    // When the 30th unit is the first half of a surrogate pair, the cut is made after 29, so no
    // half character is shown.
    if (line.size() > kShownLine)
        line = line.left(line[kShownLine - 1].isHighSurrogate() ? kShownLine - 1 : kShownLine) + QStringLiteral("…");
    // The user's line goes in last, so a "%1" inside it stays as it is.
    return QStringLiteral("%1 行目: %2").arg(i + 1).arg(line.isEmpty() ? QStringLiteral("（空行）") : line);
}

}  // namespace

NamedLines OthersLine(const QString& loaded, const QString& stored, const QString& mine)
{
    const QStringList was = linesOf(loaded);
    const QStringList now = linesOf(stored);
    const QStringList here = linesOf(mine);
    const qsizetype at = commonStart(was, now);
    // The stored text equals the loaded one, so the other side changed nothing; the first line
    // where this screen and the stored text part is named instead.
    if (at == was.size() && at == now.size()) {
        const qsizetype parted = commonStart(here, now);
        return {lineNamed(here, parted), lineNamed(now, parted)};
    }
    // The lines both end with, short of those they start with: what lies
    // between is what the other computer changed.
    qsizetype end = 0;
    // Stops short of the common start so that no line is counted twice. From a, b to a, b, b the
    // start covers 2 lines and end stays 0, leaving 1 added line; without the limit end would be 1
    // and the addition would pass for a deletion.
    while (end < was.size() - at && end < now.size() - at && was[was.size() - 1 - end] == now[now.size() - 1 - end])
        ++end;
    // How many lines that is, so that none a save over it replaces goes unseen.
    const qsizetype lines = now.size() - end - at;
    if (lines == 0) {
        const qsizetype deleted = was.size() - end - at;
        return {lineNamed(here, at), deleted > 1 ? QStringLiteral("%1 行目から %2 行: （削除されています）").arg(at + 1).arg(deleted)
                                                 : QStringLiteral("%1 行目: （削除されています）").arg(at + 1)};
    }
    return {lineNamed(here, at),
            lineNamed(now, at) + (lines > 1 ? QStringLiteral("（ここから %1 行）").arg(lines) : QString())};
}

}  // namespace shell
