// The body of the certificate request letter: the one text of MEMO_MST,
// its editor 証明願いレイアウト編集, and the read the letters print from.
#pragma once

#include "platform/widgets/function_keys.h"
#include "shell/stored_record.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace shell {
class OthersChanges;
}
namespace widgets {
class ImMemo;
}

namespace evaluation {

// The stored body, "" when the table holds no row or a Null. Raises db::Error.
QString LoadLetterText();
// The body as the file holds it (db::asStored), Null when there is none,
// and the stored fields of its row, read in one snapshot.
struct StoredLetter {
    QVariant text;
    shell::StoredFields fields;
};
StoredLetter LoadStoredLetter();
// Stores the body into the table's one row, adding the row when there is
// none, in one transaction: a text with its line breaks as given. Refused
// (shell::ChangedElsewhere, nothing written) when another computer stored
// the letter since `loaded`. Returns the letter as stored now. Raises
// db::Error.
StoredLetter SaveLetterText(const QString& text, const shell::StoredFields& loaded);
// A text as the editor gives it, its line breaks as CR LF.
QString LetterWithCrLf(const QString& edited);

// A letter holding a character code page 932 lacks (stored so by another
// tool, kept through an edit) cannot be stored: where the first such
// character is, and what it says, naming the line and the characters.
struct LetterFault {
    int position = 0;  // in the text
    QString text;      // "証明願いの文章の 2 行目に、…（U+2028）があります。…"
};
std::optional<LetterFault> UnencodableInLetter(const QString& text);

class KSI0020 : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    explicit KSI0020(QWidget* parent = nullptr);

    widgets::ImMemo* ImBunsyou = nullptr;

    // 登録: true when the text was stored (or the error box was shown: false).
    // Another computer's letter stored meanwhile is the box of
    // shell/others_changes.h.
    bool store();
    bool edited() const { return edited_; }

private:
    // 終了's step (the close box's and the main window's exit's too): true
    // when the letter may close.
    bool mayLeave();
    void showLetter(const StoredLetter& letter);
    // ほかの変更を読み込む: the stored letter in place of the text, one edit
    // that Ctrl+Z takes back.
    void takeStored(const StoredLetter& now);
    shell::OthersChanges othersChanges(const QString& edited, const StoredLetter& base, const StoredLetter& now) const;
    // Whether the text differs from the one shown at the load.
    bool changed() const;
    StoredLetter loaded_;
    QString shown_;
    bool edited_ = false;
};

}  // namespace evaluation
