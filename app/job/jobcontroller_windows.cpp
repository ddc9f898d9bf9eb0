// The job controller's editor windows: Edit-menu entries run, editors made
// and closed, the MDI children listed, saved and restored, the move keys.
#include "app/job/jobcontroller_p.h"
#include "controls/labelbuddies.h"
#include "controls/readerfocus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace job {

TActionA* JobController::SearchEditAction(const QString& edfName, const QString& templateName) const
{
    const QString caption = d->caption(templateName.toStdString().c_str());
    for (TActionA* e : Entries())
        if (e->EdfName.compare(edfName, Qt::CaseInsensitive) == 0 && e->text() == caption &&
            e->SrcName == templateName)
            return e;
    return nullptr;
}

bool JobController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->w.editTree && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QTreeWidgetItem* item = d->w.editTree->currentItem();
            if (auto* e = item ? item->data(0, kEntryRole).value<TActionA*>() : nullptr)
                if (e->isEnabled())
                    ExecuteEntry(e);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// --- Openers -------------------------------------------------------------------

int JobController::FindMDIChild(const QString& className) const
{
    QList<QMdiSubWindow*> kids = d->children();
    for (int i = 0; i < kids.size(); ++i)
        if (EditorBase* e = Impl::editorOf(kids[i]); e && e->ClassName() == className)
            return i;
    return -1;
}

void JobController::ShowMDIChild(TActionA* entry, const QString& className)
{
    if (!entry)
        return;
    QList<QMdiSubWindow*> kids = d->children();
    // A key-image window that names its owner is the one of the entry's editor.
    auto ownedElsewhere = [entry](EditorBase* e) {
        EditorBase* owner = e->ImageOwner();
        return owner && owner->Action() != entry;
    };
    for (int i = 0; i < kids.size(); ++i) {
        EditorBase* e = Impl::editorOf(kids[i]);
        if (e && e->ClassName() == className && GetEdfMDIChildren(i) == entry->EdfName && !ownedElsewhere(e)) {
            if (kids[i]->isMinimized())
                kids[i]->showNormal();
            d->w.mdiArea->setActiveSubWindow(kids[i]);
            kids[i]->raise();
            return;
        }
    }
}

void JobController::ExecuteEntry(TActionA* entry)
{
    if (!entry || !JobOpen())
        return;
    // A job file that has gone since the open (renamed in a file dialog,
    // moved by another program) opens no empty window: said as a save says it.
    if (!entry->isChecked() && !QFileInfo(entry->EdfName).isFile()) {
        showFileError(kResultFileError, bytesPath(entry->EdfName) + ": " + common::GetFormText(10, 901, 120));
        return;
    }
    try {
        openEntry(entry);
    } catch (const std::exception& ex) {
        // An editor that fails while it is made shows its error; no exception
        // leaves the handler.
        DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), QString::fromLocal8Bit(ex.what()));
    }
}

