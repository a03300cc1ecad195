/*
 * Provides the Font page of the configuration dialog: a sorted list of installed fixed-pitch
 * faces, a size field with a matching size list, Bold, and a sample drawn in the chosen font.
 * Every change to face, size or Bold goes through UpdateSampleFont, which rebuilds m_logFont from
 * the controls and repaints the sample, so m_logFont always follows what the page shows.
 * FillFaceList runs when the dialog is set up, selects the stored face, and then fills the sizes
 * through FillSizeList. DoDataExchange copies the controls into m_faceName, m_sizeText and m_bold
 * when saving, and only sets Bold when loading.
 */
#include "font_page.h"

#include "gui_convert.h"
#include "gui_messagebox.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

std::vector<std::string> g_fontFaceNames;
std::vector<int> g_fontSizes;
int g_logPixelsY = 96;

std::vector<std::string> InstalledFixedPitchFaces() {
    std::vector<std::string> faces;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family)) continue;
        // A face name longer than a LOGFONT holds could not be asked for again.
        std::string name = family.toLatin1().toStdString();
        // A name must fit a LOGFONT face array with its terminator and survive Latin-1 unchanged;
        // any character outside Latin-1 makes the two encodings differ, so such faces are skipped.
        if (name.empty() || name.size() >= LF_FACESIZE || family.toLatin1() != family.toUtf8()) continue;
        // A family listed twice is kept once.
        if (std::find(faces.begin(), faces.end(), name) == faces.end()) faces.push_back(name);
    }
    return faces;
}

CWndFontSample::CWndFontSample(CDlgConfigFont* page, QWidget* parent) : QWidget(parent), m_pPage(page) {
    setObjectName(QStringLiteral("FontSample"));
}

void CWndFontSample::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    painter.setFont(FontFromLogFont(m_pPage->m_logFont, this));
    painter.setPen(Qt::black);
    // The baseline sits one ascent below a 6-pixel margin, so the top of the text is 6 pixels from
    // the top edge.
    painter.drawText(6, 6 + painter.fontMetrics().ascent(), QStringLiteral("AaBbYyZz"));
}

CDlgConfigFont::CDlgConfigFont(const LOGFONT& current, QWidget* parent)
    : TVisualStackedPage(IDD, parent), m_logFont(current) {
    // Bold starts as the current font has it, so confirming an untouched page keeps the weight.
    m_bold = current.lfWeight >= 700 ? 1 : 0;
}

void CDlgConfigFont::BuildControls() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddTitle(QStringLiteral("Emulator Font")), 0, 0, 1, 2);
    auto* faceLabel = new QLabel(QStringLiteral("&Font:"), this);
    auto* sizeLabel = new QLabel(QStringLiteral("&Size:"), this);
    layout->addWidget(faceLabel, 1, 0);
    layout->addWidget(sizeLabel, 1, 1);
    m_faces = new QListWidget(this);
    m_faces->setSortingEnabled(true);
    m_faces->setMinimumSize(200, 150);
    layout->addWidget(AddControl(IDC_FACE, m_faces), 2, 0, 2, 1);
    m_sizeEdit = new QLineEdit(this);
    m_sizeEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_sizeEdit));
    layout->addWidget(AddControl(IDC_SIZE_EDIT, m_sizeEdit), 2, 1);
    m_sizes = new QListWidget(this);
    m_sizes->setMaximumWidth(80);
    m_sizes->setMinimumHeight(120);
    layout->addWidget(AddControl(IDC_SIZE, m_sizes), 3, 1);
    faceLabel->setBuddy(m_faces);
    sizeLabel->setBuddy(m_sizeEdit);
    m_boldBox = new QCheckBox(QStringLiteral("Bold"), this);
    layout->addWidget(AddControl(IDC_BOLD, m_boldBox), 4, 0, 1, 2);
    auto* group = new QGroupBox(QStringLiteral("Sample"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_wndSample = new CWndFontSample(this, group);
    m_wndSample->setMinimumSize(260, 70);
    groupLayout->addWidget(AddControl(IDC_SAMPLE, m_wndSample));
    // The Sample group box is registered under id 1073.
    layout->addWidget(AddControl(1073, group), 5, 0, 1, 2);

    connect(m_faces, &QListWidget::currentRowChanged, this, [this] { OnSelchangeFace(); });
    connect(m_sizes, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            QSignalBlocker blocker(m_sizeEdit);
            // Copies the chosen size into the field with the field's signals blocked, then
            // refreshes the sample.
            m_sizeEdit->setText(m_sizes->item(row)->text());
        }
        OnSampleChange();
    });
    connect(m_boldBox, &QCheckBox::clicked, this, [this] { OnSampleChange(); });
    connect(m_sizeEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The list marks the typed size when it offers it, and nothing when it does not.
        QSignalBlocker blocker(m_sizes);
        QList<QListWidgetItem*> found = m_sizes->findItems(text, Qt::MatchExactly);
        if (found.isEmpty())
            m_sizes->setCurrentRow(-1);
        else
            m_sizes->setCurrentItem(found.front());
        OnEditchangeSize();
    });
}

