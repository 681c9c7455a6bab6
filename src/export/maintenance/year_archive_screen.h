// KJD0010 "データ削除": the archive and deletion of an old fiscal year on
// the export frame. The year box starts empty, the bar and the status line
// show only while a run is under way, and 終了 stores nothing. A run that
// stopped short leaves the screen open; an archived year closes it.
#pragma once

#include "export/export_frame.h"

namespace maintenance {

class KJD0010 : public exports::ExportScreen {
    Q_OBJECT
public:
    explicit KJD0010(QWidget* parent = nullptr);

protected:
    exports::RunEnd body(exports::ExportRun& run) override;
    void store() override {}

private:
    void showProgress(int percent, const QString& status);
    void endRun();
};

}  // namespace maintenance
