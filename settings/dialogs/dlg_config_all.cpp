/*
 * Builds the Configure Options dialog: a tree on the left and a stacked page area on the right,
 * with OK, Cancel and Help below. OnInitDialog adds a root record and one record per child page
 * the settings do not disable, and stores each record's address in its tree item. CreatePage makes
 * each page on request and keeps typed pointers to it. Changing the tree selection checks the page
 * being left before SelectPage shows the new one. OnOK checks every page, gathers the values of
 * the pages that were made, applies them to the host and saves them.
 */
#include "dlg_config_all.h"

#include "color_pages.h"
#include "font_page.h"
#include "gui_help.h"
#include "gui_messagebox.h"
#include "gui_settings_save.h"
#include "option_pages.h"
#include "resources.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// When set, DoModal hands the initialised dialog to this function instead of calling exec().
std::function<int(CDlgConfigAll*)> g_configRunner;

struct PageEntry {
    const char* item;
    int image;
    const char* caption;
    int dialogId;
    // Member pointer into the settings; a nonzero value there leaves the page out of the tree.
    int CVardaAppSettings::*disabledBy; // null: always offered
};

// Order here is the order of the child items under the root; image indexes into kTreeBitmaps.
constexpr PageEntry kChildPages[] = {
    {"Unisys T27", 1, "T27 Emulation", CDlgConfigT27::IDD, &CVardaAppSettings::m_disableT27Config},
    {"Font", 2, "Font", CDlgConfigFont::IDD, &CVardaAppSettings::m_disableFontConfig},
    {"Colors", 3, "Colors", DlgAttrs::IDD, &CVardaAppSettings::m_disableColorsConfig},
    {"Color Schemes", 4, "Color Schemes", CDlgConfigColorSchemes::IDD,
     &CVardaAppSettings::m_disableColorSchemesConfig},
    {"Miscellaneous", 5, "Miscellaneous Emulation Options", CDlgConfigEmulationMisc::IDD,
     &CVardaAppSettings::m_disableMiscConfig},
};

// Index 0 is the root item's icon, and indexes 1 to 5 match the image fields of kChildPages.
constexpr UINT kTreeBitmaps[] = {IDB_TREE_EMULATION, IDB_TREE_T27,     IDB_TREE_FONT,
                                 IDB_TREE_COLORS,    IDB_TREE_SCHEMES, IDB_TREE_MISC};

QIcon tree_icon(int image) {
    QPixmap pixmap = QPixmap::fromImage(LoadBitmapResource(kTreeBitmaps[image]));
    // White pixels of the bitmap become transparent in the icon.
    pixmap.setMask(pixmap.createMaskFromColor(Qt::white));
    return QIcon(pixmap);
}

// Tree items hold their TVisualStackedPageInfo address as a quintptr under this role; ItemOf and
// OnSelchangedPageTree read it back.
constexpr int kRecordRole = Qt::UserRole + 1;

} // namespace

QString HelpAnchorForContext(int context) {
    // A context of 139 gives "context-139".
    return QStringLiteral("context-%1").arg(context);
}

CDlgConfigAll::CDlgConfigAll(COptionsHost* host, int pageAreaId, QWidget* parent)
    : TVisualStackedDialog(pageAreaId, IDD, parent), m_host(host) {
    setWindowTitle(QStringLiteral("Configure Options"));
    m_wndTree = new CTreeConfig(this);
    m_wndTree->setObjectName(QString::number(IDC_TREE));
    m_wndTree->setHeaderHidden(true);
    m_wndTree->setColumnCount(1);
    m_wndTree->setMinimumWidth(170);
    m_wndTree->setMaximumWidth(200);
    m_wndTree->setIconSize(QSize(16, 15));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_help = new QPushButton(QStringLiteral("&Help"), this);
    m_help->setObjectName(QString::number(IDC_HELP));
    for (QPushButton* button : {m_cancel, m_help})
        button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_wndTree);
    top->addWidget(MakePageArea(), 1);
    layout->addLayout(top, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    layout->addLayout(buttons);

    connect(m_wndTree, &QTreeWidget::currentItemChanged, this, &CDlgConfigAll::OnSelchangedPageTree);
    connect(m_ok, &QPushButton::clicked, this, &CDlgConfigAll::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgConfigAll::reject);
    connect(m_help, &QPushButton::clicked, this, &CDlgConfigAll::OnHelp);
}

