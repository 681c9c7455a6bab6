#include "masters/company_constants.h"

#include "platform/db/db.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/shared.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QMouseEvent>
#include <QRadioButton>

#include <cmath>

namespace masters {

namespace {

const QStringList kStampFields{u"STAMP1"_qs, u"STAMP2"_qs, u"STAMP3"_qs, u"STAMP4"_qs,
                               u"STAMP5"_qs, u"STAMP6"_qs, u"STAMP7"_qs, u"STAMP8"_qs};

double number(const QVariant& v) { return db::NzValue(v).toDouble(); }

QRect twips(QWidget* w, int left, int top, int width, int height)
{
    using widgets::twipsToPixels;
    return {twipsToPixels(left, w), twipsToPixels(top, w), twipsToPixels(width, w), twipsToPixels(height, w)};
}

QFont minchoFont() { return widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 12); }

}  // namespace

std::optional<CompanyConstants> loadConstants()
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT * FROM CONS_MST"), db::ReadOnly);
    if (rs.Eof())
        return std::nullopt;
    CompanyConstants c;
    c.address = db::NzText(rs.value("ADDRESS"));
    c.company = db::NzText(rs.value("KAISYANM"));
    c.assoc = db::NzText(rs.value("KAINM"));
    c.daihyo = db::NzText(rs.value("DAIHYO"));
    c.oldTax = number(rs.value("OLDTAX"));
    c.newTax = number(rs.value("NEWTAX"));
    const QVariant date = rs.value("KAISEIBI");
    if (!date.isNull())
        c.kaiseibi = QDate::fromString(date.toString().left(10), Qt::ISODate);
    c.denpyo = number(rs.value("DENPYO")) == 2 ? 2 : 1;
    for (int i = 0; i < 8; ++i)
        c.stamps[static_cast<size_t>(i)] = db::NzText(rs.value(kStampFields[i]));
    c.ritu = number(rs.value("RITU"));
    return c;
}

void storeConstants(const CompanyConstants& c)
{
    // One UPDATE of the named columns: SORT5, SORT1, KCODE1..3 and KAIKEIO
    // belong to other screens and keep whatever they hold.
    db::Params params{db::NzText(c.address), db::NzText(c.company), db::NzText(c.assoc), db::NzText(c.daihyo),
                      static_cast<qint64>(std::llround(c.oldTax)), c.newTax,
                      c.kaiseibi.isValid() ? QVariant(c.kaiseibi) : QVariant(), c.denpyo};
    QString sql = QStringLiteral("UPDATE CONS_MST SET ADDRESS = ?, KAISYANM = ?, KAINM = ?, DAIHYO = ?, "
                                 "OLDTAX = ?, NEWTAX = ?, KAISEIBI = ?, DENPYO = ?");
    for (int i = 0; i < 8; ++i) {
        sql += QStringLiteral(", %1 = ?").arg(kStampFields[i]);
        params << db::NzText(c.stamps[static_cast<size_t>(i)]);
    }
    sql += QStringLiteral(", RITU = ? WHERE rowid = (SELECT min(rowid) FROM CONS_MST)");
    params << c.ritu;
    if (shell::ExecuteSql(sql, params) == 0)
        throw db::Error(QStringLiteral("CONS_MST にコンスタントの行がありません。"));
}

// --- the window ---

