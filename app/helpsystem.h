// The help layer: contents, index and context pages of the program's help,
// kept as HTML pages in a folder under HELP/ and shown in the program's help
// window (the viewer), and the programming manuals, opened with the desktop's
// handler for their file type. Without a viewer the pages go to the desktop's
// handler too.
//
// A help file "<folder>/name.chm" maps to the page folder "<folder>/HELP/name/":
//   contents  -> index.html
//   index     -> keywords.html
//   context N -> N.html (contents when that page is missing)
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QObject;
class QWidget;

namespace orvik {

class HelpSystem {
public:
    static HelpSystem &instance();

    // Application.HelpFile: the file named by the help calls.
    void setHelpFile(const QString &path) { helpFile_ = path; }
    const QString &helpFile() const { return helpFile_; }

    // Each returns false when nothing could be shown (no page for the help file).
    bool showContents();
    bool showIndex();
    bool showContext(int context);
    // A programming manual: the file itself, through the desktop's handler.
    bool showManual(const QString &path);
    // Any file of the program's making (an exported workbook) through the
    // desktop's handler (the opener tests replace).
    bool openDocument(const QString &path) { return open(path); }
    // The help engine is told to quit when the program closes.
    void quit();
    bool quitRequested() const { return quit_; }

    // Where a page would be shown (empty when there is none).
    QString pageFor(const QString &page) const;
    QString contextPage(int context) const;

    // The folder of the help file's pages (empty without a help file).
    QString pagesFolder() const;
    // Whether the help file's pages are there (its folder with its contents page).
    bool pagesInstalled() const;

    // Tests replace the desktop opener; the default is QDesktopServices::openUrl.
    using Opener = std::function<bool(const QUrl &)>;
    void setOpener(Opener opener) { opener_ = std::move(opener); }
    // The window that shows the program's own pages (a page file in, false
    // when it could not show it); null hands the pages to the opener.
    using Viewer = std::function<bool(const QString &file)>;
    // While there is one, the communications library's Help buttons show
    // their pages in it too.
    void setViewer(Viewer viewer);
    bool hasViewer() const { return bool(viewer_); }
    // A page file in the viewer (without one, through the opener).
    bool showPage(const QString &file) { return openPage(file); }

private:
    bool open(const QString &file);
    bool openPage(const QString &file);
    QString helpFile_;
    Opener opener_;
    Viewer viewer_;
    QObject *host_ = nullptr;   // the library's way to the viewer
    bool quit_ = false;
};

// Short forms used by every Help button; when the help pages are not installed
// they say so in a box.
void ShowHelpContents();
void ShowHelpIndex();
void ShowHelpContext(int context);

// F1 in a dialog window opens the help context the window carries in its
// "helpContext" property (set it before or after; 0 or none: the contents).
// The key works while the widget is a window of its own; inside the main
// window's workspace the main window's F1 reads the property instead.
void InstallHelpKey(QWidget *window);
void SetHelpContext(QWidget *window, int context);

} // namespace orvik