CDlgConfigAll::~CDlgConfigAll() {
    // The pages go before the tree that points at their records.
    disconnect(m_wndTree, nullptr, this, nullptr);
    m_pCurrentPage = nullptr;
    RemoveAllPages();
}

TVisualStackedPage* CDlgConfigAll::CreatePage(const QString&, int dialogId) {
    // The caption is not used; the dialog id alone picks the page. The typed pointers kept here
    // are what OnOK reads values from, and an unknown id gives no page.
    CVardaAppSettings& app = m_host->Settings();
    switch (dialogId) {
    case DlgAttrs::IDD: return m_pColorsPage = new DlgAttrs(&app);
    case CDlgConfigT27::IDD:
        m_pT27Page = new CDlgConfigT27;
        m_pT27Page->Load(LoadT27Options(app));
        return m_pT27Page;
    case CDlgConfigEmulationMisc::IDD:
        m_pMiscPage = new CDlgConfigEmulationMisc;
        m_pMiscPage->Load(LoadMiscOptions(app));
        return m_pMiscPage;
    case CDlgConfigNull::IDD: return new CDlgConfigNull;
    case CDlgConfigColorSchemes::IDD:
        m_pSchemesPage = new CDlgConfigColorSchemes(&app);
        // Gives the Schemes page a way back to this dialog.
        m_pSchemesPage->m_pConfigDlg = this;
        return m_pSchemesPage;
    case CDlgConfigFont::IDD: return m_pFontPage = new CDlgConfigFont(m_host->ScreenLogFont());
    default: return nullptr;
    }
}

bool CDlgConfigAll::OnInitDialog() {
    TVisualStackedDialog::OnInitDialog();

    // Falls back to 96 when the device reports no DPI.
    g_logPixelsY = logicalDpiY() > 0 ? logicalDpiY() : 96;
    m_titleFont = QFont(QStringLiteral("Verdana"));
    m_titleFont.setStyleHint(QFont::SansSerif);
    // Converts 12 points to pixels, rounded to nearest: at 96 DPI (1152+36)/72 = 16, at 120 DPI
    // (1440+36)/72 = 20; never less than 1.
    m_titleFont.setPixelSize(std::max(1, (12 * g_logPixelsY + 36) / 72));
    m_titleFont.setWeight(QFont::DemiBold);

    auto* root = new QTreeWidgetItem(m_wndTree, QStringList(QStringLiteral("Emulation Options")));
    root->setIcon(0, tree_icon(0));
    TVisualStackedPageInfo* rootPage =
        AddPage(QStringLiteral("Emulation Options"), CDlgConfigNull::IDD, 0, 0, 0);
    root->setData(0, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(rootPage)));
    if (QWidget* title =
            rootPage->m_pPage ? rootPage->m_pPage->Control(TVisualStackedPage::IDC_TITLE) : nullptr)
        title->setFont(m_titleFont);

    const CVardaAppSettings& app = m_host->Settings();
    QTreeWidgetItem* last = nullptr;
    for (const PageEntry& entry : kChildPages) {
        // Disabled pages get neither a tree item nor a record, so their page is never made and
        // OnOK leaves their values empty.
        if (app.*entry.disabledBy) continue;
        auto* item = new QTreeWidgetItem(root, QStringList(QString::fromLatin1(entry.item)));
        item->setIcon(0, tree_icon(entry.image));
        TVisualStackedPageInfo* info = AddPage(QString::fromLatin1(entry.caption), entry.dialogId, 0, 0, 0);
        item->setData(0, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(info)));
        if (QWidget* title = info->m_pPage ? info->m_pPage->Control(TVisualStackedPage::IDC_TITLE) : nullptr)
            title->setFont(m_titleFont);
        last = item;
    }
    root->setExpanded(true);
    // The last page offered shows first; with none, nothing shows until the user picks the root.
    if (last)
        m_wndTree->setCurrentItem(last);
    else {
        QSignalBlocker blocker(m_wndTree);
        m_wndTree->setCurrentItem(nullptr);
        m_wndTree->clearSelection();
    }
    return true;
}

