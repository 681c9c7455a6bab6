// The progress window ex0000: a small box with a busy animation that a
// screen puts up while it saves, deletes, backs up, restores, builds the
// evaluation data or compacts the database, and the start while it brings
// an earlier version's database up to this one's indexes.
//
//   {
//       shell::ProgressWindow progress(shell::Progress::Updating);
//       ... the work; an "エラー" box shown here appears over the window ...
//   }   // the window is gone and the pointer is back, on success or failure
//
// The window is shown, captioned and painted (window messages run once) when
// the guard is made, and unloaded when it goes out of scope. The clip is looked
// for in the data folder; a missing one only means a plainer window.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QProgressBar;

namespace shell {

// Every use of the window, each with its caption, clip and pointer.
enum class Progress {
    Updating,            // "更新中....." saving a screen's rows
    Deleting,            // "削除中....." deleting a whole invoice slip
    Writing,             // "書き込み中....." writing the table files of a backup
    Reading,             // "読み込み中....." reading the table files back
    BuildingEvaluation,  // "経審ﾃﾞｰﾀ作成中....."
    Optimizing,          // "最適化中....." compacting the database
    UpdatingIndexes,     // "データの索引を更新中（初回のみ）....." the start's one-time index step
};

struct ProgressUse {
    QString caption;
    QString clip;    // file name in the data folder
    bool hourglass;  // saves and deletes set the hourglass pointer
};
ProgressUse progressUse(Progress kind);

class ex0000 : public QWidget {
    Q_OBJECT
public:
    explicit ex0000(QWidget* parent = nullptr);

    // Opens the clip at path. Qt has no player for these clips, so the window
    // shows its busy indicator in any case; returns whether the file is there.
    bool openClip(const QString& path);
    QString clipPath() const { return clipPath_; }
    bool clipFound() const { return clipFound_; }

private:
    QWidget* animation_;
    QProgressBar* busy_;
    QString clipPath_;
    bool clipFound_ = false;
};

class ProgressWindow {
public:
    explicit ProgressWindow(Progress kind);
    ProgressWindow(const QString& caption, const QString& clip, bool hourglass = false);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Unloads the window before the end of the scope.
    void close();
    ex0000* window() const { return window_; }

    // The window now up, if any (only one caller uses it at a time).
    static ex0000* current();

private:
    void open(const QString& caption, const QString& clip, bool hourglass);

    QPointer<ex0000> window_;
    bool hourglass_ = false;
};

}  // namespace shell
