#include "mainform.h"

#include "app/formtext.h"
#include "app/helpsystem.h"
#include "app/job/editorbase.h"
#include "app/toolicons.h"
#include "common/ui/dialogservice.h"
#include "controls/cutesplitter.h"
#include "controls/focusframe.h"
#include "controls/labelbuddies.h"
#include "controls/statusprogressbar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QShortcut>
#include <QShortcutEvent>
#include <QStatusBar>
#include <QStyleOptionMenuItem>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// The main window's actions, menus, tool bars, tree panel and status bar, and
// their captions from the text table.

#include <cstring>

namespace orvik {

namespace {

// Caption item (10, 1, n) and hint item (10, 2, h) of each action; 0 = none.
struct ActionText {
    const char *name;
    int caption;
    int hint;
};

constexpr ActionText kActionTexts[] = {
    {"AFile_New", 4, 10},         {"AFile_Open", 5, 11},          {"AFile_Close", 6, 0},
    {"AFile_Save", 7, 12},        {"AFile_SaveAs", 8, 0},         {"APrint_Setup", 9, 0},
    {"APrint_Preview", 10, 14},   {"APrint_Print", 11, 13},       {"AFile_Exit", 12, 0},
    {"ALoc_CommSet", 14, 0},      {"ALoc_TerminalAdrs", 15, 0},   {"ALoc_Modem", 156, 0},
    {"ALoc_Option", 153, 0},      {"ASearch_FindNew", 80, 0},     {"ASearch_FindNext", 81, 0},
    {"ASearch_FindPrevius", 82, 0}, {"AComm_GetEDF", 84, 21},     {"AComm_SendEDFAll", 86, 22},
    {"AComm_SendEdfPLU", 87, 0},  {"AComm_SendEdfClerk", 88, 0},  {"AComm_SendEdfGroup", 89, 0},
    {"AComm_SendEdfRate", 90, 0}, {"AComm_SendEdfCustomize", 91, 0}, {"AComm_GetRAM", 92, 23},
    {"AComm_SendRAM", 93, 24},    {"AComm_SendSelectBmp", 194, 0}, {"AComm_CvtRamToEdf", 94, 0},
    {"AComm_UpdateEdf", 177, 0},  {"AComm_SaveSendAll", 95, 26},  {"AComm_SetTimeDate", 96, 25},
    {"AComm_FlashRomUpdate", 97, 0}, {"AComm_PrbFlashRomUpdate", 163, 0}, {"AOption_Ascii", 99, 0},
    {"AOption_Kanji", 100, 0},    {"AOption_Font", 101, 0},       {"AOption_FixedFont", 102, 0},
    {"AOption_PrintFont", 103, 0}, {"AOption_Column", 190, 0},    {"AOption_Directory", 192, 0},
    {"AOption_BMP", 195, 0},      {"WindowCascade1", 107, 18},    {"WindowTileHorizontal1", 108, 19},
    {"WindowTileVertical1", 109, 20}, {"WindowArrangeAll1", 110, 0}, {"WindowMinimizeAll1", 111, 0},
    {"AHelp_Contents", 113, 0},   {"AHelp_Topics", 114, 0},       {"AHelp_HowTo", 115, 0},
    {"AHelp_MurnKumbVesh_pgm", 181, 0}, {"AHelp_murnyomb_d7pgm", 187, 0},
    {"AHelp_murnyomb_07pgm", 186, 0}, {"AHelp_About", 116, 0},   {"EditCut1", 0, 15},
    {"EditCopy1", 0, 16},         {"EditPaste1", 0, 17},          {"AToolBar_PgUp", 0, 27},
    {"AToolBar_Prev", 0, 28},     {"AToolBar_Next", 0, 29},       {"AToolBar_PgDn", 0, 30},
    {"AToolBar_DoubleChar", 0, 31},
};

struct MenuText {
    const char *name;
    int caption;
};

constexpr MenuText kMenuTexts[] = {
    {"Menu_File", 3},   {"Menu_Network", 13}, {"Menu_Edit", 19},   {"Menu_Search", 79},
    {"Menu_Comm", 83},  {"Menu_SendEdf", 85}, {"Menu_Option", 98}, {"Menu_Window", 106},
    {"Menu_Help", 112},
};

// F1, the Contents command's key: the page of the window the focus is in,
// an editor's (the page its Help button opens) or a window part's that
// carries a "helpContext", else the contents. The menu command itself always
// shows the contents.
class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        (void)watched;
        if (event->type() != QEvent::Shortcut)
            return false;
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            // A window of the workspace with the focus on its frame: its editor.
            if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
                if (auto *editor = qobject_cast<job::EditorBase *>(sub->widget())) {
                    editor->HelpBtnClick();
                    return true;
                }
            if (auto *editor = qobject_cast<job::EditorBase *>(w)) {
                editor->HelpBtnClick();
                return true;
            }
            if (const int context = w->property("helpContext").toInt(); context > 0) {
                ShowHelpContext(context);
                return true;
            }
            if (w->isWindow())
                break;
        }
        ShowHelpContents();
        return true;
    }
};

