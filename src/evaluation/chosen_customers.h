// The grid of chosen customers on the letter and seal screens: 顧客№ typed
// or picked, its name beside it, a code refused on entry still printed by
// its text alone.
#pragma once

#include "reports/frame/code_grid.h"

namespace evaluation {

inline reports::CodeGridSpec chosenCustomersGrid(widgets::Place place, int rows)
{
    return reports::CodeGridSpec{
        .name = "pfgGyos",
        .place = place,
        .table = reports::CodeTable::Customers,
        .codeCaption = u"顧客№",
        .rowHeaderWidth = 30,
        .codeColumn = {u"顧客№", 60, u"", 7},
        .nameColumn = {u"顧客名", 300},
        .extraColumn = std::nullopt,
        .picker = reports::PickerList::Customers,
        .pickerCaption = u"顧客検索",
        .rows = rows,
        .compare = reports::CodeCompare::ByText,
        .duplicatesAtRun = false,
        .checkedBeforeRun = false,
    };
}

}  // namespace evaluation
