/*
 * Builds two pages of the settings dialog and the small widgets they use. DlgAttrs shows the 36
 * colour rows in a CColorListBox, whose delegate paints each row's name in that row's colours from
 * m_rows; its buttons recolour the selected rows, reset them, or save them at once as a named
 * scheme through CDlgColorSchemeName. CDlgConfigColorSchemes lists the stored schemes in a combo
 * box, previews the chosen one in CWndSchemePreview and applies it, also updating the colours page
 * when the dialog has one. ListFont and ListLineHeight supply the list font and line height to all
 * of them.
 */
#include "color_pages.h"

#include "dlg_config_all.h"
#include "gui_colordialog.h"
#include "gui_convert.h"
#include "gui_font.h"
#include "gui_messagebox.h"
#include "gui_settings_save.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QValidator>

#include <cstring>

// When non-null, ListFont returns these instead of its Courier fallback; g_listLineHeight is used
// only while g_listFont is set and the height is above zero.
CFont* g_listFont;
CFont* g_listFontItalic;
int g_listLineHeight;

namespace {

// When set, DoModal returns what this returns instead of running the dialog's own event loop; one
// runner serves every CDlgColorSchemeName.
std::function<int(CDlgColorSchemeName*)> g_schemeNameRunner;

struct PreviewRow {
    const char* label;
    const char* sample;
    int row;
};
// Each entry: a label drawn in black, then a sample drawn in the colours of the given scheme row
// (8 Bright, 0 Normal, 16 Field, 35 Active Field, 32 Secure, 34 Status Line).
constexpr PreviewRow g_previewRows[] = {
    {"Bright          ", "Welcome to RUDOV!", 8},      {"Normal          ", "Info for DOE J", 0},
    {"Field            Address: ", "4200 Maple ", 16}, {"Current Field        Zip: ", "12345-6789", 35},
    {"Secure          Password: ", "NOSHOW    ", 32},  {"Status Line     ", "Window VURA/1 at CP1", 34},
};

QString latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Each row: a square box, crossed when the row is selected, then the row's name in its own colours, in
// italics when selected.
class ColorRowDelegate : public QStyledItemDelegate {
  public:
    ColorRowDelegate(CColorListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Every row gets the list's line height; the list sets uniform item sizes, so this one
        // hint serves all rows.
        return QSize(200, ListLineHeight());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        int row = index.row();
        // Rows outside the m_rows tables are left unpainted.
        if (row < 0 || row >= SCHEME_ROWS) return;
        const QRect item = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(item, Qt::white);
        // The box is a square of the row height less 4, inset by 2 pixels: a 16-pixel row gives a
        // 12-pixel box.
        const int h = item.height() - 4;
        const QRect box(item.left() + 2, item.top() + 2, h, h);
        painter->setPen(Qt::black);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        if (selected) {
            painter->drawLine(box.topLeft(), box.bottomRight());
            painter->drawLine(box.topRight(), box.bottomLeft());
        }
        const QFont font = ListFont(selected).Font();
        painter->setFont(font);
        const QString name = index.data(Qt::DisplayRole).toString();
        QRect text(box.right() + 5, item.top(), item.right() - box.right() - 5, item.height());
        // Only the rectangle the name covers, clipped to the text area, gets the row's background,
        // so the rest of the item stays white.
        QRect used = painter->boundingRect(text, Qt::AlignLeft | Qt::AlignVCenter, name);
        painter->fillRect(used.intersected(text), ColorFromRef(m_list->m_rows.back[row]));
        painter->setPen(ColorFromRef(m_list->m_rows.fore[row]));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
        painter->restore();
    }

  private:
    CColorListBox* m_list;
};

// "|" separates a scheme's name from its colours in the profile and a line break would end the entry, so
// the name edit takes neither.
class SchemeNameValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        // Returning Invalid makes the line edit refuse the change, so a typed or pasted bar or
        // line break never reaches the text.
        for (QChar c : input)
            if (c == QLatin1Char('|') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) return Invalid;
        return Acceptable;
    }
};

} // namespace

