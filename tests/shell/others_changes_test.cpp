// The rule of a save that meets another computer's change, apart from any
// screen: which parts the box names and which the answers give their stored
// value (a computed value going with its source), the box past a handful of
// parts, the answers' steps in order, a refusal that cannot be read again, a
// delete meeting a record already gone, a row named by the figures it
// changed and a long text by the line the other computer changed.
#include "shell/others_changes.h"

#include "platform/db/db.h"
#include "shell/messages.h"
#include "shell/stored_sets.h"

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

TEST(OthersChanges, TheBoxNamesEveryPartItOverwritesTheFirstFiveWithTheirValues)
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
        EXPECT_FALSE(text.contains(u"・項目6"_qs));
        EXPECT_EQ(text.contains(u"\nこのほか: 項目6、項目7\n"_qs), count == 7) << text.toStdString();
        EXPECT_FALSE(text.contains(u"この画面だけ"_qs));
        EXPECT_TRUE(text.contains(u"この画面のほかの変更は残ります。"_qs));
    }
}

// Parts listed in the order handed (the screen's), a tax that goes with its
// amount beneath it, not among those the other computer changed.
TEST(OthersChanges, APartThatGoesWithAnotherIsNamedBeneathIt)
{
    const std::vector<SharedPart> parts{
        {.name = u"工事名"_qs, .here = true, .there = true, .mine = u"本町邸"_qs, .stored = u"駅前"_qs},
        {.name = u"契約金"_qs, .here = true, .there = true, .mine = u"500"_qs, .stored = u"480"_qs, .group = 0},
        {.name = u"消費税"_qs, .here = true, .mine = u"50"_qs, .stored = u"0"_qs, .group = 0},
        {.name = u"実行予算"_qs, .there = true, .mine = u"400"_qs, .stored = u"300"_qs, .group = 0},
        {.name = u"着工年月日"_qs, .here = true, .mine = u"2024/05/01"_qs, .group = 1},
    };
    const QString text = OthersChanges(u"工事№ 101"_qs, Meeting::Changed, parts).question();
    EXPECT_TRUE(text.contains(u"両方で変更された項目:\n・工事名\n　　この画面: 本町邸\n　　保存されている値: 駅前\n"
                              "・契約金\n　　この画面: 500\n　　保存されている値: 480\n"
                              "　　契約金とともに変わる項目:\n"
                              "　　・消費税\n　　　　この画面: 50\n　　　　保存されている値: 0\n"
                              "　　・実行予算\n　　　　この画面: 400\n　　　　保存されている値: 300\n\n"_qs))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"\n・消費税"_qs) || text.contains(u"着工年月日"_qs)) << text.toStdString();
    // Past the five, by caption with what goes with it.
    std::vector<SharedPart> many(6, parts[0]);
    many.push_back(parts[1]);
    many.push_back(parts[2]);
    const QString past = OthersChanges(u"工事№ 101"_qs, Meeting::Changed, many).question();
    EXPECT_TRUE(past.contains(u"\nこのほか: 工事名、契約金（消費税とともに）\n"_qs)) << past.toStdString();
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

// A save refused whose second read finds nothing, or cannot read: the
// refusal is told as it stands (what it met, nothing stored), and the save
// neither stored nor asked about.
TEST(OthersChanges, ARefusedSaveThatCannotBeReadAgainIsToldAndNotStored)
{
    const ChangedElsewhere refusal = ChangedElsewhere::Deleted(u"コンスタント"_qs);
    const struct {
        const char* name;
        std::function<std::optional<OthersChanges>()> readAgain;
        QStringList titles;
    } cases[] = {
        {"found nothing", [] { return std::optional<OthersChanges>(); }, {kMessageTitle}},
        {"failed", []() -> std::optional<OthersChanges> { throw db::Error(u"読めません"_qs); }, {u"エラー"_qs, kMessageTitle}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder boxes;
        int tries = 0;
        const bool stored = SaveOverOthersChanges(
            [&] {
                ++tries;
                return TrySave([&] { throw refusal; }, c.readAgain);
            },
            [](const OthersChanges&) { ADD_FAILURE() << "overwritten"; },
            [](const OthersChanges&) { ADD_FAILURE() << "taken"; });
        EXPECT_FALSE(stored);
        EXPECT_EQ(tries, 1);
        QStringList titles;
        for (const MessageBoxSpec& b : boxes.boxes())
            titles << b.title;
        EXPECT_EQ(titles, c.titles);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.last().text, refusal.text());
        EXPECT_TRUE(boxes.last().text.contains(u"入力した内容は保存していません（画面には残っています）。"_qs));
    }
}