void JobController::openEntry(TActionA* entry)
{
    const std::string src = entry->SrcName.toStdString();
    const int model = ModelCode();
    const bool large = isLargeSeries(model);
    orvik::JobState& st = orvik::jobState();
    auto show = [&](const char* cls) { ShowMDIChild(entry, QString::fromLatin1(cls)); };
    auto open = [&](const char* cls) { return CreateEditor(QString::fromLatin1(cls), entry); };
    auto common = [&](const char* cls) {
        if (entry->isChecked())
            show(cls);
        else
            open(cls);
    };
    auto isOpen = [&](const char* cls) { return FindMDIChild(QString::fromLatin1(cls)) >= 0; };
    auto showTouchSearch = [&]() {
        show("TEditKeyImageForm");
        for (const char* c : kTouchSearch)
            if (isOpen(c)) {
                show(c);
                return true;
            }
        return false;
    };
    // The PLU, graphic-button and touch-screen layout editors open one at a
    // time: when the one asked for does not open and none comes forward, a box
    // names the one that is open.
    auto sayOneAtATime = [&]() {
        EditorBase* holder = d->btnOwner;
        for (QMdiSubWindow* k : d->children()) {
            EditorBase* e = Impl::editorOf(k);
            if (holder || !e)
                break;
            for (const char* c : kTouchClasses)
                if (e->ClassName() == QLatin1String(c))
                    holder = e;
        }
        QString text = tableText(10, 246, 1, "The PLU, graphic-button and touch-screen layout editors share the button "
                                             "data and open one at a time.");
        if (holder)
            text += QStringLiteral("\n\n") + tableText(10, 246, 2, "Close \"%1\" first.").arg(holder->windowTitle());
        DialogService::information(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), text);
    };

    static const char* const kKeyTemplates[] = {"AEdit_FlatKey", "AEdit_StrokeKey", "AEdit_FlatKeyPask",
                                                "AEdit_StrokeKeyPask"};
    for (int kind = 0; kind < 4; ++kind) {
        if (src != kKeyTemplates[kind])
            continue;
        std::vector<const char*> family;
        if (large) {
            family = {"TEditFlatKeyKelv", "TEditStrokeKeyKelv", "TEditFlatKeyPask", "TEditStrokeKeyPask"};
        } else {
            int p = paraInt(1230);
            if (kind > 1 || (p != 0 && p != 1))
                return;
            family = p == 0 ? std::vector<const char*>{"TEditFlatKey", "TEditStrokeKey"}
                            : std::vector<const char*>{"TEditFlatKeyVesh3", "TEditStrokeKeyVesh3"};
        }
        bool busy = entry->isChecked();
        for (const char* c : family)
            busy = busy || isOpen(c);
        if (busy) {
            show("TEditKeyImageForm");
            show(family[size_t(kind)]);
        } else {
            open(family[size_t(kind)]);
        }
        return;
    }

    static const char* const kTouchTemplates[] = {
        "AEdit_TouchREG", "AEdit_TouchXZ1Z2", "AEdit_TouchSignOn", "AEdit_TouchCondiment", "AEdit_TouchLookup",
        "AEdit_TouchREG2", "AEdit_TouchTablePlan", "AEdit_TouchLookup2", "AEdit_TouchColor"};
    for (int kind = 0; kind < 9; ++kind) {
        if (src != kTouchTemplates[kind])
            continue;
        if (!large)
            return;
        const char* cls = kTouchClasses[kind];
        bool busy = entry->isChecked();
        for (const char* c : kTouchClasses)
            busy = busy || isOpen(c);
        if (busy) {
            show("TEditKeyImageForm");
            show(cls);
            if (!isOpen(cls))
                sayOneAtATime();
            return;
        }
        if (kind == 1 || kind == 6 || kind == 8) {
            open(cls);
            return;
        }
        if (st.PluGFieldUsed && st.BtnEditorOpen) {
            // The open one comes forward, and a box says which to close first.
            if (isOpen("TEditGraphicButtonForm"))
                show("TEditGraphicButtonForm");
            else if (isOpen("TEditPluKelvForm"))
                show("TEditPluKelvForm");
            sayOneAtATime();
            return;
        }
        if (kind == 3 && isOpen("TEditCondiment")) {
            show("TEditCondiment");
            return;
        }
        if (kind == 4 && isOpen("TEditLookUp")) {
            show("TEditLookUp");
            return;
        }
        open(cls);  // the window takes the button-editor flag itself when it must
        return;
    }

    if (src == "AEdit_PLU") {
        if (!large)
            return common("TEditPluForm");
        if (entry->isChecked())
            show("TEditPluKelvForm");
        else if (!st.BtnEditorOpen)
            open("TEditPluKelvForm");
        else {
            if (isOpen("TEditGraphicButtonForm"))
                show("TEditGraphicButtonForm");
            else
                showTouchSearch();
            sayOneAtATime();
        }
        return;
    }
    if (src == "AEdit_GraphicButton") {
        if (entry->isChecked())
            show("TEditGraphicButtonForm");
        else if (!st.BtnEditorOpen)
            open("TEditGraphicButtonForm");
        else {
            if (isOpen("TEditPluKelvForm"))
                show("TEditPluKelvForm");
            else
                showTouchSearch();
            sayOneAtATime();
        }
        return;
    }
    if (src == "AEdit_Lookup" || src == "AEdit_Condiment") {
        const bool lookup = src == "AEdit_Lookup";
        const char* cls = lookup ? "TEditLookUp" : "TEditCondiment";
        const char* touch = lookup ? "TEditTouchTovelLookUp" : "TEditTouchTovelCondiment";
        if (entry->isChecked()) {
            show(cls);
        } else if (isOpen(touch)) {
            show("TEditKeyImageForm");
            show(touch);
        } else {
            open(cls);
        }
        return;
    }
    if (src == "AEdit_PcntRate")
        return common(orvik::GetParaText(1214) == "1" ? "TEditPCnt7Rate" : "TEditPcntRate");
    if (src.rfind("AEdit_Tax", 0) == 0 && src.size() == 10 && src[9] >= '1' && src[9] <= '4') {
        std::string cls = (large ? "TEditTaxKelv" : "TEditTax") + src.substr(9);
        return common(cls.c_str());
    }
    if (src == "AEdit_PluModifier")
        return common(large ? "TEditPluModifierFormKelv" : "TEditPluModifierForm");
    if (src == "AEdit_QtyDiscount" || src == "AEdit_MandM")
        return common("TEditQtyDiscountForm");
    auto it = commonRule().find(src);
    if (it != commonRule().end())
        common(it->second.c_str());
}

