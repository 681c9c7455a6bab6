// 工事証明書出力: the certificates and their customer copies, each chosen by
// its box; プレビュー and 印刷 (after the paper question) both show them in
// the preview window one after another with its 印刷 off (F7 there prints).
#pragma once

#include "platform/widgets/function_keys.h"

class QCheckBox;
class QPushButton;

namespace evaluation {

class KSP0010 : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    explicit KSP0010(QWidget* parent = nullptr);
    ~KSP0010() override;

    // プレビュー (false) and 印刷 (true).
    void run(bool print);

    QCheckBox* ChkOption[2] = {nullptr, nullptr};
    QPushButton* CmdPrev = nullptr;

private:
    void boxKey(widgets::KeyArgs* key);
};

}  // namespace evaluation
