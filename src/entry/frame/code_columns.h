// The code columns the entry screens share: each master's name lookup and
// F9 list (their tables and columns the master catalogue's), declared once
// for every column table.
#pragma once

#include "entry/frame/entry_frame.h"

namespace entry::codes {

EntryLookup Account();                         // ZAIM_MST, 財務№
EntryLookup TaxClass();                        // KAZE_MST, 課税区分
EntryLookup CostItem(bool zeroIsNone = true);  // MITU_MST, 見積№; 0 none unless told
EntryLookup Vendor();                          // GYOS_MST.GYOSNM, 業者№

EntryPicker ProjectList();      // every project, newest first: 工事検索
EntryPicker VendorDialog();     // the vendor search dialog (業者検索)
EntryPicker VendorList();       // 業者検索
EntryPicker AccountList();      // 財務科目検索
EntryPicker CostItemList();     // 見積科目検索
EntryPicker BudgetClassList();  // 予算検索
EntryPicker TaxClassList();     // 課税区分検索
EntryPicker PayMethodList();    // 支払方法検索
EntryPicker DepositKindList();  // 入金区分検索

// The same with the grid's next key release let through.
EntryPicker PassingKeyUp(EntryPicker picker);

}  // namespace entry::codes
