// KJD0010 "データ削除": the archive and deletion of an old fiscal year. The
// year box, a progress bar and a status line during the run, F7 実行 and
// F12 終了.
#pragma once

#include "platform/widgets/function_keys.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace widgets {
class ImFrame3D;
class ImNumber;
}  // namespace widgets

namespace maintenance {

class KJD0010 : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    explicit KJD0010(QWidget* parent = nullptr);

    void run();   // F7

    widgets::ImFrame3D* cfrNendo = nullptr;
    widgets::ImNumber* cnbNendo = nullptr;
    QProgressBar* pbrCounter = nullptr;
    QLabel* lblMsg = nullptr;
    QPushButton* CmdF7 = nullptr;
    QPushButton* CmdF12 = nullptr;

private:
    void showProgress(int percent, const QString& status);
    void endRun();
};

}  // namespace maintenance
