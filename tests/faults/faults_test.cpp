// Every whole-file rewrite failed at each of its file calls in turn (create,
// write, a short write, fsync, naming, rename, close; ENOSPC and EIO): the
// caller sees the error, the old files stay whole and no temporary is left.
// The keyboard core first: its symbol lines have a member named like Qt's slots macro.
#include "editors/keyboard/core/keyboardjob.h"
#include "tests/common/uiapp.h"

#include "faultfixture.h"

#include "app/core/charconv.h"
#include "app/core/edffile.h"
#include "app/core/jobstate.h"
#include "app/core/merge.h"
#include "comm/convert/flashconv.h"
#include "comm/comset.h"
#include "comm/hostwindow.h"
#include "comm/settingdialogs.h"
#include "comm/site/reportlink.h"
#include "comm/site/sitequeue.h"
#include "comm/site/sitetree.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "tests/site/sitefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <dlfcn.h>

#include <functional>
#include <set>
#include <vector>

using namespace faults;

namespace {

using ConvertHexFn = int32_t (*)(int32_t, const char*, const char*, const char*, intptr_t);
using ConvertSendFn = int32_t (*)(int32_t, const char*, const char*, const char*, const char*, intptr_t);


// A copy of the library in a folder of its own with the converter's model index.
class LibraryCopy {
public:
    // Nothing here reports an error: a failed copy of the library or a failed dlopen leaves
    // handle_ null, so both function pointers keep their null defaults and loaded() answers false.
    // A test must therefore assert loaded() before it calls toEdf or toSend. The results of
    // copying the three para files are not looked at, and loaded() says nothing about them.
    LibraryCopy()
    {
        const QString dir = folder_.path();
        QDir(dir).mkdir(QStringLiteral("para"));
        QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/libvarrow.so"), dir + QStringLiteral("/libvarrow.so"));
        for (const char* name : {"para.idx", "classic.par", "large.par"})
            QFile::copy(QStringLiteral(ORVIK_TEST_DATA "/") + QLatin1String(name),
                        dir + QStringLiteral("/para/") + QLatin1String(name));
        // RTLD_NOW resolves every function when the library is loaded, so an unresolved symbol
        // makes dlopen fail here and not in the middle of a conversion. RTLD_LOCAL keeps the
        // copy's symbols out of the lookups of libraries loaded later.
        handle_ = dlopen(QFile::encodeName(library()).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) {
            toEdf = reinterpret_cast<ConvertHexFn>(dlsym(handle_, "ecr_Convert_Hex_Preset"));
            toSend = reinterpret_cast<ConvertSendFn>(dlsym(handle_, "ecr_Convert_Preset_SendData"));
        }
    }
    // Canonical, with symbolic links resolved, unlike library(), which gives the path as
    // QTemporaryDir made it.
    QString folder() const { return QDir(folder_.path()).canonicalPath(); }
    QString library() const { return folder_.path() + QStringLiteral("/libvarrow.so"); }
    // Both exports must have been found; a library with only one of them counts as not loaded.
    bool loaded() const { return toEdf && toSend; }

