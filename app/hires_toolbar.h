// Toolbars that switch between 16 x 16 and 24 x 24 images with separate normal, hot and disabled sets,
// and show a short label under each button taken from the command's prompt.
#pragma once

#include "wingdi.h"

#include <QList>
#include <QPixmap>
#include <QSize>
#include <QToolBar>

#include <vector>

class CommandRouter;
class QAction;

class CHiResToolBar : public QToolBar {
    Q_OBJECT
  public:
    // Slots of m_imageLists.
    enum {
        SmallDisabled = 0,
        SmallHot = 1,
        SmallNormal = 2,
        LargeDisabled = 3,
        LargeHot = 4,
        LargeNormal = 5
    };

    CHiResToolBar(CommandRouter* router, QWidget* parent = nullptr);

    // Loads a toolbar layout: one action per button, labels from the prompts. FALSE for an unknown layout.
    virtual BOOL LoadBitmapWithLabels(UINT resourceId);
    virtual BOOL LoadBitmapWithLabelsById(UINT resourceId) { return LoadBitmapWithLabels(resourceId); }

    // Builds one image list from a bitmap strip; pixels of the mask colour become transparent.
    void SetImageList(int slot, UINT bitmapId, COLORREF maskColor);
    void SetLargeIcons(BOOL large);
    void SetTextLabels(BOOL labels);
    // The size each button gets: the image size plus 8 by 7, with labels at least the widest labelled
    // button and taller by the label height.
    QSize ButtonSize() const;

    QList<QAction*> ButtonActions() const { return m_buttonActions; }
    const std::vector<UINT>& ButtonCommands() const { return m_buttonCommands; }
    // The label of a prompt: its last non-empty part between line feeds.
    static QString LabelFromPrompt(const char* prompt);

    int m_textLabels = 1;
    SIZE m_largeSize{24, 24};
    SIZE m_smallSize{16, 16};
    int m_labelHeight = 0;
    int m_labelWidth = 0;
    int m_largeIcons = 0;
    std::vector<QPixmap> m_imageLists[6];

  private:
    void LayOut();
    CommandRouter* m_router;
    QList<QAction*> m_buttonActions;
    std::vector<UINT> m_buttonCommands;
};
