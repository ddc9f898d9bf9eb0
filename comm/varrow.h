/*
 * varrow.h - the C interface of libvarrow.so, the register communications library.
 *
 * Conventions of every export:
 *  - numbers are int32_t; strings are zero-terminated byte strings in the caller's
 *    memory, copied on entry and never kept or freed by the library;
 *  - host: the caller's window as a pointer-sized integer holding its QWidget::winId()
 *    (0 for none). Dialogs of the library are parented to that window while they run.
 *    The library uses the caller's QApplication; when there is none, the first export
 *    that needs a window creates one. Loading the library creates nothing. With no
 *    display (neither DISPLAY nor WAYLAND_DISPLAY set) and no QT_QPA_PLATFORM, the
 *    application it creates uses the offscreen platform: conversions, the report link
 *    and the site exports run as usual, and an export that waits for the user's answer
 *    (settings dialogs, model choice, site editor and selections, the flash ROM
 *    confirmation, a question box) returns at once what Cancel gives.
 *  - text results go into buf, which must have room for len + 1 bytes: at most len
 *    bytes of the text are copied and a zero follows; nothing is written past that.
 *  - results are codes of varrow_result (0 = success) unless a function says otherwise.
 *  - every export catches every C++ exception and returns a code instead.
 *  - exports run on the caller's UI thread and must not be re-entered.
 *  - send data never goes past a register's field: a value longer than its field
 *    (other than a number with extra leading zeros, which are dropped), a key code
 *    with a character its kind does not hold, a control character in a value, or
 *    a field without the value the register reads ends the conversion with 37.
 *    The record and field are then left in the application
 *    object's property "varrowFieldFault" (QCoreApplication::property) as three
 *    strings: record code, record number (or the key of a record without one)
 *    and field letter. Every conversion clears the property when it starts.
 *  - a conversion of classic register data that ends with 31 because the data hold
 *    no end of the PLU area (not because they are missing) sets the application
 *    object's property "varrowNoPluAreaEnd" to true; cleared the same way.
 */
#ifndef VARROW_H
#define VARROW_H

#include <stdint.h>

#if defined(VARROW_BUILDING)
#define VARROW_API __attribute__((visibility("default")))
#else
#define VARROW_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of the library (one table for the whole system). */
typedef enum varrow_result {
    VARROW_OK = 0,
    VARROW_PORT_OPEN = 1,           /* the serial port failed to open */
    VARROW_ABORT = 2,               /* cancelled by the user; a job window that never ran */
    VARROW_TIMEOUT = 3,             /* no answer from the register */
    VARROW_ECR_BUSY = 4,            /* the register answered EOT or NAK */
    VARROW_COMM_ERROR = 5,          /* bad or partial answer */
    VARROW_MODEM_BUSY = 6,
    VARROW_MODEM_NO_CARRIER = 7,
    VARROW_MODEM_NO_ANSWER = 8,
    VARROW_MODEM_ERROR = 9,
    VARROW_ADAPTER_NO_ANSWER = 10,
    VARROW_LINE_BUSY = 11,
    VARROW_ADAPTER_ID = 12,
    VARROW_FTP_ERROR = 13,
    VARROW_FTP_RECEIVE_REFUSED = 14, /* receive asked through the PC server without FTP */
    VARROW_FTP_QUEUE_NOT_RESTORED = 16, /* a send to the PC server failed and the server's waiting
                                          data could not be put back: they are kept beside the data file */
    VARROW_CONVERT_UNFINISHED = 30,  /* the conversion did not finish (also: work not available) */
    VARROW_RECEIVE_FILE_MISSING = 31,
    VARROW_SEND_FILE_MISSING = 32,
    VARROW_PARA_FILE_MISSING = 33,
    VARROW_PAM_FILE = 34,
    VARROW_RAM_PRESET_PAM_FILE = 35,
    VARROW_PRESET_PAM_FILE = 36,
    VARROW_PRESET_FILE = 37,
    VARROW_NO_DATA = 39,            /* the data file holds no line */
    VARROW_EDF_MISSING = 40,
    VARROW_EDF_EMPTY = 41,
    VARROW_REPORT_TYPE = 42,
    VARROW_REPORT_NUMBER = 43,
    VARROW_RAM_FILE = 44,
    VARROW_FLASH_FILE = 45,
    VARROW_FILE_MISSING = 46,       /* site file, job file or flash work file */
    VARROW_FLASH_FILE_MISSING = 48,
    VARROW_MULTISELECT_CANCELLED = 49,
    VARROW_REP_FILE = 200,
    VARROW_REP_NOT_FOUND = 201,
    VARROW_SGP_FILE = 202,
    VARROW_SGP_NOT_FOUND = 203,
    VARROW_REP_EDF_NOT_FOUND = 204,
    VARROW_REP_PAM_NOT_FOUND = 205,
    VARROW_REP_ECR_NOT_IN_SGP = 206
} varrow_result;

