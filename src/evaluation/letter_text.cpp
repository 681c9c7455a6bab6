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

namespace evaluation {

QString LoadLetterText()
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT MEMO FROM MEMO_MST"), db::ReadOnly);
    return rs.Eof() ? QString() : db::NzText(rs.value(u"MEMO"));
}

QVariant LoadStoredLetter()
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT MEMO FROM MEMO_MST"), db::ReadOnly);
    return rs.Eof() ? QVariant() : db::AsStored(rs.value(u"MEMO"));
}

QString LetterWithCrLf(const QString& edited)
{
    QString text = edited;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

void SaveLetterText(const QVariant& text)
{
    // The table has no key: its first row is the one, and a table without
    // one gets it here rather than losing the text.
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT MEMO FROM MEMO_MST"), db::Dynaset);
    if (rs.Eof())
        rs.AddNew();
    else
        rs.Edit();
    rs.setValue(QStringLiteral("MEMO"), text);
    rs.Update();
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
    // Shown as the letters print it; kept as stored for a save with no edit.
    if (shell::RunWithErrorBox([&] { loaded_ = LoadStoredLetter(); }))
        ImBunsyou->setPlainText(db::NzText(db::StoredValueOf(loaded_)));
    connect(ImBunsyou, &QPlainTextEdit::textChanged, this, [this] { edited_ = true; });
    ImBunsyou->setFocus();
}

bool KSI0020::store()
{
    // A letter left as it was read goes back byte for byte: its ¥, its ‾, its CR LF.
    const QVariant text = edited_ || !loaded_.isValid() ? QVariant(LetterWithCrLf(ImBunsyou->toPlainText())) : loaded_;
    return runStoring([&] { return shell::RunWithErrorBox([&] { SaveLetterText(text); }); });
}

void KSI0020::finish()
{
    // Leaves only once an edited text is stored; a failed store keeps it here.
    if (edited_ && !store())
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