const CFont& ListFont(bool italic) {
    // A set global font wins; otherwise one fallback per style is created on first use and kept
    // for the rest of the run.
    if (italic ? g_listFontItalic : g_listFont) return *(italic ? g_listFontItalic : g_listFont);
    static CFont fallback[2];
    CFont& font = fallback[italic ? 1 : 0];
    if (!font.IsCreated()) {
        LOGFONT list{};
        list.lfHeight = 10;
        list.lfCharSet = DEFAULT_CHARSET;
        list.lfPitchAndFamily = FIXED_PITCH;
        list.lfItalic = italic ? 1 : 0;
        SetFaceName(&list, "Courier");
        font.CreateFontIndirect(&list);
    }
    return font;
}

int ListLineHeight() {
    // Without a set list font the height is measured from ListFont: tmHeight plus the external
    // leading between lines.
    if (g_listFont && g_listLineHeight > 0) return g_listLineHeight;
    TEXTMETRIC tm = GetTextMetrics(ListFont(false));
    return tm.tmHeight + tm.tmExternalLeading;
}

CColorListBox::CColorListBox(QWidget* parent) : QListWidget(parent) {
    // MultiSelection toggles a row on each click, so several attributes can be picked for one
    // colour change.
    setSelectionMode(QAbstractItemView::MultiSelection);
    setUniformItemSizes(true);
    setItemDelegate(new ColorRowDelegate(this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Item i is attribute row i, which the delegate and SelectedRows rely on.
    for (int row = 0; row < SCHEME_ROWS; ++row)
        addItem(latin1(ColorRowName(row)));
}

void CColorListBox::LoadFromTables(const CVardaAppSettings& app) {
    // m_rows gets a copy of the tables; the viewport repaint shows the new colours.
    m_rows = ColorRowsFromTables(app);
    viewport()->update();
}

std::vector<int> CColorListBox::SelectedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < count(); ++row)
        if (item(row)->isSelected()) rows.push_back(row);
    return rows;
}

DlgAttrs::DlgAttrs(CVardaAppSettings* app, QWidget* parent) : TVisualStackedPage(IDD, parent), m_app(app) {}

void DlgAttrs::BuildControls() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddTitle(QStringLiteral("Emulator Color Options")), 0, 0, 1, 2);
    auto* hint =
        new QLabel(QStringLiteral("Choose one or more attributes.  (Selected attributes appear in "
                                  "italics.) Then change their colors via the Set Foreground and Set "
                                  "Background buttons."),
                   this);
    hint->setWordWrap(true);
    layout->addWidget(AddControl(1023, hint), 1, 0, 1, 2);
    m_wndColorList = new CColorListBox(this);
    m_wndColorList->LoadFromTables(*m_app);
    // Tall enough for 16 rows plus a 4-pixel border, so the other rows need scrolling.
    m_wndColorList->setMinimumSize(310, ListLineHeight() * 16 + 4);
    layout->addWidget(AddControl(IDC_COLOR_LIST, m_wndColorList), 2, 0, 5, 1);
    struct Button {
        int id;
        const char* text;
        void (DlgAttrs::*handler)();
    };
    const Button buttons[] = {{IDC_SET_FOREGROUND, "Set Foreground", &DlgAttrs::OnSetForeground},
                              {IDC_SET_BACKGROUND, "Set Background", &DlgAttrs::OnSetBackground},
                              {IDC_RESET_DEFAULTS, "Reset to Defaults", &DlgAttrs::OnResetDefaults},
                              {IDC_SAVE_AS_SCHEME, "Save as Scheme", &DlgAttrs::OnSaveAsScheme}};
    // The buttons fill grid rows 2 to 5 in column 1 beside the list, which spans rows 2 to 6; row
    // 6 takes any extra height.
    int line = 2;
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.handler);
        layout->addWidget(AddControl(b.id, button), line++, 1, Qt::AlignTop);
    }
    layout->setRowStretch(6, 1);
}

void DlgAttrs::SetSelectedColor(bool foreground) {
    // The colour dialog opens at black; a cancelled dialog changes no row, though the list is
    // repainted either way.
    COLORREF color = 0x000000;
    if (ChooseColor(nullptr, &color))
        SetRowColors(&m_wndColorList->m_rows, m_wndColorList->SelectedRows(), color, foreground);
    m_wndColorList->viewport()->update();
}

void DlgAttrs::OnSetForeground() {
    SetSelectedColor(true);
}

void DlgAttrs::OnSetBackground() {
    SetSelectedColor(false);
}

void DlgAttrs::OnResetDefaults() {
    ResetColorRows(&m_wndColorList->m_rows);
    m_wndColorList->viewport()->update();
}