/* The English text of a result code ("" for 0 and for codes without a text).
   A static inline function of the header, so both sides share one table without
   it being an export of the library. */
static inline const char *varrow_result_text(int32_t code)
{
    switch (code) {
    case 1: return "Communication Port Error";
    case 2: return "Communication Abort";
    case 3: return "ECR Time-Out Error";
    case 4: return "ECR Busy";
    case 5: return "Communication Error";
    case 6: return "Modem Connection Point Busy";
    case 7: return "Modem No Carrier";
    case 8: return "Modem No Answer";
    case 9: return "Modem Error";
    case 10: return "Hobrin No Answer";
    case 11: return "IRC Line Busy";
    case 12: return "Hobrin ID Error";
    case 13: return "FTP Communication Error";
    case 14: return "Report/Get ECR Data can not be taken via FTP. Check \"Use FTP Comm\" in Comm Setting.";
    case 16: return "FTP Communication Error. The PC server's waiting data could not be put back; they are kept beside the data file.";
    case 30: return "Unexpected error occurred in data conversion";
    case 31: return "Receive File Not Found";
    case 32: return "Send File Not Found";
    case 33: return "Para File Not Found for Data Conversion";
    case 34: return "PAM File Error";
    case 35: return "ECR RAM Data File, ECR Preset Data File or PAM File Error";
    case 36: return "ECR Preset Data File or PAM File Error";
    case 37: return "ECR Preset Data File Error";
    case 39: return "No data in a file to be sent";
    case 40: return "ECR Preset Data File Not Found";
    case 41: return "No data in ECR preset data file to be converted";
    case 42: return "Invalid Report Type";
    case 43: return "Invalid Report Number";
    case 44: return "ECR RAM Data File Error";
    case 45: return "Flash ROM Data File Error";
    case 46: return "File not found";
    case 48: return "Flash ROM Data File Not Found";
    case 49: return "Select ECR Window is canceled";
    case 200: return "REP File Error";
    case 201: return "File Not Found";
    case 202: return "SGP File Error";
    case 203: return "SGP File Not found";
    case 204: return "EDF File Not found";
    case 205: return "PAM File Not fount";
    case 206: return "ECR data is not found in SGP File.";
    default: return "";
    }
}

/* ---- Settings dialogs: edit the settings file (an ini file); return nothing. ---- */

/* 1. Port, FTP and PC-server settings; model decides whether FTP may be chosen. */
VARROW_API void SetCommPort(const char *settings, int32_t model, intptr_t host);
/* 2. Terminal address (ID1, ID2). */
VARROW_API void SetID(const char *settings, intptr_t host);
/* 3. Modem settings. */
VARROW_API void SetModem(const char *settings, intptr_t host);
/* 4. Data separator of large-register data. */
VARROW_API void SetOption(const char *settings, intptr_t host);
/* 5. Identifies the library: always 2. */
VARROW_API int32_t Who_Dll(void);

/* ---- Register jobs: return a varrow_result code. ---- */

/* 6. Sets the register's date and time. */
VARROW_API int32_t ecr_SetDateTime(int32_t port, int32_t model, const char *settings, intptr_t host);
/* 7. Receives the RAM image into ram_file (output). When the data came but ram_file cannot be written, the
      result is 31 and the data are kept in a new file "NAME (received).EXT" beside it, else in the user's
      data folder or home folder, named in the application property "varrowReceiveWriteFault". */
VARROW_API int32_t ecr_Get_RamData(int32_t port, int32_t model, const char *ram_file, const char *settings, intptr_t host);
/* 8. Sends the RAM image ram_file (input); 32 when it does not exist. */
VARROW_API int32_t ecr_Put_RamData(int32_t port, int32_t model, const char *ram_file, const char *settings, intptr_t host);
/* 9. Receives preset data: raw into out_file for models 200-399, else converted to an EDF. An out_file that
      cannot be written is said and the data kept as for 7 and 11. */
VARROW_API int32_t ecr_Get_PresetData(int32_t port, int32_t model, int32_t sub, const char *out_file, const char *settings, intptr_t host);
/* 10. Sends data_file unchanged (models 200-399) or converts the EDF and sends it. */
VARROW_API int32_t ecr_Put_PresetData(int32_t port, int32_t model, const char *data_file, const char *settings, intptr_t host);
/* 11. Receives preset data and converts it into edf_file (output). When edf_file cannot be written, the
       result is 30 and the job is kept in another file as for 7. */
VARROW_API int32_t ecr_Get_Preset(int32_t port, int32_t model, int32_t sub, const char *edf_file, const char *settings, intptr_t host);
/* 12. Converts edf_file and sends it in three parts. */
VARROW_API int32_t ecr_Put_Preset(int32_t port, int32_t model, const char *edf_file, const char *settings, intptr_t host);
/* 13. Converts received register data (input) into an EDF (output); 31 when the input is missing, 41 when
       it gives no record line (the EDF is then left as it was, as after any failure). */
