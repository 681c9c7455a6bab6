/*
 * Builds a screen's controls from a table and carries out the small jobs screens share: tab order,
 * centring, focus colour, key buttons, input method, folder choice and rules. Controls are tied
 * together by object name: AddControls sets the names, and both its own search for a container and
 * EnableFunctionKeys look controls up by them. Folder choice runs through one replaceable
 * function, and whatever that returns is normalised by folderResult.
 */
#include "platform/widgets/form_helpers.h"

#include "platform/widgets/caption_button.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/program_fault.h"
#include "platform/widgets/units.h"

#include <QAbstractButton>
#include <QDir>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace widgets {

// Each line goes through the same stages: find the container, make the widget for the member's
// type, then set name, font and options, and place it last, because a size taken from the text
// depends on font and caption.
void AddControls(QWidget* form, std::span<const ControlSpec> controls)
{
    for (const ControlSpec& c : controls) {
        // findChild searches at every depth, so a container may itself sit inside another control.
        QWidget* in = c.in ? form->findChild<QWidget*>(QString::fromLatin1(c.in)) : form;
        // After the report the control goes on the form itself, so the screen's member is still
        // set and the rest of the table is still made.
        if (!in) {
            ReportProgramFault("widgets::AddControls", QStringLiteral("%1: %2 is in %3, which is not made before it")
                                                           .arg(form->objectName(), QString::fromLatin1(c.objectName),
                                                                QString::fromLatin1(c.in)));
            in = form;
        }
        // Each type in ControlSpec::member has its branch below. A type added there needs one too,
        // since w would otherwise stay null and is used right after.
        QWidget* w = nullptr;
        if (auto* date = std::get_if<ImDate**>(&c.member)) {
            // get_if yields a pointer to the table's ImDate**, so two stars reach the screen's own
            // member.
            auto* d = ** date = new ImDate(in);
            if (!c.format.isEmpty())
                d->setFormat(c.format);
            w = d;
        } else if (auto* number = std::get_if<ImNumber**>(&c.member)) {
            auto* n = ** number = new ImNumber(in);
            if (!c.format.isEmpty())
                n->setFormat(c.format, c.displayFormat);
            // A range of 0 to 99 is set, as one end differs from 0; 0 to 0 counts as not given.
            if (c.min != 0 || c.max != 0)
                n->setRange(c.min, c.max);
            w = n;
        } else if (auto* text = std::get_if<ImText**>(&c.member)) {
            w = ** text = new ImText(in);
        } else if (auto* frame = std::get_if<ImFrame3D**>(&c.member)) {
            auto* f = ** frame = new ImFrame3D(in);
            if (!c.caption.isEmpty())
                f->setCaption(c.caption);
            if (c.align)
                f->setCaptionAlignment(c.align);
            w = f;
        } else if (auto* label = std::get_if<QLabel**>(&c.member)) {
            w = ** label = new QLabel(c.format, in);
        } else if (auto* group = std::get_if<QGroupBox**>(&c.member)) {
            w = ** group = new QGroupBox(c.format, in);
        } else if (auto* option = std::get_if<QRadioButton**>(&c.member)) {
            w = ** option = new QRadioButton(c.format, in);
        } else if (auto* button = std::get_if<QPushButton**>(&c.member)) {
            w = ** button = new CaptionButton(c.format, in);
        } else if (auto* bar = std::get_if<QProgressBar**>(&c.member)) {
            // From min at the start, without the percentage.
            auto* p = ** bar = new QProgressBar(in);
            // The range comes before the value, because QProgressBar ignores a value outside its
            // current range.
            p->setRange(int(c.min), int(c.max));
            p->setValue(int(c.min));
            p->setTextVisible(false);
            w = p;
        }
        w->setObjectName(QString::fromLatin1(c.objectName));
        // bold is read only here, so it has no effect on a line without a mincho size.
        if (c.mincho > 0)
            w->setFont(screenFont(QStringLiteral("ＭＳ 明朝"), c.mincho, c.bold));
        if (auto* box = qobject_cast<ImBox*>(w)) {
            if (!c.caption.isEmpty())
                box->setCaption(c.caption);
            if (!c.name.isEmpty())
                box->setName(c.name);
            if (c.ime != ImeMode::NoControl)
                box->setImeMode(c.ime);
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (c.back != VbColor::Default) {
                label->setFrameStyle(QFrame::Box | QFrame::Plain);
                // A plain label paints no background of its own; without this the Window colour
                // set below would not show.
                label->setAutoFillBackground(true);
                QPalette p = label->palette();
                p.setColor(QPalette::Window, fromVbColor(c.back));
                label->setPalette(p);
            }
            if (c.align)
                label->setAlignment(c.align);
            if (c.wrap)
                label->setWordWrap(true);
        }
        // A line with no size and both left and top 0 is left where it is, for the screen to place
        // later.
        if (c.twips.sized()) {
            placeTwips(w, c.twips);
        } else if (c.twips.left != 0 || c.twips.top != 0) {
            w->move(twipsToPixels(c.twips.left, w), twipsToPixels(c.twips.top, w));
            w->adjustSize();
        }
    }
}

void SetTabOrder(std::initializer_list<QWidget*> order)
{
    QWidget* before = nullptr;
    for (QWidget* w : order) {
        // setTabOrder moves its second widget behind its first, so the pairs must run forwards: a,
        // b, c gives (a, b), then (b, c).
        if (before)
            QWidget::setTabOrder(before, w);
        before = w;
    }
}

