/*
 * Reads and stores the letter text kept in MEMO of MEMO_MST, and runs the screen that edits it. A
 * load pairs the text with the row's stored fields; a save compares those fields with the table
 * again before it writes, so another computer's change is noticed. The screen checks an edited
 * text for characters Shift JIS lacks, turns its line breaks into CR LF and then saves. loaded_,
 * shown_ and edited_ describe one state and are renewed together whenever the box and the table
 * agree.
 */
#include "evaluation/letter_text.h"

#include "platform/db/db.h"
#include "platform/text/cp932.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/others_changes.h"
#include "shell/settings.h"
#include "shell/shared.h"

#include <QFrame>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

namespace evaluation {

// A table without a row and a Null MEMO both give an empty string.
QString LoadLetterText()
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT MEMO FROM MEMO_MST"), db::ReadOnly);
    return rs.Eof() ? QString() : db::NzText(rs.value(u"MEMO"));
}

namespace {

// On an empty table min(rowid) is Null and the condition matches no row.
const QString kLetterRow = QStringLiteral("rowid = (SELECT min(rowid) FROM MEMO_MST)");
const QString kLetterName = QStringLiteral("証明願いの文章");

}  // namespace

StoredLetter LoadStoredLetter()
{
    db::Database database = shell::OpenDatabase();
    // Both reads must see the same state. Without the snapshot, a save landing between them could
    // pair the old text with the new fields, and the later comparison would find nothing changed.
    const db::ReadSnapshot snapshot(database);
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT MEMO FROM MEMO_MST"), db::ReadOnly);
    StoredLetter letter;
    // The value is taken as stored, not as text; showLetter() converts it for the box. Without a
    // row it is an invalid QVariant.
    letter.text = rs.Eof() ? QVariant() : rs.asStored(u"MEMO");
    letter.fields = shell::StoredFields::Read(database, QStringLiteral("MEMO_MST"), kLetterRow, {});
    return letter;
}

QString LetterWithCrLf(const QString& edited)
{
    QString text = edited;
    // CR LF has to be folded first. If single CRs were replaced before it, "a\r\nb" would become
    // "a\n\nb" and be stored with two line breaks instead of one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

// Returns the first line's fault, or nothing when the whole text can be encoded. Its position
// counts each line break as one character, as the box's own text does.
std::optional<LetterFault> UnencodableInLetter(const QString& text)
{
    // Line breaks are taken out of a copy, so only the letter's characters are judged and the
    // common case ends here.
    if (cp932::isEncodable(QString(text).remove(u'\n').remove(u'\r')))
        return std::nullopt;
    const QStringList lines
        = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').split(u'\n');
    int position = 0;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        qsizetype first = -1;
        const QStringList chars = cp932::unencodableCharacters(line, &first);
        if (first >= 0)
            return LetterFault{position + int(first),
                               QStringLiteral("%1の %2 行目に、シフトJISで表せない文字（%3）があります"
                                              "（画面に見えない文字のこともあります）。")
                                   .arg(kLetterName)
                                   .arg(n + 1)
                                   .arg(chars.join(QStringLiteral("、")))};
        position += int(line.size()) + 1;
    }
    return std::nullopt;
}

StoredLetter SaveLetterText(const QString& text, const shell::StoredFields& loaded)
{
    // The table has no key: its first row is the one, and a table without
    // one gets it here rather than losing the text.
    shell::ScopedTransaction tx;
    db::Database database = shell::OpenDatabase();
    // The row is read again inside the transaction that writes it, so no other save can come
    // between the comparison and the update. A mismatch ends the save before anything is written.
    shell::RequireFieldsUnchanged(shell::StoredFields::Read(database, QStringLiteral("MEMO_MST"), kLetterRow, {}),
                                  loaded, {{QStringLiteral("MEMO"), QString(), text}}, kLetterName);
    {
        // The block closes the recordset before the database it works on is closed.
        db::Recordset rs(database, QStringLiteral("SELECT MEMO FROM MEMO_MST"), db::Dynaset);
        if (rs.Eof())
            rs.AddNew();
        else
            rs.Edit();
        rs.setValue(QStringLiteral("MEMO"), text);
        rs.Update();
    }
    database.Close();
    // Read back before the commit, so the result holds what this save wrote. Read afterwards, it
    // could include another computer's newer letter, which would then pass for the one loaded
    // here.
    StoredLetter after = LoadStoredLetter();
    tx.Commit();
    return after;
}

