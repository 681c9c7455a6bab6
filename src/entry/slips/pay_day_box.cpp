/*
 * Guards a change of the pay day that keys an open slip. Enter, Tab, Down and loss of focus lead
 * to confirm(), which saves the slip under its loaded day and only then runs the load for the day
 * typed. The flags quiet_ and switching_ make confirm() return at once while quietly() work or
 * that save is running.
 */
#include "entry/slips/pay_day_box.h"

#include "entry/frame/entry_frame.h"
#include "platform/widgets/inputbox.h"
#include "shell/codes.h"
#include "shell/forms.h"

namespace entry::slips {

PayDayBox::PayDayBox(EntryFrame* screen, widgets::ImNumber* box, std::function<int()> loadedDay,
                     std::function<void()> load)
    : QObject(screen), screen_(screen), box_(box), loadedDay_(std::move(loadedDay)), load_(std::move(load))
{
    connect(box_, &widgets::ImBox::keyDown, this, [this](widgets::KeyArgs* key) {
        if (key->keyCode == widgets::Key::Return || key->keyCode == widgets::Key::Tab
            || key->keyCode == widgets::Key::Down) {
            key->swallow();
            confirm();
        }
    });
    connect(box_, &widgets::ImBox::lostFocus, this, [this] { confirm(); });
}

void PayDayBox::quietly(const std::function<void()>& work)
{
    // The earlier value is put back instead of false, so a call nested in another leaves the outer
    // one quiet.
    const bool was = quiet_;
    quiet_ = true;
    work();
    quiet_ = was;
}

bool PayDayBox::confirm()
{
    if (quiet_ || switching_ || screen_->isStoring())
        return false;
    const int pay = shell::codes::PayDayKey(int(box_->value()));
    if (!screen_->dataLoaded())
        return true;
    if (pay == loadedDay_()) {
        box_->setValue(pay);  // 0 is the month end the slip is keyed by
        return true;
    }
    // The open slip is saved under its own pay day first, so its lines are
    // never written under two.
    switching_ = true;
    quiet_ = true;
    const bool saved = screen_->save();
    quiet_ = false;
    switching_ = false;
    if (!saved) {
        box_->setValue(loadedDay_());
        return false;
    }
    box_->setValue(pay);
    return shell::RunWithErrorBox(load_);
}

}  // namespace entry::slips