void DlgAttrs::OnSaveAsScheme() {
    CDlgColorSchemeName dialog(this);
    if (dialog.DoModal() != QDialog::Accepted) return;
    // The scheme is written now, not at OK: a write that fails is told now.
    SettingsSaveScope save;
    // EndSaveTellingUser closes the save scope that brackets this write; a full list is reported
    // separately, after the save has ended.
    const SchemeSaveResult result = SaveRowsAsScheme(dialog.m_name, m_wndColorList->m_rows, *m_app);
    EndSaveTellingUser(save);
    if (result == SchemeSaveResult::ListFull)
        MessageBox(this, QString::fromLatin1(SchemeListFullMessage(dialog.m_name)), QString(),
                   MB_ICONEXCLAMATION);
}

CDlgColorSchemeName::CDlgColorSchemeName(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Save as Color Scheme"));
    auto* layout = new QVBoxLayout(this);
    auto* text =
        new QLabel(QStringLiteral("Enter the name of the new scheme.  An existing scheme by that name, "
                                  "if any, will be overwritten.  The scheme will be saved immediately."),
                   this);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(new QLabel(QStringLiteral("Scheme name:"), this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(IDC_NAME));
    m_edit->setValidator(new SchemeNameValidator(m_edit));
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgColorSchemeName::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgColorSchemeName::reject);
    layout->addWidget(buttons);
}

void CDlgColorSchemeName::accept() {
    // The name is kept as Latin-1 bytes, as scheme names are stored; Qt replaces characters
    // Latin-1 lacks with a question mark.
    m_name = m_edit->text().toLatin1().toStdString();
    QDialog::accept();
}

void CDlgColorSchemeName::SetRunner(std::function<int(CDlgColorSchemeName*)> runner) {
    g_schemeNameRunner = std::move(runner);
}

int CDlgColorSchemeName::DoModal() {
    m_edit->setText(latin1(m_name));
    if (g_schemeNameRunner) return g_schemeNameRunner(this);
    return exec();
}

CWndSchemePreview::CWndSchemePreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ColorSchemePreview"));
}

namespace {
// Declared ahead because sizeHint needs the header font before its definition.
QFont preview_header_font(const QWidget* widget);
}

QSize CWndSchemePreview::sizeHint() const {
    const int line = ListLineHeight();
    // The width measures one label-and-sample string in the list font, plus 20 pixels.
    const int width =
        GetTextExtent(ListFont(false), "Current Field        Zip: Window VURA/1 at CP1").cx + 20;
    // The top is the larger of 1.4 list lines plus 6 and the header height plus 8: with 13-pixel
    // lines and a 19-pixel header, max(24, 27) is 27, and the height adds six rows and 8 pixels,
    // 27 + 78 + 8 = 113.
    const int top = std::max(static_cast<int>(line * 1.4 + 6),
                             6 + QFontMetrics(preview_header_font(this), this).height() + 2);
    return QSize(width, top + line * 6 + 8);
}

namespace {
QFont preview_header_font(const QWidget* widget) {
    QFont header(QStringLiteral("Tahoma"));
    header.setStyleHint(QFont::SansSerif);
    // Twelve points at the widget's logical DPI, rounded: at 96 DPI (1152 + 36) / 72 gives 16
    // pixels; never below 1.
    header.setPixelSize(std::max(1, (12 * widget->logicalDpiY() + 36) / 72));
    header.setWeight(QFont::DemiBold);
    header.setUnderline(true);
    return header;
}
} // namespace

void CWndSchemePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const CFont& list = ListFont(false);
    const int line = ListLineHeight();
    const QFontMetrics metrics(list.Font(), this);
    const QFont header = preview_header_font(this);
    const QFontMetrics headerMetrics(header, this);
    // The sample lines start below the header, which is taller than the list font's lines.
    int y = std::max(static_cast<int>(line * 1.4 + 6), 6 + headerMetrics.height() + 2);
    painter.setFont(list.Font());
    // An empty scheme list leaves the sample rows without colours: only the labels show.
    for (const PreviewRow& row : g_previewRows) {
        const QString label = QString::fromLatin1(row.label);
        painter.setPen(Qt::black);
        painter.drawText(6, y + metrics.ascent(), label);
        if (m_hasScheme) {
            // Each sample starts right after its own label, so its x depends on that label's
            // width.
            const int x = 6 + metrics.horizontalAdvance(label);
            const QString sample = QString::fromLatin1(row.sample);
            painter.fillRect(QRect(x, y, metrics.horizontalAdvance(sample), metrics.height()),
                             ColorFromRef(m_scheme.bg[row.row]));
            painter.setPen(ColorFromRef(m_scheme.fg[row.row]));
            painter.drawText(x, y + metrics.ascent(), sample);
        }
        y += line;
    }
    painter.setFont(header);
    painter.setPen(Qt::black);
    painter.drawText(6, 6 + headerMetrics.ascent(), QStringLiteral("Name"));
    // The Sample heading sits at the width of the first label.
    painter.drawText(6 + metrics.horizontalAdvance(QString::fromLatin1(g_previewRows[0].label)),
                     6 + headerMetrics.ascent(), QStringLiteral("Sample"));
}

