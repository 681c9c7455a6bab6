/*
 * Finds a project by its number in KOJI_MST and shows its name beside the header's number box. A
 * lookup goes from the box's value through the query to the frame's caption, and its result tells
 * the caller whether the cursor may go on. The struct holds just pointers to two widgets parented
 * to the screen, so copies of it act on the same pair.
 */
#include "entry/frame/project_box.h"

#include "platform/db/db.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/messages.h"

namespace entry {

std::optional<ProjectRow> FindProject(double code)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT KOJINAME FROM KOJI_MST WHERE KOJICD = ?"), db::ReadOnly,
                         {code});
    if (rs.Eof())
        return std::nullopt;
    return ProjectRow{rs.value(u"KOJINAME").isNull(), db::NzText(rs.value(u"KOJINAME"))};
}

ProjectBox ProjectBox::add(QWidget* screen, int leftTwips, int topTwips)
{
    ProjectBox p;
    p.box = new widgets::ImNumber(screen);
    p.box->setObjectName(QStringLiteral("cnbKojiCD"));
    p.box->setCaption(QStringLiteral("工事№"));
    p.box->setRange(0, 9999999.99);  // every KOJICD: seven digits and two decimals
    p.box->setFormat(QStringLiteral("#######.00"));
    widgets::placeTwips(p.box, leftTwips, topTwips, 2100, 375);
    p.name = new widgets::ImFrame3D(screen);
    p.name->setObjectName(QStringLiteral("cfrKojiNM"));
    widgets::placeTwips(p.name, leftTwips + 2220, topTwips, 6000, 375);
    p.box->setValue(0);
    return p;
}

double ProjectBox::code() const { return box->value(); }

bool ProjectBox::lookUp() const
{
    const double c = code();
    // add and reset both leave 0 in the box, so an untouched box is refused here before the
    // database is asked.
    if (!shell::RequireInput(c > 0, QStringLiteral("工事№")))
        return false;
    const std::optional<ProjectRow> project = FindProject(c);
    if (!project) {
        shell::ShowMessage(QStringLiteral("MSG0060"), shell::MsgOk, QStringLiteral("工事№"));
        return false;
    }
    if (!project->nameNull)
        name->setCaption(project->name);
    return true;
}

void ProjectBox::reset() const
{
    box->setValue(0);
    name->setCaption(QString());
    box->setFocus();
}

}  // namespace entry
