/*
 * Derives the job files of one register network from a site file, then creates, checks and repairs
 * them. ReadSiteNetwork fills a SiteNetwork, from which BuildSiteEdfList or ReadSiteEdfList makes
 * a list whose index is the register position, with the network at 0. The entries hold bare names
 * until PrefixJobFolder turns them into paths, which the functions that touch the files need.
 * SplitEdfFiles writes the set, and CheckRegisterEdfs later fills gaps from entry 1. Names are
 * compared without regard to ASCII case.
 */
#include "app/core/siteedf.h"

#include "app/core/edffile.h"
#include "app/core/presetline.h"
#include "app/core/sitesend.h"
#include "common/filelayer.h"
#include "common/sitecount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>

#include <unistd.h>

namespace orvik {

namespace {

// Paths travel as bytes in the file system's encoding. Going through decodeName and encodeName,
// not UTF-8 conversions, keeps them usable with ::link as well as with Qt.
QString qp(const std::string &path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string bp(const QString &path) { return QFile::encodeName(path).toStdString(); }

// A decimal number, or def.
int number(const std::string &text, int def)
{
    bool ok = false;
    // toInt takes the whole text or nothing, so "12a" gives def, not 12.
    const int value = QByteArray::fromStdString(text).trimmed().toInt(&ok);
    return ok ? value : def;
}

// ecr is the position counted from 1, with 0 for the network, so register r is found at index r -
// 1 of ecrIds and ecrNames. A position past those lists serves as its own ID and has an empty
// name.
EdfListEntry entryFor(const SiteNetwork &net, int ecr, const std::string &name, const std::string &allEcrName)
{
    EdfListEntry e;
    e.path = name;
    e.data.SiteId = net.siteId;
    e.data.NetworkId = net.netId;
    e.data.EcrNo = ecr;
    // Files are named by the register's position, job lines address it by its ID.
    e.data.EcrId = ecr == 0 ? 0 : (size_t(ecr) <= net.ecrIds.size() ? net.ecrIds[size_t(ecr - 1)] : ecr);
    e.data.Name = ecr == 0 ? allEcrName : (size_t(ecr) <= net.ecrNames.size() ? net.ecrNames[size_t(ecr - 1)] : std::string());
    return e;
}

} // namespace

int SiteSectionCount(const common::IniDocument &ini, const std::string &section, const char *key,
                     const std::string &itemPrefix)
{
    // The bound: the highest number of such a section the file holds.
    const QByteArray prefix = QByteArray::fromStdString(itemPrefix).toLower();
    int highest = 0;
    for (const std::string &name : ini.sectionNames()) {
        const QByteArray lower = QByteArray::fromStdString(name).trimmed().toLower();
        if (!lower.startsWith(prefix))
            continue;
        const QByteArray rest = lower.mid(prefix.size());
        // Only digits may follow the prefix: with "Site", "Site12" counts as 12 and "SiteGroup" is
        // passed over. A number of more than nine digits counts as 0, as it might not fit an int.
        if (!rest.isEmpty() && std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            highest = std::max(highest, rest.size() > 9 ? 0 : rest.toInt());
    }
    const std::optional<std::string> stated = ini.value(section, key);
    // A missing key is passed on as nullopt, apart from a key with an empty value. The view points
    // into stated, which must outlive the call.
    return common::SiteFileCount(stated ? std::optional<std::string_view>(*stated) : std::nullopt, 0, highest,
                                 [&ini, &itemPrefix](int n) { return ini.hasSection(itemPrefix + std::to_string(n)); });
}

bool ReadSiteNetwork(const common::IniDocument &ini, const std::string &section, SiteNetwork &net)
{
    // Reset first, so a false return leaves no data of a network read earlier into the same
    // object.
    net = SiteNetwork();
    net.section = section;
    const QByteArray sec = QByteArray::fromStdString(section);
    if (!sec.toLower().startsWith("posnetwork"))
        return false;
    // 10 is the length of "PoSNetwork": "PoSNetwork2-3" gives s 2 and n 3. Without a dash both ok
    // flags stay false and the name is refused.
    const QByteArray rest = sec.mid(10);
    const qsizetype dash = rest.indexOf('-');
    bool okS = false, okN = false;
    net.s = dash < 0 ? 0 : rest.left(dash).toInt(&okS);
    net.n = dash < 0 ? 0 : rest.mid(dash + 1).toInt(&okN);
    if (!okS || !okN)
        return false;
    const std::string site = "Site" + std::to_string(net.s);
    // A missing or unreadable ID becomes 0, which SiteNetworkUsable and both list builders turn
    // down.
    net.siteId = number(ini.readString(site, "ID"), 0);
    net.netId = number(ini.readString(section, "ID"), 0);
    net.model = number(ini.readString(section, "Model"), 0);
    const std::string ecrPrefix = "ECR" + std::to_string(net.s) + "-" + std::to_string(net.n) + "-";
    net.ecrCount = SiteSectionCount(ini, section, "EcrCount", ecrPrefix);
    net.edfFiles = ini.readString(section, "EdfFiles");
    net.perEcrContents = ini.readString(section, "PerECREditContents");
    for (int r = 1; r <= net.ecrCount; ++r) {
        const std::string ecr = "ECR" + std::to_string(net.s) + "-" + std::to_string(net.n) + "-" + std::to_string(r);
        // Names and IDs are added in pairs, also for a register without a section, so both lists
        // stay ecrCount long and in step with the positions.
        net.ecrNames.push_back(ini.readString(ecr, "Name"));
        net.ecrIds.push_back(number(ini.readString(ecr, "ID"), 1));
    }
    return true;
}

bool SiteNetworkUsable(const SiteNetwork &net) { return net.siteId > 0 && net.netId > 0 && net.ecrCount > 0; }

std::string SiteJobFolder(const std::string &sgpPath)
{
    const QFileInfo info(qp(sgpPath));
    // completeBaseName drops only the last extension: "shop.old.sgp" gives the folder "shop.old".
    return bp(info.absolutePath() + QLatin1Char('/') + info.completeBaseName());
}

std::string SiteEdfName(int siteId, int netId, int ecr)
{
    char name[64];
    // Three digits are the least, not the limit: site 1, network 2 gives "S001P002.EDF", and site
    // 1234 takes four digits.
    if (ecr == 0)
        std::snprintf(name, sizeof name, "S%3.3dP%3.3d.EDF", siteId, netId);
    else
        std::snprintf(name, sizeof name, "S%3.3dP%3.3dE%3.3d.EDF", siteId, netId, ecr);
    return name;
}

bool BareEdfName(const std::string &name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The name is appended to the job folder and written back unquoted into a comma list, so
    // separators of either would change its meaning.
    return name.find_first_of("/\\:\", \t") == std::string::npos;
}

std::vector<EdfListEntry> BuildSiteEdfList(const SiteNetwork &net, const std::string &allEcrName)
{
    std::vector<EdfListEntry> list;
    if (net.siteId <= 0 || net.netId <= 0)
        return list;
    // Starts at 0 for the network, so the list has ecrCount + 1 entries.
    for (int r = 0; r <= net.ecrCount; ++r)
        list.push_back(entryFor(net, r, SiteEdfName(net.siteId, net.netId, r), allEcrName));
    return list;
}

namespace {

// A decimal number at text[at], moved past; false when there is none.
bool digitsAt(const std::string &text, size_t &at, int &value)
{
    const size_t from = at;
    long long n = 0;
    // Stops after nine digits so that the value fits an int. A tenth digit is left at text[at],
    // where the caller expects a letter and so does not take the name for a standard one.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - from < 9)
        n = n * 10 + (text[at++] - '0');
    value = int(n);
    return at > from;
}

// False for a standard name ("S<site>P<network>...") of another site or network: such
// a file holds another network's data. Other names are the user's own.
bool OwnNetworkName(const SiteNetwork &net, const std::string &name)
{
    size_t at = 1;
    int site = 0, network = 0;
    if (name.empty() || (name[0] != 'S' && name[0] != 's') || !digitsAt(name, at, site) || at >= name.size()
        || (name[at] != 'P' && name[at] != 'p'))
        return true;
    ++at;
    if (!digitsAt(name, at, network) || at >= name.size() || (name[at] != '.' && name[at] != 'E' && name[at] != 'e'))
        return true;
    // Numbers are compared, not their spelling: for site 1, network 2, "S1P2.EDF" is its own and
    // "S001P003E001.EDF" is refused. "Sales.EDF" never gets here, as no digit follows the S.
    return site == net.siteId && network == net.netId;
}

std::string folded(std::string name)
{
    for (char &c : name)
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return name;
}

} // namespace

std::vector<EdfListEntry> ReadSiteEdfList(const SiteNetwork &net, const std::string &allEcrName,
                                          const std::function<bool(const std::string &name)> &inFolder,
                                          std::vector<std::string> *beyond)
{
    if (beyond)
        beyond->clear();
    if (net.siteId <= 0 || net.netId <= 0)
        return {};
    const std::vector<std::string> names = SplitCommaList(net.edfFiles);
    // An empty string marks an entry still without a name. All usable stored names are entered
    // before any is made up, so a generated name cannot take one that a later entry holds.
    std::vector<std::string> chosen(size_t(net.ecrCount) + 1);
    std::set<std::string> used;
    for (size_t r = 0; r < chosen.size() && r < names.size(); ++r)
        if (BareEdfName(names[r]) && OwnNetworkName(net, names[r])) {
            chosen[r] = names[r];
            used.insert(folded(names[r]));
        }
    // A name the list does not hold: the standard one. A register past the stored
    // names is new: it takes no name another entry holds nor a file a deleted register
    // left in the folder.
    int spare = net.ecrCount;
    for (size_t r = 0; r < chosen.size(); ++r) {
        if (!chosen[r].empty())
            continue;
        // names counts the network too: with three stored names and three registers, register 3 is
        // the first new one. A stored but unusable name is not new, so its standard name is used
        // even if that file exists.
        const bool fresh = r > 0 && r >= names.size();
        std::string name = SiteEdfName(net.siteId, net.netId, int(r));
        // spare runs on across entries and starts at the register count. With three registers, a
        // taken "E003" leads to "E004", then "E005", and the next clash goes on from there. The
        // network's entry is never renumbered.
        while (r > 0 && (used.count(folded(name)) || (fresh && inFolder && inFolder(name))))
            name = SiteEdfName(net.siteId, net.netId, ++spare);
        chosen[r] = name;
        used.insert(folded(name));
    }
    std::vector<EdfListEntry> list;
    for (size_t r = 0; r < chosen.size(); ++r)
        list.push_back(entryFor(net, int(r), chosen[r], allEcrName));
    if (beyond)
        for (size_t r = chosen.size(); r < names.size(); ++r)
            beyond->push_back(names[r]);
    return list;
}

std::vector<std::string> SplitCommaList(const std::string &text)
{
    std::vector<std::string> out;
    for (const QByteArray &part : QByteArray::fromStdString(text).split(',')) {
        QByteArray item = part.trimmed();
        // The size test keeps a lone quote from being taken as both the opening and the closing
        // one.
        if (item.size() >= 2 && item.startsWith('"') && item.endsWith('"'))
            item = item.mid(1, item.size() - 2);
        if (!item.isEmpty())
            out.push_back(item.toStdString());
    }
    return out;
}

std::string JoinCommaList(const std::vector<std::string> &items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + items[i];
    return out;
}

std::string EdfFilesValue(const std::vector<EdfListEntry> &list)
{
    std::vector<std::string> names;
    // Only the last path part is taken, so the value is the same before and after PrefixJobFolder.
    for (const EdfListEntry &e : list)
        names.push_back(bp(QFileInfo(qp(e.path)).fileName()));
    return JoinCommaList(names);
}

void PrefixJobFolder(const std::string &sgpPath, std::vector<EdfListEntry> &list)
{
    const std::string folder = SiteJobFolder(sgpPath);
    // Call this once per list: a second call would put the folder in front of complete paths.
    for (EdfListEntry &e : list)
        e.path = folder + "/" + e.path;
}

std::vector<std::string> UnnamedJobFiles(const SiteNetwork &net, const std::vector<EdfListEntry> &list)
{
    std::set<std::string> named;
    for (const std::string &name : SplitCommaList(net.edfFiles))
        named.insert(folded(name));
    std::vector<std::string> out;
    for (const EdfListEntry &e : list) {
        const QFileInfo info(qp(e.path));
        // The stored list is compared, not the names ReadSiteEdfList chose, so a standard name put
        // in place of a refused one is reported if its file exists.
        if (info.exists() && !named.count(folded(bp(info.fileName()))))
            out.push_back(e.path);
    }
    return out;
}

bool HoldsJobData(const std::string &path)
{
    const QFileInfo info(qp(path));
    // A folder or other non-file under this name counts as data; a missing path does not.
    if (!info.isFile())
        return info.exists();
    if (info.size() == 0)
        return false;
    if (info.size() > 5)
        return true;
    // A bare end mark ("\x1A" and the model) holds no record.
    std::string bytes;
    common::ReadFileBytes(qp(path), bytes);
    // Only five bytes that begin with the end mark count as empty. A shorter file is taken to hold
    // data, so doubt falls on the side of keeping it.
    return bytes.size() != 5 || bytes[0] != '\x1a';
}

std::string FreeAsideName(const std::string &path)
{
    std::string name = path + ".bak";
    // exists() follows links and is false for a dangling one, although its name is taken;
    // isSymLink covers that case.
    for (int n = 2; QFileInfo::exists(qp(name)) || QFileInfo(qp(name)).isSymLink(); ++n)
        name = path + ".bak" + std::to_string(n);
    return name;
}

bool KeepAside(const std::string &path, const std::string &aside, QString *error)
{
    if (!QFileInfo(qp(path)).isFile()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(qp(path), qt_error_string(QFileInfo::exists(qp(path)) ? EISDIR : ENOENT));
        return false;
    }
    // link never overwrites an existing aside. Afterwards both names share one file, so new
    // contents for path must come as a replacement file: writing in place would change the kept
    // one too.
    if (::link(path.c_str(), aside.c_str()) == 0)
        return true;
    // Saved at once, since the calls that follow may change errno.
    const int err = errno;
    // A file system without links, or a file of another user the kernel does not let
    // this one link: a copy.
    if (err != EEXIST && common::CopyFileIfExists(qp(path), qp(aside), error))
        return true;
    // If aside has come into being since FreeAsideName chose it, no copy is tried, as that could
    // overwrite somebody's file.
    if (err == EEXIST && error)
        *error = QStringLiteral("%1: %2").arg(qp(aside), qt_error_string(err));
    return false;
}

void CheckRegisterEdfs(const std::vector<EdfListEntry> &list, int model,
                       const std::function<void(const std::string &ecr, const std::string &first)> &notice,
                       const std::function<bool(const DamagedRegisterEdf &)> &replace,
                       const std::function<void(const QString &why)> &keepFailed)
{
    // Entry 0 is the network and entry 1 the source of every copy. Entry 1 is not checked here, so
    // the caller has to make sure it is good.
    for (size_t r = 2; r < list.size(); ++r) {
        const QString path = qp(list[r].path);
        // A dangling link counts as present, so it goes through the question instead of being
        // treated as a missing file.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            DamagedRegisterEdf damaged;
            if (SendableJobFile(list[r].path, model, &damaged.why))
                continue;
            // A file that is there holds the register's data, whatever is wrong with it:
            // it is replaced only when the user says so, and then kept first.
            damaged.ecr = list[r].data.Name;
            damaged.first = list[1].data.Name;
            damaged.path = list[r].path;
            // Chosen before the question, so that replace can tell the user where the old file
            // will go.
            damaged.aside = FreeAsideName(list[r].path);
            // Without a replace callback the answer is no, and the file stays untouched.
            if (!replace || !replace(damaged))
                continue;
            QString why;
            if (!KeepAside(damaged.path, damaged.aside, &why)) {
                if (keepFailed)
                    keepFailed(why);
                continue;
            }
        } else if (notice) {
            notice(list[r].data.Name, list[1].data.Name);
        }
        // Reached for a missing file, with or without notice, and for a damaged one already kept
        // aside; the other cases have left through continue.
        common::CopyFileIfExists(qp(list[1].path), path);
    }
}

void SplitEdfFiles(const std::string &sgpPath, const std::string &sourceEdf, int model,
                   const std::vector<std::string> &perEcrCodes, const std::vector<EdfListEntry> &list)
{
    if (list.empty())
        return;
    QDir().mkpath(qp(SiteJobFolder(sgpPath)));
    // These are matched as text against codes of four digits, so record code 212 is found as
    // "0212" but not as "212".
    const std::set<std::string> codes(perEcrCodes.begin(), perEcrCodes.end());
    const EdfLines source(sourceEdf);
    std::vector<std::string> network, first;
    for (std::string_view line : source) {
        char code[16];
        // A line goes to exactly one of the two lists, and both keep the order of the source.
        std::snprintf(code, sizeof code, "%4.4d", ParsePresetLine(line).FileCode);
        (codes.count(code) ? first : network).push_back(FinishEdfLine(line));
    }
    const auto write = [model](const std::string &path, const std::vector<std::string> &lines) {
        // The views point into lines, which outlives the call, so the record texts are not copied
        // again.
        WriteEdfFile(path, std::vector<std::string_view>(lines.begin(), lines.end()), model);
    };
    // The files are written one by one, so an error raised later leaves the earlier ones in place.
    write(list[0].path, network);
    if (list.size() < 2)
        return;
    write(list[1].path, first);
    // Here a false result also means that the first register's file is gone; either way the split
    // stops with the name of the file it could not make.
    for (size_t r = 2; r < list.size(); ++r)
        if (!common::CopyFileIfExists(qp(list[1].path), qp(list[r].path)))
            throw EdfIoError("cannot write " + list[r].path);
}

} // namespace orvik