VARROW_API int32_t ecr_Convert_Hex_Preset(int32_t model, const char *data_file, const char *edf_file, const char *settings, intptr_t host);
/* 14. Converts an EDF into send data: send_file (sub-command 99), sub_file (90) and its "d"
       companion (91); 40 when the EDF is missing, 41 when it is empty. */
VARROW_API int32_t ecr_Convert_Preset_SendData(int32_t model, const char *edf_file, const char *send_file, const char *sub_file, const char *settings, intptr_t host);
/* 15. Receives a report: type 1 X, 2 Z, 3 F (else 42); sub-command above 99 gives 43. */
VARROW_API int32_t ecr_Get_Report(int32_t port, int32_t model, int32_t type, int32_t sub, const char *report_file, const char *settings, intptr_t host);

/* ---- Model index. ---- */

/* 16. Model selection dialog: the chosen model code, 0 when cancelled. */
VARROW_API int32_t ecr_ModelSelect(intptr_t host);
/* 17. The model's parameter file path into buf: 0 found, 1 none (empty text). */
VARROW_API int32_t ecr_Get_ParaFileName(int32_t model, char *buf, int32_t len);
/* 18. The model's initial-data file path into buf: 0 found, 1 none (empty text). */
VARROW_API int32_t ecr_Get_InitDataFileName(int32_t model, char *buf, int32_t len);

/* 19. Flash ROM update from a .s24, .s24.loc or .prb file. */
VARROW_API int32_t ecr_Put_FlashRom(int32_t port, const char *flash_file, const char *settings, intptr_t host);

/* ---- Sites and reports. ---- */

/* 20. Site editor; returns 0. */
VARROW_API int32_t Site_Control(const char *site_file, intptr_t host);
/* 21. Chooses a site item; its IDs joined by "," into buf: 0 chosen, 1 nothing. */
VARROW_API int32_t Site_Select(const char *site_file, int32_t kind, char *buf, int32_t len, intptr_t host);
/* 22. Chooses a site item; its section name into buf: 0 chosen, 1 nothing. */
VARROW_API int32_t Site_Select_Section(const char *site_file, int32_t kind, char *buf, int32_t len, intptr_t host);
/* 23. Chooses several registers into selection_file. */
VARROW_API int32_t Site_MultiSelect(const char *site_file, const char *selection_file, intptr_t host);
/* 24. Sets date and time on every register marked for communication; 46 without site file. */
VARROW_API int32_t Site_SetDateTime(const char *site_file, intptr_t host);
/* 25. Runs every queued job of the site file; 46 without site file. */
VARROW_API int32_t Site_Communication(const char *site_file, intptr_t host);
/* 26. Runs the lines of job_file on the site; 46 when either file is missing. */
VARROW_API int32_t Site_Communication_JobFile(const char *site_file, const char *job_file, intptr_t host);
/* 27. Queues one job line for every register marked for communication. */
VARROW_API int32_t Site_ComJobData_Set(const char *site_file, const char *command, int32_t sub, const char *text, const char *data_file,
                                       const char *caption, int32_t append, int32_t header, intptr_t host);
/* 28. Empties every register's job queue. */
VARROW_API int32_t Site_ComJobData_Clear(const char *site_file, intptr_t host);
/* 29. Number of site items of a kind (0 when none). */
VARROW_API int32_t Site_ItemCount(const char *site_file, int32_t kind, intptr_t host);
/* 30. Turns received report data into a report file; 31 when the report file is missing. */
VARROW_API int32_t Site_ReportLinkSgp(const char *report_file, const char *out_file, const char *site_group_file, intptr_t host);
/* 31. Report value options dialog; returns nothing. */
VARROW_API void SetReportOption(const char *settings, intptr_t host);

/* 32. One register job: command's low byte is the command letter. */
VARROW_API int32_t cmEcrCom(int32_t port, int32_t model, int32_t command, int32_t sub, const char *data_file, const char *settings,
                            intptr_t host);
/* 33. Builds a .prb file from a .s24 file (45 otherwise); kind 1 keeps the window open. */
VARROW_API int32_t ecr_Prb_FlashRom(int32_t kind, const char *flash_file, const char *settings, intptr_t host);
/* 34. Sends the MAC address data file. */
VARROW_API int32_t ecr_Put_MacAdd(int32_t port, int32_t model, const char *data_file, const char *settings, intptr_t host);
/* 35. Places the bitmaps of list_file on the PC server; site and network choose the settings
       from a site file when site is not 0. */
VARROW_API int32_t Put_BmpFile_To_PC_Server(const char *list_file, const char *settings, int32_t site, int32_t network, intptr_t host);

#ifdef __cplusplus
}
#endif

#endif /* VARROW_H */