    ConvertHexFn toEdf = nullptr;
    ConvertSendFn toSend = nullptr;

private:
    // Removes the folder from disk when the static copy is destroyed. There is no dlclose, so the
    // code stays mapped although its file is gone.
    QTemporaryDir folder_;
    void* handle_ = nullptr;  // stays loaded with the test program
};

// The copy is made at the first call and shared by all later ones, so every conversion in the
// program runs in the same loaded instance and finds whatever state earlier ones left in it.
LibraryCopy& library()
{
    // The library stays loaded; its folder goes when the program ends.
    static LibraryCopy copy;
    return copy;
}

// One whole-file rewrite: its old files, the call, the files it replaces.
struct Rewrite {
    using Step = std::function<void(const QString&)>;
    using Call = std::function<std::string(const QString&)>;
    // The defaults describe the common case: no backup, a caller that is told, no addition to the
    // fault spec, and a reported failure at each of create, write, fsync and rename. An entry that
    // needs a later argument has to spell out those before it, as the first one does with an empty
    // map and false.
    Rewrite(const char* n, Step s, Call r, std::vector<std::string> f, std::map<std::string, std::string> b = {},
            bool quiet = false, std::string extra = {},
            std::vector<const char*> steps = {"create", "write", "fsync", "rename"})
        : name(n), setUp(std::move(s)), run(std::move(r)), files(std::move(f)), backups(std::move(b)), silent(quiet),
          extraSpec(std::move(extra)), reported(std::move(steps))
    {
    }
    // Only the pointer is kept, so the text must outlive the entry; the entries pass string
    // literals. The same holds for the step names in reported.
    const char* name;
    // Called again before every faulted run, on a folder that has just been emptied. It must write
    // the same bytes each time, because all runs are compared with one snapshot taken after the
    // first call.
    std::function<void(const QString& dir)> setUp;
    // Empty on success, else what the caller is shown (error text or code).
    std::function<std::string(const QString& dir)> run;
    // Inputs may be listed next to outputs, which also catches a rewrite that damages what it
    // reads. A file that setUp does not make may be listed too: its absence is then its old state.
    std::vector<std::string> files;            // replaced whole, or left as they were
    // A backup is held to a looser rule than files: after a run it may be as it was before, or
    // hold the old bytes of the file it is mapped to, whether the run failed or not.
    std::map<std::string, std::string> backups;  // backup -> the file whose old bytes it keeps
    bool silent = false;                       // the caller is not told (settings on exit)
    // Appended as it is behind the path pattern of the fault spec, so a non-empty value has to
    // begin with a comma.
    std::string extraSpec;                     // e.g. ",unnamed=keep"
    // The steps whose failure the caller must be seen to report.
    std::vector<const char*> reported;
};

// The prefix keeps a failure apart from success even when the error text is empty, since an empty
// string means success to the test.
std::string shown(bool ok, const QString& error) { return ok ? std::string() : "failed: " + error.toStdString(); }

// Built at start-up with the trailer for 150, the same number the merge entries pass to
// MergeModIntoJob. The entries using this text replace it with different content, as the test
// demands that an undisturbed run changes a file.
const std::string kOldEdf = "0101:1/00\r\n0405:1/ONE\r\n0405:2/TWO\r\n" + orvik::EdfTrailer(150);

// A settings dialog confirmed: empty when it closed accepted with nothing
// shown, else what the user saw.
std::string confirmed(QDialog& dialog, const std::function<void()>& ok)
{
    using DS = common::ui::DialogService;
    // With the script on, the code below can ask for the recorded requests instead of a box
    // waiting for a user. The script is cleared before the click so that requests() tells of this
    // dialog alone, and the mode is switched off again for the entries that follow.
    DS::setScripted(true);
    DS::clearScript();
    ok();
    // The dialog is never run with exec(), so its result stays at the initial Rejected until
    // accept() goes through. A dialog that refuses to close after a failed save therefore reads as
    // not accepted.
    const bool accepted = dialog.result() == QDialog::Accepted;
    // Has to be read before the script is cleared below.
    const bool told = !DS::requests().empty();
    DS::clearScript();
    DS::setScripted(false);
    // Only accepted with no box gives the empty string that stands for success. Accepted after a
    // box is a reported failure, so the old file must still be whole; not accepted and no box also
    // counts as a failure, with a text that shows the user was told nothing.
    if (accepted)
        return told ? std::string("accepted after an error box") : std::string();
    return told ? std::string("error box, the dialog stays open") : std::string("not accepted, nothing shown");
}

std::vector<Rewrite> rewrites()
{
    // The entries' functions are called after this function has returned, so they capture by
    // value: the two path helpers and the shared site texts are copied into them. Capturing a
    // local by reference here would leave it dangling. The inner click lambdas may use references,
    // as confirmed() calls them at once.
    std::vector<Rewrite> list;
    auto file = [](const QString& dir, const char* name) { return dir + QLatin1Char('/') + QLatin1String(name); };
    // For the interfaces that take a path as std::string: the name is encoded as QFile encodes it
    // for the file system, so both kinds of call reach the same file.
    auto bytesPath = [](const QString& p) { return QFile::encodeName(p).toStdString(); };

    list.push_back(Rewrite{"the atomic replace (unnamed temporary)",
                    [=](const QString& d) { writeBytes(file(d, "job.edf"), kOldEdf); },
                    [=](const QString& d) {
                        QString error;
                        return shown(common::ReplaceFileAtomic(file(d, "job.edf"), std::string(70000, 'n'),
                                                               common::kModeShared, &error), error);
                    },
                    {"job.edf"}, {}, false, ",unnamed=keep",
                    // An unnamed file that cannot be made falls back to a named one.
                    {"write", "fsync", "link", "rename"}});
    // The call and the bytes are the same as in the entry above; the fault spec alone differs, by
    // leaving out unnamed=keep. Here a failed create has to be reported, as it is in the default
    // list of steps.
    list.push_back(Rewrite{"the atomic replace (named temporary)",
                    [=](const QString& d) { writeBytes(file(d, "job.edf"), kOldEdf); },
                    [=](const QString& d) {
                        QString error;
                        return shown(common::ReplaceFileAtomic(file(d, "job.edf"), std::string(70000, 'n'),
                                                               common::kModeShared, &error), error);
                    },
                    {"job.edf"}});
    list.push_back(Rewrite{"File Save's merge (.edf, .~ed, .sed, .mod)",
                    [=](const QString& d) {
                        writeBytes(file(d, "job.edf"), kOldEdf);
                        // Three cases for the merge: 0405:2 is already in the job with another
                        // text, 0405:3 is new to it, and 0405:1 comes without a slash and a value.
                        // The job.~ed backup is not made here, so after a fault it may be absent
                        // or hold kOldEdf, and nothing else.
                        writeBytes(file(d, "job.mod"), "0405:2/NEW\r\n0405:3/THREE\r\n0405:1\r\n");
                        writeBytes(file(d, "job.sed"), "0405:9/SENT BEFORE\r\n");
                    },
                    [=](const QString& d) {
                        const int rc = orvik::MergeModIntoJob(bytesPath(file(d, "job.edf")), bytesPath(file(d, "job.mod")),
                                                              bytesPath(file(d, "job.sed")), 150);
                        return rc == 0 ? std::string() : "code " + std::to_string(rc);
                    },
                    {"job.edf", "job.sed", "job.mod"}, {{"job.~ed", "job.edf"}}});
    // Nothing waiting to be sent: the pending file becomes the send file.
    list.push_back(Rewrite{"File Save's merge, no send file yet",
                    [=](const QString& d) {
                        // No job.sed is written, so the snapshot before the run has none. After a
                        // reported failure the test compares absent with absent: a send file left
                        // by a failed merge is an error, even if its content is right.
                        writeBytes(file(d, "job.edf"), kOldEdf);
                        writeBytes(file(d, "job.mod"), "0405:2/NEW\r\n0405:3/THREE\r\n0405:1\r\n");
                    },
                    [=](const QString& d) {
                        const int rc = orvik::MergeModIntoJob(bytesPath(file(d, "job.edf")), bytesPath(file(d, "job.mod")),
                                                              bytesPath(file(d, "job.sed")), 150);
                        return rc == 0 ? std::string() : "code " + std::to_string(rc);
                    },
                    {"job.edf", "job.sed", "job.mod"}, {{"job.~ed", "job.edf"}}});
    list.push_back(Rewrite{"FinishEdfFile",
                    [=](const QString& d) {
                        writeBytes(file(d, "rx.edf"), "0101:1/00\r\n9001:R0001\tNP1\tS5\r\n9001:R0002\tS7\tNP2\r\n");
                    },
                    [=](const QString& d) {
                        // This rewrite reports by exception, so the text of the exception becomes
                        // the result.
                        try {
                            orvik::FinishEdfFile(42, bytesPath(file(d, "rx.edf")));
                        } catch (const std::exception& e) {
                            return std::string(e.what());
                        }
                        return std::string();
                    },
                    {"rx.edf"}});
    list.push_back(Rewrite{"the EDF of a conversion (the library's own file layer)",
                    [=](const QString& d) {
                        writeBytes(file(d, "conv.edf"), "0101:1/OLD\r\n");
                        writeBytes(file(d, "job.pnt"), "[Font]\r\nSize=9\r\n");
                    },
                    [=](const QString& d) {
                        // Goes through the separately loaded copy, not through code linked to the
                        // test. The hex file lies in the test data folder, outside the path
                        // pattern, so calls on it are neither counted nor made to fail; the EDF
                        // and the settings file lie inside it.
                        const int rc = library().toEdf(42, ORVIK_TEST_DATA "/classic.hex", bytesPath(file(d, "conv.edf")).c_str(),
                                                       bytesPath(file(d, "job.pnt")).c_str(), 0);
                        return rc == 0 ? std::string() : "code " + std::to_string(rc);
                    },
                    {"conv.edf", "job.pnt"}});
    list.push_back(Rewrite{"the EDF of a large register's data (the library's own file layer)",
                    [=](const QString& d) {
                        writeBytes(file(d, "conv.edf"), "0101:1/OLD\r\n");
                        writeBytes(file(d, "job.pnt"), "[Font]\r\nSize=9\r\n");
                    },
                    [=](const QString& d) {
                        const int rc = library().toEdf(250, ORVIK_TEST_DATA "/large.txt", bytesPath(file(d, "conv.edf")).c_str(),
                                                       bytesPath(file(d, "job.pnt")).c_str(), 0);
                        return rc == 0 ? std::string() : "code " + std::to_string(rc);
                    },
                    {"conv.edf", "job.pnt"}});
    list.push_back(Rewrite{"the site file with its backup",
                    [=](const QString& d) {
                        writeBytes(file(d, "site.sgp"),
                                   "[SiteGroup]\r\nSiteCount=1\r\n[Site1]\r\nID=4\r\nPoSNetworkCount=1\r\n"
                                   "[PoSNetwork1-1]\r\nEcrCount=1\r\nModel=120\r\nConnectType=0\r\n"
                                   "[ECR1-1-1]\r\nComJobCount=1\r\nComJob1=T,0,\"\",\"\",-1,\"Date\",0,0\r\n");
                        // An older backup is there from the start, so both allowed outcomes can be
                        // told apart: this text if the fault came before the backup was replaced,
                        // the old site.sgp if it came after.
                        writeBytes(file(d, "site.~sg"), "an older backup\r\n");
                    },
                    [=](const QString& d) {
                        varrow::site::SiteTree tree;
                        if (!varrow::site::LoadSiteTree(file(d, "site.sgp"), true, 3, tree))
                            return std::string("not loaded");
                        // Two names are changed, one at the site and one two levels below it, so
                        // that the saved file differs from the loaded one.
                        tree.roots[0]->site->Name = "Harbour";
                        tree.roots[0]->children[0]->children[0]->ecr->Name = "Till 1";
                        return varrow::site::SaveSiteTree(file(d, "site.sgp"), tree) ? std::string() : std::string("not saved");
                    },
                    {"site.sgp"}, {{"site.~sg", "site.sgp"}}});
    // Shared by the next two entries, which start from the same site and the same job line and
    // carry changes in opposite directions: from the job file into the site, then from the site
    // into the job file.
    const QByteArray queuedSite = st::crlf("[SiteGroup]\nSiteCount=1\n\n" + st::savedSite(1, 1, 1)
                                           + st::savedNetwork(1, 1, 1, 3, 150, {st::savedEcr(11, false, {})}));
    const std::string jobLine = "1,3,11,V,0,\"\",\"/tmp/a.sed\",-1,\"Send Preset Data\",0,0\r\n";
    list.push_back(Rewrite{"the site's job queue from a job file",
                           [=](const QString& d) {
                               writeBytes(file(d, "site.sgp"), queuedSite.toStdString());
                               writeBytes(file(d, "jobs.txt"), jobLine);
                           },
                           [=](const QString& d) {
                               const int rc = varrow::site::AddJobFileToSite(file(d, "site.sgp"), file(d, "jobs.txt"));
                               return rc == 0 ? std::string() : "code " + std::to_string(rc);
                           },
                           {"site.sgp", "jobs.txt"}, {{"site.~sg", "site.sgp"}}});
    list.push_back(Rewrite{"the site job file with the states of the run",
                           [=](const QString& d) {
                               QByteArray ran = queuedSite;
                               // Relies on the fixture writing exactly ComJobCount=0; without that
                               // text the replace does nothing and the site stays without a job.
                               // The job put in matches jobLine from V onward except for the value
                               // after the path, which is 0 here and -1 in the job file. That
                               // difference is what the update has to carry over.
                               ran.replace("ComJobCount=0", "ComJob1=V,0,\"\",\"/tmp/a.sed\",0,\"Send Preset Data\",0,0\r\nComJobCount=1");
                               writeBytes(file(d, "site.sgp"), ran.toStdString());
                               writeBytes(file(d, "jobs.txt"), jobLine);
                           },
                           [=](const QString& d) {
                               const int rc = varrow::site::UpdateJobFileFromSite(file(d, "site.sgp"), file(d, "jobs.txt"));
                               return rc == 0 ? std::string() : "code " + std::to_string(rc);
                           },
                           {"site.sgp", "jobs.txt"}, {{"site.~sg", "site.sgp"}}});
    list.push_back(Rewrite{"the job's .pnt (port settings)",
                    [=](const QString& d) {
                        writeBytes(file(d, "orvik.ini"), "[Ports]\r\nPort1=/dev/ttyS1\r\n[TerminalAddress]\r\nA=1\r\n");
                        writeBytes(file(d, "job.pnt"), "[Font]\r\nSize=9\r\n[Ports]\r\nPort1=old\r\n");
                    },
                    [=](const QString& d) {
                        return orvik::JobState::CopyCommPortSetting(bytesPath(file(d, "orvik.ini")), bytesPath(file(d, "job.pnt")))
                            ? std::string()
                            : std::string("not copied");
                    },
                    {"orvik.ini", "job.pnt"}});
    // The result is always empty, because WriteDefaultDir gives the caller nothing to check here.
    // The entry is therefore marked silent: the ini file must be wholly old or wholly new after
    // each fault, and no step is required to be reported.
    list.push_back(Rewrite{"orvik.ini on exit (silent)",
                    [=](const QString& d) { writeBytes(file(d, "orvik.ini"), "[Default Directory]\r\nPath=/old/\r\n[Other]\r\nA=1\r\n"); },
                    [=](const QString& d) {
                        orvik::JobState st;
                        st.ProgramIni = bytesPath(file(d, "orvik.ini"));
                        st.DefaultDir = "/jobs/new/";
                        st.WriteDefaultDir();
                        return std::string();
                    },
                    {"orvik.ini"}, {}, true});
    list.push_back(Rewrite{"the keyboard editor's .ecm (character symbols)",
                           [=](const QString& d) { writeBytes(file(d, "job.ecm"), std::string(225, 'x') + "old records"); },
                           [=](const QString& d) {
                               const std::string ecm = bytesPath(file(d, "job.ecm"));
                               keyboard::SymbolData symbols;
                               // The old file begins with 225 bytes, the length of the block of
                               // blanks given to load. Changing one symbol afterwards makes the
                               // written file differ from the old one.
                               symbols.load(ecm, std::string(225, ' '), keyboard::Family::of(keyboard::FamilyId::Classic));
                               symbols.setText(41, "AB");
                               std::string error;
                               return symbols.write(ecm, &error) ? std::string() : "failed: " + error;
                           },
                           {"job.ecm"}});
    list.push_back(Rewrite{"the keyboard editor's key layout file",
                           [=](const QString& d) { writeBytes(file(d, "job.klf"), "MODEL:120\r\nS0110\r\nold cells\r\n"); },
                           [=](const QString& d) {
                               keyboard::KeyboardJob job(keyboard::FamilyId::Classic, 0);
                               keyboard::LayoutBoxes boxes;
                               boxes.PrintSymbols = true;
                               std::string error;
                               return job.SavKeyLytFile(bytesPath(file(d, "job.klf")), boxes, 120, &error)
                                          ? std::string()
                                          : "failed: " + error;
                           },
                           {"job.klf"}});
    list.push_back(Rewrite{"the .prb from a flash file",
                           [=](const QString& d) {
                               // Both records carry correct checksums. In the first,
                               // 08+00+00+10+01+02+03+04 is 22 in hex and its complement is DD; in
                               // the second, 04 gives FB. If a data byte is changed, the checksum
                               // has to be worked out anew.
                               writeBytes(file(d, "rom.s24"), "S20800001001020304DD\r\nS804000000FB\r\n");
                               writeBytes(file(d, "rom.prb"), "9,1,old\r\n9,3,1\r\n");
                           },
                           [=](const QString& d) {
                               uint16_t checksum = 0;
                               const int rc = varrow::convert::convertS24ToPrb(bytesPath(file(d, "rom.s24")),
                                                                               bytesPath(file(d, "rom.prb")), &checksum);
                               return rc == 0 ? std::string() : "code " + std::to_string(rc);
                           },
                           {"rom.prb", "rom.s24"}});
    Rewrite report{"the report output of the report link",
                   [=](const QString& d) {
                       writeBytes(file(d, "report.txt"), "%1,2,3,1,1,\"1\",\"Food\",1,\"\",\"\",\"\",\"\"\r\n"
                                                         "%1,2,3,1,2,\"2\",\"Drink\",1,\"\",\"\",\"\",\"\"\r\n");
                       writeBytes(file(d, "out.txt"), "an older output\r\n");
                   },
                   [=](const QString& d) {
                       // A new link for every run, so that nothing a failed run left in the object
                       // reaches the next one. The dialogs, trees and editors of the other entries
                       // are also made inside their calls for the same effect.
                       varrow::site::report::ReportLink link(std::string(), bytesPath(file(d, "out.txt")), {});
                       const int rc = link.run(bytesPath(file(d, "report.txt")));
                       return rc == 0 ? std::string() : "code " + std::to_string(rc);
                   },
                   {"out.txt", "report.txt"}};
    list.push_back(report);
    list.push_back(Rewrite{"the modem settings dialog's file (four keys in one rewrite)",
                           [=](const QString& d) {
                               writeBytes(file(d, "job.pnt"), "[Modem]\r\nUseModem=0\r\nTelNo=555\r\n[Ports]\r\nPORT=Com2\r\n");
                           },
                           [=](const QString& d) {
                               varrow::TModemSet dialog(nullptr, file(d, "job.pnt"));
                               // A click toggles the box, so its new state depends on the
                               // UseModem=0 written by setUp.
                               dialog.Net_UseModem->click();
                               dialog.Net_TelNoEdt->setText(QStringLiteral("0123 456"));
                               return confirmed(dialog, [&] { dialog.OkBtn->click(); });
                           },
                           {"job.pnt"}});
    list.push_back(Rewrite{"the port settings dialog's file",
                           [=](const QString& d) {
                               writeBytes(file(d, "job.pnt"), "[Font]\r\nSize=9\r\n[Ports]\r\nPORT=Com2\r\nBaudRate=br9600\r\n");
                           },
                           [=](const QString& d) {
                               varrow::TComSet dialog(nullptr, file(d, "job.pnt"), 150);
                               dialog.CbPorts->setCurrentIndex(3);
                               dialog.CbBps->setCurrentIndex(2);
                               return confirmed(dialog, [&] { dialog.OkBtn->click(); });
                           },
                           {"job.pnt"}});
    list.push_back(Rewrite{"the terminal address dialog's file",
                           [=](const QString& d) {
                               writeBytes(file(d, "job.pnt"), "[TerminalAddress]\r\nID1=A\r\nID2=1\r\n[Ports]\r\nPORT=Com2\r\n");
                           },
                           [=](const QString& d) {
                               varrow::TSetTermAdd dialog(nullptr, file(d, "job.pnt"));
                               // Both fields get values other than the stored A and 1, so a
                               // confirmed dialog has something to change.
                               dialog.EdID1->setText(QStringLiteral("B"));
                               dialog.EdID2->setText(QStringLiteral("27"));
                               return confirmed(dialog, [&] { dialog.accept(); });
                           },
                           {"job.pnt"}});
    list.push_back(Rewrite{"the network option dialog's file (separator)",
                           [=](const QString& d) { writeBytes(file(d, "site.ini"), "[Other]\r\nSeparator=$2C\r\n[Font]\r\nSize=8\r\n"); },
                           [=](const QString& d) {
                               varrow::TSetOption dialog(nullptr, file(d, "site.ini"));
                               // The stored $2C is 44 and the new value 0x2F is 47; setting the
                               // stored value again could leave the file unchanged and fail the
                               // test's own precondition.
                               dialog.EdtSeparator->setValue(0x2F);
                               return confirmed(dialog, [&] { dialog.accept(); });
                           },
                           {"site.ini"}});
    list.push_back(Rewrite{"the report value options dialog's file",
                           [=](const QString& d) { writeBytes(file(d, "site.ini"), "[Value_Options]\r\nValue_NoOfDecimal=2\r\n"); },
                           [=](const QString& d) {
                               varrow::TOptionValue dialog(nullptr, file(d, "site.ini"));
                               dialog.ValueEdt->setValue(1);
                               dialog.QtyEdt->setValue(2);
                               return confirmed(dialog, [&] { dialog.OkBtn->click(); });
                           },
                           {"site.ini"}});
    list.push_back(Rewrite{"the job's .kcm from kanji.dat",
                    [=](const QString& d) { writeBytes(file(d, "kanji.dat"), "\x88\x9f\x88\xa0\x88\xa1"); },
                    [=](const QString& d) {
                        // The table is loaded before it is kept, with both calls given the same
                        // job file and folder. Since job.kcm does not exist beforehand, a failed
                        // run must not leave one, and kanji.dat has to stay as written.
                        orvik::CharMaps maps;
                        maps.KanjiCount = 4;
                        maps.LoadKanjiTable(bytesPath(file(d, "job.kcm")), bytesPath(d));
                        std::string error;
                        return maps.KeepKanjiFile(bytesPath(file(d, "job.kcm")), bytesPath(d), &error) ? std::string() : error;
                    },
                    {"job.kcm", "kanji.dat"}});
    return list;
}

}  // namespace

