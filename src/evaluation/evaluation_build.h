// 経審データ作成: builds the evaluation table of one year and its data file
// KEISIN.TXT in the export folder, after the user's Yes, behind the progress
// window. The year box, 実行 and 終了 are the export frame's: a finished or
// failed build closes the screen; 終了, F12 and the close box store the year.
#pragma once

#include "export/export_frame.h"

namespace evaluation {

class KSW0010 : public exports::ExportScreen {
    Q_OBJECT
public:
    explicit KSW0010(QWidget* parent = nullptr);

protected:
    exports::RunEnd body(exports::ExportRun& run) override;
};

}  // namespace evaluation
