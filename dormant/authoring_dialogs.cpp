/*
 * Three Qt dialogs whose controls are tagged with numeric ids through SetDlgCtrlID, so other code
 * can find them by id as GetDlgItem does here. The screen chooser ends with a control id as its
 * result and keeps the chosen name. The form wizard shows the names in an editable list and copies
 * the list back into its names whenever the dialog closes. The table wizard reserves space with a
 * hidden placeholder frame and, at each show, lays the table window it made at construction over
 * that frame.
 */
#include "authoring_dialogs.h"

#include "dialog_items.h"
#include "gui_messagebox.h"
#include "wnd_table.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

CDlgChooseScreen::CDlgChooseScreen(const std::vector<std::string>& screenNames, QWidget* parent)
    : QDialog(parent), m_names(new QComboBox(this)) {
    setWindowTitle(QStringLiteral("Choose verification screen"));
    SetDlgCtrlID(m_names, IDC_SCREEN_NAMES);
    for (const std::string& name : screenNames)
        m_names->addItem(QString::fromStdString(name));
    // Nothing starts selected, so pressing Use Existing before choosing a name takes the message
    // path in OnUseExisting.
    m_names->setCurrentIndex(-1);
    auto* use = new QPushButton(QStringLiteral("Use Existing"), this);
    SetDlgCtrlID(use, IDC_USE_EXISTING);
    connect(use, &QPushButton::clicked, this, &CDlgChooseScreen::OnUseExisting);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_names);
    layout->addWidget(use);
    layout->addWidget(buttons);
}

void CDlgChooseScreen::OnUseExisting() {
    const int selection = m_names->currentIndex();
    if (selection < 0) {
        AfxMessageBox(QStringLiteral("Choose an existing screen name first."));
        return;
    }
    m_screenName = m_names->itemText(selection).toStdString();
    // The result is the control id (1129), not QDialog::Accepted, so a caller of exec() must
    // compare against IDC_USE_EXISTING; Cancel still gives Rejected.
    done(static_cast<int>(IDC_USE_EXISTING));
}

// m_fieldCount starts as the number of names but is a public field that can change later, which is
// why OnDestroy clamps it.
CDlgFormWizard::CDlgFormWizard(const std::vector<std::string>& fieldNames, QWidget* parent)
    : QDialog(parent), m_fieldCount(static_cast<int>(fieldNames.size())), m_fieldNames(fieldNames),
      m_list(new QTreeWidget(this)) {
    setWindowTitle(QStringLiteral("Form Wizard"));
    SetDlgCtrlID(m_list, IDC_FIELD_NAMES);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    // Editing opens only on a click on a row that is already selected or on the edit key, and only
    // because each row also gets ItemIsEditable below.
    m_list->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    for (const std::string& name : fieldNames) {
        auto* row = new QTreeWidgetItem(m_list, QStringList(QString::fromStdString(name)));
        row->setFlags(row->flags() | Qt::ItemIsEditable);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Field names, top to bottom.  Click twice on a name to edit:"), this));
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

void CDlgFormWizard::OnDestroy() {
    // The count never reaches past the names the dialog holds; a row the list lacks reads as empty.
    const int count = std::min(m_fieldCount, static_cast<int>(m_fieldNames.size()));
    for (int i = 0; i < count; ++i) {
        // topLevelItem returns null for an index past the last row, which gives the empty name in
        // that case.
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        m_fieldNames[static_cast<size_t>(i)] = row ? row->text(0).toStdString() : std::string();
    }
}

// QDialog::accept and QDialog::reject both end in this virtual done, so the names are copied back
// before closing on OK and on Cancel alike.
void CDlgFormWizard::done(int result) {
    OnDestroy();
    QDialog::done(result);
}

CDlgTableWizard::CDlgTableWizard(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Table Wizard"));
    auto* layout = new QVBoxLayout(this);
    auto* help =
        new QLabel(QStringLiteral("Click on the last position of a field to create or select a table "
                                  "column.  Double-click to remove.  Define a variable name for each field."),
                   this);
    help->setWordWrap(true);
    layout->addWidget(help);
    auto* placeholder = new QFrame(this);
    SetDlgCtrlID(placeholder, IDC_TABLE_PLACEHOLDER);
    // The frame's minimum size of 640 by 300 sets the area the table window later takes over.
    placeholder->setMinimumSize(640, 300);
    // Invisible but keeping its place in the layout: it only marks where the screen window goes.
    QSizePolicy keep = placeholder->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    placeholder->setSizePolicy(keep);
    placeholder->hide();
    layout->addWidget(placeholder, 1);
    layout->addWidget(new QLabel(QStringLiteral("Array name for this column:"), this));
    auto* name = new QLineEdit(this);
    SetDlgCtrlID(name, IDC_TABLE_COLUMN_NAME);
    layout->addWidget(name);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The table window is made after the layout is built and is never added to it; its place comes
    // only from OnShowWindow.
    OnCreate();
}

int CDlgTableWizard::OnCreate() {
    // Made with an empty rectangle; it moves over the placeholder when the dialog shows.
    m_pTable = new CWndTable(this);
    SetDlgCtrlID(m_pTable, IDC_TABLE_WINDOW);
    m_pTable->setGeometry(QRect());
    // The table keeps a back pointer to this dialog.
    m_pTable->m_pDialog = this;
    return 0;
}

void CDlgTableWizard::OnShowWindow(bool show) {
    QWidget* placeholder = GetDlgItem(this, IDC_TABLE_PLACEHOLDER);
    // Hiding, a missing placeholder or a missing table leaves the table where it is.
    if (!show || !placeholder || !m_pTable) return;
    // mapTo gives the placeholder's top-left corner in dialog coordinates even when it sits inside
    // nested layouts; a placeholder at (10, 40) sized 640 by 300 puts the table at exactly that
    // rectangle, recomputed at every show.
    m_pTable->setGeometry(QRect(placeholder->mapTo(this, QPoint(0, 0)), placeholder->size()));
    // Raising keeps the table above the dialog's other child widgets that share its area.
    m_pTable->raise();
    m_pTable->viewport()->update();
}

void CDlgTableWizard::showEvent(QShowEvent* event) {
    // The base handler runs first, so the layout has placed the placeholder before its position is
    // read.
    QDialog::showEvent(event);
    OnShowWindow(true);
}
