// THelpForm: the program's help window. Shows the pages of the help folder
// with Contents, Index, Back and Forward, and a search over the pages' text.
// One instance, non-modal; its placement is kept in the program ini.
#pragma once

#include <QWidget>

#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace orvik {

class HelpPages;

class THelpForm : public QWidget {
    Q_OBJECT
public:
    // home: the window the help window belongs to; iniPath: the program ini.
    THelpForm(QWidget *home, const QString &iniPath);
    ~THelpForm() override;

    // Shows the page (a file of the help folder) and brings the window up.
    bool ShowPage(const QString &file);
    // The file of the page shown now (empty before the first).
    QString CurrentPage() const;
    // Runs the search field's query; the hits are listed beside the page.
    void Search(const QString &query);
    QStringList SearchHits() const; // the listed pages' file names

    void SavePlacement() const;

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RestorePlacement();
    QRect FittedToScreen(const QRect &g) const;
    void ComeToFront();
    void PlaceOnceFramed();
    void StayUsableOver(QWidget *modal);
    QString folder() const;

    QWidget *home_;
    QWidget *modal_ = nullptr;
    QString iniPath_;
    QTextBrowser *browser_;
    QPushButton *contentsBtn_, *indexBtn_, *backBtn_, *forwardBtn_, *searchBtn_;
    QLineEdit *searchEdit_;
    QListWidget *hits_;
    std::unique_ptr<HelpPages> pages_;
    QString pagesFolder_;
    // Shown, its frame not yet known: placed again once the window manager
    // framed it (the frame's bar counts then).
    bool placing_ = false;
    int placeTries_ = 0;
};

} // namespace orvik