// A delete that met the record already deleted there: told so, and gone (the
// screen closes the record); one changed there asks, and deletes it as
// stored now only when asked.
TEST(OthersChanges, ADeleteMeetingARecordAlreadyGoneIsToldAndTakenAsGone)
{
    const OthersChanges changed(u"業者№ 5"_qs, Meeting::Changed, {part(false, true)});
    const struct {
        const char* name;
        std::vector<DeleteTry> tries;
        QList<int> answers;
        bool gone;
        QStringList steps;
        QString told;  // in the last box
    } cases[] = {
        {"deleted", {{.deleted = true}}, {}, true, {"try"}, {}},
        {"already gone", {{.alreadyGone = true}}, {}, true, {"try", "box"}, u"業者№ 5は、ほかのコンピューターで既に削除されていました。"_qs},
        {"changed there, back", {{.met = changed}}, {AnswerCancel}, false, {"try", "box"}, u"削除していません"_qs},
        {"changed there, deleted as stored",
         {{.met = changed}, {.deleted = true}},
         {AnswerOk},
         true,
         {"try", "box", "as stored", "try"},
         u"・項目\n　　この画面: 甲\n　　保存されている値: 乙"_qs},
        {"changed there, then gone meanwhile",
         {{.met = changed}, {.alreadyGone = true}},
         {AnswerOk},
         true,
         {"try", "box", "as stored", "try", "box"},
         u"既に削除されていました"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList steps;
        QList<int> answers = c.answers;
        QString last;
        const MessagePresenter before = setMessagePresenter([&](const MessageBoxSpec& box) {
            steps << u"box"_qs;
            last = box.text;
            return answers.isEmpty() ? int(AnswerOk) : answers.takeFirst();
        });
        size_t n = 0;
        const bool gone = DeleteOverOthersChanges(
            u"業者№ 5"_qs,
            [&] {
                steps << u"try"_qs;
                return n < c.tries.size() ? c.tries[n++] : DeleteTry{};
            },
            [&](const OthersChanges&) { steps << u"as stored"_qs; });
        setMessagePresenter(before);
        EXPECT_EQ(gone, c.gone);
        EXPECT_EQ(steps, c.steps);
        EXPECT_TRUE(last.contains(c.told)) << last.toStdString();
    }
}

// A row is named by the figures that differ from the row beside it, and of
// those by the ones this screen changed since its load: what a save over
// the other's row writes.
TEST(OthersChanges, ARowIsNamedByTheFiguresThatDiffer)
{
    const std::vector<QString> captions{u"入金額"_qs, u"消費税"_qs, u"入金日"_qs};
    const struct {
        const char* name;
        std::vector<QString> mine, stored, base;
        QString namedMine, namedStored;
    } cases[] = {
        {"one of three differs", {u"2,000"_qs, u"100"_qs, u"なし"_qs}, {u"1,500"_qs, u"100"_qs, u"なし"_qs}, {},
         u"入金額 2,000"_qs, u"入金額 1,500"_qs},
        {"two differ", {u"2,000"_qs, u"200"_qs, u"なし"_qs}, {u"1,500"_qs, u"100"_qs, u"なし"_qs}, {},
         u"入金額 2,000　消費税 200"_qs, u"入金額 1,500　消費税 100"_qs},
        {"none differs", {u"2,000"_qs, u"200"_qs, u"なし"_qs}, {u"2,000"_qs, u"200"_qs, u"なし"_qs}, {},
         u"入金額 2,000　消費税 200　入金日 なし"_qs, u"入金額 2,000　消費税 200　入金日 なし"_qs},
        // Changed here in 入金額, there in 入金日: 入金額 is what a save over it writes.
        {"changed in different figures", {u"2,000"_qs, u"100"_qs, u"2024/06/10"_qs},
         {u"1,000"_qs, u"100"_qs, u"2024/06/20"_qs}, {u"1,000"_qs, u"100"_qs, u"2024/06/10"_qs}, u"入金額 2,000"_qs,
         u"入金額 1,000"_qs},
        {"changed in the same figure", {u"2,000"_qs, u"100"_qs, u"なし"_qs}, {u"1,500"_qs, u"100"_qs, u"なし"_qs},
         {u"1,000"_qs, u"100"_qs, u"なし"_qs}, u"入金額 2,000"_qs, u"入金額 1,500"_qs},
        {"changed alike on both", {u"2,000"_qs, u"100"_qs, u"なし"_qs}, {u"2,000"_qs, u"100"_qs, u"2024/06/20"_qs},
         {u"1,000"_qs, u"100"_qs, u"なし"_qs}, u"入金額 2,000"_qs, u"入金額 2,000"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RowSides named = RowFigures(captions, c.mine, c.stored, c.base);
        EXPECT_EQ(named.mine, c.namedMine);
        EXPECT_EQ(named.stored, c.namedStored);
    }
    EXPECT_EQ(RowFigures(captions, {u"1"_qs, u"2"_qs, u"なし"_qs}), u"入金額 1　消費税 2　入金日 なし"_qs);
}

// The letter: the first line where the stored text differs from the one
// loaded (the other computer's change), beside this screen's text of that
// line, whatever this screen changed elsewhere.
TEST(OthersChanges, ALongTextIsNamedByTheLineTheOtherComputerChanged)
{
    const QString loaded = u"拝啓\r\n本文\r\n敬具"_qs;
    const struct {
        const char* name;
        QString stored, mine, namedMine, namedStored;
    } cases[] = {
        {"changed on two lines: appended there", u"拝啓\r\n本文\r\n敬具\r\n追伸"_qs, u"謹啓\n本文\n敬具"_qs,
         u"4 行目: （なし）"_qs, u"4 行目: 追伸"_qs},
        {"changed on two lines: the first there", u"前略\r\n本文\r\n敬具"_qs, u"拝啓\n本文\n草々"_qs,
         u"1 行目: 拝啓"_qs, u"1 行目: 前略"_qs},
        {"on the same line", u"拝啓\r\n別の本文\r\n敬具"_qs, u"拝啓\n新しい本文\n敬具"_qs, u"2 行目: 新しい本文"_qs,
         u"2 行目: 別の本文"_qs},
        {"a line only deleted there", u"拝啓\r\n敬具"_qs, u"拝啓\n本文\n敬具\n追記"_qs, u"2 行目: 本文"_qs,
         u"2 行目: （削除されています）"_qs},
        {"the last lines deleted there", u"拝啓"_qs, u"拝啓\n本文\n敬具\n追記"_qs, u"2 行目: 本文"_qs,
         u"2 行目から 2 行: （削除されています）"_qs},
        {"a line inserted there", u"拝啓\r\n時下\r\n本文\r\n敬具"_qs, u"拝啓\n本文\n敬具\n追記"_qs,
         u"2 行目: 本文"_qs, u"2 行目: 時下"_qs},
        {"lines replaced there", u"前略\r\n時下\r\n本文\r\n敬具"_qs, u"拝啓\n本文\n敬具\n追記"_qs,
         u"1 行目: 拝啓"_qs, u"1 行目: 前略（ここから 2 行）"_qs},
        {"an empty line there", u"拝啓\r\n\r\n敬具"_qs, u"拝啓\n本文\n敬具"_qs, u"2 行目: 本文"_qs,
         u"2 行目: （空行）"_qs},
        {"only its line breaks there", u"拝啓\n本文\n敬具"_qs, u"拝啓\n本文\n敬具\n追記"_qs, u"4 行目: 追記"_qs,
         u"4 行目: （なし）"_qs},
        {"a long line", u"拝啓\r\n"_qs + QString(40, QChar(u'あ')) + u"\r\n敬具"_qs, u"拝啓\n本文\n敬具"_qs,
         u"2 行目: 本文"_qs, u"2 行目: "_qs + QString(30, QChar(u'あ')) + u"…"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NamedLines named = OthersLine(loaded, c.stored, c.mine);
        EXPECT_EQ(named.mine, c.namedMine);
        EXPECT_EQ(named.stored, c.namedStored);
    }
}

}  // namespace
