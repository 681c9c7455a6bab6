// 工事経歴書出力: one work type (0: all of them) and the ranks of the seven
// sort items; プレビュー and 印刷 both show the history in the preview
// window with its 印刷 off (F7 there prints); 終了, F12 and the close box
// keep the ranks for the next time.
#pragma once

#include "platform/widgets/function_keys.h"

class QLabel;
class QPushButton;

namespace widgets {
class Grid;
class ImNumber;
}  // namespace widgets

namespace evaluation {

class KSP0030 : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    explicit KSP0030(QWidget* parent = nullptr);
    ~KSP0030() override;

    // プレビュー (false) and 印刷 (true).
    void run(bool print);
    // 終了: the ranks kept, then the window closed; stays open when they could not be.
    void finish();
    // The seven ranks as the grid holds them, an empty cell as "0".
    QString ranks() const;

    widgets::ImNumber* ImKousyu = nullptr;
    QLabel* LblKousyu = nullptr;
    widgets::Grid* pfgSort = nullptr;
    QPushButton* CmdPrev = nullptr;
    QPushButton* CmdSerch = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void saveRanks();
    void search();

    bool saved_ = false;
};

}  // namespace evaluation
