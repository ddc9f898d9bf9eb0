// Weak stand-ins for work that is not part of this build: each reports the work as
// not available. A strong definition elsewhere in the library replaces it.
#include "comm/hooks.h"

#include "comm/jobform.h"
#include "comm/varrow.h"

#define VARROW_WEAK __attribute__((weak))

namespace varrow {

// The signature has to match hooks.h exactly; a changed parameter type would define another
// overload and leave the declared function undefined.
VARROW_WEAK int32_t runConverter(const ConvertRequest &) { return VARROW_CONVERT_UNFINISHED; }

VARROW_WEAK int32_t runEcrCommand(int32_t, int32_t, int32_t, int32_t, const QString &, const QString &, intptr_t)
{
    return VARROW_CONVERT_UNFINISHED;
}

VARROW_WEAK int32_t runSiteCommunication(const QString &, intptr_t) { return VARROW_CONVERT_UNFINISHED; }
VARROW_WEAK int32_t runSiteJobFile(const QString &, const QString &, intptr_t) { return VARROW_CONVERT_UNFINISHED; }

VARROW_WEAK int32_t sendModemCommand(const QByteArray &, const QString &, const QString &) { return VARROW_CONVERT_UNFINISHED; }

// JobResult starts at 0, which runJobForm would return as success, so 30 is stored here.
VARROW_WEAK void putFlashJob(TForm1 &form) { form.JobResult = VARROW_CONVERT_UNFINISHED; }
VARROW_WEAK void putPrbFlashJob(TForm1 &form) { form.JobResult = VARROW_CONVERT_UNFINISHED; }

VARROW_WEAK int32_t siteControl(const QString &, intptr_t) { return 0; }
// Callers can't tell this from a selection where nothing was chosen.
VARROW_WEAK QByteArray selectSiteItem(const QString &, int32_t, int32_t, intptr_t) { return {}; }
VARROW_WEAK int32_t siteMultiSelect(const QString &, const QString &, intptr_t) { return VARROW_CONVERT_UNFINISHED; }
VARROW_WEAK int32_t siteComJobDataSet(const QString &, const QByteArray &, int32_t, const QByteArray &, const QString &,
                                      const QByteArray &, int32_t, int32_t, intptr_t)
{
    return VARROW_CONVERT_UNFINISHED;
}
VARROW_WEAK int32_t siteComJobDataClear(const QString &, intptr_t) { return VARROW_CONVERT_UNFINISHED; }
VARROW_WEAK int32_t siteItemCount(const QString &, int32_t, intptr_t) { return 0; }

} // namespace varrow