// F1 in a window of its own (a dialog or a message box) that has no help key
// of its own: the contents, never nothing.
class DialogHelpKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        if (!qobject_cast<QDialog *>(static_cast<QWidget *>(watched)->window()))
            return false;
        ShowHelpContents();
        return true;
    }
};

// A dialog narrower than its title: widened before it shows, so the window
// frame shows the title whole (in the desktop's title font) beside its icon
// and buttons, within the screen. Message and file boxes size themselves.
class DialogTitleRoom : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *d = qobject_cast<QDialog *>(watched);
        if (!d || !d->isWindow() || d->windowTitle().isEmpty() || qobject_cast<QMessageBox *>(d)
            || qobject_cast<QFileDialog *>(d))
            return false;
        const QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::TitleFont));
        const QRect screen = d->screen() ? d->screen()->availableGeometry() : QRect();
        int room = fm.horizontalAdvance(d->windowTitle()) + 5 * fm.height();
        if (!screen.isEmpty())
            room = std::min(room, screen.width() - 2 * fm.height());
        room = std::min(room, d->maximumWidth());
        if (d->width() >= room)
            return false;
        // Grown on both sides alike, kept on the screen.
        int x = d->x() - (room - d->width()) / 2;
        if (!screen.isEmpty())
            x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - room));
        d->resize(room, d->height());
        d->move(x, d->y());
        return false;
    }
};

// The letters the menu bar's titles underline, lower-case.
QString menuBarLetters(const QMenuBar *bar)
{
    QString letters;
    for (const QAction *a : bar->actions())
        if (const QKeySequence m = QKeySequence::mnemonic(a->text()); !m.isEmpty())
            letters += QKeySequence(m[0].key()).toString().toLower();
    return letters;
}

// The MDI window (an editor, a key image) that holds the widget; null when
// it is in none.
QMdiSubWindow *subWindowOf(QWidget *w)
{
    while (w && w->windowType() != Qt::SubWindow && !w->isWindow())
        w = w->parentWidget();
    return w ? qobject_cast<QMdiSubWindow *>(w) : nullptr;
}

// Alt and a menu title's letter open that menu from every window: the
// controls of the MDI windows underline other letters. Their captions are
// moved off the menu's letters when a window becomes active, and again just
// before Alt and a menu's letter are matched to a short-cut, for a caption
// the window changed since (a panel shown anew, a page switched).
class MenuLetterKeeper : public QObject {
public:
    explicit MenuLetterKeeper(QMainWindow *form) : QObject(form), form_(form) {}
    void keepOff(QWidget *window) const
    {
        if (window)
            controls::AvoidMnemonicLetters(window, menuBarLetters(form_->menuBar()));
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!(key->modifiers() & Qt::AltModifier) || (key->modifiers() & Qt::ControlModifier))
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (w->window() == form_)
            keepOff(subWindowOf(w));
        return false;
    }

private:
    QMainWindow *form_;
};

// Alt and a letter that more than one short-cut claims while the focus is in
// an editor window (its shown control and a hidden one, such as a pick-up
// button of a page not shown): the shown control's (a label's, a button's or
// a tab's underlined letter), every time, and it does what the letter does
// where it alone claims it: a button is pressed as by a click, a label's
// input takes the focus, a tab shows its page. Where several shown controls
// of the window underline the letter, each press takes the focus to the next
// of them. (No control underlines a menu title's letter: MenuLetterKeeper.)
class MenuLetterFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The platform hands an ambiguous letter to its claimants in turn:
        // the menu bar, or the control itself (which would only take the focus).
        if (event->type() != QEvent::Shortcut || !watched->isWidgetType() ||
            !static_cast<QShortcutEvent *>(event)->isAmbiguous())
            return false;
        if (static_cast<QWidget *>(watched)->window() != parent())
            return false;
        QWidget *window = QApplication::focusWidget();
        while (window && window->windowType() != Qt::SubWindow && !window->isWindow())
            window = window->parentWidget();
        if (!window || window->windowType() != Qt::SubWindow)
            return false;
        return claim(window, static_cast<QShortcutEvent *>(event)->key());
    }

