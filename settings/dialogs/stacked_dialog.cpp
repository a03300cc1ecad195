/*
 * Implements the data exchange helpers and the stacked page and dialog. A page builds its controls
 * once in Create, then fills them through UpdateData(false). UpdateData(true) reads them back
 * through the page's DoDataExchange, and on the first failed check it asks the dialog to bring the
 * page forward before the message is shown. The dialog owns its TVisualStackedPageInfo records and
 * their pages: AddPage creates, builds and places each page hidden in a StackAll layout, ShowPage
 * and HidePage toggle visibility, and RemovePage or the destructor tear them down.
 */
#include "stacked_dialog.h"

#include "gui_messagebox.h"
#include "option_values.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>

#include <algorithm>

// Only the first failure is kept. Failed() tests the control, so a failure counts only once a
// non-null control was given; DDX_TextInt always passes its edit.
void CDataExchange::Fail(QWidget* control, const QString& message) {
    if (Failed()) return;
    m_failedControl = control;
    m_message = message;
}

void DDX_Check(CDataExchange* dx, QCheckBox* box, int* value) {
    if (dx->Failed() || !box) return;
    // Any nonzero value shows as checked, and saving writes back 1 or 0, so a 2 returns as 1.
    if (dx->m_bSaveAndValidate)
        *value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(*value != 0);
}

void DDX_Text(CDataExchange* dx, QLineEdit* edit, std::string* value) {
    if (dx->Failed() || !edit) return;
    if (dx->m_bSaveAndValidate)
        *value = edit->text().toLatin1().toStdString();
    else
        edit->setText(QString::fromLatin1(value->data(), static_cast<qsizetype>(value->size())));
}

void DDX_TextPath(CDataExchange* dx, QLineEdit* edit, std::string* value) {
    if (dx->Failed() || !edit) return;
    if (dx->m_bSaveAndValidate)
        *value = edit->text().toLocal8Bit().toStdString();
    else
        edit->setText(QString::fromLocal8Bit(value->data(), static_cast<qsizetype>(value->size())));
}

// Filling the edit never fails; saving leaves *value untouched unless ExchangeInteger accepts the
// text.
void DDX_TextInt(CDataExchange* dx, QLineEdit* edit, int* value, int low, int high) {
    if (dx->Failed() || !edit) return;
    if (!dx->m_bSaveAndValidate) {
        edit->setText(QString::number(*value));
        return;
    }
    std::string message;
    if (!ExchangeInteger(edit->text().toStdString(), low, high, value, &message))
        dx->Fail(edit, QString::fromLatin1(message.c_str()));
}

void ReportExchangeFailure(const CDataExchange& dx, QWidget* owner) {
    MessageBox(owner, dx.m_message, QString(), MB_ICONEXCLAMATION);
    // With no failed control only the message is shown; an edit also gets its text selected, so
    // typing replaces it.
    if (!dx.m_failedControl) return;
    dx.m_failedControl->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(dx.m_failedControl)) edit->selectAll();
}

TVisualStackedPage::TVisualStackedPage(int dialogId, QWidget* parent)
    : QWidget(parent), m_dialogId(dialogId) {
    // A page starts hidden and disabled; the stacked dialog places, enables and shows it.
    hide();
    setEnabled(false);
}

TVisualStackedPage::~TVisualStackedPage() = default;

bool TVisualStackedPage::Create() {
    if (m_created) return true;
    BuildControls();
    m_created = true;
    return OnInitDialog();
}

bool TVisualStackedPage::OnInitDialog() {
    UpdateData(false);
    return true;
}

bool TVisualStackedPage::UpdateData(bool saveAndValidate) {
    CDataExchange dx(saveAndValidate);
    DoDataExchange(&dx);
    if (!dx.Failed()) return true;
    // The page is shown first, so the focused control is visible when the message appears.
    if (m_bringToFront) m_bringToFront(this);
    ReportExchangeFailure(dx, window());
    return false;
}

QWidget* TVisualStackedPage::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

QWidget* TVisualStackedPage::AddControl(int id, QWidget* control) {
    // The object name carries the id; registering an id twice keeps the later control in the map.
    control->setObjectName(QString::number(id));
    m_controls[id] = control;
    return control;
}

