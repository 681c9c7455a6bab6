/*
 * Builds the lookup and picker descriptions that the screens' column tables and headers take in;
 * nothing is read from the database here except through the functions a picker carries.
 */
#include "entry/frame/code_columns.h"

#include "masters/search/search_dialogs.h"
#include "shell/pickerlists.h"

namespace entry::codes {

EntryLookup Account() { return {.master = &shell::master::Zaim, .param = QStringLiteral("財務№")}; }
EntryLookup TaxClass() { return {.master = &shell::master::Kazei, .param = QStringLiteral("課税区分")}; }

// zeroIsNone decides in EntryFrame::lookUp whether a code of 0 passes without a name or must be on
// file like any other.
EntryLookup CostItem(bool zeroIsNone)
{
    return {.master = &shell::master::Mitu, .param = QStringLiteral("見積№"), .zeroIsNone = zeroIsNone};
}

EntryLookup Vendor() { return {.master = &shell::master::Gyos, .param = QStringLiteral("業者№")}; }

EntryPicker ProjectList() { return {shell::master::Koji.list, QStringLiteral("工事検索")}; }

EntryPicker VendorDialog()
{
    return {.dialog = [](shell::PickerTarget* target) { masters::KJM0025::open(target); }};
}

EntryPicker VendorList() { return {shell::master::Gyos.list, QStringLiteral("業者検索")}; }
EntryPicker AccountList() { return {shell::master::Zaim.list, QStringLiteral("財務科目検索")}; }
EntryPicker CostItemList() { return {shell::master::Mitu.list, QStringLiteral("見積科目検索")}; }
EntryPicker BudgetClassList() { return {shell::FillBudgetClassChoice, QStringLiteral("予算検索")}; }
EntryPicker TaxClassList() { return {shell::master::Kazei.list, QStringLiteral("課税区分検索")}; }
EntryPicker PayMethodList() { return {shell::master::Skub.list, QStringLiteral("支払方法検索")}; }
EntryPicker DepositKindList() { return {shell::FillPayMethodChoice, QStringLiteral("入金区分検索")}; }

// Changes its own copy and returns it. EntryFrame::search() reads the flag and then does not ask
// for the next key release to be swallowed.
EntryPicker PassingKeyUp(EntryPicker picker)
{
    picker.passKeyUp = true;
    return picker;
}

}  // namespace entry::codes
