// KJP0250, 顧客別工事台帳: the screen, its designation and its three ledgers.
#include "reports/ledgers/customer_ledgers.h"

#include "platform/db/db.h"
#include "platform/widgets/caption_button.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/picker.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <set>

namespace reports {

namespace {

constexpr int kDesignationRows = 5;
constexpr int kCodeCol = 0;
constexpr int kNameCol = 1;
const QString kCodeCaption = QStringLiteral("顧客№");

KJP0250& screenOf(LedgerRun& run)
{
    return static_cast<KJP0250&>(run.screen());
}

bool printCustomerConstructionLedger(LedgerRun& run)
{
    const ProjectLedger& ledger = customerConstructionLedger();
    const std::optional<QStringList> codes = screenOf(run).designation();
    return run.documentIfRows(QString::fromUtf16(ledger.name), [&](print::PageDocument& vp) {
        std::vector<ProjectRow> rows = readProjectRows(run.period(), ledger.selection, ledger.order);
        if (codes)
            rows = DesignatedProjects(rows, *codes);
        // None passes: the document is dropped unseen, and MSG0070 may follow.
        if (rows.empty())
            return false;
        writeProjectLedger(vp, ledger, run.period(), rows, QDateTime::currentDateTime());
        return true;
    });
}

}  // namespace

const LedgerScreenSpec& kjp0250()
{
    static const LedgerScreenSpec spec{
        "KJP0250",
        u"顧客別工事台帳  【 B4用紙 】",
        {
            {0, u"顧客別工事台帳", &printCustomerConstructionLedger},
            {1, u"顧客別工事台帳(完成工事)",
             [](LedgerRun& run) { return printProjectLedger(customerCompletedWorksLedger(), run); }},
            {2, u"顧客別工事台帳(未完成工事)",
             [](LedgerRun& run) { return printProjectLedger(customerUncompletedWorksLedger(), run); }},
        },
        true,
        true,
        10620,
        5820,
    };
    return spec;
}

std::optional<CustomerOnFile> FindCustomer(const QString& code)
{
    // KKYACD compares without regard to letter case.
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT KKYACD, KKYANM FROM KKYA_MST WHERE KKYACD = ?"),
                         db::ReadOnly, {code.trimmed()});
    if (rs.Eof())
        return std::nullopt;
    return CustomerOnFile{db::NzText(rs.value(0)), db::NzText(rs.value(1))};
}

std::vector<ProjectRow> DesignatedProjects(const std::vector<ProjectRow>& rows, const QStringList& codes)
{
    std::set<QString> keys;
    for (const QString& c : codes)
        keys.insert(c.trimmed().toUpper());
    std::vector<ProjectRow> listed;
    for (const ProjectRow& r : rows)
        if (!r.customerCode.isEmpty() && keys.count(r.customerCode.toUpper()))
            listed.push_back(r);
    return listed;
}

