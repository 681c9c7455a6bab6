// The export dialog, its checks, its run and its common exit.
#include "export/export_frame.h"

#include "platform/db/db.h"
#include "platform/widgets/fixed_window.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/messages.h"
#include "shell/period.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/today.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <vector>

namespace exports {

namespace {

// The text a label was given, before its lines were broken.
const char* const kUnbrokenText = "unbrokenText";

bool opensPhrase(QChar c) { return QStringView(u"「『（(［[【〔").contains(c); }

// Punctuation that closes a phrase: a line may break after it.
bool closesPhrase(QChar c) { return QStringView(u"、。，．､｡」』）)］]】〕・…!?！？:：;；").contains(c); }

// What never starts a line: that punctuation, small kana, the prolonged
// sound and iteration marks.
bool neverStartsLine(QChar c)
{
    return closesPhrase(c)
           || QStringView(u"ーｰぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮｧｨｩｪｫｯｬｭｮ々ゝゞヽヾ").contains(c);
}

bool isHiragana(QChar c) { return c.unicode() >= 0x3041 && c.unicode() <= 0x309F; }

// Where a Japanese line may break: after punctuation and blanks, before an
// opening bracket, and where a run of hiragana (an ending, a particle)
// gives way to another script; never inside a run of kanji, katakana or
// letters and digits, so "作成されます" and "出来ます" stay whole.
bool mayBreak(QChar before, QChar after)
{
    if (neverStartsLine(after) || opensPhrase(before))
        return false;
    if (before.isSpace() || closesPhrase(before) || opensPhrase(after))
        return true;
    return isHiragana(before) && !isHiragana(after) && !after.isSpace();
}

// The text's lines as the label's width takes them, broken only where
// mayBreak allows; a phrase wider than a whole line is broken where it must.
QString phraseLines(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    auto fits = [&](const QString& s) { return metrics.horizontalAdvance(s) <= width; };
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QString line;
        qsizetype start = 0;
        for (qsizetype i = 1; i <= paragraph.size(); ++i) {
            if (i < paragraph.size() && !mayBreak(paragraph[i - 1], paragraph[i]))
                continue;
            const QString phrase = paragraph.mid(start, i - start);
            start = i;
            if (fits(line + phrase)) {
                line += phrase;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            line.clear();
            for (QChar c : phrase) {
                if (!line.isEmpty() && !fits(line + c)) {
                    lines << line;
                    line.clear();
                }
                line += c;
            }
        }
        lines << line;
    }
    return lines.join(u'\n');
}

// The frame's controls in the order they are made: the year and the month
// the description asks for, each box in its frame with the frame's caption
// above it; the description's note; the progress bar and the message line.
std::vector<widgets::ControlSpec> controlTable(ExportScreen& s, const ExportScreenSpec& spec)
{
    const Qt::Alignment above = Qt::AlignTop | Qt::AlignLeft;
    const widgets::Place inFrame{900, 360, 1155, 345};
    std::vector<widgets::ControlSpec> table;
    if (spec.year) {
        table.push_back({.member = &s.cfrNendo,
                         .objectName = "cfrNendo",
                         .caption = QStringLiteral("対象年度."),
                         .twips = spec.yearFrame,
                         .align = above});
        table.push_back({.member = &s.cnbNendo,
                         .objectName = "cnbNendo",
                         .format = QStringLiteral("###0"),
                         .twips = inFrame,
                         .max = 9999,
                         .displayFormat = QStringLiteral("0000"),
                         .in = "cfrNendo"});
    }
    if (spec.month) {
        table.push_back({.member = &s.cfrYM,
                         .objectName = "cfrYM",
                         .caption = QStringLiteral("対象年月."),
                         .twips = spec.monthFrame,
                         .align = above});
        table.push_back({.member = &s.cdtYM,
                         .objectName = "cdtYM",
                         .format = QStringLiteral("yyyy/mm"),
                         .twips = inFrame,
                         .in = "cfrYM"});
    }
    if (spec.label) {
        const QString label = QString::fromUtf16(spec.label).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        table.push_back({.member = &s.Label1,
                         .objectName = "Label1",
                         .format = label,
                         .twips = spec.labelPlace,
                         .align = Qt::AlignLeft | Qt::AlignTop});
    }
    table.push_back({.member = &s.pbrCounter, .objectName = "pbrCounter", .twips = spec.bar, .max = 100});
    table.push_back({.member = &s.lblMsg, .objectName = "lblMsg", .twips = spec.message, .mincho = 11.25});
    return table;
}

}  // namespace

widgets::ImFrame3D* captionFrame(QWidget* parent, const char* name, const QString& caption, const widgets::Place& r)
{
    auto* f = new widgets::ImFrame3D(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setCaption(caption);
    f->setCaptionAlignment(Qt::AlignTop | Qt::AlignLeft);
    widgets::placeTwips(f, r);
    return f;
}

void fitLabelText(QLabel* label, int roomBelow)
{
    label->setWordWrap(true);
    const QVariant given = label->property(kUnbrokenText);
    const QString text = given.isValid() ? given.toString() : label->text();
    label->setProperty(kUnbrokenText, text);
    // The lines broken by hand, at the width the label lays its text out
    // in; the height for that width counts the frame and margins.
    auto breakLines = [&] {
        int indent = label->indent();
        if (indent < 0)
            indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(u'x') / 2 : 0;
        const qreal width = label->contentsRect().width() - 2 * label->margin() - indent - 1;
        label->setText(phraseLines(text, QFontMetricsF(label->font()), width));
        return label->heightForWidth(label->width());
    };
    const int needed = breakLines();
    if (needed <= label->height() + roomBelow) {
        label->resize(label->width(), std::max(label->height(), needed));
        return;
    }
    label->resize(label->width(), label->height() + roomBelow);
    QFont font = label->font();
    for (double points = font.pointSizeF() - 0.25; points >= 7; points -= 0.25) {
        font.setPointSizeF(points);
        label->setFont(font);
        if (breakLines() <= label->height())
            return;
    }
}

int ExportRun::year() const { return screen_.cnbNendo ? int(screen_.cnbNendo->value()) : 0; }

int ExportRun::month() const { return screen_.cdtYM ? screen_.cdtYM->number() : 0; }

QString ExportRun::exportPath(const QString& fileName) const { return shell::shared().ExportFolder + fileName; }

void ExportRun::begin()
{
    screen_.lblMsg->setText(QString::fromUtf16(screen_.spec().status));
    screen_.pbrCounter->setValue(0);
    percent_ = 0;
}

void ExportRun::progress(qint64 done, qint64 total)
{
    const int percent = total > 0 ? int(done * 100 / total) : 0;
    if (percent == percent_)
        return;
    percent_ = percent;
    screen_.pbrCounter->setValue(percent);
    // The window drops the user's input while the run holds it.
    QCoreApplication::processEvents();
}

ExportScreen::ExportScreen(const ExportScreenSpec& spec, QWidget* parent)
    : widgets::FunctionKeyForm(widgets::KeyRegime::Report, parent), spec_(spec)
{
    widgets::AddControls(this, controlTable(*this, spec));

    setFunctionKey(7, QStringLiteral("  実行     ( &D ) "), [this] { execute(); });
    setFunctionKey(12, QStringLiteral("  終了     ( &E )"), [this] { finish(); });
    // Leaving saves nothing the boxes hold: no box refuses it.
    setLeavesScreen(12);
    setLeavesDatesUnchecked(12, [] { return true; });
    CmdF7 = cmdF(7);
    CmdF12 = cmdF(12);
    widgets::SetUpFixedWindow(this, {.code = spec.code,
                                     .caption = QString::fromUtf16(spec.caption),
                                     .buttons = {{CmdF7, spec.runButton}, {CmdF12, spec.closeButton}}});

    // Enter, Tab and Down check a box and move on, the last box handing the
    // cursor to 実行; Up goes back without a check.
    QList<QWidget*> inputs;
    if (cnbNendo) {
        inputs << cnbNendo;
        setEnterCheck(cnbNendo, [this] { return checkYear(); });
        setPreviousInput(cnbNendo, cdtYM ? static_cast<QWidget*>(cdtYM) : CmdF7);
    }
    if (cdtYM) {
        inputs << cdtYM;
        setEnterCheck(cdtYM, [this] { return checkMonth(); });
        setPreviousInput(cdtYM, cnbNendo);  // a month box alone keeps the cursor
    }
    setInputOrder(inputs);
    setNextInput(inputs.last(), CmdF7);
    QWidget::setTabOrder(inputs.last(), CmdF7);
    QWidget::setTabOrder(CmdF7, CmdF12);

    // Load steps: size, centre, the data folder, the remembered year and month.
    widgets::FixWindowSize(this, spec.widthTwips, spec.heightTwips);
    if (Label1) {
        // The label's place runs past the window's right edge; its text
        // wraps inside the window instead of being cut there.
        Label1->resize(std::min(Label1->width(), width() - Label1->x() - 4), Label1->height());
        fitLabelText(Label1, pbrCounter->y() - Label1->y() - Label1->height() - 8);
    }
    shell::shared().DataFolderPath = shell::DataFolder();
    // Without a constants row nothing is remembered: the current year and
    // month, as the report screens open.
    try {
        const std::optional<shell::RememberedPeriod> saved = shell::ReadRememberedPeriod();
        if (cnbNendo)
            cnbNendo->setValue(saved ? saved->year : shell::Today().year());
        if (cdtYM)
            cdtYM->setText(saved ? saved->date : shell::Today().toString(QStringLiteral("yyyy/MM")));
    } catch (const std::exception& e) {
        shell::ShowErrorBox(shell::ErrorText(e));
    }
    firstInput()->setFocus();
}

QWidget* ExportScreen::firstInput() const
{
    return cnbNendo ? static_cast<QWidget*>(cnbNendo) : static_cast<QWidget*>(cdtYM);
}

bool ExportScreen::checkYear()
{
    if (cnbNendo->value() != 0)
        return true;
    shell::ShowMessage(QStringLiteral("MSG0010"));
    return false;
}

bool ExportScreen::checkMonth()
{
    if (cdtYM->number() != 0)
        return true;
    shell::ShowMessage(QStringLiteral("MSG0010"));
    return false;
}

RunEnd ExportScreen::body(ExportRun& run)
{
    run.begin();
    const RunEnd end = spec_.body ? spec_.body(run) : RunEnd::NoData;
    // What the run read is written: its boxes hold no other computer's save
    // up. Invariant L5 (docs/ARCHITECTURE.md).
    db::Workspace::Default().ReleaseSnapshots();
    return end;
}

RunEnd ExportScreen::execute()
{
    if (running() || !readyToRun())
        return RunEnd::Stayed;
    if (spec_.checksInputs) {
        if (cnbNendo && !checkYear()) {
            cnbNendo->setFocus();
            return RunEnd::Stayed;
        }
        if (cdtYM && !checkMonth()) {
            cdtYM->setFocus();
            return RunEnd::Stayed;
        }
    }
    RunEnd end = RunEnd::Failed;
    // The window takes no input while the run lets events through.
    runStoring([&] {
        try {
            ExportRun run(*this);
            end = body(run);
        } catch (const std::exception& e) {
            shell::ShowErrorBox(shell::ErrorText(e));
            end = RunEnd::Failed;
        } catch (...) {
            shell::ShowErrorBox(QStringLiteral("予期しないエラーが発生しました。"));
            end = RunEnd::Failed;
        }
        lblMsg->clear();
        pbrCounter->setValue(0);
        return true;
    });
    // What the body read and wrote is let go: its memory goes back.
    shell::GiveBackMemory();
    if (end == RunEnd::Stayed)
        return end;
    // The common exit: the screen closes, storing nothing.
    if (firstInput())
        firstInput()->setFocus();
    unload();
    if (spec_.afterClose)
        spec_.afterClose(end);
    return end;
}

void ExportScreen::store()
{
    try {
        storePeriod();
    } catch (const std::exception& e) {
        shell::ShowErrorBox(shell::ErrorText(e));
    }
}

void ExportScreen::storePeriod()
{
    shell::RememberPeriod(cnbNendo ? std::optional<int>(int(cnbNendo->value())) : std::nullopt,
                          cdtYM ? shell::MonthToRemember(cdtYM) : std::nullopt);
}

void ExportScreen::finish()
{
    if (running())
        return;
    if (!stored_) {
        stored_ = true;
        store();
    }
    unload();
}

void ExportScreen::closeEvent(QCloseEvent* event)
{
    if (running()) {
        event->ignore();
        return;
    }
    // The user's close box stores as 終了 does; a close by the program
    // (the common exit, the main window's exit) stores nothing.
    if (event->spontaneous() && !stored_) {
        stored_ = true;
        store();
    }
    widgets::FunctionKeyForm::closeEvent(event);
}

}  // namespace exports
