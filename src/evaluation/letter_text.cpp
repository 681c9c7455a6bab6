#include "evaluation/letter_text.h"

#include "platform/db/db.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/settings.h"
#include "shell/shared.h"

#include <QCloseEvent>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <optional>

namespace evaluation {

QString LoadLetterText()
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT MEMO FROM MEMO_MST"), db::ReadOnly);
    return rs.Eof() ? QString() : db::NzText(rs.value(u"MEMO"));
}

namespace {

const QString kLetterRow = QStringLiteral("rowid = (SELECT min(rowid) FROM MEMO_MST)");
const QString kLetterName = QStringLiteral("証明願いの文章");

}  // namespace

StoredLetter LoadStoredLetter()
{
    db::Database database = shell::OpenDatabase();
    const db::ReadSnapshot snapshot(database);
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT MEMO FROM MEMO_MST"), db::ReadOnly);
    StoredLetter letter;
    letter.text = rs.Eof() ? QVariant() : rs.asStored(u"MEMO");
    letter.fields = shell::StoredFields::Read(database, QStringLiteral("MEMO_MST"), kLetterRow, {});
    return letter;
}

QString LetterWithCrLf(const QString& edited)
{
    QString text = edited;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

StoredLetter SaveLetterText(const QString& text, const shell::StoredFields& loaded)
{
    // The table has no key: its first row is the one, and a table without
    // one gets it here rather than losing the text.
    shell::ScopedTransaction tx;
    db::Database database = shell::OpenDatabase();
    shell::RequireFieldsUnchanged(shell::StoredFields::Read(database, QStringLiteral("MEMO_MST"), kLetterRow, {}),
                                  loaded, {{QStringLiteral("MEMO"), QString(), text}}, kLetterName);
    {
        db::Recordset rs(database, QStringLiteral("SELECT MEMO FROM MEMO_MST"), db::Dynaset);
        if (rs.Eof())
            rs.AddNew();
        else
            rs.Edit();
        rs.setValue(QStringLiteral("MEMO"), text);
        rs.Update();
    }
    database.Close();
    StoredLetter after = LoadStoredLetter();
    tx.Commit();
    return after;
}

KSI0020::KSI0020(QWidget* parent) : widgets::FunctionKeyForm(widgets::KeyRegime::Entry, parent)
{
    setObjectName(QStringLiteral("KSI0020"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("証明願いレイアウト編集"));
    setSizeTwips(12000, 8000);

    ImBunsyou = new QPlainTextEdit(this);
    ImBunsyou->setObjectName(QStringLiteral("ImBunsyou"));
    ImBunsyou->setFont(widgets::screenFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    widgets::placeTwips(ImBunsyou, 2000, 120, 8000, 6375);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    widgets::placeTwips(line, 0, 6700, 12000, 15);

    functionKeyBar()->setButtonLefts({60, 1005, 1965, 2910, 4005, 4965, 5910, 6855, 8010, 8955, 9915, 10860});
    setFunctionKey(1, QStringLiteral("　終了　     ( &X )"), [this] { finish(); });
    setFunctionKey(4, QStringLiteral("   登録         ( &U )"), [this] { store(); });
    setFunctionKey(5, QStringLiteral("   削除         ( &D )"), {});
    setFunctionKey(9, QStringLiteral("   検索         ( &S )"), {});
    setFunctionKey(10, QStringLiteral("   中止         ( &E )"), [this] {
        leaving_ = true;
        close();
    });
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
    const QSignalBlocker quiet(ImBunsyou);
    ImBunsyou->setPlainText(db::NzText(db::StoredValueOf(letter.text)));
    shown_ = ImBunsyou->toPlainText();
    edited_ = false;
}

bool KSI0020::changed() const { return edited_ && ImBunsyou->toPlainText() != shown_; }

bool KSI0020::store()
{
    // A letter left as it was read stays as stored, byte for byte: its ¥, its ‾, its CR LF.
    if (!changed())
        return true;
    const QString text = LetterWithCrLf(ImBunsyou->toPlainText());
    std::optional<shell::ChangedElsewhere> refusal;
    std::optional<StoredLetter> after;
    const bool ok = runStoring([&] {
        return shell::RunWithErrorBox([&] {
            try {
                after = SaveLetterText(text, loaded_.fields);
            } catch (const shell::ChangedElsewhere& e) {
                refusal = e;
            }
        });
    });
    if (after) {
        // What is shown is what is stored now; the screen reads as unedited.
        loaded_ = *after;
        shown_ = ImBunsyou->toPlainText();
        edited_ = false;
    }
    if (refusal && shell::OfferToTakeOthersChanges(*refusal)) {
        // The letter is one field: changed on both, it shows the stored text.
        StoredLetter now;
        if (shell::RunWithErrorBox([&] { now = LoadStoredLetter(); }))
            showLetter(now);
    }
    return ok && !refusal;
}

void KSI0020::finish()
{
    // Leaves only once an edited text is stored; a failed store keeps it here.
    if (changed() && !store())
        return;
    leaving_ = true;
    close();
}

void KSI0020::closeEvent(QCloseEvent* event)
{
    // The close box is 終了; a close by the program (the main window's exit) stores nothing.
    if (!leaving_ && event->spontaneous() && !isStoring()) {
        event->ignore();
        finish();
        return;
    }
    widgets::FunctionKeyForm::closeEvent(event);
}

}  // namespace evaluation

using evaluation::KSI0020;
TAKUCHO_REGISTER_SCREEN(KSI0020);