QPoint centeredTopLeft(int screenWidth, int screenHeight, int windowWidth, int windowHeight)
{
    // floor rounds down for negative differences too: a window 5 larger than the screen gives -3,
    // where integer division would give -2.
    const auto half = [](int d) { return static_cast<int>(std::floor(d / 2.0)); };
    return {half(screenWidth - windowWidth), half(screenHeight - windowHeight)};
}

void CenterForm(QWidget* form)
{
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The whole screen counts here, including the part a taskbar covers.
    const QRect s = screen->geometry();
    const QRect frame = form->frameGeometry();
    const QPoint p = centeredTopLeft(s.width(), s.height(), frame.width(), frame.height());
    // The offset is added because screens share one coordinate space: on a screen starting at 1920
    // and 1920 wide, a frame 1000 wide lands at 1920 + 460 = 2380.
    form->move(s.left() + p.x(), s.top() + p.y());
}

void MarkFocus(QWidget* control, int flag)
{
    const int colour = flag == 1 ? VbColor::LightCyan : VbColor::White;
    if (auto* box = qobject_cast<ImBox*>(control)) {
        box->setBackColor(colour);
    } else {
        // Changing a copy of the control's palette keeps its other colours.
        QPalette p = control->palette();
        p.setColor(QPalette::Base, fromVbColor(colour));
        control->setPalette(p);
    }
    if (flag != 1)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !edit->text().isEmpty()) {
        QString t = edit->text();
        qsizetype n = t.size();
        // Only the ordinary blank is trimmed, not the full-width one. "abc" with two blanks goes
        // from 5 to 3; a text of blanks alone ends at 0 and nothing is selected.
        while (n > 0 && t[n - 1] == u' ')
            --n;
        edit->setSelection(0, static_cast<int>(n));
    }
}

void EnableFunctionKeys(QWidget* form, bool enabled)
{
    // Buttons the form lacks are skipped. Disabling a button also stops its key where the mapping
    // is WhenEnabled.
    for (int n = 2; n <= 12; ++n)
        if (auto* b = form->findChild<QAbstractButton*>(QStringLiteral("CmdF%1").arg(n)))
            b->setEnabled(enabled);
}

void SetImeMode(QWidget* control, int mode)
{
    if (auto* box = qobject_cast<ImBox*>(control))
        box->setImeMode(mode);
    else
        applyImeMode(control, mode);
}

namespace {

FolderBrowser& folderBrowser()
{
    // One function for the whole program, empty until setFolderBrowser fills it; BrowseFolder
    // takes empty to mean the real dialog.
    static FolderBrowser browser;
    return browser;
}

QString realFolderDialog(QWidget* owner, const QString& title)
{
    QFileDialog dialog(owner, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    ShowDatesInJapanese(&dialog);
    // value(0) gives an empty string for an empty list, so that case ends like a cancel.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// The list's modified column, its dates as a Japanese office reads them.
class JapaneseDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Column 3 is the modification time in QFileSystemModel. Other columns and roles, and any
        // other source model, fall through to the base class.
        if (role == Qt::DisplayRole && index.column() == 3)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                // The index belongs to the proxy, and the file model accepts only its own, hence
                // mapToSource.
                const QDateTime t = files->lastModified(mapToSource(index));
                return t.isValid() ? t.toString(QStringLiteral("yyyy/MM/dd H:mm")) : QString();
            }
        return QIdentityProxyModel::data(index, role);
    }
};

}  // namespace

// The dialog does not take ownership of a proxy model, so the proxy is made its child and is
// deleted with it.
void ShowDatesInJapanese(QFileDialog* dialog) { dialog->setProxyModel(new JapaneseDates(dialog)); }

FolderBrowser setFolderBrowser(FolderBrowser browser)
{
    FolderBrowser old = std::move(folderBrowser());
    folderBrowser() = std::move(browser);
    return old;
}

QString folderResult(const QString& path)
{
    if (path.isEmpty())
        return {};
    // On Windows "C:/data//out/" becomes "C:\data\out": cleanPath drops the doubled and trailing
    // separators, then the slashes are turned.
    QString p = QDir::toNativeSeparators(QDir::cleanPath(path));
    const QChar sep = QDir::separator();
    // A root ("/" or "C:\") keeps its separator; every other folder none.
    const bool root = p == QString(sep) || (p.size() == 3 && p[1] == u':' && p[2] == sep);
    while (!root && p.size() > 1 && p.endsWith(sep))
        p.chop(1);
    // A bare "C:" means the current folder of that drive on Windows; the separator makes it the
    // root.
    if (p.size() == 2 && p[1] == u':')
        p += sep;
    return p;
}

QString BrowseFolder(QWidget* form)
{
    const QString title = QStringLiteral("フォルダの選択");
    const FolderBrowser& b = folderBrowser();
    // A replacement's answer passes through folderResult as well, so both ways return paths of the
    // same form.
    return folderResult(b ? b(form, title) : realFolderDialog(form, title));
}

QFrame* AddRule(QWidget* form, int leftTwips, int topTwips, int rightTwips)
{
    auto* line = new QFrame(form);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The third argument is a right edge, so the width is the difference: 100 to 7000 gives 6900
    // twips. The height is in pixels, one for each of the dark and light lines of a sunken rule.
    line->setGeometry(twipsToPixels(leftTwips, form), twipsToPixels(topTwips, form),
                      twipsToPixels(rightTwips - leftTwips, form), 2);
    return line;
}

}  // namespace widgets
