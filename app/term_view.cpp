#include "term_view.h"

#include "vardaapp.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

CVardaView::CVardaView(QWidget* parent) : QWidget(parent) {}

CVardaView::~CVardaView() = default;

CVardaView* GetActiveTermView() {
    auto* frame = qobject_cast<QMainWindow*>(theApp.m_pMainWnd);
    if (!frame) return nullptr;
    auto* area = qobject_cast<QMdiArea*>(frame->centralWidget());
    if (!area) return nullptr;
    QMdiSubWindow* child = area->activeSubWindow();
    if (!child) return nullptr;
    QWidget* widget = child->widget();
    if (auto* view = qobject_cast<CVardaView*>(widget)) return view;
    return widget ? widget->findChild<CVardaView*>() : nullptr;
}
