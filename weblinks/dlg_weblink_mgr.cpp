/*
 * Builds the Web Link Manager's controls at fixed dialog-unit positions and keeps a tree of items
 * in step with the working copy m_workRoot. The first DoModal runs OnInitDialog, which sets the
 * edits' length limits and refused characters, fills the tree and selects its first item. From
 * then on, each selection change commits the enabled fields into the node being left and loads the
 * new node's fields and button states. m_currentItem is the shared cursor that add, delete, rename
 * and move act on. Adds, deletes, moves and changed commits set m_modified, which Cancel checks
 * before it asks whether to discard.
 */
#include "dlg_weblink_mgr.h"

#include "gui_messagebox.h"
#include "link_rules.h"
#include "tree_menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <set>

namespace {
// Dialog units of an 8-point dialog font in pixels.
QRect dialog_rect(int x, int y, int w, int h) {
    // Integer division truncates: the dialog's 345 x 226 units become 517 x 367 pixels (345*3/2 =
    // 517, 226*13/8 = 367).
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

// Gathers the item and every expanded item below it, so MoveItem can expand them again after the
// subtree has been taken out and reinserted.
void collect_expanded(QTreeWidgetItem* item, std::set<QTreeWidgetItem*>* expanded) {
    if (item->isExpanded()) expanded->insert(item);
    for (int i = 0; i < item->childCount(); ++i)
        collect_expanded(item->child(i), expanded);
}

// Matches by pointer, which works because MoveItem reinserts the same item objects it took out.
void restore_expanded(QTreeWidgetItem* item, const std::set<QTreeWidgetItem*>& expanded) {
    if (expanded.count(item)) item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        restore_expanded(item->child(i), expanded);
}
} // namespace

CLimitCharEdit::CLimitCharEdit(QWidget* parent) : QLineEdit(parent) {
    // Connected in the constructor, so this filter runs before any handler the dialog connects to
    // textEdited later.
    connect(this, &QLineEdit::textEdited, this, &CLimitCharEdit::OnTextEdited);
}

void CLimitCharEdit::AddRefusedChar(char c) {
    // A repeated character is ignored, so m_refused holds each refused character once.
    if (!IsRefused(c)) m_refused += c;
}

BOOL CLimitCharEdit::IsRefused(char c) const {
    return m_refused.find(c) != std::string::npos;
}

void CLimitCharEdit::Refuse() {
    ++m_refusals;
    QApplication::beep();
}

void CLimitCharEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    for (QChar c : text) {
        // Only ASCII characters can be refused, because m_refused holds single chars. A key whose
        // text has any refused character is dropped whole, while keys with no text, such as
        // arrows, pass on.
        if (c.unicode() < 128 && IsRefused(static_cast<char>(c.unicode()))) {
            Refuse();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CLimitCharEdit::OnTextEdited(const QString& text) {
    // Pasted or dropped text is filtered too: the profile could not carry these characters back.
    QString kept;
    for (QChar c : text)
        if (!(c.unicode() < 128 && IsRefused(static_cast<char>(c.unicode())))) kept += c;
    // Nothing was removed, so the text is left as it stands.
    if (kept.size() == text.size()) return;
    // The cursor moves back by the number of characters removed: at 5 with one removed, it goes to
    // 4. It is clamped at 0 below.
    int cursor = cursorPosition() - static_cast<int>(text.size() - kept.size());
    setText(kept);
    setCursorPosition(std::max(0, cursor));
    Refuse();
}

CDlgWebLinkMgr::CDlgWebLinkMgr(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Web Link Manager"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setFixedSize(dialog_rect(0, 0, 345, 226).size());
    auto button = [this](int id, const char* text, QRect rect) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setProperty("controlId", id);
        // With auto-default off, no button takes Enter, which keyPressEvent also swallows.
        b->setAutoDefault(false);
        b->setGeometry(rect);
        return b;
    };
    auto label = [this](const char* text, int x, int y) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->move(dialog_rect(x, y, 0, 0).topLeft());
        return l;
    };
    auto edit = [this](int id, QRect rect) {
        auto* e = new CLimitCharEdit(this);
        e->setProperty("controlId", id);
        e->setGeometry(rect);
        // The edits stay disabled until LoadFields enables those the selected node has.
        e->setEnabled(false);
        return e;
    };
    m_tree = new CTreeMenuDlg(this);
    m_tree->setProperty("controlId", IDC_TREE);
    m_tree->setGeometry(dialog_rect(7, 7, 263, 117));
    m_tree->SetOwner(this);
    m_addGroup = button(IDC_ADD_GROUP, "Add &Group", dialog_rect(285, 7, 53, 14));
    m_addLink = button(IDC_ADD_LINK, "Add &Link", dialog_rect(285, 30, 53, 14));
    m_delete = button(IDC_DELETE, "&Delete", dialog_rect(285, 67, 53, 14));
    m_help = button(IDC_HELP_BUTTON, "&Help...", dialog_rect(285, 108, 53, 14));
    label("Name", 7, 132);
    m_editName = edit(IDC_NAME, dialog_rect(7, 144, 67, 12));
    label("Description", 94, 132);
    m_editDescription = edit(IDC_DESCRIPTION, dialog_rect(94, 144, 188, 12));
    label("URL", 7, 164);
    m_editURL = edit(IDC_URL, dialog_rect(7, 177, 331, 12));
    m_cancel = button(IDC_CANCEL_BUTTON, "Cancel", dialog_rect(113, 205, 50, 14));
    m_saveExit = button(IDC_SAVE_AND_EXIT, "Save && Exit", dialog_rect(181, 205, 50, 14));

    connect(m_addGroup, &QPushButton::clicked, this, &CDlgWebLinkMgr::OnAddGroup);
    connect(m_addLink, &QPushButton::clicked, this, &CDlgWebLinkMgr::OnAddLink);
    connect(m_delete, &QPushButton::clicked, this, &CDlgWebLinkMgr::DeleteSelected);
    connect(m_saveExit, &QPushButton::clicked, this, &CDlgWebLinkMgr::OnSaveAndExit);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgWebLinkMgr::OnCancelButton);
    // After the edit's own filter has run (it connected first), so the tree shows what is kept.
    connect(m_editName, &QLineEdit::textEdited, this, &CDlgWebLinkMgr::OnNameEdited);
    // The signal passes (current, previous), and the lambda swaps them into OnTreeSelChanged's
    // (old, new) order.
    connect(
        m_tree, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { OnTreeSelChanged(previous, current); });
}