namespace {
// The record code a class must find in the descriptor table (0: none).
int requiredCode(const EditorClass& cls, const std::string& templ)
{
    std::string_view name = cls.name;
    if (name == "TEditQtyDiscountForm")
        return templ == "AEdit_MandM" ? 7007 : 7002;
    if ((name == "TEditFlatKeyKelv" || name == "TEditStrokeKeyKelv") && paraInt(1220) == 6)
        return name == "TEditFlatKeyKelv" ? 217 : 218;
    return cls.codes.empty() ? 0 : cls.codes.front();
}

// Quantity discount and mix-and-match share one class: its record is 7002
// or 7007, whichever the descriptor table holds first.
std::string qtyDiscountTemplate()
{
    for (const orvik::TParaDat& p : orvik::jobTables().Para) {
        if (p.Code == 7002)
            return "AEdit_QtyDiscount";
        if (p.Code == 7007)
            return "AEdit_MandM";
    }
    return "AEdit_QtyDiscount";
}
}  // namespace

EditorBase* JobController::CreateEditor(const QString& className, TActionA* entry)
{
    const EditorClass* cls = FindEditorClass(className.toStdString());
    if (!cls || !d->w.mdiArea)
        return nullptr;
    orvik::JobState& st = orvik::jobState();
    std::string templ = cls->templateAction;
    if (std::string_view(cls->name) == "TEditQtyDiscountForm")
        templ = entry ? entry->SrcName.toStdString() : qtyDiscountTemplate();
    if (!entry && !templ.empty())
        entry = SearchEditAction(qpath(st.EdfPath), QString::fromStdString(templ));
    int code = requiredCode(*cls, templ);
    if (!entry || (code != 0 && !HasRecordCode(code))) {
        common::ui::ShowErrorCode(kErrorMissingCode, d->w.mainWindow);
        return nullptr;
    }
    const bool takesFlag = setsButtonFlag(*cls, st.PluGFieldUsed);
    EditorFactory factory = cls->factory ? cls->factory : &GenericRecordForm::Create;
    struct CreatingFlag {
        bool& flag;
        explicit CreatingFlag(bool& f) : flag(f) { flag = true; }
        ~CreatingFlag() { flag = false; }
    };
    EditorBase* editor = nullptr;
    {
        CreatingFlag creating(st.EditorCreating);
        editor = factory(*this, *cls, entry);
    }
    if (!editor)
        return nullptr;
    // A screen reader hears where the focus is once the window has opened,
    // not each control the opening passes it through.
    controls::HoldReaderFocus();
    SetEditorEntry(*editor, entry);
    SetEditorEdf(*editor, entry->EdfName);
    QString title = QString::fromStdString(StripAccelerators(entry->text().toStdString()));
    if (!entry->EcrName.isEmpty())
        title += QStringLiteral(" - ") + entry->EcrName;
    editor->setWindowTitle(title);

    // Keyboard and touch editors make their own key-image window; the stand-in
    // record window gets one here so the openers find it the same way.
    if (hasKeyImage(*cls) && !cls->factory) {
        if (const EditorClass* img = FindEditorClass("TEditKeyImageForm")) {
            auto* image = new GenericRecordForm(*this, *img, entry);
            SetEditorEdf(*image, entry->EdfName);
            image->setWindowTitle(tr("Keyboard Layout"));
            QMdiSubWindow* isub = d->w.mdiArea->addSubWindow(image);
            isub->setAttribute(Qt::WA_DeleteOnClose);
            image->show();
            d->keyImages[editor] = isub;
        }
    }
    // The size the editor gave itself is its designed size; the MDI child
    // would otherwise take the size hint of a window without its controls.
    const QSize designed = editor->testAttribute(Qt::WA_Resized) ? editor->size() : QSize();
    QPointer<QMdiSubWindow> sub = d->w.mdiArea->addSubWindow(editor);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    d->w.mdiArea->setActiveSubWindow(sub);
    if (takesFlag) {
        st.BtnEditorOpen = true;
        d->btnOwner = editor;
    }
    entry->setChecked(true);
    OpenMDI();
    editor->SetFont();
    editor->EditorOpened();
    controls::BuddyLayoutLabels(editor);
    controls::NameInputsForReader(editor);
    disableSending(editor);
    ToolBarsLastInTabOrder(editor);
    if (sub && sub->isVisible()) {
        PlaceEditorWindow(sub, designed);
        // The editor's key-image window beside it, not over it.
        QList<QPointer<QMdiSubWindow>> images;
        for (QMdiSubWindow* other : d->w.mdiArea->subWindowList()) {
            auto* image = qobject_cast<EditorBase*>(other->widget());
            if (other != sub && image && image->ImageOwner() == editor && other->isVisible()) {
                PlaceBeside(other, sub);
                images << other;
            }
        }
        // An editor that opened maximised (another window was) is placed with
        // its key sheets when it is first restored, as it opens on its own:
        // the same size, its sheets beside it.
        const bool maximised = sub->isMaximized() ||
            std::any_of(images.begin(), images.end(), [](const QPointer<QMdiSubWindow>& i) { return i && i->isMaximized(); });
        if (maximised) {
            auto once = std::make_shared<QMetaObject::Connection>();
            QPointer<QMdiSubWindow> editorSub(sub);
            *once = QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                                     [once, editorSub, images](Qt::WindowStates before, Qt::WindowStates now) {
                if (!(before & Qt::WindowMaximized) || (now & (Qt::WindowMaximized | Qt::WindowMinimized)))
                    return;
                QObject::disconnect(*once);
                QMetaObject::invokeMethod(editorSub, [editorSub, images] {
                    for (QMdiSubWindow* image : images)
                        if (editorSub && image && image->isVisible())
                            PlaceBeside(image, editorSub);
                }, Qt::QueuedConnection);
            });
        }
        // The editor, not its key sheet, is the active window; the sheet stays
        // in front of it, so that where the two overlap its keys are seen. A
        // key-image window with nothing to work with (a keyboard without a key
        // sheet) stays behind its editor, as Tile leaves it.
        if (d->w.mdiArea->activeSubWindow() != sub)
            d->w.mdiArea->setActiveSubWindow(sub);
        FocusFirstDataControl(editor);
        auto sheetsInFront = [images] {
            for (QMdiSubWindow* image : images) {
                if (!image)
                    continue;
                if (image->widget() && image->widget()->property(kTiledAside).toBool())
                    image->lower();
                else
                    image->raise();
            }
        };
        sheetsInFront();
        // Again once the activation the area has queued is done.
        QPointer<EditorBase> opened(editor);
        QMetaObject::invokeMethod(d->w.mdiArea, [opened, sheetsInFront] {
            if (opened && opened->isVisible())
                FocusFirstDataControl(opened);
            sheetsInFront();
            // After what the control that took the focus still has to say.
            QMetaObject::invokeMethod(qApp, &controls::ReleaseReaderFocus, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(qApp, &controls::ReleaseReaderFocus, Qt::QueuedConnection);
    }
    return editor;
}

namespace {
// The pixels the window's shown tables and rows of page tabs lack to show
// every column and tab: what their scrolling hides, one beside the other.
int WidthToShowAll(const QWidget* w)
{
    if (!w)
        return 0;
    int tables = 0, tabs = 0;
    for (const QAbstractItemView* v : w->findChildren<QAbstractItemView*>())
        if (v->isVisibleTo(w) && v->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            tables = std::max(tables, v->horizontalScrollBar()->maximum());
    for (const QTabBar* t : w->findChildren<QTabBar*>()) {
        if (!t->isVisibleTo(w))
            continue;
        const auto arrows = t->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
        if (std::any_of(arrows.begin(), arrows.end(), [](const QToolButton* b) { return b->isVisible(); }))
            tabs = std::max(tabs, t->sizeHint().width() - t->width());
    }
    return tables + tabs;
}
}  // namespace

void JobController::PlaceEditorWindow(QMdiSubWindow* sub, const QSize& designed)
{
    // The placement stored in the job's .ini wins; otherwise the designed
    // size where the area put the window.
    QRect g;
    const QVariant stored = sub->property(kStoredPlacement);
    if (stored.isValid()) {
        g = stored.toRect();
        sub->setProperty(kStoredPlacement, QVariant());
    } else {
        const QPoint at = sub->isMaximized() ? QPoint(0, 0) : sub->pos();
        g = QRect(at, designed.isValid() ? designed + SubWindowFrame(sub) : sub->sizeHint());
    }
    PlaceSubWindow(sub, g);
    if (stored.isValid())
        return;
    // Where the designed width leaves a table's columns or a row of page tabs
    // scrolling, the window takes the width the workspace still has, up to
    // what they need.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (const int more = WidthToShowAll(sub->widget()); more > 0 && sub->mdiArea()) {
        const int room = sub->mdiArea()->viewport()->width();
        const int width = std::min(room, sub->width() + more);
        if (width > sub->width())
            PlaceSubWindow(sub, QRect(QPoint(std::min(sub->x(), room - width), sub->y()), QSize(width, sub->height())));
    }
}

void JobController::EditorClosed(EditorBase& editor)
{
    if (std::string_view(editor.Class().name) == "TEditKeyImageForm")
        return;
    if (TActionA* e = editor.Action())
        e->setChecked(false);
    if (d->btnOwner == &editor)
        SetBtnEditorOpen(false);
    auto img = d->keyImages.find(&editor);
    if (img != d->keyImages.end()) {
        if (img->second)
            img->second->close();
        d->keyImages.erase(img);
    }
    // The closing window's own MDI frame goes when the event returns.
    if (QMdiSubWindow* sub = d->subOf(&editor))
        if (!sub->testAttribute(Qt::WA_DeleteOnClose) || sub->isVisible())
            QMetaObject::invokeMethod(sub, "close", Qt::QueuedConnection);
    CloseMDI();
}

void JobController::OpenMDI()
{
    emit editingCommandsEnabled(true);
    MenuTreeRefresh();
}

void JobController::CloseMDI()
{
    // Editors still open besides the closing one (key-image windows do not count).
    int open = 0;
    for (TActionA* e : Entries())
        open += e->isChecked() ? 1 : 0;
    if (open == 0)
        CloseMDIFalse();
    MenuTreeRefresh();
}

void JobController::CloseMDIFalse() { emit editingCommandsEnabled(false); }

// --- Window list in the job .ini -----------------------------------------------

void JobController::SaveMDIChildren(const QString& iniPath)
{
    if (iniPath.isEmpty())
        return;
    common::IniDocument ini;
    ini.load(iniPath);
    ini.eraseSection("MDI Children");
    std::vector<std::pair<std::string, std::string>> items;
    QList<QMdiSubWindow*> kids = d->children();
    for (int i = 0; i < kids.size(); ++i)
        if (EditorBase* e = Impl::editorOf(kids[i]))
            items.emplace_back(e->ClassName().toStdString(), bytesPath(QFileInfo(GetEdfMDIChildren(i)).fileName()));
    if (!items.empty())
        ini.setValue("MDI Children", "Count", std::to_string(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        ini.setValue("MDI Children", "Item" + std::to_string(i), items[i].first);
        ini.setValue("MDI Children", "ItemEdf" + std::to_string(i), items[i].second);
    }
    ini.save(iniPath);
}

void JobController::RestoreMDIChildren(const QString& iniPath)
{
    orvik::JobState& st = orvik::jobState();
    StartWait();
    struct Item { std::string className, edfFileName; };
    std::vector<Item> list;
    const int count = common::IniReadInt("MDI Children", "Count", 0, iniPath);
    for (int i = 0; i < count && i < 1000; ++i) {
        const std::string n = std::to_string(i);
        list.push_back({common::IniRead("MDI Children", "Item" + n, "", iniPath),
                        common::IniRead("MDI Children", "ItemEdf" + n, "", iniPath)});
    }
    const QString jobDir = QFileInfo(qpath(st.EdfPath)).absolutePath();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const EditorClass* cls = FindEditorClass(it->className);
        if (!cls || !cls->restorable)
            continue;
        QString edf = qpath(it->edfFileName);
        QString path;
        if (edf.isEmpty()) {
            path = qpath(st.EdfPath);
        } else {
            // Only EDFs of the job's own folder are reopened.
            QString name = edf;
            name.replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (name.contains(QLatin1Char('/'))) {
                if (QFileInfo(name).absolutePath() != jobDir)
                    continue;
                name = QFileInfo(name).fileName();
            }
            path = jobDir + QLatin1Char('/') + name;
        }
        std::string templ = cls->templateAction;
        if (std::string_view(cls->name) == "TEditQtyDiscountForm")
            templ = qtyDiscountTemplate();
        TActionA* entry = templ.empty() ? nullptr : SearchEditAction(path, QString::fromStdString(templ));
        if (entry && entry->isChecked())
            continue;  // one window per entry
        // The exclusivity rules hold for reopened windows as for chosen ones.
        if (setsButtonFlag(*cls, st.PluGFieldUsed) && st.BtnEditorOpen)
            continue;
        if (hasKeyImage(*cls)) {
            bool busy = false;
            for (EditorBase* e : EditorWindows())
                busy = busy || (hasKeyImage(e->Class()) &&
                                (std::string_view(e->Class().family) == "TEditTouchTovelForm") ==
                                    (std::string_view(cls->family) == "TEditTouchTovelForm"));
            if (busy)
                continue;
        }
        if (!entry) {
            common::ui::ShowErrorCode(kErrorMissingCode, d->w.mainWindow);
            continue;
        }
        CreateEditor(QString::fromLatin1(cls->name), entry);
    }
    StopWait();
}

// --- Dispatch ------------------------------------------------------------------

EditorBase* JobController::ActiveEditor() const
{
    if (d->w.mdiArea)
        if (EditorBase* active = Impl::editorOf(d->w.mdiArea->activeSubWindow()))
            return active;
    const QList<EditorBase*> windows = EditorWindows();
    return windows.isEmpty() ? nullptr : windows.front();
}

void JobController::ShowJobAsItStands(const QString& edf)
{
    const QString only = edf.isEmpty() ? QString() : QFileInfo(edf).canonicalFilePath();
    const QList<EditorBase*> windows = EditorWindows();
    for (int i = 0; i < windows.size(); ++i)
        if (only.isEmpty() || QFileInfo(windows[i]->EdfFile()).canonicalFilePath() == only) {
            if (d->saving)
                d->saving->Showing(i, int(windows.size()));
            windows[i]->ShowJobAsItStands();
        }
}

QList<EditorBase*> JobController::EditorWindows() const
{
    QList<EditorBase*> out;
    for (QMdiSubWindow* s : d->children())
        if (EditorBase* e = Impl::editorOf(s))
            out << e;
    return out;
}

QString JobController::GetEdfMDIChildren(int index) const
{
    QList<QMdiSubWindow*> kids = d->children();
    if (index < 0 || index >= kids.size())
        return {};
    EditorBase* e = Impl::editorOf(kids[index]);
    if (!e || !(e->Class().tables & TblEdf))
        return {};
    return e->EdfFile();
}

void JobController::FontChange()
{
    if (!JobOpen())
        return;
    QList<QMdiSubWindow*> kids = d->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (EditorBase* e = Impl::editorOf(*it); e && (e->Class().tables & TblFont))
            e->SetFont();
}

namespace {
// Takes the short-cut check of the key the move commands send to the grid: the
// grid handles that key itself. Without it Ctrl+Home and Ctrl+End would reach
// the main window's First and Last short-cuts again, which send them again.
class GridKeyOnly : public QObject {
public:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() != QEvent::ShortcutOverride)
            return false;
        ev->accept();
        return true;
    }
};

void sendGridKey(QMdiArea* area, int key, Qt::KeyboardModifiers mods)
{
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    auto* e = sub ? qobject_cast<EditorBase*>(sub->widget()) : nullptr;
    if (!e || !(e->Class().tables & TblKeys))
        return;
    QAbstractItemView* grid = e->DataGrid();
    if (!grid)
        return;
    GridKeyOnly guard;
    grid->installEventFilter(&guard);
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(grid, &press);
    grid->removeEventFilter(&guard);
}
}  // namespace