CDlgConfigColorSchemes::CDlgConfigColorSchemes(CVardaAppSettings* app, QWidget* parent)
    : TVisualStackedPage(IDD, parent), m_app(app) {
    // The current scheme's name is copied here; GetSelectedScheme later replaces it with the combo
    // box's choice.
    m_schemeName = app->m_currentSchemeName;
}

void CDlgConfigColorSchemes::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AddTitle(QStringLiteral("Color Schemes")));
    m_combo = new QComboBox(this);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] { OnSelchangeScheme(); });
    auto* use = new QPushButton(QStringLiteral("&Use this scheme"), this);
    use->setAutoDefault(false);
    connect(use, &QPushButton::clicked, this, &CDlgConfigColorSchemes::OnUseScheme);
    auto* row = new QHBoxLayout;
    row->addWidget(AddControl(IDC_SCHEME_LIST, m_combo), 1);
    row->addWidget(AddControl(IDC_USE_SCHEME, use));
    layout->addLayout(row);
    m_wndPreview = new CWndSchemePreview(this);
    layout->addWidget(AddControl(IDC_PREVIEW, m_wndPreview));
    layout->addStretch();
}

void CDlgConfigColorSchemes::showEvent(QShowEvent* event) {
    TVisualStackedPage::showEvent(event);
    // The list is refilled each time the page is shown, so a scheme saved from the colours page
    // meanwhile appears.
    FillSchemeList();
}

void CDlgConfigColorSchemes::FillSchemeList() {
    // Blocking signals keeps clear and addItem from calling OnSelchangeScheme, which would
    // overwrite m_schemeName with whatever became current.
    QSignalBlocker blocker(m_combo);
    m_combo->clear();
    for (const struct_color_scheme& scheme : m_app->m_colorSchemes)
        m_combo->addItem(QString::fromLatin1(
            scheme.name, static_cast<qsizetype>(strnlen(scheme.name, sizeof scheme.name))));
    int current = CurrentSchemeIndex(*m_app);
    // A current index of -1 leaves the combo box without a selection and the preview without
    // colours.
    m_combo->setCurrentIndex(current);
    m_wndPreview->m_hasScheme = current >= 0;
    if (current >= 0) m_wndPreview->m_scheme = m_app->m_colorSchemes[static_cast<size_t>(current)];
    m_wndPreview->update();
}

int CDlgConfigColorSchemes::GetSelectedScheme() {
    int index = m_combo->currentIndex();
    m_schemeName = index >= 0 ? m_combo->itemText(index).toLatin1().toStdString() : std::string();
    return index;
}

void CDlgConfigColorSchemes::OnSelchangeScheme() {
    int index = GetSelectedScheme();
    // An index the scheme list does not hold leaves the preview showing the previous scheme.
    if (index >= 0 && static_cast<size_t>(index) < m_app->m_colorSchemes.size()) {
        m_wndPreview->m_scheme = m_app->m_colorSchemes[static_cast<size_t>(index)];
        m_wndPreview->m_hasScheme = true;
    }
    m_wndPreview->update();
}

void CDlgConfigColorSchemes::OnUseScheme() {
    int index = GetSelectedScheme();
    // Without a colours page, UseColorScheme gets no rows to update and no list is repainted.
    DlgAttrs* colors = m_pConfigDlg ? m_pConfigDlg->m_pColorsPage : nullptr;
    SettingsSaveScope save;
    UseColorScheme(index, *m_app, colors ? &colors->m_wndColorList->m_rows : nullptr);
    EndSaveTellingUser(save);
    if (colors) colors->m_wndColorList->viewport()->update();
}
