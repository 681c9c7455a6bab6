// The tests of the shell and the screens above it all see one today, not the
// machine's date: nothing they check moves at midnight or a month's end. A
// test that needs another day fixes its own (shell::FixedToday).
#include "shell/today.h"

#include <gtest/gtest.h>

namespace {

class FixedToday : public ::testing::Environment {
public:
    void SetUp() override { shell::setToday(QDate(2025, 6, 13)); }
};

[[maybe_unused]] ::testing::Environment* const fixedToday = ::testing::AddGlobalTestEnvironment(new FixedToday);

}  // namespace
