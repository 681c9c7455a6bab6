#include "entry/frame/code_columns.h"

#include "masters/search/search_dialogs.h"
#include "shell/pickerlists.h"

namespace entry::codes {

EntryLookup Account()
{
    return {QStringLiteral("ZAIM_MST"), QStringLiteral("ZAIMCD"), QStringLiteral("ZAIMNM"), QStringLiteral("財務№")};
}

EntryLookup TaxClass()
{
    return {QStringLiteral("KAZE_MST"), QStringLiteral("KAZEICD"), QStringLiteral("KAZEINM"),
            QStringLiteral("課税区分")};
}

EntryLookup CostItem(bool zeroIsNone)
{
    return {QStringLiteral("MITU_MST"), QStringLiteral("MITUCD"), QStringLiteral("MITUNM"), QStringLiteral("見積№"),
            zeroIsNone};
}

EntryLookup Vendor()
{
    return {QStringLiteral("GYOS_MST"), QStringLiteral("GYOSCD"), QStringLiteral("GYOSNM"), QStringLiteral("業者№")};
}

EntryLookup ProjectShortName()
{
    return {QStringLiteral("KOJI_MST"), QStringLiteral("KOJICD"), QStringLiteral("KOJINM"), QStringLiteral("工事№")};
}

EntryPicker ProjectList()
{
    return {[] { return shell::FillKojiListByYear(0); }, QStringLiteral("工事検索")};
}

EntryPicker VendorDialog()
{
    return {.dialog = [](shell::PickerTarget* target) { masters::KJM0025::open(target); }};
}

EntryPicker VendorList() { return {shell::FillGyosList, QStringLiteral("業者検索")}; }
EntryPicker AccountList() { return {shell::FillZaimList, QStringLiteral("財務科目検索")}; }
EntryPicker CostItemList() { return {shell::FillMituList, QStringLiteral("見積科目検索")}; }
EntryPicker BudgetClassList() { return {shell::FillBudgetClassChoice, QStringLiteral("予算検索")}; }
EntryPicker TaxClassList() { return {shell::FillKazeiList, QStringLiteral("課税区分検索")}; }
EntryPicker PayMethodList() { return {shell::FillSkubList, QStringLiteral("支払方法検索")}; }
EntryPicker DepositKindList() { return {shell::FillPayMethodChoice, QStringLiteral("入金区分検索")}; }

EntryPicker PassingKeyUp(EntryPicker picker)
{
    picker.passKeyUp = true;
    return picker;
}

}  // namespace entry::codes