KSI0020::KSI0020(QWidget* parent) : widgets::FunctionKeyForm(widgets::KeyRegime::Entry, parent)
{
    setObjectName(QStringLiteral("KSI0020"));
    // Qt deletes the screen once it has closed, so no pointer to it may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("証明願いレイアウト編集"));
    setSizeTwips(12000, 8000);

    ImBunsyou = new widgets::ImMemo(this);
    ImBunsyou->setObjectName(QStringLiteral("ImBunsyou"));
    ImBunsyou->setCaptionName(kLetterName);
    ImBunsyou->setFont(widgets::screenFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    widgets::placeTwips(ImBunsyou, 2000, 120, 8000, 6375);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    widgets::placeTwips(line, 0, 6700, 12000, 15);

    functionKeyBar()->setButtonLefts({60, 1005, 1965, 2910, 4005, 4965, 5910, 6855, 8010, 8955, 9915, 10860});
    setFunctionKey(1, QStringLiteral("　終了　     ( &X )"), [this] { storeAndClose(); });
    // The close box and the main window's exit leave through 終了's step too.
    setStoreStep([this] { return mayLeave(); });
    setFunctionKey(4, QStringLiteral("   登録         ( &U )"), [this] { store(); });
    // 削除 and 検索 keep their places and captions in the key bar but have no action, and are disabled
    // below.
    setFunctionKey(5, QStringLiteral("   削除         ( &D )"), {});
    setFunctionKey(9, QStringLiteral("   検索         ( &S )"), {});
    setFunctionKey(10, QStringLiteral("   中止         ( &E )"), [this] { unload(); });
    cmdF(5)->setEnabled(false);
    cmdF(9)->setEnabled(false);

    widgets::CenterForm(this);
    shell::shared().DataFolderPath = shell::DataFolder();
    // Shown as the letters print it.
    StoredLetter letter;
    if (shell::RunWithErrorBox([&] { letter = LoadStoredLetter(); }))
        showLetter(letter);
    connect(ImBunsyou, &QPlainTextEdit::textChanged, this, [this] { edited_ = true; });
    ImBunsyou->setFocus();
}

void KSI0020::showLetter(const StoredLetter& letter)
{
    loaded_ = letter;
    // Filling the box would otherwise emit textChanged and mark the letter as edited.
    const QSignalBlocker quiet(ImBunsyou);
    ImBunsyou->setPlainText(db::NzText(db::storedValueOf(letter.text)));
    // Taken back from the box, not from the letter: the box returns its line breaks as LF, so a
    // stored CR LF would never compare equal.
    shown_ = ImBunsyou->toPlainText();
    edited_ = false;
}

// A character typed and deleted again sets edited_ but leaves the text equal to shown_, so it
// counts as no change.
bool KSI0020::changed() const { return edited_ && ImBunsyou->toPlainText() != shown_; }

// True means the letter needs no further saving; false keeps the screen open when leaving.
bool KSI0020::store()
{
    // A letter left as it was read stays as stored, byte for byte: its ¥, its ‾, its CR LF.
    if (!changed())
        return true;
    const QString edited = ImBunsyou->toPlainText();
    if (const std::optional<LetterFault> fault = UnencodableInLetter(edited)) {
        shell::MsgBox(fault->text + QStringLiteral("\nその文字を消してから、もう一度登録してください。"),
                      shell::MsgOk | shell::MsgExclamation, shell::kMessageTitle);
        QTextCursor at = ImBunsyou->textCursor();
        // The cursor counts positions in the box's text just as the fault does, so it lands before
        // the first bad character.
        at.setPosition(fault->position);
        ImBunsyou->setTextCursor(at);
        ImBunsyou->setFocus();
        return false;
    }
    const QString text = LetterWithCrLf(edited);
    // What the save compares the file with: the load, or what the box showed
    // once the clerk chose to save over another computer's letter.
    StoredLetter base = loaded_;
    StoredLetter now;
    std::optional<StoredLetter> after;
    const bool ok = runStoring([&] {
        return shell::SaveOverOthersChanges(
            [&] {
                // Each attempt compares with base. If A was loaded and B is now stored, choosing
                // to save over makes B the base, so a letter C stored in the meantime is still
                // noticed.
                return shell::TrySave([&] { after = SaveLetterText(text, base.fields); },
                                      [&] {
                                          now = LoadStoredLetter();
                                          return std::optional(othersChanges(edited, base, now));
                                      });
            },
            [&](const shell::OthersChanges&) { base = now; },
            [&](const shell::OthersChanges&) { takeStored(now); });
    });
    // Set only when a save went through. Taking the other computer's letter leaves it empty, and
    // takeStored() has already renewed the state.
    if (after) {
        // What is shown is what is stored now; the screen reads as unedited.
        loaded_ = *after;
        shown_ = ImBunsyou->toPlainText();
        edited_ = false;
    }
    return ok;
}

shell::OthersChanges KSI0020::othersChanges(const QString& edited, const StoredLetter& base,
                                            const StoredLetter& now) const
{
    // The kind of conflict comes from the stored fields of the two loads; the texts serve only to
    // show the lines that differ.
    const shell::Meeting meeting = shell::MeetingOf(base.fields, now.fields);
    // The letter is one field: the box shows the line the other computer
    // changed, beside this screen's.
    const shell::NamedLines lines = shell::OthersLine(db::NzText(db::storedValueOf(base.text)),
                                                      db::NzText(db::storedValueOf(now.text)), edited);
    return {kLetterName, meeting, {{.name = kLetterName, .here = true, .there = true, .mine = lines.mine,
                                    .stored = lines.stored}}};
}

void KSI0020::takeStored(const StoredLetter& now)
{
    {
        const QSignalBlocker quiet(ImBunsyou);
        // Replacing the text through a cursor keeps the undo history, which setPlainText() would
        // clear. As one edit block, a single undo brings back the clerk's own text, and changed()
        // then sees it as an edit against the new shown_.
        QTextCursor all(ImBunsyou->document());
        all.beginEditBlock();
        all.select(QTextCursor::Document);
        all.insertText(db::NzText(db::storedValueOf(now.text)));
        all.endEditBlock();
    }
    loaded_ = now;
    shown_ = ImBunsyou->toPlainText();
    edited_ = false;
}

bool KSI0020::mayLeave()
{
    // Leaves only once an edited text is stored; a failed store keeps it
    // here. A letter that cannot be stored as it is may be left unsaved.
    if (!changed())
        return true;
    // Asked before store(), which would refuse such a text and leave no way out but correcting it.
    // No is the default button, so a hasty Enter does not discard the letter.
    if (const std::optional<LetterFault> fault = UnencodableInLetter(ImBunsyou->toPlainText()))
        return shell::MsgBox(fault->text + QStringLiteral("\nこのままでは保存できません。保存せずに終了しますか？"),
                             shell::MsgYesNo | shell::MsgExclamation | shell::MsgDefaultButton2, shell::kMessageTitle)
               == shell::AnswerYes;
    return store();
}

}  // namespace evaluation

using evaluation::KSI0020;
TAKUCHO_REGISTER_SCREEN(KSI0020);
