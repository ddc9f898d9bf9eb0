#include "comm/site/sitetree.h"

#include "comm/site/siteini.h"
#include "common/filelayer.h"
#include "common/sitecount.h"
#include "common/filereplace.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>

namespace varrow::site {

// ---- Nodes -------------------------------------------------------------------

int SiteNode::level() const
{
    int n = 0;
    for (const SiteNode *p = parent; p; p = p->parent)
        ++n;
    return n;
}

int SiteNode::indexInParent() const
{
    if (!parent)
        return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return int(i);
    return 0;
}

SiteNode *SiteNode::addChild(NodeKind childKind, const QByteArray &childText, int childImage, int childSelected)
{
    auto node = std::make_unique<SiteNode>();
    node->kind = childKind;
    node->text = childText;
    node->image = childImage;
    node->selectedImage = childSelected;
    node->parent = this;
    children.push_back(std::move(node));
    return children.back().get();
}

SiteNode *SiteTree::addRoot(NodeKind kind, const QByteArray &text, int image)
{
    auto node = std::make_unique<SiteNode>();
    node->kind = kind;
    node->text = text;
    node->image = image;
    node->selectedImage = image;
    roots.push_back(std::move(node));
    return roots.back().get();
}

namespace {

void visitNode(SiteNode &node, const std::function<void(SiteNode &)> &visit)
{
    visit(node);
    for (auto &child : node.children)
        visitNode(*child, visit);
}

} // namespace

void SiteTree::forEach(const std::function<void(SiteNode &)> &visit) const
{
    for (auto &root : roots)
        visitNode(*root, visit);
}

int SiteTree::countOf(NodeKind kind) const
{
    int n = 0;
    forEach([&](SiteNode &node) { n += node.kind == kind ? 1 : 0; });
    return n;
}

int SiteTree::countAtLevel(int level) const
{
    int n = 0;
    forEach([&](SiteNode &node) { n += node.level() == level ? 1 : 0; });
    return n;
}

SiteNode *SiteTree::lastAtLevel(int level) const
{
    SiteNode *last = nullptr;
    forEach([&](SiteNode &node) {
        if (node.level() == level)
            last = &node;
    });
    return last;
}

// ---- Sections and records ------------------------------------------------------

QByteArray siteSection(int i) { return "Site" + QByteArray::number(i); }
QByteArray netSection(int i, int j) { return "PoSNetwork" + QByteArray::number(i) + '-' + QByteArray::number(j); }
QByteArray ecrSection(int i, int j, int k) { return "ECR" + QByteArray::number(i) + '-' + QByteArray::number(j) + '-' + QByteArray::number(k); }

int jobImage(int32_t status) { return status == -1 ? ImgJobWaiting : status == 0 ? ImgJobDone : ImgJobFailed; }

QByteArray JobMark::caption() const { return ParseComJobLine(QByteArray::fromRawData(line, qsizetype(size))).Caption; }

namespace {

QByteArray numbered(const char *key, int n) { return QByteArray(key) + QByteArray::number(n); }

} // namespace

namespace {

// The count a section states under key, read through the one reader of site-file counts.
int countIn(const SiteIni &ini, const QByteArray &section, const QByteArray &key, int def, int bound,
            const std::function<bool(int)> &held)
{
    std::string_view value;
    const bool stated = ini.readView(section, key, value);
    return common::SiteFileCount(stated ? std::optional<std::string_view>(value) : std::nullopt, def, bound, held);
}

} // namespace

int SiteCountOf(const SiteIni &ini)
{
    return countIn(ini, "SiteGroup", "SiteCount", 0, ini.numberedSections("Site"),
                   [&ini](int n) { return ini.hasSection(siteSection(n)); });
}

int NetCountOf(const SiteIni &ini, int i)
{
    return countIn(ini, siteSection(i), "PoSNetworkCount", 0, ini.numberedSections(netSection(i, 0).chopped(1)),
                   [&ini, i](int n) { return ini.hasSection(netSection(i, n)); });
}

int EcrCountOf(const SiteIni &ini, int i, int j)
{
    return countIn(ini, netSection(i, j), "EcrCount", 0, ini.numberedSections(ecrSection(i, j, 0).chopped(1)),
                   [&ini, i, j](int n) { return ini.hasSection(ecrSection(i, j, n)); });
}

int LocationCountOf(const SiteIni &ini, const QByteArray &section, int def)
{
    return countIn(ini, section, "LocationCount", def, ini.numberedKeys(section, "Location"),
                   [&ini, &section](int n) { return ini.hasKey(section, numbered("Location", n)); });
}

int ComJobCountOf(const SiteIni &ini, const QByteArray &section)
{
    return countIn(ini, section, "ComJobCount", 0, ini.numberedKeys(section, "ComJob"),
                   [&ini, &section](int n) { return ini.hasKey(section, numbered("ComJob", n)); });
}

namespace {

std::shared_ptr<TSiteData> readSite(const SiteIni &ini, int i, int &netCount)
{
    auto site = std::make_shared<TSiteData>();
    const QByteArray sec = siteSection(i);
    site->Section = sec;
    site->ID = ini.readInt(sec, "ID", -1);
    char name[32];
    std::snprintf(name, sizeof name, "Site%3.3d", site->ID);
    site->Name = ini.readString(sec, "Name", name);
    netCount = NetCountOf(ini, i);
    const int locations = LocationCountOf(ini, sec, 1);
    site->LocationsRead = locations;
    QList<int32_t> keys;
    for (int l = 1; l <= locations; ++l) {
        std::string_view line;
        if (ini.readView(sec, numbered("Location", l), line)) {
            site->Locations.append(QByteArray(line.data(), qsizetype(line.size())));
            keys.append(l);
        }
    }
    // A site section without its location lines has the table's default; a gap
    // in their numbering is kept as the file has it, nothing made of it.
    if (keys.isEmpty()) {
        for (int l = 1; l <= locations; ++l)
            site->Locations.append("999,ERROR");
    } else if (keys.size() < locations) {
        site->LocationKeys = keys;
    }
    return site;
}

std::shared_ptr<TNetData> readNet(const SiteIni &ini, int i, int j, int &ecrCount)
{
    auto net = std::make_shared<TNetData>();
    const QByteArray sec = netSection(i, j);
    net->Section = sec;
    net->ID = ini.readInt(sec, "ID", j);
    net->Name = ini.readString(sec, "Name", sec);
    ecrCount = EcrCountOf(ini, i, j);
    net->Model = ini.readInt(sec, "Model", 1);
    net->ConnectType = ini.readInt(sec, "ConnectType", 0);
    net->MasterID = ini.readInt(sec, "MasterID", largeModel(net->Model) ? 1 : 62);
    net->UseModem = ini.readBool(sec, "UseModem", false);
    net->TelNo = ini.readString(sec, "TelNo", {});
    net->InitModem = ini.readString(sec, "InitModem", "AT&F\\Q0E0H1");
    net->SetupModem = ini.readString(sec, "SetupModem", "AT&F&D0\\Q0S0=2Q1&W");
    net->PORT = ini.readString(sec, "PORT", "Com1");
    net->BaudRate = ini.readString(sec, "BaudRate", "br38400");
    net->DataLen = ini.readString(sec, "DataLen", "da8");
    net->Parity = ini.readString(sec, "Parity", "paNone");
    net->Stop = ini.readString(sec, "Stop", "sb10");
    net->Separator = ini.readString(sec, "Separator", "$2C");
    net->FTP = ini.readString(sec, "FTP", {});
    if (net->ConnectType == 3 && net->FTP.isEmpty())
        net->FTP = "1";
    net->Branch = ini.readString(sec, "Branch", "1");
    net->PCServe = ini.readBool(sec, "PCServe", false);
    net->HOST = ini.readString(sec, "HOST", "0.0.0.0");
    net->UserName = ini.readString(sec, "UserName", {});
    net->Password = ini.readString(sec, "Password", {});
    net->ErrorStatus = ini.readString(sec, "ErrorStatus", "0");
    return net;
}

std::shared_ptr<TECRData> readEcr(const SiteIni &ini, int i, int j, int k)
{
    auto ecr = std::make_shared<TECRData>();
    const QByteArray sec = ecrSection(i, j, k);
    ecr->Section = sec;
    ecr->ID = ini.readInt(sec, "ID", 1);
    ecr->Name = ini.readString(sec, "Name", sec);
    ecr->LocationID = ini.readInt(sec, "LocationID", 1);
    ecr->IRCID = ini.readInt(sec, "IRCID", 1);
    ecr->ID1 = ini.readString(sec, "ID1", "A");
    ecr->ID2 = ini.readString(sec, "ID2", {});
    ecr->RetryCnt = ini.readInt(sec, "RetryCnt", 3);
    ecr->Checked = ini.readBool(sec, "Checked", false);
    ecr->IPAddress = ini.readString(sec, "IPAddress", "0.0.0.0");
    ecr->PortNo = ini.readString(sec, "PortNo", "21");
    ecr->DefPortNo = ini.readBool(sec, "DefPortNo", true);
    ecr->PASVMode = ini.readBool(sec, "PASVMode", false);
    const int jobs = ComJobCountOf(ini, sec);
    ecr->JobsRead = jobs;
    // The lines stay in the file's text; a gap in their numbering reads as a job
    // of nothing and stays a gap.
    const QByteArray &text = ini.parsedText();
    for (int n = 1; n <= jobs; ++n) {
        std::string_view line;
        if (ini.readView(sec, numbered("ComJob", n), line))
            ecr->Jobs.appendView(text, line);
        else
            ecr->Jobs.appendGap();
    }
    ini.releaseIndex(sec);
    return ecr;
}

// Jobs: none, a mark on the register node for each (a site run), or a node for each
// (the selection of a job).
enum class JobForm { None, Marks, Nodes };

SiteNode *addEcrNode(SiteNode &parent, const std::shared_ptr<TECRData> &ecr, JobForm jobs)
{
    SiteNode *node = parent.addChild(NodeKind::Register, ecr->Name, ImgEcr, ImgEcrSelected);
    node->ecr = ecr;
    if (jobs == JobForm::None)
        return node;
    const JobLines &lines = ecr->Jobs;
    if (jobs == JobForm::Marks)
        node->jobs.reserve(size_t(lines.size()));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines.view(n);
        const TComJob job = ParseComJobLine(QByteArray::fromRawData(line.data(), qsizetype(line.size())));
        const int image = jobImage(job.Status);
        if (jobs == JobForm::Nodes)
            node->addChild(NodeKind::Job, job.Caption, image, image);
        else
            node->jobs.push_back(JobMark{line.data(), uint32_t(line.size()), uint8_t(image), uint8_t(image), false});
    }
    return node;
}

// The location node a register goes under: the last whose ID matches, else the first.
SiteNode *locationFor(SiteNode &siteNode, int32_t locationID)
{
    const TSiteData &site = *siteNode.site;
    for (int l = int(site.Locations.size()) - 1; l >= 0; --l)
        if (locationId(site.Locations[l]) == locationID && size_t(l) < siteNode.children.size())
            return siteNode.children[size_t(l)].get();
    return siteNode.children.empty() ? nullptr : siteNode.children.front().get();
}

// Read straight into an array of the file's size: a large file is held once, never
// grown (a file that grew meanwhile is read to its end).
bool readOpenFile(QFile &file, QByteArray &text)
{
    const qint64 size = file.size();
    if (size < 0 || size > std::numeric_limits<qsizetype>::max() / 2)
        return false;
    text = QByteArray(qsizetype(size), Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(text.data() + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    text.truncate(qsizetype(got));
    text += file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool readFile(const QString &fileName, QByteArray &text)
{
    QFile file(fileName);
    if (QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    return readOpenFile(file, text);
}

} // namespace

namespace {

bool loadFromIni(const SiteIni &ini, bool withJobs, int depth, bool byLocation, SiteTree &tree)
{
    const JobForm jobs = depth > 4 ? JobForm::Nodes : withJobs ? JobForm::Marks : JobForm::None;
    tree.text = ini.parsedText();
    int registers = 0;
    const int sites = SiteCountOf(ini);
    for (int i = 1; i <= sites; ++i) {
        int netCount = 0;
        std::shared_ptr<TSiteData> site = readSite(ini, i, netCount);
        SiteNode *siteNode = tree.addRoot(NodeKind::Site, site->Name, ImgSite);
        siteNode->site = site;
        if (!byLocation) {
            if (depth <= 0)
                continue;
            for (int j = 1; j <= netCount; ++j) {
                int ecrCount = 0;
                std::shared_ptr<TNetData> net = readNet(ini, i, j, ecrCount);
                SiteNode *netNode = siteNode->addChild(NodeKind::Network, net->Name, ImgNet, ImgNet);
                netNode->net = net;
                if (depth <= 2)
                    continue;
                for (int k = 1; k <= ecrCount; ++k, ++registers)
                    addEcrNode(*netNode, readEcr(ini, i, j, k), jobs);
            }
            continue;
        }
        if (depth <= 1)
            continue;
        for (const QByteArray &line : site->Locations)
            siteNode->addChild(NodeKind::Location, locationName(line), ImgLocation, ImgLocation);
        if (depth <= 2)
            continue;
        for (int j = 1; j <= netCount; ++j) {
            const QByteArray sec = netSection(i, j);
            const int ecrCount = EcrCountOf(ini, i, j);
            const int netID = ini.readInt(sec, "ID", j);
            for (int k = 1; k <= ecrCount; ++k) {
                std::shared_ptr<TECRData> ecr = readEcr(ini, i, j, k);
                ecr->NetworkID = netID;
                // A site without any location line has no place for its registers.
                if (SiteNode *location = locationFor(*siteNode, ecr->LocationID)) {
                    addEcrNode(*location, ecr, jobs);
                    ++registers;
                }
            }
        }
    }
    return registers > 0 && depth >= 3;
}

// The file's text is let go once parsed, before the tree is built.
SiteIni readIni(const QString &fileName)
{
    QByteArray text;
    readFile(fileName, text);
    return SiteIni(text);
}

} // namespace

bool LoadSiteTreeFromText(const QByteArray &text, bool withJobs, int depth, bool byLocation, SiteTree &tree)
{
    return loadFromIni(SiteIni(text), withJobs, depth, byLocation, tree);
}

bool LoadSiteTree(const QString &fileName, bool withJobs, int depth, SiteTree &tree)
{
    return loadFromIni(readIni(fileName), withJobs, depth, false, tree);
}

bool LoadSiteTreeByLocation(const QString &fileName, bool withJobs, int depth, SiteTree &tree)
{
    return loadFromIni(readIni(fileName), withJobs, depth, true, tree);
}

bool LoadSiteTreeOfKind(const QString &fileName, int kind, SiteTree &tree)
{
    const bool byLocation = kind == 2 || kind == 4 || kind == 6;
    return byLocation ? LoadSiteTreeByLocation(fileName, false, kind, tree) : LoadSiteTree(fileName, false, kind, tree);
}

// ---- Saving ----------------------------------------------------------------------

namespace {

bool gapAt(const JobLines &jobs, int n) { return jobs.isGap(n); }
bool gapAt(const ByteList &, int) { return false; }

// Gives each line a register's queue is saved as to put, in order, with
// whether it is a gap of the file's numbering (written as nothing).
template <typename Lines, typename Put>
void forEachCollapsed(const Lines &jobs, int32_t model, Put put)
{
    for (int n = 0; n < jobs.size(); ++n) {
        const QByteArray line = jobs[n];
        if (gapAt(jobs, n)) {
            put(line, true);
            continue;
        }
        TComJob head = ParseComJobLine(line);
        const bool groupLetter = head.Cmd == 'V' || head.Cmd == 'G' || (head.Cmd == 'P' && !largeModel(model));
        if (!groupLetter || head.Sub <= 0) {
            put(line, false);
            continue;
        }
        int32_t status = head.Status;
        const int last = std::min<int>(n + head.Sub, int(jobs.size()) - 1);
        for (int m = n + 1; m <= last; ++m) {
            const int32_t member = ParseComJobLine(jobs[m]).Status;
            if (member != -1)
                status = member;
        }
        head.Sub = 0;
        head.Status = status;
        put(FormatComJobLine(head), false);
        n = last;
    }
}

} // namespace

ByteList collapsedJobs(const ByteList &jobs, int32_t model)
{
    ByteList out;
    forEachCollapsed(jobs, model, [&out](const QByteArray &line, bool) { out.append(line); });
    return out;
}

namespace {

void eraseEcrSections(SiteIni &ini, int i, int j, int from)
{
    for (int r = from; ini.hasSection(ecrSection(i, j, r)); ++r)
        ini.eraseSection(ecrSection(i, j, r));
}

void eraseNetSections(SiteIni &ini, int i, int from)
{
    for (int m = from; ini.hasSection(netSection(i, m)); ++m) {
        eraseEcrSections(ini, i, m, 1);
        ini.eraseSection(netSection(i, m));
    }
}

// The keys numbered from from on, as long as the next one exists, and over the
// numbers read (1 to read), gaps of their numbering included.
void deleteNumberedFrom(SiteIni &ini, const QByteArray &sec, const char *key, int from, int read = 0)
{
    // All at once: a queue of a million jobs cleared is one pass over its section.
    QList<QByteArray> keys;
    for (int n = from;; ++n) {
        QByteArray name = numbered(key, n);
        const bool held = ini.hasKey(sec, name);
        if (!held && n > read)
            break;
        if (held)
            keys.append(std::move(name));
    }
    ini.deleteKeys(sec, keys);
}

// The key of a numbered line at a gap of the file's numbering: not made, and gone
// where the section held one (a section now holding another node).
void keepGap(SiteIni &ini, const QByteArray &sec, const QByteArray &key)
{
    if (ini.hasKey(sec, key))
        ini.deleteKey(sec, key);
}

void writeNet(SiteIni &ini, const QByteArray &sec, const TNetData &net, int ecrCount)
{
    ini.writeInt(sec, "ID", net.ID);
    ini.writeString(sec, "Name", net.Name);
    ini.writeInt(sec, "EcrCount", ecrCount);
    ini.writeInt(sec, "Model", net.Model);
    ini.writeInt(sec, "ConnectType", net.ConnectType);
    ini.writeInt(sec, "MasterID", net.MasterID);
    ini.writeBool(sec, "UseModem", net.UseModem);
    ini.writeString(sec, "TelNo", net.TelNo);
    ini.writeString(sec, "InitModem", net.InitModem);
    ini.writeString(sec, "SetupModem", net.SetupModem);
    ini.writeString(sec, "PORT", net.PORT);
    ini.writeString(sec, "BaudRate", net.BaudRate);
    ini.writeString(sec, "DataLen", net.DataLen);
    ini.writeString(sec, "Parity", net.Parity);
    ini.writeString(sec, "Stop", net.Stop);
    ini.writeString(sec, "Separator", net.Separator);
    ini.writeString(sec, "FTP", net.FTP);
    ini.writeString(sec, "Branch", net.Branch);
    ini.writeBool(sec, "PCServe", net.PCServe);
    ini.writeString(sec, "HOST", net.HOST);
    ini.writeString(sec, "UserName", net.UserName);
    ini.writeString(sec, "Password", net.Password);
    ini.writeString(sec, "ErrorStatus", net.ErrorStatus);
}

void writeEcr(SiteIni &ini, const QByteArray &sec, const TECRData &ecr, int32_t model)
{
    ini.writeInt(sec, "ID", ecr.ID);
    ini.writeString(sec, "Name", ecr.Name);
    ini.writeInt(sec, "LocationID", ecr.LocationID);
    ini.writeInt(sec, "IRCID", ecr.IRCID);
    ini.writeString(sec, "ID1", ecr.ID1);
    ini.writeString(sec, "ID2", ecr.ID2);
    ini.writeInt(sec, "RetryCnt", ecr.RetryCnt);
    ini.writeBool(sec, "Checked", ecr.Checked);
    ini.writeString(sec, "IPAddress", ecr.IPAddress);
    ini.writeString(sec, "PortNo", ecr.PortNo);
    ini.writeBool(sec, "DefPortNo", ecr.DefPortNo);
    ini.writeBool(sec, "PASVMode", ecr.PASVMode);
    int count = 0;
    forEachCollapsed(ecr.Jobs, model, [&](const QByteArray &line, bool gap) {
        const QByteArray key = numbered("ComJob", ++count);
        if (gap)
            keepGap(ini, sec, key);
        else
            ini.writeString(sec, key, line);
    });
    ini.writeInt(sec, "ComJobCount", count);
    deleteNumberedFrom(ini, sec, "ComJob", count + 1, ecr.JobsRead);
    ini.releaseIndex(sec);
}

} // namespace

namespace {

// The keys the main program keeps in a network's section: the files of the network's
// job ("EdfFiles": the network's, then one per register in register order) and the
// record kinds held per register. They belong to the network, not to its place in the
// file, so they go where the network goes when the sections are numbered anew.
const char *const kEdfFilesKey = "EdfFiles";
const char *const kContentsKey = "PerECREditContents";

struct NetworkKeys {
    bool hasEdfFiles = false, hasContents = false;
    QByteArray edfFiles, contents;
};

// The names of an "EdfFiles" value as the main program counts them: empty items do
// not count.
QList<QByteArray> edfNames(const QByteArray &value)
{
    QList<QByteArray> names;
    for (const QByteArray &item : value.split(','))
        if (!item.trimmed().isEmpty())
            names.append(item);
    return names;
}

// The register's number in the section it was read from, when that was a register
// section of the network's own section; 0 for a register the file did not hold there.
int readPosition(const TECRData &ecr, const TNetData &net)
{
    static const QByteArray netPrefix = "PoSNetwork";
    if (!net.Section.startsWith(netPrefix))
        return 0;
    const QByteArray prefix = "ECR" + net.Section.mid(netPrefix.size()) + '-';
    if (!ecr.Section.startsWith(prefix))
        return 0;
    bool ok = false;
    const int k = ecr.Section.mid(prefix.size()).toInt(&ok);
    return ok ? k : 0;
}

// The network's keys as the file holds them in the section it was read from, with
// the names of deleted registers dropped and the others in the registers' order. A
// register the file did not hold ends the list (the main program names it and those
// after it anew).
NetworkKeys networkKeys(const SiteIni &file, const SiteNode &netNode)
{
    NetworkKeys keys;
    if (!netNode.net || netNode.net->Section.isEmpty() || !file.hasSection(netNode.net->Section))
        return keys;
    const TNetData &net = *netNode.net;
    std::string_view value;
    if (file.readView(net.Section, kContentsKey, value)) {
        keys.hasContents = true;
        keys.contents = QByteArray(value.data(), qsizetype(value.size()));
    }
    if (!file.readView(net.Section, kEdfFilesKey, value))
        return keys;
    keys.hasEdfFiles = true;
    keys.edfFiles = QByteArray(value.data(), qsizetype(value.size()));
    const QList<QByteArray> names = edfNames(keys.edfFiles);
    if (names.isEmpty())
        return keys;
    // Unchanged while the registers the file held keep their places and none of them
    // went; new registers behind them are named by the main program.
    QList<QByteArray> kept{names.front()};
    bool stop = false, same = true;
    int held = 0;
    for (size_t r = 0; r < netNode.children.size(); ++r) {
        const SiteNode &ecrNode = *netNode.children[r];
        const int k = ecrNode.ecr ? readPosition(*ecrNode.ecr, net) : 0;
        held += k > 0;
        same = same && (k == int(r) + 1 || (k == 0 && qsizetype(r) + 1 >= names.size()));
        stop = stop || k <= 0 || k >= names.size();
        if (!stop)
            kept.append(names[k]);
    }
    if (!same || held != file.readInt(net.Section, "EcrCount", 0))
        keys.edfFiles = kept.join(',');
    return keys;
}

void writeNetworkKeys(SiteIni &ini, const QByteArray &sec, const NetworkKeys &keys)
{
    if (keys.hasEdfFiles)
        ini.writeString(sec, kEdfFilesKey, keys.edfFiles);
    else if (ini.hasKey(sec, kEdfFilesKey))
        ini.deleteKey(sec, kEdfFilesKey);
    if (keys.hasContents)
        ini.writeString(sec, kContentsKey, keys.contents);
    else if (ini.hasKey(sec, kContentsKey))
        ini.deleteKey(sec, kContentsKey);
}

// A site's location lines: numbered 1 on, or, where the file's numbering has a
// gap, each under the number it was read from, the count left as the file
// states it where it reads the same.
void writeLocations(SiteIni &ini, const QByteArray &sec, const TSiteData &site)
{
    const qsizetype n = site.Locations.size();
    if (site.LocationKeys.isEmpty() || site.LocationKeys.size() != n) {
        ini.writeInt(sec, "LocationCount", int(n));
        for (qsizetype l = 0; l < n; ++l)
            ini.writeString(sec, numbered("Location", int(l + 1)), site.Locations[l]);
        deleteNumberedFrom(ini, sec, "Location", int(n) + 1, site.LocationsRead);
        return;
    }
    const int highest = site.LocationKeys.back();
    qsizetype next = 0;
    for (int key = 1; key <= highest; ++key) {
        if (next < n && site.LocationKeys[next] == key)
            ini.writeString(sec, numbered("Location", key), site.Locations[next++]);
        else
            keepGap(ini, sec, numbered("Location", key));
    }
    deleteNumberedFrom(ini, sec, "Location", highest + 1, site.LocationsRead);
    if (!ini.hasKey(sec, "LocationCount") || LocationCountOf(ini, sec, 1) != highest)
        ini.writeInt(sec, "LocationCount", highest);
}

SiteIni siteTreeIni(const QByteArray &current, const SiteTree &tree)
{
    SiteIni ini(current);
    // Read before any section is written over.
    std::vector<NetworkKeys> netKeys;
    for (const auto &siteNode : tree.roots)
        for (const auto &netNode : siteNode->children)
            netKeys.push_back(networkKeys(ini, *netNode));
    size_t netNo = 0;
    const int sites = int(tree.roots.size());
    ini.writeInt("SiteGroup", "SiteCount", sites);
    for (int n = sites + 1; ini.hasSection(siteSection(n)); ++n) {
        eraseNetSections(ini, n, 1);
        ini.eraseSection(siteSection(n));
    }
    for (int i = 1; i <= sites; ++i) {
        const SiteNode &siteNode = *tree.roots[size_t(i - 1)];
        const QByteArray sec = siteSection(i);
        const TSiteData empty;
        const TSiteData &site = siteNode.site ? *siteNode.site : empty;
        const int nets = int(siteNode.children.size());
        ini.writeInt(sec, "ID", site.ID);
        ini.writeString(sec, "Name", site.Name);
        ini.writeInt(sec, "PoSNetworkCount", nets);
        writeLocations(ini, sec, site);
        for (int j = 1; j <= nets; ++j) {
            const SiteNode &netNode = *siteNode.children[size_t(j - 1)];
            const TNetData defaultNet;
            const TNetData &net = netNode.net ? *netNode.net : defaultNet;
            const int ecrs = int(netNode.children.size());
            writeNet(ini, netSection(i, j), net, ecrs);
            writeNetworkKeys(ini, netSection(i, j), netKeys[netNo++]);
            for (int k = 1; k <= ecrs; ++k) {
                const SiteNode &ecrNode = *netNode.children[size_t(k - 1)];
                if (ecrNode.ecr)
                    writeEcr(ini, ecrSection(i, j, k), *ecrNode.ecr, net.Model);
            }
            eraseEcrSections(ini, i, j, ecrs + 1);
        }
        eraseNetSections(ini, i, nets + 1);
    }
    return ini;
}

// The bytes of a file; like itself when the file holds the same (held once, not twice).
bool readFileLike(const QString &fileName, const QByteArray &like, QByteArray &text)
{
    QFile file(fileName);
    if (QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    if (!like.isEmpty() && file.size() == like.size()) {
        char chunk[1 << 16];
        qint64 at = 0;
        bool same = true;
        while (same && at < like.size()) {
            const qint64 n = file.read(chunk, std::min<qint64>(sizeof chunk, like.size() - at));
            same = n > 0 && std::memcmp(chunk, like.constData() + at, size_t(n)) == 0;
            at += std::max<qint64>(n, 0);
        }
        if (same && file.read(chunk, 1) == 0) {
            text = like;
            return true;
        }
        file.seek(0);
    }
    return readOpenFile(file, text);
}

} // namespace

QByteArray SiteTreeText(const QByteArray &current, const SiteTree &tree) { return siteTreeIni(current, tree).text(); }

QString backupFileName(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() && !info.fileName().endsWith(QLatin1Char('.'))
        ? fileName
        : fileName.left(fileName.size() - suffix.size() - 1);
    return base + QStringLiteral(".~sg");
}

namespace {

// True when a line of the text gives a password a value.
bool holdsPassword(const QByteArray &text)
{
    static const QByteArray key = "password";
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const QByteArray line = QByteArray::fromRawData(text.constData() + at, end - at).trimmed();
        at = end + 1;
        if (line.size() <= key.size() || line.left(key.size()).toLower() != key)
            continue;
        const QByteArray rest = line.mid(key.size()).trimmed();
        if (rest.startsWith('=') && !rest.mid(1).trimmed().isEmpty())
            return true;
    }
    return false;
}

// The backup of the site file as it is now: readable by those who may read the file,
// but by its owner only when the file holds a password.
bool writeBackup(const QString &fileName, const QByteArray &current)
{
    unsigned mode = common::kModePrivate;
    QFile::Permissions own = QFileInfo(fileName).permissions();
    if (!holdsPassword(current)) {
        mode = 0;
        const std::pair<QFile::Permission, unsigned> bits[] = {
            {QFile::ReadOwner, 0400},  {QFile::WriteOwner, 0200}, {QFile::ReadGroup, 0040},
            {QFile::WriteGroup, 0020}, {QFile::ReadOther, 0004},  {QFile::WriteOther, 0002},
        };
        for (const auto &[permission, bit] : bits)
            mode |= own.testFlag(permission) ? bit : 0;
        mode |= 0600;
    }
    return common::ReplaceFileAtomic(backupFileName(fileName), std::string_view(current.constData(), size_t(current.size())),
                                     mode | common::kModeAlways);
}

} // namespace

bool SaveSiteTree(const QString &fileName, const SiteTree &tree)
{
    // A site file that cannot be replaced (read-only, a folder) refuses the save before
    // anything is written, its backup included.
    if (QFileInfo::exists(fileName) && !common::CanReplaceFile(fileName))
        return false;
    // The file as it is now, the tree's own text when the file still holds it.
    QByteArray current;
    if (readFileLike(fileName, tree.text, current) && !writeBackup(fileName, current))
        return false;
    // Written as it is made: a large file is not held a further time.
    const SiteIni ini = siteTreeIni(current, tree);
    return common::ReplaceFileAtomicWith(
        fileName, [&ini](const common::FilePieceWriter &put) { return ini.writeTo(put); }, common::kModePrivate);
}

namespace {

// The node of the current tree that stands for a node of a run's tree: one of the
// candidates (same IDs), the one in the same section first.
const SiteNode *sameNode(const std::vector<const SiteNode *> *candidates, const QByteArray &section)
{
    if (!candidates || candidates->empty())
        return nullptr;
    for (const SiteNode *node : *candidates) {
        const QByteArray &own = node->ecr ? node->ecr->Section : node->net->Section;
        if (own == section)
            return node;
    }
    return candidates->front();
}

template <typename Map, typename Key>
const std::vector<const SiteNode *> *candidatesOf(const Map &map, const Key &key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

QList<QByteArray> lineList(const JobLines &jobs)
{
    QList<QByteArray> out;
    out.reserve(jobs.size());
    for (qsizetype n = 0; n < jobs.size(); ++n)
        out.append(jobs[n]);
    return out;
}

} // namespace

bool SaveSiteQueues(const QString &fileName, const SiteTree &tree, const std::function<qsizetype(const TECRData &)> &loadedLines)
{
    if (!QFileInfo(fileName).isFile() || !common::CanReplaceFile(fileName))
        return false;
    QByteArray current;
    if (!readFileLike(fileName, tree.text, current))
        return false;
    SiteTree now;
    LoadSiteTreeFromText(current, false, 3, false, now);
    // The file's networks by their site's and their own ID, its registers by their
    // network node and ID.
    std::map<std::pair<int32_t, int32_t>, std::vector<const SiteNode *>> nets;
    std::map<std::pair<const SiteNode *, int32_t>, std::vector<const SiteNode *>> ecrs;
    now.forEach([&](SiteNode &node) {
        if (node.kind == NodeKind::Network && node.net && node.parent && node.parent->site)
            nets[{node.parent->site->ID, node.net->ID}].push_back(&node);
        else if (node.kind == NodeKind::Register && node.ecr && node.parent && node.parent->net)
            ecrs[{node.parent, node.ecr->ID}].push_back(&node);
    });
    SiteIni ini(current);
    for (const auto &siteNode : tree.roots) {
        if (!siteNode->site)
            continue;
        const int32_t siteID = siteNode->site->ID;
        for (const auto &netNode : siteNode->children) {
            if (!netNode->net)
                continue;
            const TNetData &net = *netNode->net;
            const SiteNode *netNow = sameNode(candidatesOf(nets, std::make_pair(siteID, net.ID)), net.Section);
            if (!netNow)
                continue;  // gone from the file meanwhile: not made again
            if (netNow->net->ErrorStatus != net.ErrorStatus)
                ini.writeString(netNow->net->Section, "ErrorStatus", net.ErrorStatus);
            for (const auto &ecrNode : netNode->children) {
                if (!ecrNode->ecr)
                    continue;
                const TECRData &ecr = *ecrNode->ecr;
                const SiteNode *ecrNow = sameNode(candidatesOf(ecrs, std::make_pair(netNow, ecr.ID)), ecr.Section);
                if (!ecrNow)
                    continue;
                // The run's lines, then the lines queued behind them since the run read the file.
                QList<QByteArray> lines;
                QList<bool> gaps;
                forEachCollapsed(ecr.Jobs, net.Model, [&](const QByteArray &line, bool gap) {
                    lines.append(line);
                    gaps.append(gap);
                });
                const QList<QByteArray> held = lineList(ecrNow->ecr->Jobs);
                const qsizetype loaded = loadedLines ? loadedLines(ecr) : held.size();
                for (qsizetype n = std::max<qsizetype>(loaded, 0); n < held.size(); ++n) {
                    lines.append(held[n]);
                    gaps.append(ecrNow->ecr->Jobs.isGap(n));
                }
                if (lines == held)
                    continue;
                const QByteArray &sec = ecrNow->ecr->Section;
                for (qsizetype n = 0; n < lines.size(); ++n) {
                    const QByteArray key = numbered("ComJob", int(n + 1));
                    if (gaps[n])
                        keepGap(ini, sec, key);
                    else
                        ini.writeString(sec, key, lines[n]);
                }
                ini.writeInt(sec, "ComJobCount", int(lines.size()));
                deleteNumberedFrom(ini, sec, "ComJob", int(lines.size()) + 1, ecrNow->ecr->JobsRead);
                ini.releaseIndex(sec);
            }
        }
    }
    if (!writeBackup(fileName, current))
        return false;
    return common::ReplaceFileAtomicWith(
        fileName, [&ini](const common::FilePieceWriter &put) { return ini.writeTo(put); }, common::kModePrivate);
}

void FreeSiteTree(SiteTree &tree) { tree.clear(); }

} // namespace varrow::site