void JobController::Move_Next() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_Down, Qt::NoModifier); }
void JobController::Move_Prev() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_Up, Qt::NoModifier); }
void JobController::Move_PgUp() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_PageUp, Qt::NoModifier); }
void JobController::Move_PgDn() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_PageDown, Qt::NoModifier); }
void JobController::Move_HNext() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_Right, Qt::NoModifier); }
void JobController::Move_HPrev() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_Left, Qt::NoModifier); }
void JobController::Move_First() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_Home, Qt::ControlModifier); }
void JobController::Move_Last() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_End, Qt::ControlModifier); }

void JobController::AToolBar_DoubleCharExecute()
{
    if (!JobOpen())
        return;
    QList<QMdiSubWindow*> kids = d->children();
    if (kids.isEmpty())
        return;
    QWidget* focus = kids.front()->focusWidget();
    const QString ch = common::DecodeText(std::string(1, orvik::jobTables().Chars.DoubleWidthChar));
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        line->insert(ch);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        plain->insertPlainText(ch);
    else if (auto* text = qobject_cast<QTextEdit*>(focus))
        text->insertPlainText(ch);
}

namespace {
// The menu bar or a menu with the keyboard (a command chosen by its letter)
// is no control of the job's: it gives the keyboard back as it closes.
bool menuHolds(const QWidget* w) { return qobject_cast<const QMenuBar*>(w) || qobject_cast<const QMenu*>(w); }
}  // namespace

