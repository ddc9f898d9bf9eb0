// Loads a copy of libvarrow.so from a plain program, beside a model index of its
// own, and calls the exports through the C interface only.
#include "comm/varrow.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gives the tests a folder laid out as the library expects: the fixture tree is copied in first,
// then the library file beside it, and that copy is loaded. Paths the exports return can therefore
// be compared with folder(), and files the library leaves behind can be looked for there.
class Library {
public:
    Library()
    {
        // mkdtemp writes the final name over the X characters, so it needs this writable string
        // and not a literal.
        std::string pattern = (fs::temp_directory_path() / "varrow-abi-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        fs::copy(fs::path(ORVIK_TEST_DATA) / "lib", folder_, fs::copy_options::recursive);
        fs::copy_file(VARROW_LIBRARY, folder_ / "libvarrow.so");
        // RTLD_LOCAL keeps the library's symbols out of the global lookup, so the exports are
        // reached through this handle. A failed load leaves the handle null, which the tests that
        // assert on it report with dlerror().
        handle_ = dlopen((folder_ / "libvarrow.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~Library()
    {
        // The library stays loaded: it may have made the process's Qt application.
        std::error_code ec;
        // The error_code overload reports a failed removal through ec, so nothing is thrown out of
        // the destructor.
        fs::remove_all(folder_, ec);
    }

    void *handle() const { return handle_; }
    const fs::path &folder() const { return folder_; }

    // F is a function type, not a pointer type. The result is null when the library has no symbol
    // of that name.
    template <typename F>
    F *get(const char *name) const
    {
        return reinterpret_cast<F *>(dlsym(handle_, name));
    }

    bool hasTempFiles() const
    {
        // Looks at the top level of the folder only. Searching backwards from position 0 can match
        // nowhere but at the start, so this is a prefix test.
        for (const auto &entry : fs::directory_iterator(folder_))
            if (entry.path().filename().string().rfind("~zelm", 0) == 0)
                return true;
        return false;
    }

private:
    fs::path folder_;
    void *handle_ = nullptr;
};

// Loaded on the first call and shared from then on by the tests that run in the same process,
// together with the files they write into its folder.
Library &lib()
{
    static Library library;
    return library;
}

// Takes the type from the header's declaration and the symbol from the loaded copy. decltype does
// not evaluate its operand, so the test program needs no link to the export itself.
#define EXPORT(name) (lib().get<decltype(::name)>(#name))

// An existing file of that name is replaced. The stream is a temporary that closes at the end of
// its statement, so the bytes are written out before the path is handed to an export.
fs::path writeFile(const std::string &name, const std::string &bytes)
{
    const fs::path path = lib().folder() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The Qt application of the process, read from the Qt library that libvarrow.so
// brought in (nullptr when there is none).
void *qtApplication()
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking the
    // question does not load Qt.
    void *core = dlopen("libQt6Core.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!core)
        return nullptr;
    // The symbol is a static pointer variable. dlsym returns the variable's address, which is why
    // one more dereference is needed to reach the application.
    auto **self = reinterpret_cast<void **>(dlsym(core, "_ZN16QCoreApplication4selfE"));
    // Gives back just the reference taken above; the library that brought Qt in still holds its
    // own.
    dlclose(core);
    return self ? *self : nullptr;
}

} // namespace

// Needs a process in which nothing has made a Qt application yet, since the null checks come
// before the first call that opens a window.
TEST(VarrowAbi, LoadingCreatesNothingAndTheFirstWindowMakesTheApplication)
{
    ASSERT_NE(lib().handle(), nullptr) << dlerror();
    EXPECT_EQ(qtApplication(), nullptr);
    char buf[256];
    EXPECT_EQ(EXPORT(ecr_Get_ParaFileName)(150, buf, 255), 0);
    EXPECT_EQ(EXPORT(Who_Dll)(), 2);
    EXPECT_EQ(qtApplication(), nullptr) << "no window was needed yet";

    const std::string settings = (lib().folder() / "job.pnt").string();
    const std::string empty = writeFile("first.edf", "").string();
    // An empty preset file is enough here: the send ends with an error code, yet its job form has
    // already needed the application.
    EXPECT_EQ(EXPORT(ecr_Put_Preset)(1, 150, empty.c_str(), settings.c_str(), 0), VARROW_EDF_EMPTY);
    EXPECT_NE(qtApplication(), nullptr);
    // The FTP library and the thirty it brings are loaded by the first FTP link only.
    EXPECT_EQ(dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(VarrowAbi, LoadsAndFindsEveryExport)
{
    ASSERT_NE(lib().handle(), nullptr) << dlerror();
    // Looked up as plain strings, so a name lost from the library or exported with C++ mangling
    // fails with that name in the message.
    const char *names[] = {"SetCommPort", "SetID", "SetModem", "SetOption", "Who_Dll", "ecr_SetDateTime", "ecr_Get_RamData",
                           "ecr_Put_RamData", "ecr_Get_PresetData", "ecr_Put_PresetData", "ecr_Get_Preset", "ecr_Put_Preset",
                           "ecr_Convert_Hex_Preset", "ecr_Convert_Preset_SendData", "ecr_Get_Report", "ecr_ModelSelect",
                           "ecr_Get_ParaFileName", "ecr_Get_InitDataFileName", "ecr_Put_FlashRom", "Site_Control", "Site_Select",
                           "Site_Select_Section", "Site_MultiSelect", "Site_SetDateTime", "Site_Communication",
                           "Site_Communication_JobFile", "Site_ComJobData_Set", "Site_ComJobData_Clear", "Site_ItemCount",
                           "Site_ReportLinkSgp", "SetReportOption", "cmEcrCom", "ecr_Prb_FlashRom", "ecr_Put_MacAdd",
                           "Put_BmpFile_To_PC_Server"};
    for (const char *name : names)
        EXPECT_NE(dlsym(lib().handle(), name), nullptr) << name;
}

TEST(VarrowAbi, WhoDllIsAlwaysTwo)
{
    ASSERT_NE(EXPORT(Who_Dll), nullptr);
    EXPECT_EQ(EXPORT(Who_Dll)(), 2);
    EXPECT_EQ(EXPORT(Who_Dll)(), 2);
}

TEST(VarrowAbi, ParameterFileNameLookups)
{
    auto para = EXPORT(ecr_Get_ParaFileName);
    ASSERT_NE(para, nullptr);
    char buf[512];
    // Found: the index names "P150.PAR", the file is "p150.par".
    EXPECT_EQ(para(150, buf, sizeof buf - 1), 0);
    // The comparison is case-sensitive, so it passes only if the name comes back as spelled on
    // disk and not as the index spells it.
    EXPECT_EQ(fs::path(buf), lib().folder() / "para" / "p150.par");

    struct Missing {
        int model;
        const char *why;
    } missing[] = {{999, "no entry"}, {201, "empty parameter file field"}, {202, "parameter file missing"}};
    for (const Missing &m : missing) {
        // Filled with a non-zero character so that a failed lookup which leaves the buffer
        // untouched is caught by the empty string check.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(para(m.model, buf, sizeof buf - 1), 1) << m.why;
        EXPECT_STREQ(buf, "") << m.why;
    }
}

TEST(VarrowAbi, ShortBufferGetsLengthCharactersAndAZero)
{
    auto para = EXPORT(ecr_Get_ParaFileName);
    auto init = EXPORT(ecr_Get_InitDataFileName);
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    // Length counts characters without the closing zero: 5 allows five characters in buf[0] to
    // buf[4] and the zero in buf[5], so buf[6] must keep its '#'.
    EXPECT_EQ(para(200, buf, 5), 0);
    EXPECT_EQ(std::string(buf), (lib().folder() / "para" / "p200.par").string().substr(0, 5));
    EXPECT_EQ(buf[6], '#') << "nothing is written past length + 1";

    std::memset(buf, '#', sizeof buf);
    // With length 0 there is still room for the zero, and the lookup counts as found.
    EXPECT_EQ(init(200, buf, 0), 0);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], '#');

    // A null buffer and a negative length give the same result as a name that is not found.
    EXPECT_EQ(para(150, nullptr, 10), 1);
    EXPECT_EQ(para(150, buf, -1), 1);
}

TEST(VarrowAbi, InitialDataFileNameFound)
{
    char buf[512];
    // The index names "i200.dat", the file is "I200.DAT".
    EXPECT_EQ(EXPORT(ecr_Get_InitDataFileName)(200, buf, sizeof buf - 1), 0);
    EXPECT_EQ(fs::path(buf), lib().folder() / "InitData" / "I200.DAT");
}

TEST(VarrowAbi, ArgumentChecksComeBeforeAnyWork)
{
    const std::string missing = (lib().folder() / "missing.dat").string();
    const std::string empty = writeFile("empty.edf", "").string();
    const std::string settings = (lib().folder() / "job.pnt").string();
    const char *m = missing.c_str();
    const char *s = settings.c_str();

    EXPECT_EQ(EXPORT(ecr_Put_RamData)(1, 150, m, s, 0), VARROW_SEND_FILE_MISSING);
    EXPECT_EQ(EXPORT(ecr_Put_RamData)(1, 150, nullptr, s, 0), VARROW_SEND_FILE_MISSING);
    EXPECT_EQ(EXPORT(ecr_Convert_Hex_Preset)(150, m, "out.edf", s, 0), VARROW_RECEIVE_FILE_MISSING);
    EXPECT_EQ(EXPORT(ecr_Convert_Preset_SendData)(150, m, "a", "b", s, 0), VARROW_EDF_MISSING);
    EXPECT_EQ(EXPORT(ecr_Convert_Preset_SendData)(150, empty.c_str(), "a", "b", s, 0), VARROW_EDF_EMPTY);
    // The literal is split because a hex escape takes in as many hex digits as follow; joined, the
    // digits of 0150 would become part of it. A file holding nothing before the \x1A byte counts
    // as empty.
    const std::string trailerOnly = writeFile("trailer.edf", std::string("\x1A") + "0150").string();
    EXPECT_EQ(EXPORT(ecr_Convert_Preset_SendData)(150, trailerOnly.c_str(), "a", "b", s, 0), VARROW_EDF_EMPTY);

    // Types 1 to 3 pass the type check. The number limit depends on the type: 100 is too high for
    // type 1 and 1000 for type 3. Type -1 with number 100 gets the type code, so the type is
    // judged first.
    struct Report {
        int type, sub, expected;
    } reports[] = {{0, 0, VARROW_REPORT_TYPE}, {4, 0, VARROW_REPORT_TYPE}, {-1, 100, VARROW_REPORT_TYPE}, {1, 100, VARROW_REPORT_NUMBER},
                   {3, 1000, VARROW_REPORT_NUMBER}, {1, -1, VARROW_REPORT_NUMBER}, {2, INT32_MIN, VARROW_REPORT_NUMBER}};
    for (const Report &r : reports)
        EXPECT_EQ(EXPORT(ecr_Get_Report)(1, 150, r.type, r.sub, m, s, 0), r.expected) << r.type << "/" << r.sub;

    // None of these files exists, yet the answer is the code for a wrong flash file: the name is
    // judged before the file is looked for. Just the last ending counts, and "s24" without a dot
    // is no ending.
    for (const char *flash : {"rom.s24.loc", "rom.prb", "rom.s2", "s24"})
        EXPECT_EQ(EXPORT(ecr_Prb_FlashRom)(0, flash, s, 0), VARROW_FLASH_FILE) << flash;

    const std::string site = writeFile("site.sgp", "[Site1]\r\n").string();
    EXPECT_EQ(EXPORT(Site_SetDateTime)(m, 0), VARROW_FILE_MISSING);
    EXPECT_EQ(EXPORT(Site_Communication)(m, 0), VARROW_FILE_MISSING);
    // Each of the two files is missing in turn while the other exists, so both arguments are shown
    // to be checked.
    EXPECT_EQ(EXPORT(Site_Communication_JobFile)(m, site.c_str(), 0), VARROW_FILE_MISSING);
    EXPECT_EQ(EXPORT(Site_Communication_JobFile)(site.c_str(), m, 0), VARROW_FILE_MISSING);
    EXPECT_EQ(EXPORT(Site_ReportLinkSgp)(m, "out.txt", site.c_str(), 0), VARROW_RECEIVE_FILE_MISSING);

    char buf[8];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(EXPORT(Site_Select)(m, 1, buf, 7, 0), 1);
    EXPECT_STREQ(buf, "");
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(EXPORT(Site_Select_Section)(m, 1, buf, 7, 0), 1);
    EXPECT_STREQ(buf, "");
    // The site file exists here, so the null buffer alone causes the refusal.
    EXPECT_EQ(EXPORT(Site_Select_Section)(site.c_str(), 1, nullptr, 7, 0), 1);
    EXPECT_FALSE(lib().hasTempFiles());
}

TEST(VarrowAbi, RegisterCommandChecksNeedNoApplication)
{
    // A caller without a display gets the result codes; no application is made for them.
    const std::string missing = (lib().folder() / "missing.dat").string();
    const std::string empty = writeFile("empty.snd", "").string();
    const std::string settings = (lib().folder() / "job.pnt").string();
    const char *s = settings.c_str();
    // The expected codes come from the letter and the data file alone: a letter without a job
    // succeeds, and an empty file is told apart from a missing one.
    struct Case {
        int letter;
        const char *file;
        int expected;
        const char *why;
    } cases[] = {
        {'W', "", VARROW_OK, "a letter without a job"},
        {'S', missing.c_str(), VARROW_SEND_FILE_MISSING, "missing data file"},
        {'B', missing.c_str(), VARROW_SEND_FILE_MISSING, "missing bitmap list"},
        {'S', empty.c_str(), VARROW_NO_DATA, "empty data file"},
        {'O', empty.c_str(), VARROW_NO_DATA, "empty flash image"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EXPORT(cmEcrCom)(1, 150, c.letter, 90, c.file, s, 0), c.expected) << c.why;
    EXPECT_EQ(EXPORT(ecr_Put_RamData)(1, 150, empty.c_str(), s, 0), VARROW_NO_DATA);
    // Holds only while nothing else in this process has made the application, as in the first
    // test.
    EXPECT_EQ(qtApplication(), nullptr);
}

// The first export that needs a window makes the Qt application of this plain
// program; the job form then runs and closes itself.
TEST(VarrowAbi, PresetSendEndsWithTheConversionCodeAndLeavesNoTemporaryFile)
{
    const std::string settings = (lib().folder() / "job.pnt").string();
    const std::string empty = writeFile("empty.edf", "").string();
    const std::string missing = (lib().folder() / "missing.edf").string();
    // The code is the one ecr_Convert_Preset_SendData gives for the same kind of file, here
    // carried back through the job form.
    EXPECT_EQ(EXPORT(ecr_Put_Preset)(1, 150, empty.c_str(), settings.c_str(), 0), VARROW_EDF_EMPTY);
    EXPECT_EQ(EXPORT(ecr_Put_Preset)(1, 150, missing.c_str(), settings.c_str(), 0), VARROW_EDF_MISSING);
    EXPECT_EQ(EXPORT(ecr_Put_PresetData)(1, 150, missing.c_str(), settings.c_str(), 0), VARROW_EDF_MISSING);
    EXPECT_FALSE(lib().hasTempFiles());
}
