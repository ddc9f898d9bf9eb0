// Adding, copying and deleting large-register PLUs: the register's PLU
// memory for the Add button; the dialogs and jobs are the PLU window base's.
#include "editors/plu/plukelvform.h"

#include "app/core/jobtables.h"

namespace editors {

int TEditPluKelvForm::PluCapacity() const
{
    int err = 0;
    return orvik::GetRamOptionPluCount(err);
}

}  // namespace editors