bool CDlgConfigFont::OnInitDialog() {
    TVisualStackedPage::OnInitDialog();
    FillFaceList();
    return true;
}

void CDlgConfigFont::DoDataExchange(CDataExchange* dx) {
    if (!dx->m_bSaveAndValidate) {
        m_boldBox->setChecked(m_bold != 0);
        return;
    }
    QListWidgetItem* face = m_faces->currentItem();
    // With no face selected the saved name is empty.
    m_faceName = face ? face->text().toLatin1().toStdString() : std::string();
    m_sizeText = m_sizeEdit->text().toStdString();
    m_bold = m_boldBox->isChecked() ? 1 : 0;
}

void CDlgConfigFont::FillFaceList() {
    g_fontFaceNames = InstalledFixedPitchFaces();
    if (!m_faces) {
        MessageBox(this, QStringLiteral("Can't find combo box for names"), QString(), MB_ICONSTOP);
        return;
    }
    {
        // Blocking stops OnSelchangeFace from firing for each row while the list is rebuilt.
        QSignalBlocker blocker(m_faces);
        m_faces->clear();
        for (const std::string& face : g_fontFaceNames)
            m_faces->addItem(QString::fromLatin1(face.c_str()));
    }
    const QString current = QString::fromLatin1(
        m_logFont.lfFaceName, static_cast<qsizetype>(strnlen(m_logFont.lfFaceName, LF_FACESIZE)));
    QList<QListWidgetItem*> found = m_faces->findItems(current, Qt::MatchExactly);
    if (!found.isEmpty()) {
        QSignalBlocker blocker(m_faces);
        m_faces->setCurrentItem(found.front());
        m_faces->scrollToItem(found.front());
    }
    // A stored face that is not installed selects nothing and keeps its name; it still gets sizes, so its
    // size is kept too.
    FillSizeList(current.toLatin1().toStdString());
    m_faces->update();
}

void CDlgConfigFont::FillSizeList(const std::string& faceName) {
    g_logPixelsY = logicalDpiY() > 0 ? logicalDpiY() : 96;
    const QString family = QString::fromLatin1(faceName.c_str());
    std::vector<int> raster;
    // Only bitmap faces that are installed give their own point sizes; for scalable or unknown
    // faces FontSizesFor gets an empty list.
    if (QFontDatabase::families().contains(family) && !QFontDatabase::isScalable(family))
        for (int points : QFontDatabase::pointSizes(family))
            raster.push_back(points);
    g_fontSizes = FontSizesFor(raster);

    // Read before the list is cleared, so a typed size can be found again in the new list.
    const QString kept = m_sizeEdit->text();
    QSignalBlocker blocker(m_sizes);
    m_sizes->clear();
    for (int size : g_fontSizes)
        m_sizes->addItem(QString::number(size));
    auto select = [this](const QString& text) {
        QList<QListWidgetItem*> found = m_sizes->findItems(text, Qt::MatchExactly);
        // A size the new list lacks leaves both the selection and the field as they were.
        if (found.isEmpty()) return;
        m_sizes->setCurrentItem(found.front());
        QSignalBlocker editBlocker(m_sizeEdit);
        m_sizeEdit->setText(text);
    };
    if (!kept.isEmpty()) select(kept);
    // Runs after the kept size, so the size of m_logFont wins whenever the list offers it.
    select(QString::number(PixelsToPoints(m_logFont.lfHeight, g_logPixelsY)));
}

void CDlgConfigFont::UpdateSampleFont(bool takeTypedSize) {
    QListWidgetItem* face = m_faces->currentItem();
    const std::string faceText = face ? face->text().toLatin1().toStdString() : std::string();
    // An empty field falls back to the selected list entry, and with nothing selected to 10.
    std::string size = takeTypedSize ? m_sizeEdit->text().toStdString() : std::string();
    if (size.empty()) {
        QListWidgetItem* selected = m_sizes->currentItem();
        size = selected ? selected->text().toStdString() : std::string("10");
    }
    char current[LF_FACESIZE];
    std::memcpy(current, m_logFont.lfFaceName, LF_FACESIZE);
    // Forcing the last byte to zero gives PageLogFont a terminated copy even when the stored name
    // fills the whole array.
    current[LF_FACESIZE - 1] = 0;
    m_logFont = PageLogFont(faceText, size, m_boldBox->isChecked(), g_logPixelsY, current);
    if (m_wndSample) m_wndSample->update();
}

// The size field always holds the size the page shows: a chosen entry is copied into it, a typed size
// stays in it when the face or Bold changes. The sample and OK take that size.
void CDlgConfigFont::OnSelchangeFace() {
    QListWidgetItem* face = m_faces->currentItem();
    if (face) FillSizeList(face->text().toLatin1().toStdString());
    UpdateSampleFont(true);
}

void CDlgConfigFont::OnSampleChange() {
    UpdateSampleFont(true);
}

void CDlgConfigFont::OnEditchangeSize() {
    UpdateSampleFont(true);
}

void CDlgConfigFont::showEvent(QShowEvent* event) {
    TVisualStackedPage::showEvent(event);
    // Brings m_logFont and the sample up to date with the controls each time the page comes to the
    // front.
    OnSampleChange();
}
