// Every way a clerk answers the box of a save that met another computer's
// change (shell/others_changes.h): Esc and Enter, which go back to the
// screen as its default button does, and a click on each of its buttons.
#pragma once

#include "shell/others_changes.h"
#include "support/real_boxes.h"

#include <variant>
#include <vector>

namespace testing_support {

struct OthersBoxAnswer {
    const char* name;
    RealBoxes::Answer given;
    // The button it comes to.
    QString chosen() const
    {
        return std::holds_alternative<QString>(given) ? std::get<QString>(given) : shell::kBackToScreen;
    }
};

inline std::vector<OthersBoxAnswer> everyOthersBoxAnswer()
{
    return {{"Esc", Qt::Key_Escape},
            {"Enter", Qt::Key_Return},
            {"画面に戻る", shell::kBackToScreen},
            {"ほかの変更を読み込む", shell::kTakeOthers},
            {"この画面の内容で保存", shell::kSaveMine}};
}

}  // namespace testing_support
