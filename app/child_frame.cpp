#include "child_frame.h"

#include "mainframe.h"
#include "resources.h"
#include "term_view.h"
#include "vardaapp.h"
#include "winapp.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QPointer>

void CVardaDoc::OnCloseDocument() {
    if (m_frame) m_frame->close();
}

void CVardaDoc::SetPathName(const char* name, BOOL addToMRU) {
    m_strPathName = name ? name : "";
    SetTitle(m_strPathName);
    if (addToMRU) theApp.AddToRecentFileList(m_strPathName.c_str());
}

void CVardaDoc::SetTitle(const std::string& title) {
    m_strTitle = title;
    if (m_frame) m_frame->OnUpdateFrameTitle();
}

CChildFrame::CChildFrame() : m_document(this) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(LoadIconResource(IDR_SESSIONTYPE));
    m_activation = connect(this, &QMdiSubWindow::windowStateChanged, this,
                           [this](Qt::WindowStates before, Qt::WindowStates now) {
                               if (m_view && ((before ^ now) & Qt::WindowActive))
                                   m_view->OnActivateView((now & Qt::WindowActive) != 0);
                           });
}

CChildFrame::~CChildFrame() {
    // QMdiSubWindow's destructor still changes the window's state (an active window is deactivated), and
    // the lambda must not run on this frame, which is gone by then.
    disconnect(m_activation);
}

void CChildFrame::SetView(CVardaView* view) {
    m_view = view;
    setWidget(view);
}

void CChildFrame::OnUpdateFrameTitle() {
    setWindowTitle(QString::fromLocal8Bit(m_document.GetTitle().c_str()));
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted() && m_view) m_view->OnDestroy();
}

namespace {
// After a window that failed to start: the session that was active before is active again, on top and
// holding the keyboard.
void reactivate(QMdiArea* area, QMdiSubWindow* previous) {
    if (previous && area->subWindowList().contains(previous)) area->setActiveSubWindow(previous);
    FocusActiveTermView();
}
} // namespace

CChildFrame* OpenSessionWindow(QMdiArea* area, const char* path) {
    if (!area) return nullptr;
    QPointer<QMdiSubWindow> previous = area->activeSubWindow();
    auto* frame = new CChildFrame;
    frame->PreCreateWindow();
    auto* view = new CVardaView;
    frame->SetView(view);
    area->addSubWindow(frame);
    CVardaDoc* doc = frame->GetActiveDocument();
    if (path) {
        doc->OnOpenDocument(path);
        doc->SetPathName(path, TRUE);
    } else {
        doc->OnNewDocument();
    }
    QPointer<CChildFrame> guard(frame);
    view->OnInitialUpdate();
    if (!guard || view->IsClosing()) {
        // The area hands the activation on as the failed window goes; it goes back to where it was.
        if (guard)
            QObject::connect(frame, &QObject::destroyed, area,
                             [area, previous] { reactivate(area, previous); });
        reactivate(area, previous);
        return nullptr;
    }
    frame->adjustSize();
    frame->show();
    area->setActiveSubWindow(frame);
    view->setFocus();
    // The framework's next title update: the connected session's title replaces "Trying...".
    view->OnActivateView(true);
    return frame;
}

void InstallSessionTemplate() {
    CMultiDocTemplate::SetOpener([](const char* path, BOOL) {
        CMainFrame* frame = theApp.MainFrame();
        if (!frame) return false;
        return OpenSessionWindow(frame->MdiArea(), path) != nullptr;
    });
}