CDlgWebLinkMgr::~CDlgWebLinkMgr() {
    // The items point at the working root's nodes: they go first.
    m_currentItem = nullptr;
    // Disconnecting first keeps clear() from emitting currentItemChanged into OnTreeSelChanged
    // while the dialog is being destroyed.
    disconnect(m_tree, nullptr, this, nullptr);
    m_tree->clear();
}

QWidget* CDlgWebLinkMgr::Control(int id) const {
    // The search is recursive. It returns the first widget whose controlId matches, or nullptr if
    // none does.
    for (QWidget* child : findChildren<QWidget*>())
        if (child->property("controlId").toInt() == id) return child;
    return nullptr;
}

int CDlgWebLinkMgr::DoModal() {
    // OnInitDialog runs only once, even if DoModal is called again. Any result other than IDOK is
    // reported as IDCANCEL.
    if (!m_initialised && !OnInitDialog()) return IDCANCEL;
    int result = exec();
    return result == IDOK ? IDOK : IDCANCEL;
}

bool CDlgWebLinkMgr::OnInitDialog() {
    m_initialised = true;
    m_editName->setMaxLength(MAX_LINK_NAME_CHARS);
    m_editDescription->setMaxLength(MAX_LINK_DESCRIPTION_CHARS);
    m_editURL->setMaxLength(MAX_LINK_URL_CHARS);
    // The refused lists are read up to their terminating zero.
    for (const char* c = kRefusedInName; *c; ++c)
        m_editName->AddRefusedChar(*c);
    for (const char* c = kRefusedInUrl; *c; ++c)
        m_editURL->AddRefusedChar(*c);
    for (const char* c = kRefusedInDescription; *c; ++c)
        m_editDescription->AddRefusedChar(*c);
    m_workRoot.FillTreeControl(m_tree, TRUE);
    m_tree->ExpandAll();
    // Selecting the first item emits currentItemChanged, and that signal loads its fields and
    // button states.
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    return true;
}

void CDlgWebLinkMgr::OnTreeSelChanged(QTreeWidgetItem* oldItem, QTreeWidgetItem* newItem) {
    (void)oldItem;
    // This must come before m_currentItem changes: the edits still hold the old node's text.
    if (m_currentItem) CommitFields(m_currentItem);
    m_currentItem = newItem;
    LoadFields(CTreeMenu::NodeOf(newItem));
}

