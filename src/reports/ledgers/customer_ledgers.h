// KJP0250, 顧客別工事台帳: the construction ledgers by customer on the
// ledger frame, with a selection area that restricts the first ledger to
// up to five designated customers (全顧客 / 指定顧客, a code grid with its
// lookup, duplicate check and the customer picker).
#pragma once

#include "reports/ledgers/ledger_screen.h"

#include <QStringList>

#include <optional>

class QGroupBox;
class QLabel;
class QRadioButton;

namespace widgets {
class Grid;
struct KeyArgs;
}  // namespace widgets

namespace reports {

const LedgerScreenSpec& kjp0250();

// A customer as the designation finds it: the code as stored and its name.
struct CustomerOnFile {
    QString code;
    QString name;
};
// The customer of a code, its letter case ignored; none when not on file.
std::optional<CustomerOnFile> FindCustomer(const QString& code);
// The projects of the designated customers, in their order. A code
// designates its customer's group, whatever the case of the project's code.
std::vector<ProjectRow> DesignatedProjects(const std::vector<ProjectRow>& rows, const QStringList& codes);

class KJP0250 : public LedgerScreen {
    Q_OBJECT
public:
    explicit KJP0250(QWidget* parent = nullptr);

    // The designated codes when 指定顧客 is chosen; none for 全顧客.
    std::optional<QStringList> designation() const;
    QRadioButton* optSelect(int index) const { return index == 0 ? optAll_ : optDesignated_; }

    QLabel* lblSetumei;
    QGroupBox* frmSitei;
    widgets::Grid* pfgGyos;
    QPushButton* CmdF9;

protected:
    bool readyToRun() override;

private:
    void EnableCustomerSelection();
    void chooseAll(bool all);
    void cellGotFocus(int row, int col);
    void gridKeyDown(widgets::KeyArgs* key);
    void search();

    QRadioButton* optAll_;
    QRadioButton* optDesignated_;
    int currentRow_ = 0;
    int currentCol_ = 0;
    int searchKind_ = 0;
};

}  // namespace reports
