// The pay-day box of the slips by vendor (KJI0001, KJI0010). The pay day is
// part of the slip's key: confirming another day in the box (Enter, Tab,
// Down, or leaving it) saves the open slip under the day it was loaded with
// first, then loads the slip of the day typed; a save the check refuses
// keeps the old day. 0 is the month end (99).
#pragma once

#include <QObject>

#include <functional>

namespace widgets {
class ImNumber;
}

namespace entry {
class EntryFrame;
}

namespace entry::slips {

class PayDayBox : public QObject {
    Q_OBJECT
public:
    // loadedDay: the day of the open slip; load: loads the slip of the
    // box's day (the grid emptied by the save before).
    PayDayBox(EntryFrame* screen, widgets::ImNumber* box, std::function<int()> loadedDay, std::function<void()> load);

    // While the switch saves the open slip: its 中止 keeps the header.
    bool switching() const { return switching_; }
    // Runs work (the header's reset) without the box's leaving counting as
    // a confirmation.
    void quietly(const std::function<void()>& work);

private:
    bool confirm();

    EntryFrame* screen_;
    widgets::ImNumber* box_;
    std::function<int()> loadedDay_;
    std::function<void()> load_;
    bool switching_ = false;
    bool quiet_ = false;
};

}  // namespace entry::slips
