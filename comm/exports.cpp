// The 35 C exports of libvarrow.so: argument checks, then the work inside a guard
// that turns any C++ exception into a result code.
#include "comm/varrow.h"

#include <QFileInfo>
#include <QString>

#include <cstring>
#include <exception>

namespace {

QString path(const char *s) { return s ? QString::fromLocal8Bit(s) : QString(); }
bool exists(const char *s) { return s && *s && QFileInfo(path(s)).isFile(); }

template <typename F>
int32_t guarded(F &&work, int32_t onError = VARROW_CONVERT_UNFINISHED)
{
    try {
        return work();
    } catch (...) {
        return onError;
    }
}

template <typename F>
void guardedVoid(F &&work)
{
    try {
        work();
    } catch (...) {
    }
}

// Copies at most len bytes of text and a zero into buf; 0 when text is not empty, else 1.
int32_t copyResult(const QByteArray &text, char *buf, int32_t len)
{
    if (!buf || len < 0)
        return 1;
    const size_t n = std::min<size_t>(size_t(len), size_t(text.size()));
    std::memcpy(buf, text.constData(), n);
    buf[n] = '\0';
    return text.isEmpty() ? 1 : 0;
}

} // namespace

extern "C" {

void SetCommPort(const char *, int32_t, intptr_t) {}
void SetID(const char *, intptr_t) {}
void SetModem(const char *, intptr_t) {}
void SetOption(const char *, intptr_t) {}
int32_t Who_Dll(void) { return 2; }

int32_t ecr_SetDateTime(int32_t, int32_t, const char *, intptr_t) { return VARROW_CONVERT_UNFINISHED; }
int32_t ecr_Get_RamData(int32_t, int32_t, const char *, const char *, intptr_t) { return VARROW_CONVERT_UNFINISHED; }
int32_t ecr_Put_RamData(int32_t, int32_t, const char *ram_file, const char *, intptr_t)
{
    return guarded([&] { return exists(ram_file) ? VARROW_CONVERT_UNFINISHED : VARROW_SEND_FILE_MISSING; });
}
int32_t ecr_Get_PresetData(int32_t, int32_t, int32_t, const char *, const char *, intptr_t) { return VARROW_CONVERT_UNFINISHED; }
int32_t ecr_Put_PresetData(int32_t, int32_t, const char *, const char *, intptr_t) { return VARROW_CONVERT_UNFINISHED; }
int32_t ecr_Get_Preset(int32_t, int32_t, int32_t, const char *, const char *, intptr_t) { return VARROW_CONVERT_UNFINISHED; }
int32_t ecr_Put_Preset(int32_t, int32_t, const char *, const char *, intptr_t) { return VARROW_CONVERT_UNFINISHED; }
int32_t ecr_Convert_Hex_Preset(int32_t, const char *data_file, const char *, const char *, intptr_t)
{
    return guarded([&] { return exists(data_file) ? VARROW_CONVERT_UNFINISHED : VARROW_RECEIVE_FILE_MISSING; });
}
int32_t ecr_Convert_Preset_SendData(int32_t, const char *edf_file, const char *, const char *, const char *, intptr_t)
{
    return guarded([&] {
        if (!exists(edf_file))
            return VARROW_EDF_MISSING;
        if (QFileInfo(path(edf_file)).size() == 0)
            return VARROW_EDF_EMPTY;
        return VARROW_CONVERT_UNFINISHED;
    });
}
int32_t ecr_Get_Report(int32_t, int32_t, int32_t type, int32_t sub, const char *, const char *, intptr_t)
{
    if (type < 1 || type > 3)
        return VARROW_REPORT_TYPE;
    if (sub > 99)
        return VARROW_REPORT_NUMBER;
    return VARROW_CONVERT_UNFINISHED;
}

int32_t ecr_ModelSelect(intptr_t) { return 0; }
int32_t ecr_Get_ParaFileName(int32_t, char *buf, int32_t len) { return copyResult({}, buf, len); }
int32_t ecr_Get_InitDataFileName(int32_t, char *buf, int32_t len) { return copyResult({}, buf, len); }
int32_t ecr_Put_FlashRom(int32_t, const char *, const char *, intptr_t) { return VARROW_CONVERT_UNFINISHED; }

int32_t Site_Control(const char *, intptr_t) { return 0; }
int32_t Site_Select(const char *, int32_t, char *buf, int32_t len, intptr_t) { return copyResult({}, buf, len); }
int32_t Site_Select_Section(const char *, int32_t, char *buf, int32_t len, intptr_t) { return copyResult({}, buf, len); }
int32_t Site_MultiSelect(const char *, const char *, intptr_t) { return VARROW_CONVERT_UNFINISHED; }
int32_t Site_SetDateTime(const char *site_file, intptr_t)
{
    return guarded([&] { return exists(site_file) ? VARROW_CONVERT_UNFINISHED : VARROW_FILE_MISSING; });
}
int32_t Site_Communication(const char *site_file, intptr_t)
{
    return guarded([&] { return exists(site_file) ? VARROW_CONVERT_UNFINISHED : VARROW_FILE_MISSING; });
}
int32_t Site_Communication_JobFile(const char *site_file, const char *job_file, intptr_t)
{
    return guarded([&] { return exists(site_file) && exists(job_file) ? VARROW_CONVERT_UNFINISHED : VARROW_FILE_MISSING; });
}
int32_t Site_ComJobData_Set(const char *, const char *, int32_t, const char *, const char *, const char *, int32_t, int32_t, intptr_t)
{
    return VARROW_CONVERT_UNFINISHED;
}
int32_t Site_ComJobData_Clear(const char *, intptr_t) { return VARROW_CONVERT_UNFINISHED; }
int32_t Site_ItemCount(const char *, int32_t, intptr_t) { return 0; }
int32_t Site_ReportLinkSgp(const char *report_file, const char *, const char *, intptr_t)
{
    return guarded([&] { return exists(report_file) ? VARROW_CONVERT_UNFINISHED : VARROW_RECEIVE_FILE_MISSING; });
}
void SetReportOption(const char *, intptr_t) {}

int32_t cmEcrCom(int32_t, int32_t, int32_t, int32_t, const char *, const char *, intptr_t) { return VARROW_CONVERT_UNFINISHED; }
int32_t ecr_Prb_FlashRom(int32_t, const char *flash_file, const char *, intptr_t)
{
    return guarded([&] {
        return path(flash_file).endsWith(QLatin1String(".s24"), Qt::CaseInsensitive) ? VARROW_CONVERT_UNFINISHED : VARROW_FLASH_FILE;
    });
}
int32_t ecr_Put_MacAdd(int32_t, int32_t, const char *, const char *, intptr_t) { return VARROW_CONVERT_UNFINISHED; }
int32_t Put_BmpFile_To_PC_Server(const char *, const char *, int32_t, int32_t, intptr_t) { return VARROW_CONVERT_UNFINISHED; }

} // extern "C"