private:
    // One control's claim of the letter: what the letter does to it alone
    // (act), and what it does when other controls share it (focus; false
    // when the control holds the focus already).
    struct Claim {
        std::function<void()> act;
        std::function<bool()> focus;
    };

    // The window's controls that underline the letter, in the window's
    // order. False when none claims the letter.
    static bool claim(QWidget *window, const QKeySequence &key)
    {
        QWidget *focus = QApplication::focusWidget();
        std::vector<Claim> claims;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisible() || !w->isEnabled())
                continue;
            if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy() && QKeySequence::mnemonic(l->text()) == key) {
                // The label claims its letter while it shows, as its own
                // short-cut does, even when its input cannot take the focus
                // now (a disabled box): the letter then does nothing, every
                // time, rather than open the menu on every other press.
                QWidget *input = l->buddy();
                auto take = [input, focus] {
                    if (focus == input || input->isAncestorOf(focus) || !input->isVisible() || !input->isEnabled())
                        return false;
                    input->setFocus(Qt::ShortcutFocusReason);
                    return true;
                };
                claims.push_back({take, take});
            } else if (auto *b = qobject_cast<QAbstractButton *>(w); b && QKeySequence::mnemonic(b->text()) == key) {
                QPointer<QAbstractButton> button(b);
                // Alone with its letter the button is pressed, as a click
                // presses it (the keyboard goes there with the click).
                claims.push_back({[button] {
                                      if (!button)
                                          return;
                                      if (button->focusPolicy() & Qt::ClickFocus)
                                          button->setFocus(Qt::ShortcutFocusReason);
                                      button->animateClick();
                                  },
                                  [b, focus] {
                                      if (focus == b)
                                          return false;
                                      b->setFocus(Qt::ShortcutFocusReason);
                                      return true;
                                  }});
            } else if (auto *t = qobject_cast<QTabBar *>(w)) {
                for (int i = 0; i < t->count(); ++i)
                    if (t->isTabEnabled(i) && QKeySequence::mnemonic(t->tabText(i)) == key) {
                        auto show = [t, i] {
                            if (t->currentIndex() == i)
                                return false;
                            t->setCurrentIndex(i);
                            return true;
                        };
                        claims.push_back({show, show});
                    }
            }
        }
        if (claims.size() == 1) {
            claims.front().act();
            return true;
        }
        for (const Claim &c : claims)
            if (c.focus())
                return true;
        // Every claim is met already (the focus is on the one input): the
        // key stays in the window.
        return !claims.empty();
    }
};

// The menu bar's titles as the application's style draws them, and the one
// the keyboard is on marked while the bar has the keyboard (Alt pressed
// alone): the style marks a title only while its menu is open, and the bar
// would wait for a letter with nothing to show it.
class MenuBarMarkStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_MenuBarItem && widget && widget->hasFocus() && (option->state & State_Selected))
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                QStyleOptionMenuItem marked = *item;
                marked.state |= State_Sunken;
                QProxyStyle::drawControl(element, &marked, painter, widget);
                return;
            }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// F10 takes the keyboard to the menu bar, as Alt pressed alone does: a
// menu's letter (without Alt) then opens it. Escape in a menu of the bar, or
// on the bar, or a chosen command, gives the keyboard back to the control
// that had it, however the bar got it (F10, Alt, a menu's letter): the style
// draws no mark on the bar while no menu is open, so a bar left with the
// keyboard would take the next keys unseen. Where no control had it (a job
// just opened, the control's window gone since) the window's own control
// takes it (home).
class MenuBarKey : public QObject {
public:
    MenuBarKey(QMenuBar *bar, std::function<void()> home) : QObject(bar), bar_(bar), home_(std::move(home))
    {
        bar->installEventFilter(this);
        // After a chosen command the keyboard goes back too, unless the
        // command put it elsewhere.
        connect(bar, &QMenuBar::triggered, this, [this] {
            closeMenus();
            QMetaObject::invokeMethod(this, [this] { giveBack(); }, Qt::QueuedConnection);
        });
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            if (now == bar_ && old && old != bar_ && old->window() == bar_->window())
                previous_ = old;
        });
    }
    void take()
    {
        QWidget *focus = QApplication::focusWidget();
        if (focus == bar_)
            return;
        previous_ = focus;
        bar_->setFocus(Qt::MenuBarFocusReason);
    }
    // The menus of the bar's own titles (not their sub-menus).
    void watchMenus()
    {
        for (QAction *a : bar_->actions())
            if (QMenu *m = a->menu())
                m->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != bar_) {
            // Escape in a menu of the bar closes it (its own handling runs
            // first), then the keyboard goes back.
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                QMetaObject::invokeMethod(this, [this] {
                    if (!QApplication::activePopupWidget())
                        giveBack();
                }, Qt::QueuedConnection);
            return false;
        }
        // The keyboard taken elsewhere (a click): nothing to give back.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            previous_ = nullptr;
            return false;
        }
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape ||
            QApplication::activePopupWidget())
            return false;
        bar_->setActiveAction(nullptr);
        giveBack();
        return true;
    }