KeyboardThroughJobChange::KeyboardThroughJobChange(const JobWidgets& w) : w_(w), focus_(QApplication::focusWidget())
{
    QMdiSubWindow* sub = w_.mdiArea ? w_.mdiArea->activeSubWindow() : nullptr;
    // The control of the active window that had the keyboard before the bar.
    if (menuHolds(focus_))
        focus_ = sub && sub->widget() ? sub->widget()->focusWidget() : nullptr;
    if (sub)
        if (auto* editor = qobject_cast<EditorBase*>(sub->widget()))
            kind_ = editor->ClassName();
}

KeyboardThroughJobChange::~KeyboardThroughJobChange()
{
    QWidget* now = QApplication::focusWidget();
    if (focus_) {
        if (focus_ != now && focus_->isVisible() && focus_->isEnabled() &&
            (!now || now == focus_->window() || menuHolds(now)))
            focus_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A control of the new job's that took the keyboard keeps it; one of a
    // window that is gone (or the main window itself) does not count.
    if (now && now->isVisible() && now != w_.mainWindow && !menuHolds(now))
        return;
    if (w_.mdiArea && !kind_.isEmpty()) {
        const QList<QMdiSubWindow*> stack = w_.mdiArea->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (auto* editor = qobject_cast<EditorBase*>((*it)->widget()); editor && editor->ClassName() == kind_) {
                w_.mdiArea->setActiveSubWindow(*it);
                FocusFirstDataControl(editor);
                return;
            }
    }
    if (w_.editTree && w_.editTree->isVisible()) {
        w_.editTree->setFocus(Qt::OtherFocusReason);
        // The main window active again where no dialog holds the keyboard
        // (the dialog service gives it back as its dialogs close).
        if (w_.mainWindow && !QApplication::activeModalWidget() && !w_.mainWindow->isActiveWindow())
            w_.mainWindow->activateWindow();
    }
}

}  // namespace job