void CDlgWebLinkMgr::LoadFields(const CWebLinkNode* node) {
    LinkFieldState state = FieldStateFor(node);
    // A field the node does not have is emptied, so no text from the previous node stays behind
    // it.
    m_editName->setText(state.name ? LinkText(node->GetName()) : QString());
    m_editDescription->setText(state.description ? LinkText(node->GetDescription()) : QString());
    m_editURL->setText(state.url ? LinkText(node->GetURL()) : QString());
    m_editName->setEnabled(state.name);
    m_editDescription->setEnabled(state.description);
    m_editURL->setEnabled(state.url);
    m_delete->setEnabled(state.remove);
    m_addGroup->setEnabled(state.addGroup);
    m_addLink->setEnabled(state.addLink);
}

void CDlgWebLinkMgr::CommitFields(QTreeWidgetItem* item) {
    CWebLinkNode* node = CTreeMenu::NodeOf(item);
    if (!node) return;
    // Committing reads only which fields are enabled.
    LinkFieldState state{};
    state.name = m_editName->isEnabled();
    state.description = m_editDescription->isEnabled();
    state.url = m_editURL->isEnabled();
    bool nameChanged = false;
    if (CommitLinkFields(node, state, LinkBytes(m_editName->text()), LinkBytes(m_editDescription->text()),
                         LinkBytes(m_editURL->text()), &nameChanged))
        m_modified = TRUE;
    // The item shows the node's stored name, which can differ from the text typed.
    if (nameChanged) item->setText(0, LinkText(node->GetName()));
}

void CDlgWebLinkMgr::OnNameEdited() {
    // The tree shows the name as it is typed; the node takes it when the fields are committed.
    CWebLinkNode* node = CTreeMenu::NodeOf(m_currentItem);
    if (!node || !m_editName->isEnabled()) return;
    m_currentItem->setText(0, LinkText(CommittedLinkName(node->GetName(), LinkBytes(m_editName->text()))));
}

void CDlgWebLinkMgr::OnAddGroup() {
    CWebLinkNode* parentNode = CTreeMenu::NodeOf(m_currentItem);
    // With nothing selected, parentNode is null and the group goes into m_workRoot as a top-level
    // item.
    if (parentNode && !parentNode->IsGroup()) return; // groups go into groups or the root only
    m_modified = TRUE;
    auto* node = new CWebLinkNode("New Group", std::string());
    (parentNode ? parentNode : &m_workRoot)->AddChild(node);
    auto* item =
        static_cast<QTreeWidgetItem*>(m_tree->InsertItem(node->GetName(), 0, 0, node, false, m_currentItem));
    // Selecting the new item commits the fields of the item being left. Focus and selectAll let
    // typing replace "New Group" at once.
    m_tree->setCurrentItem(item);
    m_editName->setFocus();
    m_editName->selectAll();
}

void CDlgWebLinkMgr::OnAddLink() {
    CWebLinkNode* current = CTreeMenu::NodeOf(m_currentItem);
    // A link never goes into the root: without a group or link selected there is nothing to add to.
    if (!current) return;
    // More links than a save keeps would be lost at the next start.
    if (m_workRoot.CountLinks() >= MAX_WEB_LINK_ENTRIES) {
        MessageBox(this, QString::fromStdString(TooManyLinksText()), QString::fromLatin1(kAddLinkErrorTitle),
                   MB_ICONWARNING);
        return;
    }
    m_modified = TRUE;
    auto* node = new CWebLinkNode("New Link", kNewLinkUrl);
    CWebLinkNode* parentNode = current;
    QTreeWidgetItem* parentItem = m_currentItem;
    // With a link selected, the new link becomes its sibling, under the link's parent node and
    // parent item.
    if (!current->IsGroup()) {
        parentNode = static_cast<CWebLinkNode*>(current->m_parent);
        parentItem = m_currentItem->parent();
    }
    parentNode->AddChild(node);
    auto* item =
        static_cast<QTreeWidgetItem*>(m_tree->InsertItem(node->GetName(), 1, 1, node, false, parentItem));
    m_tree->setCurrentItem(item);
    m_editName->setFocus();
    m_editName->selectAll();
}

