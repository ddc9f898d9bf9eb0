// TEdit_SiteSelect: one item of a site file (a site, network, location, register or
// queued job), answered as its IDs or its section name. TEdit_SiteMultiSelect: the
// registers ticked for site-wide jobs, stored in the site file and a selection file.
#pragma once

#include "comm/site/sitetree.h"

#include <QDialog>

class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace varrow::site {

class TEdit_SiteSelect : public QDialog {
    Q_OBJECT
public:
    TEdit_SiteSelect(QWidget *owner, const QString &siteFile, int kind, bool returnSection);
    ~TEdit_SiteSelect() override;

    int Kind = 0;
    bool ReturnSection = false;
    QString SiteFile;
    QByteArray SelectedText;

    QTreeWidget *SiteTree = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CanBtn = nullptr;
    QPushButton *HlpBtn = nullptr;

    // The number of items of the kind; the last of them becomes the selected node.
    int CheckItemCount();

    static constexpr int kHelpContext = 125;

public slots:
    void OkBtnClick();
    void HlpBtnClick();

private:
    void FormCreate();
    void SetFont();
    void SetCaption();
    void FormCaption();
    void IdReturn();
    void SectionStrReturn();
    void takeSelection(bool returnSection);

    site::SiteTree tree_;
};

class TEdit_SiteMultiSelect : public QDialog {
    Q_OBJECT
public:
    TEdit_SiteMultiSelect(QWidget *owner, const QString &siteFile, const QString &selectionFile);
    ~TEdit_SiteMultiSelect() override;

    QString SiteFile;
    QString SelectionFile;
    bool Busy = false;

    QTabWidget *SitePage = nullptr;
    QWidget *NetworkShet = nullptr;
    QWidget *LocationSheet = nullptr;
    QTreeWidget *SiteNetworkTree = nullptr;
    QTreeWidget *SiteLocationTree = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *IncludeBtn = nullptr;
    QPushButton *ExcludeBtn = nullptr;
    QPushButton *AllIncludeBtn = nullptr;
    QPushButton *AllExcludeBtn = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CanBtn = nullptr;
    QPushButton *HlpBtn = nullptr;

    static constexpr int kHelpContext = 18;

public slots:
    void SiteNetworkTreeMouseUp(QTreeWidgetItem *item);
    void SiteNetworkTreeKeyPress();
    void IncludeBtnClick();
    void ExcludeBtnClick();
    void AllIncludeBtnClick();
    void AllExcludeBtnClick();
    void SitePageChange();
    void OkBtnClick();
    void HlpBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void SetFont();
    void SetCaption();
    void TreeViewUpdate();
    QTreeWidget *activeTree() const;
    site::SiteTree &activeSiteTree();
    template <typename F>
    void guarded(F &&work);

    site::SiteTree networkTree_;
    site::SiteTree locationTree_;
};

} // namespace varrow::site