KJP0250::KJP0250(QWidget* parent) : LedgerScreen(kjp0250(), parent)
{
    const QFont mincho = widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 11.25);
    // The frame's controls stand on the left half here.
    widgets::placeTwips(cfrNendo, 150, 300, 2220, 795);
    widgets::placeTwips(cfrYM, 150, 1200, 2220, 795);
    widgets::placeTwips(cfrOutput, 135, 2400, 4095, 1815);
    for (int i = 0; i < 3; ++i)
        widgets::placeTwips(ChkOption(i), 270 - 135, 2880 - 2400 + i * 420, 3600, 375);
    widgets::placeTwips(CmdPrev, 120, 4440, 1200, 735);
    widgets::placeTwips(CmdF7, 1680, 4440, 1095, 735);
    widgets::placeTwips(CmdF12, 6000, 4440, 1095, 735);

    lblSetumei = new QLabel(
        QStringLiteral("※下記の指定は顧客別工事台帳についての設定です。顧客別工事台帳（完成工事）、"
                       "顧客別工事台帳（未完成工事）については、下記の設定は意味を持ちません。"),
        this);
    lblSetumei->setObjectName(QStringLiteral("lblSetumei"));
    lblSetumei->setWordWrap(true);
    lblSetumei->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblSetumei->setAutoFillBackground(true);
    QPalette light = lblSetumei->palette();
    light.setColor(QPalette::Window, QColor(0xC0, 0xFF, 0xC0));
    lblSetumei->setPalette(light);
    widgets::placeTwips(lblSetumei, 4560, 360, 4335, 735);

    frmSitei = new QGroupBox(QStringLiteral("顧客別工事台帳作成条件設定"), this);
    frmSitei->setObjectName(QStringLiteral("frmSitei"));
    widgets::placeTwips(frmSitei, 4560, 1440, 3375, 735);
    optAll_ = new QRadioButton(QStringLiteral("全顧客"), frmSitei);
    optAll_->setObjectName(QStringLiteral("optSelect(0)"));
    optDesignated_ = new QRadioButton(QStringLiteral("指定顧客"), frmSitei);
    optDesignated_->setObjectName(QStringLiteral("optSelect(1)"));
    for (QRadioButton* o : {optAll_, optDesignated_})
        o->setFont(mincho);
    widgets::placeTwips(optAll_, 4800 - 4560, 1680 - 1440, 1395, 330);
    widgets::placeTwips(optDesignated_, 6480 - 4560, 1680 - 1440, 1395, 330);
    connect(optAll_, &QRadioButton::clicked, this, [this] { chooseAll(true); });
    connect(optDesignated_, &QRadioButton::clicked, this, [this] { chooseAll(false); });

    pfgGyos = new widgets::Grid(this);
    pfgGyos->setObjectName(QStringLiteral("pfgGyos"));
    widgets::placeTwips(pfgGyos, 4560, 2400, 5850, 1840);
    pfgGyos->setExitAtMaxLength(true);
    pfgGyos->setExitMode(2);
    pfgGyos->setCols(2);
    pfgGyos->setColWidth(widgets::Grid::RowHeaderCol, 30);
    pfgGyos->setColWidth(kCodeCol, 60);
    pfgGyos->setColWidth(kNameCol, 300);
    pfgGyos->setColStyle(kCodeCol, widgets::ColStyle::Text);
    pfgGyos->setColStyle(kNameCol, widgets::ColStyle::Label);
    pfgGyos->setColMaxLength(kCodeCol, 7);
    pfgGyos->setColIMEMode(kCodeCol, widgets::ImeMode::Off);
    pfgGyos->setCellText(widgets::Grid::HeaderRow, kCodeCol, kCodeCaption);
    pfgGyos->setCellText(widgets::Grid::HeaderRow, kNameCol, QStringLiteral("顧客名"));
    widgets::AddStripedRows(pfgGyos, kDesignationRows);
    // Five rows that never grow: all of them in sight, nothing to scroll.
    pfgGyos->setRowHeight(19);
    pfgGyos->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pfgGyos->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < kDesignationRows; ++r)
        pfgGyos->setCellText(r, widgets::Grid::RowHeaderCol, QString::number(r + 1));
    // What the grid itself reports is shown as it reads.
    connect(pfgGyos, &widgets::Grid::error, this,
            [](int, const QString& description, const QString&) { shell::ShowMessage(QString(), description); });
    connect(pfgGyos, &widgets::Grid::cellGotFocus, this, &KJP0250::cellGotFocus);
    connect(pfgGyos, &widgets::Grid::cellClick, this, &KJP0250::cellGotFocus);
    connect(pfgGyos, &widgets::Grid::cellLostFocus, this,
            [this](int, int col) { pfgGyos->setColIMEMode(col, widgets::ImeMode::Off); });
    connect(pfgGyos, &widgets::Grid::keyDown, this, &KJP0250::gridKeyDown);

    // Not a window key: F9 does nothing here, Alt+S presses it.
    CmdF9 = new widgets::CaptionButton(QStringLiteral("  検索     ( &S ) "), this);
    CmdF9->setObjectName(QStringLiteral("CmdF9"));
    CmdF9->setFont(mincho);
    CmdF9->setAutoDefault(false);
    widgets::placeTwips(CmdF9, 4560, 4440, 1095, 735);
    connect(CmdF9, &QPushButton::clicked, this, &KJP0250::search);

    connect(ChkOption(0), &QCheckBox::toggled, this, &KJP0250::EnableCustomerSelection);
    optAll_->setChecked(true);
    chooseAll(true);
    CmdF9->setEnabled(false);
    EnableCustomerSelection();
    QWidget::setTabOrder(ChkOption(2), pfgGyos);
}

void KJP0250::EnableCustomerSelection()
{
    const bool on = ChkOption(0)->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{frmSitei, optAll_, optDesignated_, pfgGyos, lblSetumei})
        w->setEnabled(on);
    CmdF9->setEnabled(false);
}

void KJP0250::chooseAll(bool all)
{
    pfgGyos->setEnabled(!all);
    // A pick into a grid that takes no input has nowhere to go.
    if (all)
        CmdF9->setEnabled(false);
}