void CDlgWebLinkMgr::DeleteSelected() {
    QTreeWidgetItem* item = m_currentItem;
    CWebLinkNode* node = CTreeMenu::NodeOf(item);
    if (!node) return;
    bool group = node->IsGroup();
    if (MessageBox(this, QString::fromStdString(DeleteQuestionText(group)),
                   QString::fromStdString(DeleteQuestionTitle(group)), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // This is set once the user confirms, even if the removal below fails.
    m_modified = TRUE;
    CTreeNode* parentNode = node->m_parent;
    if (!parentNode || !parentNode->RemoveChild(node)) {
        MessageBox(this, QStringLiteral("Unable to delete item!"), QStringLiteral("Delete Error!"),
                   MB_ICONWARNING);
        return;
    }
    // The fields belong to the node that goes: they are not written back.
    m_currentItem = nullptr;
    delete item;
    // Deleting the item can make the tree select another one, and OnTreeSelChanged then stores it.
    // Clearing it again leaves the next selection change with nothing to commit.
    m_currentItem = nullptr;
    // RemoveChild only unlinked the node. It is freed here, after the item that pointed at it.
    delete node;
    m_editName->clear();
    m_editDescription->clear();
    m_editURL->clear();
    m_editName->setEnabled(false);
    m_editDescription->setEnabled(false);
    m_editURL->setEnabled(false);
    // Going through null forces a currentItemChanged even if the first item is already current, so
    // its fields load into the edits just cleared.
    m_tree->setCurrentItem(nullptr);
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

void CDlgWebLinkMgr::MoveItem(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
    CWebLinkNode* node = CTreeMenu::NodeOf(dragged);
    if (!node || !target) return;
    // RootHandle stands for the root level, and only groups may be dropped there.
    const bool toRoot = target == CTreeMenu::RootHandle();
    if (!node->IsGroup() && toRoot) return;
    // A group never goes into itself or below itself; a link never into a link.
    if (!toRoot && m_tree->IsDescendantOf(target, dragged)) return;
    CWebLinkNode* destination = CTreeMenu::NodeOf(target);
    if (destination && !destination->IsGroup()) return;
    if (!destination) destination = &m_workRoot;

    const QString name = dragged->text(0);
    // Sibling names are checked among the target's children, leaving out the dragged item itself.
    // The item and the node are renamed only if the name had to change.
    std::string unique = UniqueSiblingName(LinkBytes(name), [&](const std::string& candidate) {
        return m_tree->ChildNameExists(target, dragged, LinkText(candidate)) != FALSE;
    });
    if (unique != LinkBytes(name)) {
        dragged->setText(0, LinkText(unique));
        node->SetName(unique);
    }

    std::set<QTreeWidgetItem*> expanded;
    collect_expanded(dragged, &expanded);
    QTreeWidgetItem* oldParent = dragged->parent();
    if (oldParent)
        oldParent->takeChild(oldParent->indexOfChild(dragged));
    else
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(dragged));
    if (toRoot)
        m_tree->addTopLevelItem(dragged);
    else
        target->addChild(dragged);
    restore_expanded(dragged, expanded);
    if (oldParent && oldParent->childCount() == 0) oldParent->setExpanded(true);

    // The node is moved in m_workRoot after its item, so the tree and the working copy stay in the
    // same shape.
    destination->AdoptChild(node);
    m_tree->setCurrentItem(dragged);
    m_modified = TRUE;
}

void CDlgWebLinkMgr::OnSaveAndExit() {
    // Text typed into the fields since the last selection change reaches the node before
    // done(IDOK).
    if (m_currentItem) CommitFields(m_currentItem);
    done(IDOK);
}

void CDlgWebLinkMgr::OnCancelButton() {
    // Committing first lets an uncommitted field edit count in m_modified. If the user answers no,
    // the dialog stays open with the edit already in the node.
    if (m_currentItem) CommitFields(m_currentItem);
    if (m_modified && MessageBox(this, QStringLiteral("Are you certain you want to discard\nyour changes?"),
                                 QStringLiteral("Discard Changes?"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_modified = FALSE;
    done(IDCANCEL);
}

void CDlgWebLinkMgr::keyPressEvent(QKeyEvent* event) {
    // Neither Esc nor Enter ends the dialog: only Save & Exit and Cancel do.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgWebLinkMgr::closeEvent(QCloseEvent* event) {
    // Closing the window cancels without asking.
    event->accept();
    // Nothing is committed and m_modified is not checked, so exec returns IDCANCEL.
    done(IDCANCEL);
}
