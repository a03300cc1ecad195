// Dialog controls found by their resource id, as the dialog templates number them.
#pragma once

#include "wintypes.h"

#include <QString>
#include <QWidget>

inline void SetDlgCtrlID(QWidget* control, UINT id) {
    control->setObjectName(QStringLiteral("dlgitem%1").arg(id));
}

template <class Control = QWidget> Control* GetDlgItem(const QWidget* dialog, UINT id) {
    return dialog ? dialog->findChild<Control*>(QStringLiteral("dlgitem%1").arg(id)) : nullptr;
}