KJM0110::KJM0110(QWidget* parent) : FunctionKeyForm(widgets::KeyRegime::Entry, parent)
{
    setObjectName(QStringLiteral("KJM0110"));
    setWindowTitle(QStringLiteral("ｺﾝｽﾀﾝﾄﾏｽﾀ保守"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeTwips(12000, 8000);
    widgets::CenterForm(this);
    shell::shared().DataFolderPath = shell::DataFolder();

    auto frame = [this](const QString& name, const QString& title, QRect place) {
        auto* f = new QGroupBox(title, this);
        f->setObjectName(name);
        f->setFont(minchoFont());
        f->setGeometry(place);
        return f;
    };
    // A box takes the byte limit of the CONS_MST column it stores into.
    auto text = [](QWidget* in, const QString& name, const QString& caption, const QString& column, QRect place) {
        auto* box = new widgets::ImText(in);
        box->setObjectName(name);
        box->setCaption(caption);
        box->setMaxLength(shell::TextLimit(QStringLiteral("CONS_MST"), column));
        box->setImeMode(widgets::ImeMode::Hiragana);
        box->setGeometry(place);
        return box;
    };
    auto numberBox = [](QWidget* in, const QString& name, const QString& caption, double limit,
                        const QString& format, QRect place) {
        auto* box = new widgets::ImNumber(in);
        box->setObjectName(name);
        box->setCaption(caption);
        box->setRange(-limit, limit);
        box->setFormat(format);
        box->setGeometry(place);
        return box;
    };

    frmAnzen_ = frame(u"frmAnzen"_qs, u"安全会費領収書宛先"_qs, twips(this, 1100, 400, 5550, 1920));
    frmAnzen_->installEventFilter(this);
    auto inAnzen = [this](int top) { return twips(this, 1395 - 1100, top - 400, 4755, 330); };
    txtAddress = text(frmAnzen_, u"txtAddress"_qs, u"住所"_qs, u"ADDRESS"_qs, inAnzen(795));
    txtKaisyaNM = text(frmAnzen_, u"txtKaisyaNM"_qs, u"会社名"_qs, u"KAISYANM"_qs, inAnzen(1115));
    txtKaiNM = text(frmAnzen_, u"txtKaiNM"_qs, u"会名称"_qs, u"KAINM"_qs, inAnzen(1435));
    txtDaihyo = text(frmAnzen_, u"txtDaihyo"_qs, u"代表者"_qs, u"DAIHYO"_qs, inAnzen(1755));

    QGroupBox* frmTax = frame(u"frmTax"_qs, u"消費税"_qs, twips(this, 1100, 2400, 5550, 1600));
    cnbOldTax = numberBox(frmTax, u"cnbOldTax"_qs, u"旧消費税(％)"_qs, 99, u"#0"_qs, twips(this, 345, 380, 2295, 330));
    cnbNewTax = numberBox(frmTax, u"cnbNewTax"_qs, u"新消費税(％)"_qs, 99, u"#0"_qs, twips(this, 345, 720, 2295, 330));
    cdtKaiseibi = new widgets::ImDate(frmTax);
    cdtKaiseibi->setObjectName(QStringLiteral("cdtKaiseibi"));
    cdtKaiseibi->setCaption(QStringLiteral("改正日"));
    cdtKaiseibi->setFormat(QStringLiteral("yyyy/mm/dd"));
    cdtKaiseibi->setPlaceholderText(QStringLiteral("____/__/__"));
    cdtKaiseibi->setGeometry(twips(this, 345, 1060, 2985, 330));

    QGroupBox* frmStamp = frame(u"frmStamp"_qs, u"印  章"_qs, twips(this, 1100, 4100, 5550, 1755));
    for (int i = 0; i < 8; ++i) {
        const int left = i < 4 ? 1395 : 3600;
        const int top = 4395 + 320 * (i % 4);
        ctxStamp[static_cast<size_t>(i)] =
            text(frmStamp, QStringLiteral("ctxStamp(%1)").arg(i), QStringLiteral("%1.").arg(QChar(0xFF11 + i)), kStampFields[i],
                 twips(this, left - 1100, top - 4100, 1995, 330));
    }

    imnRITU = numberBox(this, u"imnRITU"_qs, u"実行予算掛率（％）"_qs, 999, u"##0"_qs, twips(this, 1200, 6000, 3135, 345));

    QGroupBox* frame1 = frame(u"Frame1"_qs, u"請求伝票入力選択"_qs, twips(this, 7080, 4200, 3855, 1695));
    chkDenpyo[0] = new QRadioButton(QStringLiteral("請求伝票（通常入力）"), frame1);
    chkDenpyo[0]->setGeometry(twips(this, 360, 480, 3255, 255));
    chkDenpyo[1] = new QRadioButton(QStringLiteral("請求伝票（詳細入力）"), frame1);
    chkDenpyo[1]->setGeometry(twips(this, 360, 960, 3255, 375));
    for (int i = 0; i < 2; ++i) {
        chkDenpyo[static_cast<size_t>(i)]->setObjectName(QStringLiteral("chkDenpyo(%1)").arg(i));
        chkDenpyo[static_cast<size_t>(i)]->setFont(minchoFont());
        chkDenpyo[static_cast<size_t>(i)]->setFocusPolicy(Qt::ClickFocus);
    }

    widgets::AddRule(this, 0, 6700, 12000);
    functionKeyBar()->setButtonLefts({110, 1065, 2025, 2970, 4065, 5025, 5970, 6915, 8070, 9015, 9975, 10920});
    placeFunctionKeyBar(6800);
    setFunctionKey(1, QStringLiteral("　終了　     ( &X )"), [this] { storeAndClose(); });
    setStoreStep([this] { return store(); });
    setFunctionKey(4, QStringLiteral(" "), {});
    setFunctionKey(5, QStringLiteral(" "), {});
    setFunctionKey(10, QStringLiteral("   中止         ( &E )"), [this] { cancel(); });

    QList<QWidget*> order{txtAddress, txtKaisyaNM, txtKaiNM, txtDaihyo, cnbOldTax, cnbNewTax, cdtKaiseibi};
    for (auto* stamp : ctxStamp)
        order << stamp;
    order << imnRITU;
    setInputOrder(order);
    setNextInput(imnRITU, nullptr);
    setPreviousInput(txtAddress, imnRITU);

    // A row that cannot be read must not be stored over from blank boxes.
    std::optional<CompanyConstants> row;
    if (!shell::RunWithErrorBox([&] { row = loadConstants(); })) {
        QMetaObject::invokeMethod(this, [this] { unload(); }, Qt::QueuedConnection);
        row = CompanyConstants{};
    }
    showValues(row.value_or(CompanyConstants{}));
    txtAddress->setFocus();
}

void KJM0110::showValues(const CompanyConstants& c)
{
    txtAddress->setText(c.address);
    txtKaisyaNM->setText(c.company);
    txtKaiNM->setText(c.assoc);
    txtDaihyo->setText(c.daihyo);
    cnbOldTax->setValue(c.oldTax);
    cnbNewTax->setValue(c.newTax);
    if (c.kaiseibi.isValid())
        cdtKaiseibi->setValue(c.kaiseibi);
    else
        cdtKaiseibi->clear();
    for (size_t i = 0; i < 8; ++i)
        ctxStamp[i]->setText(c.stamps[i]);
    imnRITU->setValue(c.ritu);
    chkDenpyo[1]->setChecked(c.denpyo == 2);
    chkDenpyo[0]->setChecked(c.denpyo != 2);
}

CompanyConstants KJM0110::values() const
{
    CompanyConstants c;
    c.address = db::NzText(txtAddress->text());
    c.company = db::NzText(txtKaisyaNM->text());
    c.assoc = db::NzText(txtKaiNM->text());
    c.daihyo = db::NzText(txtDaihyo->text());
    c.oldTax = cnbOldTax->value();
    c.newTax = cnbNewTax->value();
    c.kaiseibi = cdtKaiseibi->number() == 0 ? QDate() : cdtKaiseibi->value();
    c.denpyo = chkDenpyo[0]->isChecked() ? 1 : 2;
    for (size_t i = 0; i < 8; ++i)
        c.stamps[i] = db::NzText(ctxStamp[i]->text());
    c.ritu = imnRITU->value();
    return c;
}

bool KJM0110::check()
{
    QWidget* missing = nullptr;
    if (cnbOldTax->value() == 0)
        missing = cnbOldTax;
    else if (cnbNewTax->value() == 0)
        missing = cnbNewTax;
    else if (cdtKaiseibi->number() == 0)
        missing = cdtKaiseibi;
    if (!missing)
        return true;
    shell::ShowMessage(QStringLiteral("MSG0010"), shell::MsgOk, QString());
    missing->setFocus();
    return false;
}

bool KJM0110::store()
{
    saved_ = true;
    if (!check()) {
        saved_ = false;
        return false;
    }
    const CompanyConstants c = values();
    if (!shell::RunWithErrorBox([&] { storeConstants(c); }))
        saved_ = false;
    return saved_;
}

void KJM0110::cancel() { unload(); }

bool KJM0110::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == frmAnzen_ && event->type() == QEvent::MouseButtonPress) {
        txtAddress->setFocus(Qt::MouseFocusReason);
        return true;
    }
    return FunctionKeyForm::eventFilter(watched, event);
}

}  // namespace masters

using masters::KJM0110;
TAKUCHO_REGISTER_SCREEN(KJM0110);
