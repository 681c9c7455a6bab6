// The header of the entry screens keyed by one project: the number box
// 工事№ (cnbKojiCD) and beside it the frame cfrKojiNM with the project's full
// name, and its Enter lookup.
#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace widgets {
class ImFrame3D;
class ImNumber;
}  // namespace widgets

namespace entry {

struct ProjectRow {
    bool nameNull = false;
    QString name;  // KOJINAME, trimmed
};

// The project of the code, or none when KOJI_MST does not hold it.
std::optional<ProjectRow> FindProject(double code);

struct ProjectBox {
    widgets::ImNumber* box = nullptr;
    widgets::ImFrame3D* name = nullptr;

    // The box and its frame on the screen, at left and top in twips.
    static ProjectBox add(QWidget* screen, int leftTwips, int topTwips);
    double code() const;
    // Enter in the box: MSG0010 for no code, MSG0060 for a code not on file
    // (false, the focus stays); found, the frame shows the full name unless
    // it is Null. A database error is thrown.
    bool lookUp() const;
    // 中止: the box 0, the frame empty, the focus into the box.
    void reset() const;
};

}  // namespace entry
