// The condiment page's rules that need no window: the flag tests of options
// 1311, 1312 and 1314, the topping test of option 1315 and the list of the
// PLUs of look-up PLU 1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plu {

// An option "nPpattern": the flag byte PF-n (flagBytes[n - 1], n the number
// before the "P", def when that is no number) masked with the eight
// characters after the "P". 0 for an empty option or a byte the row lacks.
int CondimentFlagTest(std::string_view option, int def, const std::vector<std::string> &flagBytes);

// The topping test of look-up PLU lookUpNo: option 1315 "kPpattern" tests
// the k-th "/"-separated value (k 1 when no number) of entry lookUpNo - 1 of
// the look-up PLU flag list. -1 for an empty option or an entry that does
// not exist.
int CheckTopping(std::string_view option1315, const std::vector<std::string> &lookUpFlags, int lookUpNo);

// "----------", then for each non-zero U item of the 7004 record's data the
// name of that PLU (the item padded with "0" to codeWidth, looked up in
// codes, the name at the same place in names) or "PLU Code - " and the code.
std::vector<std::string> LookUpPlu1Items(std::string_view record7004, int codeWidth,
                                         const std::vector<std::string> &codes,
                                         const std::vector<std::string> &names);

} // namespace plu