// Checks the tool the other tests stand on: a fault armed by path and step must reach a write made
// by Qt, and be counted and named.
TEST(FileFaults, TheLibraryIsInFrontOfTheSystemCalls)
{
    QTemporaryDir dir;
    const QString folder = nativeFolder(dir);
    Armed fault("step=write,path=" + folder.toStdString() + "/*,do=eio");
    ASSERT_TRUE(fault.ok());
    QFile f(folder + QStringLiteral("/x"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // QFile buffers these three bytes, so the system's write is made by flush, and that is where
    // the error shows. The result of write itself would not reveal it.
    f.write("abc", 3);
    EXPECT_FALSE(f.flush());
    EXPECT_EQ(filefault_fired(), 1);
    EXPECT_STREQ(filefault_fired_step(), "write");
    // A spec with an unknown step has to be refused, otherwise a mistyped one could arm nothing
    // without notice.
    EXPECT_NE(filefault_arm("step=sideways"), 0);
}

// Each entry is run once undisturbed to count its file calls and to learn the finished files, then
// once for each of those calls with that call failing. The two snapshots, before and after, are
// the only states a replaced file may be in, and the result text decides which of them is right.
TEST(FileFaults, EveryRewriteFailsWholeAtEachStep)
{
    // The dialog entries create widgets, which need an application object first.
    ASSERT_TRUE(testing_support::HostApplication());
    ASSERT_TRUE(library().loaded());
    const char* actions[] = {"enospc", "eio", "short"};
    for (const Rewrite& r : rewrites()) {
        SCOPED_TRACE(r.name);
        QTemporaryDir dir;
        const QString folder = nativeFolder(dir);
        // The star limits faults to paths in this entry's own folder, so other file use by Qt or
        // the test program does not shift the count.
        const std::string pattern = ",path=" + folder.toStdString() + "/*" + r.extraSpec;

        r.setUp(folder);
        const Snapshot before = snapshot(folder);
        long calls = 0;
        {
            // With do=none the matching calls are only counted. The hits are read before the brace
            // closes, while the count is still armed, and the snapshot is taken after it so that
            // its own reads are not part of it.
            Armed count("step=any,do=none" + pattern);
            ASSERT_EQ(r.run(folder), "") << "an undisturbed rewrite succeeds";
            calls = filefault_hits();
        }
        const Snapshot after = snapshot(folder);
        // With no calls counted the loop below would not run, and the entry would pass without
        // having tested anything.
        ASSERT_GT(calls, 0);
        bool changed = false;
        for (const std::string& f : r.files)
            changed = changed || fileIn(before, f) != fileIn(after, f);
        // If old and new bytes were equal, the checks after a fault could not tell a kept file
        // from a replaced one.
        ASSERT_TRUE(changed) << "the rewrite changes a file";

        std::set<std::string> stepsFailed;  // the steps whose fault the caller saw
        for (long nth = 1; nth <= calls; ++nth) {
            // One action for each call, in rotation and not in all combinations: call 1 gets eio,
            // call 2 short, call 3 enospc, call 4 eio again. Adding a file call to a rewrite
            // therefore shifts the action of every later one.
            const char* action = actions[nth % 3];
            SCOPED_TRACE("call " + std::to_string(nth) + " " + action);
            // Removes what the previous run made, such as a backup or a send file that setUp does
            // not write and would not clear.
            emptyFolder(folder);
            r.setUp(folder);
            std::string result;
            std::string step;
            {
                Armed fault("step=any,nth=" + std::to_string(nth) + ",do=" + action + pattern);
                result = r.run(folder);
                // The run must make the same calls as the counting run up to the chosen one. A
                // rewrite whose number of calls varies could end before reaching it, and no fault
                // would fire.
                ASSERT_EQ(filefault_fired(), 1);
                step = filefault_fired_step();
            }
            SCOPED_TRACE("at " + step + (result.empty() ? " (no error)" : " -> " + result));
            const Snapshot now = snapshot(folder);
            // The snapshot includes hidden files, so the dotted temporaries are seen. For example
            // .job.edf.a1B2c3 has 15 characters, a dot at index 8 and six letters or digits behind
            // it, so it is reported.
            for (const auto& [name, bytes] : now)
                EXPECT_FALSE(isTemporary(name)) << name << " left behind";
            // A fault need not fail the rewrite: one that the code recovers from, such as a short
            // write that is continued, gives an empty result, and then the files must equal those
            // of the undisturbed run.
            const bool failed = !result.empty();
            if (failed)
                stepsFailed.insert(step);
            for (const std::string& f : r.files) {
                // All three are optional, so a missing file and an empty one are different states.
                const auto old = fileIn(before, f);
                const auto done = fileIn(after, f);
                const auto is = fileIn(now, f);
                if (r.silent)
                    EXPECT_TRUE(is == old || is == done) << f << " is neither old nor new";
                else if (failed)
                    EXPECT_TRUE(is == old) << f << " changed by a failed rewrite";
                else
                    EXPECT_TRUE(is == done) << f << " differs from an undisturbed rewrite";
            }
            // Checked after every run, failed or not, because the backup may be replaced before
            // the step that fails. A truncated or mixed backup matches neither side.
            for (const auto& [backup, of] : r.backups) {
                const auto is = fileIn(now, backup);
                EXPECT_TRUE(is == fileIn(before, backup) || is == fileIn(before, of)) << backup;
            }
        }
        // Every rewrite was seen to fail at its temporary's create, write and
        // fsync and at the rename (the silent one reports nothing).
        if (!r.silent) {
            // Guards against a fault that is swallowed: the file checks alone would pass a rewrite
            // that recovers from everything, or one whose calls never include the step.
            for (const char* step : r.reported)
                EXPECT_TRUE(stepsFailed.count(step)) << "no reported failure at " << step;
        }
    }
}

// EDF to classic send data: a PLU-link or look-up work file that cannot be
// made, written or closed ends the conversion with 30 and nothing appended.
TEST(FileFaults, ClassicWorkFileFailureEndsTheConversionWithThirty)
{
    LibraryCopy& lib = library();
    ASSERT_TRUE(lib.loaded());
    QTemporaryDir dir;
    const QString folder = nativeFolder(dir);
    const std::string send = QFile::encodeName(folder + QStringLiteral("/send.tmp")).toStdString();
    const std::string sub = QFile::encodeName(folder + QStringLiteral("/sub.tmp")).toStdString();
    const std::string settings = QFile::encodeName(folder + QStringLiteral("/job.pnt")).toStdString();
    const std::string edf = ORVIK_TEST_DATA "/classic.edf";
    writeBytes(folder + QStringLiteral("/job.pnt"), "[Font]\r\nSize=9\r\n");
    // Both outputs are made empty before each conversion, so a run that appended something before
    // failing shows up as a file that is no longer empty.
    auto convert = [&] {
        writeBytes(QString::fromStdString(send), "");
        writeBytes(QString::fromStdString(sub), "");
        return lib.toSend(42, edf.c_str(), send.c_str(), sub.c_str(), settings.c_str(), 0);
    };
    // Matches by name in any folder, since a work file may be made in the library's folder or in
    // the temporary one. The send, sub and settings files do not match and are never disturbed.
    const std::string workFiles = ",path=*~zelm*";
    long calls = 0;
    {
        Armed count("step=any,do=none" + workFiles);
        ASSERT_EQ(convert(), 0);
        calls = filefault_hits();
    }
    // The outputs of the undisturbed run are the reference for every run that gets through in
    // spite of its fault.
    const std::string goodSend = readBytes(QString::fromStdString(send));
    const std::string goodSub = readBytes(QString::fromStdString(sub));
    ASSERT_GE(calls, 4);  // two work files made and closed at least
    std::set<std::string> thirty;
    for (long nth = 1; nth <= calls; ++nth) {
        int rc = 0;
        std::string step;
        {
            Armed fault("step=any,nth=" + std::to_string(nth) + ",do=enospc" + workFiles);
            rc = convert();
            // Copied into a string while the fault is still armed; it is used after the scope has
            // ended.
            step = filefault_fired_step();
        }
        SCOPED_TRACE("call " + std::to_string(nth) + " at " + step);
        if (rc == 30) {
            thirty.insert(step);
            EXPECT_EQ(readBytes(QString::fromStdString(send)), "");
            EXPECT_EQ(readBytes(QString::fromStdString(sub)), "");
        } else {
            // A work file that could not be made in the library's folder is
            // made in the temporary folder, and the close of a new empty work
            // file loses nothing: the conversion goes on whole.
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(readBytes(QString::fromStdString(send)), goodSend);
            EXPECT_EQ(readBytes(QString::fromStdString(sub)), goodSub);
        }
        // Whatever the result, no work file may remain in either of the two folders where one can
        // be made.
        EXPECT_TRUE(QDir(lib.folder()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(QDir::tempPath()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty());
    }
    // Both branches above accept a run that goes on whole, so these two checks make sure that code
    // 30 was really reached, at least once for each of the two steps.
    EXPECT_TRUE(thirty.count("create")) << "a work file that cannot be opened";
    EXPECT_TRUE(thirty.count("close")) << "a work file whose last bytes cannot be written";
}