QTreeWidgetItem* CDlgConfigAll::ItemOf(const TVisualStackedPageInfo* info) const {
    for (QTreeWidgetItemIterator it(m_wndTree); *it; ++it)
        if ((*it)->data(0, kRecordRole).value<quintptr>() == reinterpret_cast<quintptr>(info)) return *it;
    return nullptr;
}

void CDlgConfigAll::SelectPage(TVisualStackedPageInfo* info) {
    if (QTreeWidgetItem* item = ItemOf(info)) {
        QSignalBlocker blocker(m_wndTree);
        m_wndTree->setCurrentItem(item);
    }
    if (info == m_pCurrentPage) return;
    if (m_pCurrentPage) HidePage(m_pCurrentPage);
    m_pCurrentPage = info;
    ShowPage(info);
}

void CDlgConfigAll::BringPageToFront(TVisualStackedPage* page) {
    for (TVisualStackedPageInfo* info : m_pages)
        if (info->m_pPage == page) SelectPage(info);
}

void CDlgConfigAll::OnSelchangedPageTree(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (m_switching || !current) return;
    auto* info = reinterpret_cast<TVisualStackedPageInfo*>(current->data(0, kRecordRole).value<quintptr>());
    if (!info || info == m_pCurrentPage) return;
    // A page is left only with values it can keep; a failed check keeps it in front with its message.
    if (m_pCurrentPage && m_pCurrentPage->m_pPage) {
        m_switching = true;
        bool valid = m_pCurrentPage->m_pPage->UpdateData(true);
        m_switching = false;
        if (!valid) {
            SelectPage(m_pCurrentPage);
            // A mouse press goes on to select the item it pressed once this returns; the selection comes
            // back to the page shown after it.
            QTimer::singleShot(0, this, [this, shown = m_pCurrentPage] {
                if (shown == m_pCurrentPage) SelectPage(shown);
            });
            return;
        }
    }
    SelectPage(info);
}

void CDlgConfigAll::OnOK() {
    // Every page is checked before anything is applied.
    for (TVisualStackedPageInfo* info : m_pages)
        if (info->m_pPage && !info->m_pPage->UpdateData(true)) return;

    // Only pages that were made fill their part of the values.
    ConfigPageValues values;
    if (m_pT27Page) values.t27 = m_pT27Page->Values();
    if (m_pFontPage) values.font = m_pFontPage->m_logFont;
    if (m_pColorsPage) values.colors = m_pColorsPage->m_wndColorList->m_rows;
    if (m_pMiscPage) values.misc = m_pMiscPage->Values();
    SettingsSaveScope save;
    ApplyConfigOptions(values, *m_host);
    EndSaveTellingUser(save);
    // Calls the base directly, because accept() here leads back into OnOK.
    QDialog::accept();
}

void CDlgConfigAll::accept() {
    // Enter and other accept paths go through the same checks as the OK button.
    OnOK();
}

void CDlgConfigAll::OnHelp() {
    if (!m_pCurrentPage) return;
    // The shown page's dialog id picks the anchor, so the Colors page opens "context-139".
    if (!WinHelp(HelpAnchorForContext(m_pCurrentPage->m_dialogId)))
        MessageBox(this, QStringLiteral("Unable to open the help page."), QString(), MB_ICONSTOP);
}

void CDlgConfigAll::SetRunner(std::function<int(CDlgConfigAll*)> runner) {
    g_configRunner = std::move(runner);
}

int CDlgConfigAll::DoModal() {
    // A failed Initialize returns Rejected without showing anything or calling the runner.
    if (!Initialize()) return QDialog::Rejected;
    if (g_configRunner) return g_configRunner(this);
    return exec();
}

void RunConfigureOptions(COptionsHost& host, QWidget* parent) {
    // The result is not used; OnOK has already applied and saved when it accepts.
    CDlgConfigAll dialog(&host, CDlgConfigAll::IDC_PAGE_AREA, parent);
    dialog.DoModal();
}