std::optional<QStringList> KJP0250::designation() const
{
    if (!optDesignated_->isChecked())
        return std::nullopt;
    QStringList codes;
    for (int r = 0; r < pfgGyos->items(); ++r) {
        const QString code = pfgGyos->cellText(r, kCodeCol).trimmed();
        if (!code.isEmpty())
            codes << code;
    }
    return codes;
}

void KJP0250::cellGotFocus(int row, int col)
{
    currentRow_ = row;
    currentCol_ = col;
    pfgGyos->setCellErrorHold(false);
    pfgGyos->setColExitCol(col, -1);
    if (col == kCodeCol) {
        pfgGyos->setColIMEMode(kCodeCol, widgets::ImeMode::Off);
        CmdF9->setEnabled(pfgGyos->isEnabled());
        searchKind_ = 1;
    }
}

void KJP0250::gridKeyDown(widgets::KeyArgs* key)
{
    if (key->keyCode != widgets::Key::Return && key->keyCode != widgets::Key::Tab)
        return;
    if (currentCol_ != kCodeCol)
        return;
    const int row = currentRow_;
    QString code = pfgGyos->text().trimmed();
    bool refused = false;
    if (code.isEmpty()) {
        pfgGyos->setCellText(row, kCodeCol, QString());
        pfgGyos->setCellText(row, kNameCol, QString());
    } else {
        std::optional<CustomerOnFile> found;
        if (!shell::RunWithErrorBox([&] { found = FindCustomer(code); })) {
            refused = true;
        } else if (!found) {
            // The name beside a code not on file would promise another customer.
            pfgGyos->setCellText(row, kNameCol, QString());
            shell::ShowMessage(QStringLiteral("MSG0060"), kCodeCaption);
            refused = true;
        } else {
            // The code as stored, so the ledger lists what the name promises.
            code = found->code;
            pfgGyos->setCellText(row, kCodeCol, code);
            pfgGyos->setCellText(row, kNameCol, found->name);
        }
        for (int r = 0; r < pfgGyos->items(); ++r) {
            if (r != row && pfgGyos->cellText(r, kCodeCol) == code) {
                shell::ShowMessage(QStringLiteral("MSG0130"), kCodeCaption);
                refused = true;
            }
        }
    }
    if (refused) {
        pfgGyos->holdCell();
        if (key->keyCode == widgets::Key::Tab)
            key->swallow();
        return;
    }
    pfgGyos->setColExitRow(kCodeCol, 1);
    pfgGyos->setColExitCol(kCodeCol, kCodeCol);
}

void KJP0250::search()
{
    if (searchKind_ != 1 || !pfgGyos->isEnabled())
        return;
    shell::CodeList customers;
    if (!shell::RunWithErrorBox([&] { customers = shell::FillKkyaList(); }))
        return;
    // The release of the key that decides lands in the grid: it is swallowed.
    pfgGyos->setCellErrorHold(true);
    widgets::Grid* grid = pfgGyos;
    auto* target = shell::PickerTarget::forGrid(
        grid, currentRow_, kCodeCol, kNameCol,
        [grid](int r, int c, const QString& text) {
            // 全顧客 chosen while the picker was open: the grid takes no pick.
            if (grid->isEnabled())
                grid->setCellText(r, c, text);
        },
        [grid](int r, int c) {
            if (!grid->isEnabled())
                return;
            grid->setFocus();
            grid->selectCell(r, c);
            grid->visibleCell(r, c);
        });
    shell::ShowPicker(target, customers, QStringLiteral("顧客検索"));
}

bool KJP0250::readyToRun()
{
    if (!ChkOption(0)->isChecked() || !optDesignated_->isChecked())
        return true;
    // Codes typed and never confirmed, or changed since: checked again, so a
    // code not on file stops the run instead of printing a part of the ledger.
    for (int r = 0; r < pfgGyos->items(); ++r) {
        const QString code = pfgGyos->cellText(r, kCodeCol).trimmed();
        if (code.isEmpty())
            continue;
        std::optional<CustomerOnFile> found;
        if (!shell::RunWithErrorBox([&] { found = FindCustomer(code); }))
            return false;
        if (!found) {
            pfgGyos->setCellText(r, kNameCol, QString());
            shell::ShowMessage(QStringLiteral("MSG0060"), kCodeCaption);
            pfgGyos->setFocus();
            pfgGyos->selectCell(r, kCodeCol);
            return false;
        }
        pfgGyos->setCellText(r, kCodeCol, found->code);
        pfgGyos->setCellText(r, kNameCol, found->name);
    }
    return true;
}

}  // namespace reports

TAKUCHO_REGISTER_SCREEN_WITH(KJP0250, []() -> QWidget* { return new reports::KJP0250(); });
