/*
 * Shows a small box with an endless busy bar while a guard object lives, and takes it down again
 * together with the wait pointer. A ProgressWindow made from a Progress kind gets caption, clip
 * name and pointer choice from progressUse; the other constructor takes them directly. Both go
 * through open, and close undoes what open did, from the destructor at the latest. g_current
 * remembers the window opened last without owning it.
 */
#include "shell/progress.h"

#include "platform/widgets/form_helpers.h"
#include "platform/widgets/units.h"
#include "shell/shared.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QVBoxLayout>

namespace shell {

namespace {
// A QPointer turns null when its window is deleted, so current() gives null after close() without
// a reset here. Opening another window replaces the entry.
QPointer<ex0000> g_current;
}  // namespace

ProgressUse progressUse(Progress kind)
{
    const QString news = QStringLiteral("NewsGroup.avi");
    const QString copy = QStringLiteral("FileCopy.avi");
    switch (kind) {
    case Progress::Updating: return {QStringLiteral("更新中....."), news, true};
    case Progress::Deleting: return {QStringLiteral("削除中....."), news, true};
    case Progress::Writing: return {QStringLiteral("書き込み中....."), copy, false};
    case Progress::Reading: return {QStringLiteral("読み込み中....."), copy, false};
    case Progress::BuildingEvaluation: return {QStringLiteral("経審ﾃﾞｰﾀ作成中....."), copy, false};
    case Progress::Optimizing: return {QStringLiteral("最適化中....."), QStringLiteral("Defrag.avi"), false};
    case Progress::UpdatingIndexes:
        return {QStringLiteral("データの索引を更新中（初回のみ）....."), QStringLiteral("Defrag.avi"), false};
    }
    // Reached only by a value outside the enumeration: empty caption and clip, no hourglass.
    return {};
}

ex0000::ex0000(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ex0000"));
    setFixedSize(widgets::twipsToPixels(4400, this), widgets::twipsToPixels(1440, this));

    animation_ = new QWidget(this);
    animation_->setObjectName(QStringLiteral("Animation1"));
    widgets::placeTwips(animation_, 45, 45, 4200, 870);
    auto* layout = new QVBoxLayout(animation_);
    layout->setContentsMargins(8, 8, 8, 8);
    busy_ = new QProgressBar(animation_);
    busy_->setRange(0, 0);  // busy: no end known
    busy_->setTextVisible(false);
    layout->addWidget(busy_);
    widgets::CenterForm(this);
}

bool ex0000::openClip(const QString& path)
{
    clipPath_ = path;
    clipFound_ = QFileInfo(path).isFile();
    return clipFound_;
}

ProgressWindow::ProgressWindow(Progress kind)
{
    const ProgressUse use = progressUse(kind);
    open(use.caption, use.clip, use.hourglass);
}

ProgressWindow::ProgressWindow(const QString& caption, const QString& clip, bool hourglass)
{
    open(caption, clip, hourglass);
}

void ProgressWindow::open(const QString& caption, const QString& clip, bool hourglass)
{
    window_ = new ex0000;
    g_current = window_;
    window_->show();
    window_->setWindowTitle(caption);
    window_->openClip(shared().DataFolderPath + clip);
    window_->raise();
    // The caller's work will block the event loop, so the box must be painted now. Other waiting
    // events, user input among them, are handled here too.
    QCoreApplication::processEvents();
    if (hourglass) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        hourglass_ = true;
    }
}

// A second call does nothing: the QPointer is null once the window is deleted, and the flag lets
// the cursor be popped once only. Override cursors stack, so an extra restore would remove
// somebody else's.
void ProgressWindow::close()
{
    if (window_) {
        window_->hide();
        delete window_.data();
    }
    if (hourglass_) {
        QApplication::restoreOverrideCursor();
        hourglass_ = false;
    }
}

ProgressWindow::~ProgressWindow() { close(); }

ex0000* ProgressWindow::current() { return g_current.data(); }

}  // namespace shell
