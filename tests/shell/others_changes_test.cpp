// The rule of a save that meets another computer's change, apart from any
// screen: which parts the box names and which the answers give their stored
// value (a computed value going with its source), the box past a handful of
// parts, the answers' steps in order, and a long text named by its first
// line that differs.
#include "shell/others_changes.h"

#include "shell/messages.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace shell;

namespace {

SharedPart part(bool here, bool there, int group = -1)
{
    return {.name = u"項目"_qs, .here = here, .there = there, .mine = u"甲"_qs, .stored = u"乙"_qs, .group = group};
}

TEST(OthersChanges, ThePartsChangedOnBothAndWhatGoesWithThemAreContestedAndTakeTheStoredValue)
{
    const struct {
        const char* name;
        Meeting meeting;
        std::vector<SharedPart> parts;
        std::vector<bool> contested;
        std::vector<bool> takesStored;
    } cases[] = {
        {"here, there, both, neither",
         Meeting::Changed,
         {part(true, false), part(false, true), part(true, true), part(false, false)},
         {false, false, true, false},
         {false, true, true, true}},
        // A tax computed from an amount goes with it, however it stands alone.
        {"a group with one changed on both",
         Meeting::Changed,
         {part(true, true, 0), part(true, false, 0), part(true, false, 1)},
         {true, true, false},
         {true, true, false}},
        {"a group changed here and there, none on both",
         Meeting::Changed,
         {part(true, false, 0), part(false, true, 0)},
         {false, false},
         {false, true}},
        {"a record deleted there keeps the screen's", Meeting::Deleted, {part(true, false)}, {false}, {false}},
        {"a code stored there meanwhile shows the stored record",
         Meeting::Added,
         {part(true, true), part(false, true)},
         {false, false},
         {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OthersChanges changes(u"業者№ 5"_qs, c.meeting, c.parts);
        for (size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(changes.contested(i), c.contested[i]) << i;
            EXPECT_EQ(changes.takesStored(i), c.takesStored[i]) << i;
        }
    }
}

TEST(OthersChanges, TheBoxNamesTheFirstFivePartsChangedOnBothAndHowManyMore)
{
    for (const int count : {5, 7}) {
        SCOPED_TRACE(count);
        std::vector<SharedPart> parts;
        for (int i = 1; i <= count; ++i)
            parts.push_back({.name = QStringLiteral("項目%1").arg(i),
                             .here = true,
                             .there = true,
                             .mine = QStringLiteral("値%1").arg(i),
                             .stored = QString()});
        parts.push_back({.name = u"この画面だけ"_qs, .here = true});
        const QString text = OthersChanges(u"業者№ 5"_qs, Meeting::Changed, parts).question();
        EXPECT_TRUE(text.contains(u"・項目5\n　　この画面: 値5\n　　保存されている値: （空白）"_qs))
            << text.toStdString();
        EXPECT_FALSE(text.contains(u"項目6"_qs));
        EXPECT_FALSE(text.contains(u"この画面だけ"_qs));
        EXPECT_EQ(text.contains(u"（ほか 2 項目）"_qs), count == 7);
        EXPECT_TRUE(text.contains(u"この画面のほかの変更は残ります。"_qs));
    }
}

// The steps of the answers, in order: 画面に戻る stops, ほかの変更を読み込む
// takes, この画面の内容で保存 overwrites and tries again, asking again while
// the save is refused. A refusal whose parts read again show nothing changed
// on both is tried again twice by itself before it is asked about.
TEST(OthersChanges, EachAnswerRunsItsStepAndASaveOverIsAskedAgainWhileRefused)
{
    const OthersChanges met(u"業者№ 5"_qs, Meeting::Changed, {part(true, true)});
    const OthersChanges none(u"業者№ 5"_qs, Meeting::Changed, {part(true, false)});
    const struct {
        const char* name;
        std::vector<std::optional<OthersChanges>> tries;  // none: stored
        QList<int> answers;
        bool stored;
        QStringList steps;
    } cases[] = {
        {"stored at once", {std::nullopt}, {}, true, {"try"}},
        {"画面に戻る", {met}, {AnswerCancel}, false, {"try", "ask"}},
        {"ほかの変更を読み込む", {met}, {AnswerNo}, false, {"try", "ask", "take"}},
        {"この画面の内容で保存", {met, std::nullopt}, {AnswerYes}, true, {"try", "ask", "overwrite", "try"}},
        {"changed once more, then back",
         {met, met},
         {AnswerYes, AnswerCancel},
         false,
         {"try", "ask", "overwrite", "try", "ask"}},
        {"nothing on both twice, then stored", {none, none, std::nullopt}, {}, true, {"try", "try", "try"}},
        {"nothing on both three times", {none, none, none}, {AnswerCancel}, false, {"try", "try", "try", "ask"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList steps;
        QList<int> answers = c.answers;
        const MessagePresenter before = setMessagePresenter([&](const MessageBoxSpec& box) {
            steps << u"ask"_qs;
            EXPECT_EQ(box.captions, (QStringList{kSaveMine, kTakeOthers, kBackToScreen}));
            EXPECT_EQ(box.defaultButton(), 2);
            return answers.isEmpty() ? int(AnswerCancel) : answers.takeFirst();
        });
        size_t n = 0;
        const bool stored = SaveOverOthersChanges(
            [&] {
                steps << u"try"_qs;
                const std::optional<OthersChanges> t = n < c.tries.size() ? c.tries[n++] : std::nullopt;
                return t ? SaveTry::Met(*t) : SaveTry::Stored();
            },
            [&](const OthersChanges&) { steps << u"overwrite"_qs; },
            [&](const OthersChanges&) { steps << u"take"_qs; });
        setMessagePresenter(before);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(stored, c.stored);
    }
}

TEST(OthersChanges, ALongTextIsNamedByItsFirstLineThatDiffers)
{
    const struct {
        QString text, other, named;
    } cases[] = {
        {u"拝啓\n敬具\n追記"_qs, u"拝啓\r\n敬具\r\n他の行"_qs, u"3 行目: 追記"_qs},
        {u"拝啓\r\n敬具"_qs, u"拝啓\n敬具\n他の行"_qs, u"3 行目: （なし）"_qs},
        {u"拝啓\n\n敬具"_qs, u"拝啓\n時下\n敬具"_qs, u"2 行目: （空行）"_qs},
        {QString(40, QChar(u'あ')), QString(40, QChar(u'い')), u"1 行目: "_qs + QString(30, QChar(u'あ')) + u"…"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstDifferingLine(c.text, c.other), c.named) << c.text.toStdString();
}

}  // namespace