private:
    // A command run while its menu stays open (a screen reader presses the
    // item of a menu it opened; a click or Enter closes the menus first)
    // closes them as a click does: an open menu would hold every key.
    void closeMenus()
    {
        std::vector<QMenu *> open;
        QList<QAction *> items = bar_->actions();
        for (qsizetype i = 0; i < items.size(); ++i)
            if (QMenu *m = items[i]->menu()) {
                if (m->isVisible())
                    open.push_back(m);
                items.append(m->actions());
            }
        for (auto m = open.rbegin(); m != open.rend(); ++m)
            (*m)->hide();
    }
    void giveBack()
    {
        QPointer<QWidget> back = std::exchange(previous_, nullptr);
        if (QApplication::focusWidget() != bar_)
            return;
        if (back && back->isVisible() && back->isEnabled())
            back->setFocus(Qt::MenuBarFocusReason);
        else if (home_)
            home_();
    }

    QMenuBar *bar_;
    QPointer<QWidget> previous_;
    std::function<void()> home_;
};

// Alt and a letter open the letter's menu, and the menu stays open. With a
// screen reader running, the accessibility bridge holds each key press and
// release until the reader has seen it, while the platform opens a menu from
// its letter at once; so the press of Alt itself, held back, reaches the menu
// that Alt and the letter opened, and a menu closes on an Alt press. Such a
// late Alt press (its key was first seen before the menu opened, and it
// reached no control meanwhile) is dropped; Alt pressed anew while a menu is
// open still closes it.
// The held press, handed on to the window, is asked about again before a
// control gets it, as a fresh key would be; the menu bar would take that for
// Alt going down anew, after the letter, and the release of Alt would then
// leave the bar waiting for keys unseen (the next key opening the File
// menu). That second asking is answered here: the key goes on to the
// control, and the bar goes by the first asking, made when the key went down.
class LateAltPress : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The platform asks first, at the moment the key goes down.
            if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Alt)
                break;
            if (handedOn_) {
                event->accept();
                return true;
            }
            if (!pending_) {
                pending_ = true;
                menuOpened_ = false;
            }
            break;
        case QEvent::Show:
            if (pending_ && qobject_cast<QMenu *>(watched) && static_cast<QWidget *>(watched)->isWindow())
                menuOpened_ = true;
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Alt || !pending_)
                break;
            // The held press handed on to the window (the platform's own
            // press comes to it as spontaneous).
            if (!watched->isWidgetType()) {
                handedOn_ = event->type() == QEvent::KeyPress && !event->spontaneous() && watched->isWindowType();
                break;
            }
            // The window hands the key on to a control (or the open menu):
            // that delivery is the one that counts.
            pending_ = false;
            handedOn_ = false;
            if (event->type() == QEvent::KeyPress && std::exchange(menuOpened_, false) &&
                qobject_cast<QMenu *>(watched))
                return true;
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool pending_ = false;     // Alt went down; its press reached no control yet
    bool menuOpened_ = false;  // a menu opened meanwhile
    bool handedOn_ = false;    // the held press came to the window; no control has it yet
};

} // namespace

// ---- construction ---------------------------------------------------------

QAction *TMainForm::addAction(const char *name, const char *shortcut)
{
    auto *a = new QAction(this);
    a->setObjectName(QLatin1String(name));
    if (shortcut)
        a->setShortcut(QKeySequence(QLatin1String(shortcut)));
    a->setIcon(ToolIcon(a->objectName()));
    actions_.insert(a->objectName(), a);
    QMainWindow::addAction(a);   // shortcuts work with the menus closed
    return a;
}