QLabel* TVisualStackedPage::AddTitle(const QString& text) {
    auto* title = new QLabel(text, this);
    AddControl(IDC_TITLE, title);
    return title;
}

TVisualStackedDialog::TVisualStackedDialog(int placeholderId, int dialogId, QWidget* parent)
    : QDialog(parent), m_placeholderId(placeholderId), m_dialogId(dialogId) {}

TVisualStackedDialog::~TVisualStackedDialog() {
    RemoveAllPages();
}

// Created on the first call; both OnInitDialog and AddPage call it, so pages may be added before
// Initialize runs.
QWidget* TVisualStackedDialog::MakePageArea() {
    if (!m_pageArea) {
        m_pageArea = new QWidget(this);
        m_pageArea->setObjectName(QString::number(m_placeholderId));
        // Every page has the whole area, and the area is as large as the largest page; which page shows is
        // ShowPage's and HidePage's business alone.
        m_pageStack = new QStackedLayout(m_pageArea);
        m_pageStack->setStackingMode(QStackedLayout::StackAll);
        m_pageStack->setContentsMargins(0, 0, 0, 0);
    }
    return m_pageArea;
}

int TVisualStackedDialog::DoModal() {
    if (!Initialize()) return QDialog::Rejected;
    return exec();
}

bool TVisualStackedDialog::Initialize() {
    if (m_initialized) return true;
    m_initialized = true;
    return OnInitDialog();
}

bool TVisualStackedDialog::OnInitDialog() {
    MakePageArea();
    return true;
}

TVisualStackedPageInfo* TVisualStackedDialog::AddPage(const QString& caption, int dialogId, int param1,
                                                      int param2, int param3) {
    auto* info = new TVisualStackedPageInfo;
    info->m_caption = caption;
    info->m_dialogId = dialogId;
    info->m_param1 = param1;
    info->m_param2 = param2;
    info->m_param3 = param3;
    // The record is kept even when CreatePage returns null; it then has no page, m_created stays
    // 0, and ShowPage and HidePage ignore it.
    m_pages.push_back(info);

    info->m_pPage = CreatePage(caption, dialogId);
    if (!info->m_pPage) return info;
    MakePageArea();
    TVisualStackedPage* page = info->m_pPage;
    page->m_bringToFront = [this](TVisualStackedPage* failed) { BringPageToFront(failed); };
    page->Create();
    QSizePolicy policy = page->sizePolicy();
    // Hidden pages keep their size, so the area stays as large as the largest page.
    policy.setRetainSizeWhenHidden(true);
    page->setSizePolicy(policy);
    m_pageStack->addWidget(page);
    // The page is hidden and enabled only once placed, so OnPageCreate sees it in its final
    // parent.
    page->hide();
    page->setEnabled(true);
    page->OnPageCreate();
    info->m_created = 1;
    return info;
}

void TVisualStackedDialog::RemovePage(TVisualStackedPageInfo* info) {
    if (!info) return;
    if (info->m_created) {
        info->m_created = 0;
        // The deactivation and removal hooks run before the page is deleted; a record without a
        // created page is only unlinked and freed.
        info->m_pPage->OnPageDeactivate();
        info->m_pPage->OnPageRemove();
        delete info->m_pPage;
        info->m_pPage = nullptr;
    }
    auto it = std::find(m_pages.begin(), m_pages.end(), info);
    if (it != m_pages.end()) m_pages.erase(it);
    delete info;
}

void TVisualStackedDialog::RemoveAllPages() {
    // Always the front record, since each RemovePage erases the one it got.
    while (!m_pages.empty())
        RemovePage(m_pages.front());
}

void TVisualStackedDialog::ShowPage(TVisualStackedPageInfo* info) {
    if (!info || !info->m_pPage) return;
    info->m_pPage->show();
    // With StackAll every page overlaps the others, and raise puts this one on top; ShowPage hides
    // no other page, which is HidePage's job.
    info->m_pPage->raise();
    info->m_pPage->update();
    info->m_pPage->OnPageActivate();
}

void TVisualStackedDialog::HidePage(TVisualStackedPageInfo* info) {
    if (!info || !info->m_pPage) return;
    info->m_pPage->OnPageDeactivate();
    info->m_pPage->hide();
}
