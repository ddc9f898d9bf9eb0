// The main window: MDI parent of every editor, its menus, tool bars, editor
// tree, status bar and the program settings it keeps. The job lifecycle, the
// Edit menu and the tree contents come from job::JobController, which the
// window creates and wires to its actions.
#pragma once

#include "app/core/jobstate.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QTreeWidget;
class QWidget;

class QPrinter;

namespace job { class CommCommands; class JobController; }
namespace controls { class TBrelSGridPrinter; class TCuteSplitter; class TStatusProgressBar; }

namespace orvik {

class CharMaps;
class THelpForm;
class TEditFindForm;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // programDir: the folder of the program (orvik.ini, itext.txt, para/, HELP/).
    explicit TMainForm(const QString &programDir, QWidget *parent = nullptr);
    ~TMainForm() override;

    JobState &state() { return jobState(); }
    job::JobController *jobs() const { return jobs_; }

    // Widgets other code fills or reads.
    QMdiArea *mdiArea() const { return mdi_; }
    QMenu *editMenu() const { return editMenu_; }
    QTreeWidget *editMenuTree() const { return tree_; }
    QStatusBar *status() const;
    controls::TStatusProgressBar *statusProgressBar() const { return progress_; }
    QLabel *statusPanel(int index) const;
    QToolBar *toolBar(int index) const;
    QSplitter *split() const { return split_; }
    QWidget *treePanel() const { return panel1_; }
    // An action or menu by its objectName ("AFile_Save", "Menu_Edit"); nullptr when unknown.
    QAction *action(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QString baseCaption() const { return baseCaption_; }
    // The help window (made on first use; one for the program).
    THelpForm *helpForm();

    // Captions and hints from the text table.
    void SetCaption();
    // Recent files of the File menu.
    void RestoreEdfName();
    void SaveEdfName(const QString &path);
    void FileItemClickJob(int item);
    // Fonts from / to the current settings file.
    void RestoreFont();
    void SaveFont();
    // Programming manuals of the Help menu.
    void ECRHelpCheck();

    // Enable rules by job state.
    enum class JobKind { None, Single, MultiSite };
    void applyJobState(JobKind kind);
    // Editing commands follow the open editor windows.
    void setEditingCommandsEnabled(bool on);
    void setBmpEntryEnabled(bool on);

    // Start-up steps run by main() after the window exists.
    void StartUpOpen(const QStringList &arguments, const QString &startFolder = QString());
    void ShowWhatsNew();

    // Options menu.
    void Option_AsciiTable();
    void Option_BMP();
    void Option_PluList();
    void Option_KanjiTable();
    void Option_DisplayFont();
    void Option_FixedDisplayFont();
    void Option_PrintDisplayFont();
    void Option_DefaultDirectory();
    void AHelp_AboutExecute();

    // Window state: main window placement into an ini file, and the stored
    // properties of the window (tree width, splitter, tool bars) in the program ini.
    void FormPlacement1SavePlacement(const QString &iniPath);
    void FormPlacement1RestorePlacement(const QString &iniPath);
    void SaveFormStorage();
    void RestoreFormStorage();

    // Search menu: the find dialog and the search in the active editor window.
    void Search_FindNew();
    void Search_FindNext();
    void Search_FindPrevius();
    void Search_FindNextData(const QString &text, bool matchCase);
    void Search_FindPreviusData(const QString &text, bool matchCase);
    TEditFindForm *editFindForm() const { return findForm_; }

    // Printing the active editor window, and the page header of the grid printer.
    void File_PrintSetup();
    void File_PrintPreview();
    void File_Print();
    void GridPrintBeginPage(controls::TBrelSGridPrinter *sender);
    // The header's page text: "row / count", or "(col,row) / count" with several pages across.
    static QString PrintPageText(const controls::TBrelSGridPrinter &printer);
    // True while File_Print draws the pages of a grid.
    bool Printing() const { return printRun_ != nullptr; }
    controls::TBrelSGridPrinter *gridPrint() const { return gridPrint_; }
    QPrinter *printer() const { return printer_.get(); }

    // The Communications and Network menus.
    job::CommCommands *comm() const { return comm_; }

    // Window menu.
    void tileHorizontally();
    void tileVertically();
    void arrangeIcons();
    void minimizeAll();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // After a map window: the open windows show the job anew when the job's
    // maps are no longer those before it.
    void showJobThroughNewMaps(const CharMaps &before);

    // The panel's text goes at the user's next input (unless replaced before);
    // a refused input's word also at the keyboard's move to another control.
    static void clearOnNextInput(QLabel *panel, bool refusal);
    static void clearRefusalWhenTaken(QLabel *panel);
    // A stored placement moved and cut into the available area of its screen.
    QRect fittedToScreen(const QRect &g) const;
    // The window placed at g fitted into the available area, and fitted
    // again with its frame once it is shown.
    void placeFitted(const QRect &g);
    void createActions();
    void createMenus();
    void createToolBars();
    void createStatusBar();
    void createCentre();
    void wireJobs();
    void wireHelp();
    void wireSearchAndPrint();
    void searchActive(const QString &text, bool matchCase, bool forward);
    void applyPrintFont(QWidget *grid) const;
    // What a send or receive did, in the status bar's free panel; the tip
    // holds details when there are any, else the text itself.
    void showSendReport(const QString &message, const QString &details);
    void showPdfFault();   // a PDF file that could not be begun: which file and why
    void updateWindowMenu();
    void tileWindows(bool stacked);
    bool tileOneWay(bool stacked);   // true: the windows overlap
    bool tileAroundTheSheets(const QList<QMdiSubWindow *> &wins, bool stacked);
    void tileBesideTheSheets(const QList<QMdiSubWindow *> &wins);
    void cascadeWindows();
    void scrollIntoView(QMdiSubWindow *w);
    void treeTakesTheKeyboard();
    void PFormClose();
    QAction *addAction(const char *name, const char *shortcut = nullptr);
    QMenu *addMenu(QMenu *parent, const char *name);

    QString programDir_;
    QString baseCaption_;
    bool closing_ = false;
    QMdiArea *mdi_ = nullptr;
    QMenu *editMenu_ = nullptr;
    QMenu *windowMenu_ = nullptr;
    QTreeWidget *tree_ = nullptr;
    QWidget *panel1_ = nullptr;
    QSplitter *split_ = nullptr;
    controls::TStatusProgressBar *progress_ = nullptr;
    QList<QLabel *> panels_;
    QList<QToolBar *> toolBars_;
    QHash<QString, QAction *> actions_;
    QHash<QString, QMenu *> menus_;
    QAction *recentSeparator_ = nullptr;
    QAction *secondManual_ = nullptr;
    THelpForm *helpForm_ = nullptr;
    QList<QAction *> windowListActions_;
    job::JobController *jobs_ = nullptr;
    TEditFindForm *findForm_ = nullptr;
    controls::TBrelSGridPrinter *gridPrint_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    class PrintRun;
    PrintRun *printRun_ = nullptr;   // the grid print under way
    job::CommCommands *comm_ = nullptr;
    // The placement fitted again once the window manager has framed the window.
    QTimer *fitTimer_ = nullptr;
    int fitTries_ = 0;
};

// The one main window of the program (set while it exists).
TMainForm *MainForm();

} // namespace orvik