QMenu *TMainForm::addMenu(QMenu *parent, const char *name)
{
    QMenu *m = parent ? parent->addMenu(QString()) : menuBar()->addMenu(QString());
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    menus_.insert(m->objectName(), m);
    return m;
}

void TMainForm::createActions()
{
    for (const ActionText &t : kActionTexts)
        addAction(t.name);
    for (const char *n : {"AToolBar_First", "AToolBar_Last", "AToolBar_HPrev", "AToolBar_HNext"})
        addAction(n);
    for (int i = 1; i <= JobState::MaxRecentFiles; ++i) {
        QAction *a = addAction(qPrintable(QStringLiteral("AFile_Item%1").arg(i)));
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, i] { FileItemClickJob(i); });
    }
    action(QStringLiteral("AFile_New"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    action(QStringLiteral("AFile_Open"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    action(QStringLiteral("AFile_Save"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    action(QStringLiteral("APrint_Print"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    action(QStringLiteral("ASearch_FindNew"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    action(QStringLiteral("ASearch_FindNext"))->setShortcut(QKeySequence(Qt::Key_F3));
    action(QStringLiteral("ASearch_FindPrevius"))->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    action(QStringLiteral("AComm_SaveSendAll"))->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    action(QStringLiteral("AHelp_Contents"))->setShortcut(QKeySequence(Qt::Key_F1));
    action(QStringLiteral("AHelp_Contents"))->installEventFilter(new HelpKeyFilter(this));
    qApp->installEventFilter(new DialogHelpKeyFilter(this));
    qApp->installEventFilter(new DialogTitleRoom(this));
    common::ui::KeepKeyboardWithOpeners();
    action(QStringLiteral("AToolBar_DoubleChar"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    action(QStringLiteral("EditCut1"))->setShortcut(QKeySequence::Cut);
    action(QStringLiteral("EditCopy1"))->setShortcut(QKeySequence::Copy);
    action(QStringLiteral("EditPaste1"))->setShortcut(QKeySequence::Paste);
    for (QAction *a : actions_)
        a->setShortcutContext(Qt::WindowShortcut);
    // Ctrl+F4, the desktop's key for closing the active window of a
    // workspace, closes it as its frame's Close does (with the save question
    // of an edited window), where the workspace does not take the key itself.
    if (!QKeySequence::keyBindings(QKeySequence::Close).contains(QKeySequence(Qt::CTRL | Qt::Key_F4)))
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this), &QShortcut::activated, this, [this] {
            if (QMdiSubWindow *w = mdi_ ? mdi_->activeSubWindow() : nullptr)
                w->close();
        });

    auto on = [this](const char *name, auto handler) {
        connect(action(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("AFile_Exit", [this] { close(); });
    on("AOption_Ascii", [this] { Option_AsciiTable(); });
    on("AOption_Kanji", [this] { Option_KanjiTable(); });
    on("AOption_Font", [this] { Option_DisplayFont(); });
    on("AOption_FixedFont", [this] { Option_FixedDisplayFont(); });
    on("AOption_PrintFont", [this] { Option_PrintDisplayFont(); });
    on("AOption_Directory", [this] { Option_DefaultDirectory(); });
    on("AOption_BMP", [this] { Option_BMP(); });
    on("AOption_Column", [this] { Option_PluList(); });
    on("WindowCascade1", [this] { cascadeWindows(); });
    on("WindowTileHorizontal1", [this] { tileHorizontally(); });
    on("WindowTileVertical1", [this] { tileVertically(); });
    on("WindowArrangeAll1", [this] { arrangeIcons(); });
    on("WindowMinimizeAll1", [this] { minimizeAll(); });
    on("AHelp_Contents", [] { ShowHelpContents(); });
    on("AHelp_Topics", [] { ShowHelpIndex(); });
    on("AHelp_HowTo", [] { ShowHelpContents(); });
    on("AHelp_About", [this] { AHelp_AboutExecute(); });
    // The platform's clipboard commands act on the focused edit; on a
    // control without them (a grid with no cell open) they do nothing.
    for (const char *cmd : {"cut", "copy", "paste"}) {
        const QString name = QStringLiteral("Edit%1%2").arg(QChar(cmd[0]).toUpper(), QLatin1String(cmd + 1)) +
                             QLatin1Char('1');
        connect(action(name), &QAction::triggered, this, [cmd] {
            QWidget *w = QApplication::focusWidget();
            if (w && w->metaObject()->indexOfMethod(QByteArray(cmd) + "()") >= 0)
                QMetaObject::invokeMethod(w, cmd);
        });
    }
}

void TMainForm::createMenus()
{
    auto *letters = new MenuLetterKeeper(this);
    letters->setObjectName(QStringLiteral("MenuLetterKeeper"));
    qApp->installEventFilter(letters);
    qApp->installEventFilter(new MenuLetterFilter(this));
    auto *mark = new MenuBarMarkStyle;
    mark->setParent(menuBar());
    menuBar()->setStyle(mark);
    qApp->installEventFilter(new LateAltPress(this));
    // The bar gives the keyboard, where no control of the window had it, to
    // the active editor window's control, else to the Edit tree.
    auto *menuKey = new MenuBarKey(menuBar(), [this] {
        if (QMdiSubWindow *sub = mdi_->activeSubWindow(); sub && sub->widget()) {
            QWidget *control = sub->widget()->focusWidget();
            (control ? control : sub->widget())->setFocus(Qt::MenuBarFocusReason);
        } else if (tree_->isVisible()) {
            tree_->setFocus(Qt::MenuBarFocusReason);
        }
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, menuKey, &MenuBarKey::take);
    QMenu *file = addMenu(nullptr, "Menu_File");
    file->addAction(action(QStringLiteral("AFile_New")));
    file->addAction(action(QStringLiteral("AFile_Open")));
    file->addAction(action(QStringLiteral("AFile_Close")));
    file->addSeparator();
    file->addAction(action(QStringLiteral("AFile_Save")));
    file->addAction(action(QStringLiteral("AFile_SaveAs")));
    file->addSeparator();
    file->addAction(action(QStringLiteral("APrint_Setup")));
    file->addAction(action(QStringLiteral("APrint_Preview")));
    file->addAction(action(QStringLiteral("APrint_Print")));
    file->addSeparator();
    for (int i = 1; i <= JobState::MaxRecentFiles; ++i)
        file->addAction(action(QStringLiteral("AFile_Item%1").arg(i)));
    recentSeparator_ = file->addSeparator();
    recentSeparator_->setVisible(false);
    file->addAction(action(QStringLiteral("AFile_Exit")));

    QMenu *network = addMenu(nullptr, "Menu_Network");
    network->addAction(action(QStringLiteral("ALoc_CommSet")));
    network->addAction(action(QStringLiteral("ALoc_TerminalAdrs")));
    network->addSeparator();
    network->addAction(action(QStringLiteral("ALoc_Modem")));
    network->addAction(action(QStringLiteral("ALoc_Option")));

    editMenu_ = addMenu(nullptr, "Menu_Edit");

    QMenu *search = addMenu(nullptr, "Menu_Search");
    for (const char *n : {"ASearch_FindNew", "ASearch_FindNext", "ASearch_FindPrevius"})
        search->addAction(action(QLatin1String(n)));

    QMenu *comm = addMenu(nullptr, "Menu_Comm");
    comm->addAction(action(QStringLiteral("AComm_GetEDF")));
    QMenu *send = addMenu(comm, "Menu_SendEdf");
    for (const char *n : {"AComm_SendEDFAll", "AComm_SendEdfPLU", "AComm_SendEdfClerk", "AComm_SendEdfGroup",
                          "AComm_SendEdfRate", "AComm_SendEdfCustomize"})
        send->addAction(action(QLatin1String(n)));
    comm->addSeparator();
    comm->addAction(action(QStringLiteral("AComm_GetRAM")));
    comm->addAction(action(QStringLiteral("AComm_SendRAM")));
    comm->addSeparator();
    comm->addAction(action(QStringLiteral("AComm_SendSelectBmp")));
    comm->addSeparator();
    comm->addAction(action(QStringLiteral("AComm_CvtRamToEdf")));
    comm->addSeparator();
    comm->addAction(action(QStringLiteral("AComm_UpdateEdf")));
    comm->addSeparator();
    comm->addAction(action(QStringLiteral("AComm_SaveSendAll")));
    comm->addAction(action(QStringLiteral("AComm_SetTimeDate")));
    comm->addSeparator();
    comm->addAction(action(QStringLiteral("AComm_FlashRomUpdate")));
    comm->addAction(action(QStringLiteral("AComm_PrbFlashRomUpdate")));

    QMenu *options = addMenu(nullptr, "Menu_Option");
    options->addAction(action(QStringLiteral("AOption_Ascii")));
    options->addAction(action(QStringLiteral("AOption_Kanji")));
    options->addSeparator();
    options->addAction(action(QStringLiteral("AOption_Font")));
    options->addAction(action(QStringLiteral("AOption_FixedFont")));
    options->addAction(action(QStringLiteral("AOption_PrintFont")));
    options->addSeparator();
    options->addAction(action(QStringLiteral("AOption_Column")));
    options->addAction(action(QStringLiteral("AOption_Directory")));
    options->addSeparator();
    options->addAction(action(QStringLiteral("AOption_BMP")));

    windowMenu_ = addMenu(nullptr, "Menu_Window");
    for (const char *n : {"WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1", "WindowArrangeAll1",
                          "WindowMinimizeAll1"})
        windowMenu_->addAction(action(QLatin1String(n)));
    action(QStringLiteral("WindowArrangeAll1"))->setVisible(false);
    connect(windowMenu_, &QMenu::aboutToShow, this, &TMainForm::updateWindowMenu);

    QMenu *help = addMenu(nullptr, "Menu_Help");
    help->addAction(action(QStringLiteral("AHelp_Contents")));
    help->addAction(action(QStringLiteral("AHelp_Topics")));
    help->addAction(action(QStringLiteral("AHelp_HowTo")));
    action(QStringLiteral("AHelp_HowTo"))->setVisible(false);
    help->addSeparator();
    help->addAction(action(QStringLiteral("AHelp_MurnKumbVesh_pgm")));
    help->addAction(action(QStringLiteral("AHelp_murnyomb_d7pgm")));
    help->addAction(action(QStringLiteral("AHelp_murnyomb_07pgm")));
    help->addSeparator();
    help->addAction(action(QStringLiteral("AHelp_About")));
    menuKey->watchMenus();
}

void TMainForm::createToolBars()
{
    const std::vector<std::vector<const char *>> bars = {
        {"AFile_New", "AFile_Open", "AFile_Save", nullptr, "APrint_Print", "APrint_Preview", nullptr,
         "ASearch_FindNew", nullptr, "EditCut1", "EditCopy1", "EditPaste1", nullptr, "WindowCascade1",
         "WindowTileHorizontal1", "WindowTileVertical1"},
        {"AComm_GetEDF", "AComm_SendEDFAll", nullptr, "AComm_GetRAM", "AComm_SendRAM", nullptr,
         "AComm_SetTimeDate"},
        {"AComm_SaveSendAll", nullptr, "AToolBar_DoubleChar", nullptr, "AToolBar_PgUp", "AToolBar_Prev",
         "AToolBar_Next", "AToolBar_PgDn"},
    };
    int n = 1;
    for (const auto &buttons : bars) {
        auto *bar = new QToolBar(this);
        bar->setObjectName(QStringLiteral("ToolBar%1").arg(n++));
        bar->setIconSize(QSize(22, 22));
        for (const char *name : buttons) {
            if (name)
                bar->addAction(action(QLatin1String(name)));
            else
                bar->addSeparator();
        }
        if (n == 3)
            addToolBarBreak(Qt::TopToolBarArea);   // the control bar holds two rows
        addToolBar(Qt::TopToolBarArea, bar);
        toolBars_ << bar;
    }
}

void TMainForm::createCentre()
{
    auto *split = new controls::TCuteSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Split"));
    split->setSplitterWidth(7);
    split->setMinSize(1);
    split->setColor(palette().color(QPalette::Button));
    split->setBandType(controls::cbtNetscape);
    split_ = split;
    split_->setChildrenCollapsible(false);

    panel1_ = new QWidget(split_);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setMinimumWidth(1);
    auto *layout = new QHBoxLayout(panel1_);
    layout->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeWidget(panel1_);
    tree_->setObjectName(QStringLiteral("EditMenuTree"));
    tree_->setAccessibleName(tr("Edit windows"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setMouseTracking(true);
    tree_->setAttribute(Qt::WA_Hover);
    tree_->setItemDelegate(new controls::FocusFrameDelegate(tree_));
    layout->addWidget(tree_);

    mdi_ = new QMdiArea(split_);
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setBackground(QColor(0x9C, 0xA8, 0xC8));
    // Ctrl+Tab and the Window menu's list bring a window past the area's edge into view.
    auto *letters = static_cast<MenuLetterKeeper *>(findChild<QObject *>(QStringLiteral("MenuLetterKeeper")));
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this, letters](QMdiSubWindow *w) {
        scrollIntoView(w);
        // The window's underlined letters off the menu's, and once the
        // window that opens is whole too.
        letters->keepOff(w);
        QMetaObject::invokeMethod(letters, [letters, window = QPointer<QMdiSubWindow>(w)] { letters->keepOff(window); },
                                  Qt::QueuedConnection);
        // The last editor window closed (Ctrl+F4, its Close): the Edit tree
        // takes the keyboard, once the close is done, where no control holds it.
        if (!w)
            QMetaObject::invokeMethod(this, [this] { treeTakesTheKeyboard(); }, Qt::QueuedConnection);
    });

    split_->addWidget(panel1_);
    split_->addWidget(mdi_);
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    split_->setSizes({161, 786 - 161 - 7});
    setCentralWidget(split_);
}

// With no editor window left, the keyboard on nothing of the main window's
// (the closed window's control went with it) goes to the Edit tree, on its
// item, so that the next key moves it and a screen reader hears the item.
void TMainForm::treeTakesTheKeyboard()
{
    if (!mdi_->subWindowList().isEmpty() || !isActiveWindow() || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget() || !tree_->isVisible() || !tree_->isEnabled())
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != this && focus->isVisible() && focus != menuBar() && !mdi_->isAncestorOf(focus))
        return;
    if (!tree_->currentItem() && tree_->topLevelItemCount() > 0)
        tree_->setCurrentItem(tree_->topLevelItem(0));
    tree_->setFocus(Qt::OtherFocusReason);
    // The reader hears the item the keyboard is on, as after a move in the
    // tree (the tree's own report names only the tree).
    QTreeWidgetItem *item = tree_->currentItem();
    QAccessibleInterface *iface = QAccessible::isActive() && item ? QAccessible::queryAccessibleInterface(tree_) : nullptr;
    if (!iface || !tree_->hasFocus())
        return;
    const QRect shown = tree_->visualItemRect(item);
    const QRect at(tree_->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface *cell = iface->child(i); cell && cell->rect() == at) {
            QAccessibleEvent focus(tree_, QAccessible::Focus);
            focus.setChild(i);
            QAccessible::updateAccessibility(&focus);
            return;
        }
}

void TMainForm::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("Status"));
    const int widths[] = {250, 152, 50};
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(widths[i]);
        panels_ << panel;
        if (i == 1) {
            // Panel 1 hosts the progress bar of long operations.
            progress_ = new controls::TStatusProgressBar(panel);
            progress_->setObjectName(QStringLiteral("StatusProgressBar1"));
            progress_->setMin(0);
            progress_->setMax(100);
            progress_->setPosition(0);
            auto *l = new QHBoxLayout(panel);
            l->setContentsMargins(1, 1, 1, 1);
            l->addWidget(progress_);
        }
        bar->addPermanentWidget(panel, i == 2 ? 1 : 0);
    }
}

// ---- captions -----------------------------------------------------------------

void TMainForm::SetCaption()
{
    for (const MenuText &t : kMenuTexts)
        menu(QLatin1String(t.name))->setTitle(FormText(10, 1, t.caption));
    for (const ActionText &t : kActionTexts) {
        QAction *a = action(QLatin1String(t.name));
        const QString hint = t.hint ? FormText(10, 2, t.hint) : QString();
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        const QString shortHint = bar >= 0 ? hint.left(bar) : hint;
        const QString longHint = bar >= 0 ? hint.mid(bar + 1) : hint;
        if (t.caption)
            a->setText(FormText(10, 1, t.caption));
        else if (!shortHint.isEmpty())
            a->setText(shortHint);
        if (!hint.isEmpty()) {
            a->setToolTip(shortHint);
            a->setStatusTip(longHint);
        }
    }
    for (const char *n : {"AToolBar_First", "AToolBar_Last", "AToolBar_HPrev", "AToolBar_HNext"})
        action(QLatin1String(n))->setText(QLatin1String(n + std::strlen("AToolBar_")));
    // A tool button is read by its hint ("Send ECR Preset Data"), which says
    // what a caption made for a sub-menu ("All") does not.
    for (QToolBar *bar : toolBars_)
        for (QAction *a : bar->actions())
            if (QWidget *button = bar->widgetForAction(a); button && !a->toolTip().isEmpty())
                button->setAccessibleName(a->toolTip());
}

} // namespace orvik
