// The project report screen: up to ten projects listed in a small grid,
// ﾌﾟﾚﾋﾞｭｰ, 印刷 (F7), 検索 (F9) and 終了 (F12). KJP0100, KJP0110 and
// KJP0240 are this screen with their own list behind it.
#pragma once

#include "platform/widgets/function_keys.h"
#include "reports/projects/project_reports.h"

class QLabel;
class QPushButton;

namespace widgets {
class Grid;
}

namespace reports::projects {

class ProjectReportScreen : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    explicit ProjectReportScreen(const ProjectReport& report, QWidget* parent = nullptr);

    const ProjectReport& report() const { return report_; }
    void OutputReport(bool preview);
    bool ValidateProjects();
    // The selected codes in row order (0 for a row without one).
    std::vector<double> selectedCodes() const;

    QLabel* lblMessage;
    widgets::Grid* pfgKoji;
    QPushButton* CmdPrev;
    QPushButton* CmdF7;
    QPushButton* CmdF9;
    QPushButton* CmdF12;

    int searchKind() const { return searchKind_; }

private:
    void resetSelection();
    void cellFocus(int row, int col);
    void gridKey(widgets::KeyArgs* key);
    void search();
    void focusCell(int row);

    const ProjectReport& report_;
    int currentRow_ = 0;
    int currentCol_ = 0;
    int searchKind_ = 0;
    bool suppressKeyUp_ = true;
};

class KJP0100 : public ProjectReportScreen {
    Q_OBJECT
public:
    KJP0100() : ProjectReportScreen(estimateBudgetList()) {}
};

class KJP0110 : public ProjectReportScreen {
    Q_OBJECT
public:
    KJP0110() : ProjectReportScreen(orderDetailList()) {}
};

class KJP0240 : public ProjectReportScreen {
    Q_OBJECT
public:
    KJP0240() : ProjectReportScreen(depositList()) {}
};

}  // namespace reports::projects
