// A save that meets another computer's change: the one rule of every screen
// that saves its record field by field (the record masters, KJM0110, the
// letter of KSI0020) or its rows one by one (KJI0070, KJI0020).
//
// The save was refused (ChangedElsewhere: nothing written, the typed input
// on the screen). The screen reads what is stored now and hands each of its
// fields or rows here, in the order the screen shows them, saying whether it
// changed it since the load and whether the file holds another than at the
// load. The box names each one changed on both, with this screen's value and
// the value stored now (those that go with one of them beneath it), and
// asks:
//   この画面の内容で保存   this screen's values over those (the screen takes
//                       them as it saw them now and saves again, in a
//                       transaction that checks them once more: changed
//                       again, the box comes again); every other field
//                       keeps what the other computer stored
//   ほかの変更を読み込む   the stored values for those, this screen's other
//                       changes kept
//   画面に戻る           nothing changed: the default, Enter and Esc
// A record deleted there is told as deleted, and only registered again by
// この画面の内容で保存; a new record's code stored there meanwhile lists the
// typed values before ほかの変更を読み込む shows the stored record.
//
//   shell::SaveOverOthersChanges(
//       [&] { return TrySave([&] { ...the save }, [&] { ...what is stored now, beside the screen }); },
//       [&](const OthersChanges& met) { ...take the contested parts as stored now for the next try },
//       [&](const OthersChanges& met) { ...show the stored value of each part met.takesStored(i) });
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace shell {

class ChangedElsewhere;
class StoredFields;

// What a refused save met in the file, against what its screen loaded.
enum class Meeting {
    Changed,  // fields or rows another computer changed
    Deleted,  // the record, deleted there
    Added,    // a new record's code, stored there since the screen opened it
};
// What a refused save of a record met: the record as the save compared it
// (`base`) and as stored now.
Meeting MeetingOf(const StoredFields& base, const StoredFields& now);

// One field of a record, or one row of a set, as the refused save finds it
// when read again, in the clerk's words.
struct SharedPart {
    QString name;        // a caption ("業者名"), a row ("1 行目 工事№ 101")
    bool here = false;   // this screen changed (removed, added) it since the load
    bool there = false;  // the file holds another (changed, deleted, stored anew) than at the load
    QString mine;        // as this screen shows it ("": blank)
    QString stored;      // as stored now, as this screen would show it
    int group = -1;      // parts that go together (a tax this screen computed from its amount): one number
};

// A row's figures as the clerk reads them, each "caption value", joined by
// full-width blanks.
QString RowFigures(const std::vector<QString>& captions, const std::vector<QString>& values);
// A row changed here and there, as the box names it on both sides: of the
// figures this screen changed since `base` (the row as it loaded it; every
// figure without one), those the row stored now holds otherwise, all of
// those changed when none does: what この画面の内容で保存 writes over it.
// A row removed on one side (no figures) is named so, the other side by all
// its figures.
struct RowSides {
    QString mine;
    QString stored;
};
RowSides RowFigures(const std::vector<QString>& captions, const std::optional<std::vector<QString>>& mine,
                    const std::optional<std::vector<QString>>& stored, const std::vector<QString>& base = {});
// The same of a screen's rows, `figures` giving a row's figures in `captions`'
// order; a null row is one removed on that side, a null base a row new here.
template <class Row, class Figures>
RowSides RowFigures(const std::vector<QString>& captions, const Row* mine, const Row* stored, const Row* base,
                    Figures figures)
{
    const auto of = [&](const Row* row) {
        return row ? std::optional<std::vector<QString>>(figures(*row)) : std::nullopt;
    };
    return RowFigures(captions, of(mine), of(stored), base ? figures(*base) : std::vector<QString>{});
}

class OthersChanges {
public:
    OthersChanges() = default;
    // what: the record or set as a refusal names it ("業者№ 5", "2024/05 の入金").
    OthersChanges(QString what, Meeting meeting, std::vector<SharedPart> parts);

    const QString& what() const { return what_; }
    Meeting meeting() const { return meeting_; }
    const std::vector<SharedPart>& parts() const { return parts_; }

    // Changed on both, or in a group with one that is: the box names it;
    // この画面の内容で保存 writes this screen's value over it, ほかの変更を読み込む
    // takes the stored one.
    bool contested(size_t part) const;
    bool anyContested() const;
    // Whether ほかの変更を読み込む gives the part its stored value: one this
    // screen left alone, or a contested one; every other keeps this
    // screen's. A new record's code stored there takes the stored record whole.
    bool takesStored(size_t part) const;
    // The indices of the contested parts.
    std::vector<size_t> contestedParts() const;

    // The box's text.
    QString question() const;

private:
    QString what_;
    Meeting meeting_ = Meeting::Changed;
    std::vector<SharedPart> parts_;
};

// The three answers (a deleted record's two, a new record's two).
enum class OthersAnswer { Back, SaveMine, TakeOthers };
inline const QString kSaveMine = QStringLiteral("この画面の内容で保存");
inline const QString kTakeOthers = QStringLiteral("ほかの変更を読み込む");
inline const QString kBackToScreen = QStringLiteral("画面に戻る");

// The box, titled "メッセージ": 画面に戻る the default and Esc.
OthersAnswer AskAboutOthersChanges(const OthersChanges& changes);

// One try of a save: stored, failed (its box already shown: the error, or
// the refusal that could not be read again), or refused with what it met
// read again.
struct SaveTry {
    bool stored = false;
    std::optional<OthersChanges> met;
    static SaveTry Stored() { return {true, std::nullopt}; }
    static SaveTry Failed() { return {}; }
    static SaveTry Met(OthersChanges met) { return {false, std::move(met)}; }
};

// One try of a save that raises ChangedElsewhere when it is refused, under
// the error box: stored; failed (its box shown); or refused, with what
// `readAgain` (under the error box too) finds stored now beside the screen,
// none when it found nothing to set beside it.
SaveTry TrySave(const std::function<void()>& save, const std::function<std::optional<OthersChanges>()>& readAgain);
// A save refused: what `readAgain` finds. When it finds nothing, or its read
// fails (the error box shown), the refusal is told as it stands (what the
// save met, and that nothing was stored): the try failed, its box shown.
SaveTry ReadAgain(const ChangedElsewhere& refusal,
                  const std::function<std::optional<OthersChanges>()>& readAgain);

// The rule: tries the save; refused, asks. この画面の内容で保存 runs
// `overwrite` and tries again (asking again while it is refused);
// ほかの変更を読み込む runs `takeOthers`; 画面に戻る nothing. Both run under the
// error box. True when the save stored.
bool SaveOverOthersChanges(const std::function<SaveTry()>& attempt,
                           const std::function<void(const OthersChanges&)>& overwrite,
                           const std::function<void(const OthersChanges&)>& takeOthers);

// A 削除 refused for a record another computer changed since the load: the
// box says it was not deleted and why (the parts changed there), and offers
// to delete it as stored now or go back.
struct DeleteTry {
    bool deleted = false;
    bool alreadyGone = false;  // deleted there meanwhile: no error, told so
    std::optional<OthersChanges> met;
};
inline const QString kDeleteStored = QStringLiteral("保存されている内容で削除");
// Tries the delete; refused, asks: 保存されている内容で削除 runs `asStored`
// (the record taken as read now) and tries again, 画面に戻る nothing. One
// already gone is told. True when the record is gone.
bool DeleteOverOthersChanges(const QString& what, const std::function<DeleteTry()>& attempt,
                             const std::function<void(const OthersChanges&)>& asStored);

// A long text (the letter) as the box names it: where the text stored now
// differs from the one this screen loaded (another computer's change), the
// first such line with its number and how many lines the change spans
// ("3 行目: 追伸（ここから 2 行）"; "（削除されています）" where lines were
// only deleted there), and this screen's text of that line ("3 行目:
// （なし）" past its end). A text stored otherwise in its line breaks alone
// is named where this screen's and the stored one part.
struct NamedLines {
    QString mine;
    QString stored;
};
NamedLines OthersLine(const QString& loaded, const QString& stored, const QString& mine);

}  // namespace shell
