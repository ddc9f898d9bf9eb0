// A loaded site file as a plain tree: sites at level 0; networks (network view) or
// locations (location view) at level 1; registers at level 2; their jobs at level 3.
// Site, network and register nodes carry their records; a location view built from
// a network view shares the records of that view.
#pragma once

#include "comm/site/sitedata.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace varrow::site {

// Indices into the 20 x 20 image strip of the site windows.
enum SiteImage {
    ImgSite = 0, ImgSiteSome = 1, ImgSiteAll = 2, ImgSiteDone = 3, ImgSiteFailed = 4,
    ImgNet = 5, ImgNetSome = 6, ImgNetAll = 7, ImgNetDone = 8, ImgNetFailed = 9,
    ImgLocation = 10, ImgLocationSome = 11, ImgLocationAll = 12, ImgLocationDone = 13, ImgLocationFailed = 14,
    ImgEcr = 15, ImgEcrSelected = 16, ImgEcrChecked = 17, ImgEcrCheckedSelected = 18, ImgEcrDone = 19,
    ImgEcrFailed = 20, ImgJobWaiting = 21, ImgJobRunning = 22, ImgJobDone = 23, ImgJobFailed = 24,
    SiteImageCount = 25
};

enum class NodeKind { Site, Network, Location, Register, Job };

// A job of a register in a tree read for a site run: what a node of its own would
// show (its caption is the one of the line it was read from) in a few bytes, as a
// run over millions of job lines keeps one for each.
struct JobMark {
    const char *line = nullptr;  // the job line as read: in the tree's text, or the empty job line
    uint32_t size = 0;
    uint8_t image = ImgJobWaiting;
    uint8_t selectedImage = ImgJobWaiting;
    bool selected = false;
    QByteArray caption() const;
};

struct SiteNode {
    NodeKind kind = NodeKind::Site;
    QByteArray text;
    int image = 0;
    int selectedImage = 0;
    bool selected = false;
    std::shared_ptr<TSiteData> site;  // site nodes
    std::shared_ptr<TNetData> net;    // network nodes
    std::shared_ptr<TECRData> ecr;    // register nodes
    SiteNode *parent = nullptr;
    std::vector<std::unique_ptr<SiteNode>> children;
    std::vector<JobMark> jobs;  // a register's jobs in a tree read for a site run, in queue order

    int level() const;
    int indexInParent() const;  // position among its siblings, from 0
    SiteNode *addChild(NodeKind kind, const QByteArray &text, int image, int selectedImage);
};

class SiteTree {
public:
    std::vector<std::unique_ptr<SiteNode>> roots;
    QByteArray text;  // the site file's text the job marks point into (shared, never changed)

    SiteNode *addRoot(NodeKind kind, const QByteArray &text, int image);
    bool empty() const { return roots.empty(); }
    void clear()
    {
        roots.clear();
        text.clear();
    }
    // Every node in display order (parents before their children).
    void forEach(const std::function<void(SiteNode &)> &visit) const;
    int countOf(NodeKind kind) const;
    int countAtLevel(int level) const;
    // The last node of a level in display order, nullptr when none.
    SiteNode *lastAtLevel(int level) const;
};

// The site file's section names.
QByteArray siteSection(int i);
QByteArray netSection(int i, int j);
QByteArray ecrSection(int i, int j, int k);

class SiteIni;
// The counts of a site file, each read through common::SiteFileCount: the count
// stated is a hint; every section (or key) numbered on from it without a gap is the
// file's too, so a count lower than the items held, negative, blank or not a number
// loses none of them. Within the count, sections in a gap of the numbering read with
// their defaults (and are written back), while a gap in the numbering of location or
// job lines stays a gap: nothing is read from it, and a save writes nothing there (a
// job line's gap shows as a job of nothing); a count above the highest number held is
// cut to it. A missing or unreadable LocationCount gives def.
int SiteCountOf(const SiteIni &ini);
int NetCountOf(const SiteIni &ini, int i);
int EcrCountOf(const SiteIni &ini, int i, int j);
int LocationCountOf(const SiteIni &ini, const QByteArray &section, int def);
int ComJobCountOf(const SiteIni &ini, const QByteArray &section);

// Loads a site file into an empty tree. True when at least one register node was
// made. A load never writes the file. withJobs gives each register node a mark for
// each of its jobs (SiteNode::jobs); a depth above 4 (the selection of a job) a node
// for each instead.
bool LoadSiteTree(const QString &fileName, bool withJobs, int depth, SiteTree &tree);
bool LoadSiteTreeByLocation(const QString &fileName, bool withJobs, int depth, SiteTree &tree);
// Kinds 2, 4 and 6 in the location view, the others in the network view; the kind is the depth.
bool LoadSiteTreeOfKind(const QString &fileName, int kind, SiteTree &tree);
// The same from the bytes of a file already read.
bool LoadSiteTreeFromText(const QByteArray &text, bool withJobs, int depth, bool byLocation, SiteTree &tree);

// Writes a network-view tree into the file: the backup (".~sg") first, then the file
// replaced whole through a temporary file. False when a write failed; a file that
// cannot be replaced (read-only, a folder) is refused with nothing written.
bool SaveSiteTree(const QString &fileName, const SiteTree &tree);
// The save of a site run: into the file as it is now (changed by another program since
// the run read it, perhaps), only what the run owns: the queues of the registers the
// run loaded (found by the IDs of site, network and register) and the networks' error
// status. Sections, keys and names the run did not load stay as the file has them;
// lines queued behind a register's loaded ones (loadedLines: how many the run read)
// stay behind the run's. False when the file is gone or a write failed.
bool SaveSiteQueues(const QString &fileName, const SiteTree &tree, const std::function<qsizetype(const TECRData &)> &loadedLines);
// The bytes SaveSiteTree writes, from the bytes of the file as it is now.
QByteArray SiteTreeText(const QByteArray &current, const SiteTree &tree);
QString backupFileName(const QString &fileName);

void FreeSiteTree(SiteTree &tree);

// The job lines a register's queue is saved as (job groups collapsed).
ByteList collapsedJobs(const ByteList &jobs, int32_t model);

// The image of a job node for its status.
int jobImage(int32_t status);

} // namespace varrow::site
