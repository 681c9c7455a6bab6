// The progress window around a piece of work: up and captioned while the
// work runs, gone with the pointer restored afterwards, whether the work
// ended or failed, and whether or not its clip is in the data folder.
#include "shell/progress.h"
#include "shell/shared.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <stdexcept>

namespace {

// Checks that a progress window lives exactly as long as the scope or the work it surrounds.
// Constructing ProgressWindow shows the window and, for some uses, sets the wait cursor; close()
// or the destructor undoes both, and current() is null afterwards. Clips are looked up in the
// shared data folder path, so the fixture points that path at a folder of its own for each test
// and restores the old one afterwards.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = shell::shared().DataFolderPath;
        shell::shared().DataFolderPath = data_.path();
    }
    void TearDown() override { shell::shared().DataFolderPath = saved_; }
    testing_support::DataFolder data_;
    QString saved_;
};

TEST_F(ProgressTest, EveryUseHasItsCaptionClipAndPointer)
{
    const struct {
        shell::Progress kind;
        const char16_t* caption;
        const char* clip;
        // True only for updating and deleting; the other uses leave the pointer alone.
        bool hourglass;
    } uses[] = {
        {shell::Progress::Updating, u"更新中.....", "NewsGroup.avi", true},
        {shell::Progress::Deleting, u"削除中.....", "NewsGroup.avi", true},
        {shell::Progress::Writing, u"書き込み中.....", "FileCopy.avi", false},
        {shell::Progress::Reading, u"読み込み中.....", "FileCopy.avi", false},
        {shell::Progress::BuildingEvaluation, u"経審ﾃﾞｰﾀ作成中.....", "FileCopy.avi", false},
        {shell::Progress::Optimizing, u"最適化中.....", "Defrag.avi", false},
    };
    for (const auto& use : uses) {
        const shell::ProgressUse u = shell::progressUse(use.kind);
        EXPECT_EQ(u.caption, QString::fromUtf16(use.caption));
        EXPECT_EQ(u.clip, QString::fromLatin1(use.clip));
        EXPECT_EQ(u.hourglass, use.hourglass);
    }
}

TEST_F(ProgressTest, WindowIsUpDuringTheWorkAndGoneAfterwards)
{
    {
        // The inner block ends the object's life before the checks below it.
        shell::ProgressWindow progress(shell::Progress::Updating);
        shell::ex0000* window = shell::ProgressWindow::current();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("更新中....."));
        // The path is filled in even though the file does not exist; clipFound() tells the two
        // cases apart.
        EXPECT_EQ(window->clipPath(), data_.file(QStringLiteral("NewsGroup.avi")));
        EXPECT_FALSE(window->clipFound());  // no clip in the data folder: the work goes on
        // An assertion that stops the test, because the next line dereferences the cursor.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(shell::ProgressWindow::current(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ProgressTest, FailedWorkStillUnloadsTheWindow)
{
    // Four bytes are enough: clipFound() is true for a file that could not be played.
    data_.writeBytes(QStringLiteral("Defrag.avi"), "RIFF");
    // The exception leaves the inner block before it is caught, so the destructor alone has to
    // take the window down.
    EXPECT_THROW(
        {
            shell::ProgressWindow progress(shell::Progress::Optimizing);
            EXPECT_TRUE(shell::ProgressWindow::current()->clipFound());
            // Compaction leaves the pointer as it was.
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            throw std::runtime_error("disk full");
        },
        std::runtime_error);
    EXPECT_EQ(shell::ProgressWindow::current(), nullptr);
}

TEST_F(ProgressTest, ClosingEarlyIsFinalAndTheScopeEndDoesNothingMore)
{
    // Deleting sets the wait cursor, so the cursor check after close() has something to prove.
    shell::ProgressWindow progress(shell::Progress::Deleting);
    progress.close();
    EXPECT_EQ(shell::ProgressWindow::current(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A second close(), and the destructor after it, must find nothing to undo. Qt stacks override
    // cursors, so an extra restore could remove one set by other code.
    progress.close();
}

}  // namespace
